// Icons -> "Read Token Database": the icon list from the local token database and, when
// use_shared_tdb is on, the shared one (the scan itself is in tokens/tdbscan.h).
#pragma once

#include <vector>

#include "common/status.h"

// The command of the Icons menu item that is current (scr.current_item[menu.current_menu]):
// item 3 reads the token databases into the icon list (TDB_READ), item 6 renames the selected
// icon in them (TDB_RENAME, tokens/rename.h); any other item returns at once. Result 1 when a
// database file does not exist, so that the main program offers Setup -> "GeoWorks Path"; else
// 0.
void TDB_OPS(int16& result);

// Read mode: the icon list becomes the null icon followed by every distinct icon entry of the
// local and then the shared database, in the order first met (icon_list, icon_count), at most
// max(sizes / 1000, 100) icons. Clears icons_sorted and sets selected_icon_index to -1; sorts
// the list afterwards when sort_icons_after_read is on. Esc, Ctrl+C or the right mouse button
// cancel and leave an empty list, as a failed open does. `read`: where the files read are kept
// (their paths and bytes), for the pictures that follow the list.
struct ReadTdbFile;
void TDB_READ(int16& result, std::vector<ReadTdbFile>* read = nullptr);

// The most icons a read takes for the given estimate (about one per 1000 bytes of the files):
// at least 100, at most what a 16-bit count holds.
int16 tdb_capacity(int32 estimate);
