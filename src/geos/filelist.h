// The file list: the GEOS files of the current folder (files mode) or the folder descriptors of
// the current folder tree (folders mode), one FileEntry per record of the file_list swap file
// (nums.file_count records, nums.selected_count of them marked). Folders/Files -> "Select
// Folders/Files" builds, sorts and shows it (SELFILES), "Select Options" marks or unmarks all of
// it (SELOPTS); the marks of single entries are TOGLSEL's (lists/toglsel.h).
#pragma once

#include "common/status.h"

// Most entries a file list of files mode holds.
constexpr int16 file_list_limit = 30000;

// "Select Folders/Files", after the folder walk step (FOLDWALK). Builds the list unless
// file_list_built is set: every GEOS file of the current folder, or the first @DIRNAME.* of every
// folder of the folder list, at most `limit` entries; entries are marked as found when
// select_all is set. Esc or the right mouse button cancels (empty list, "Cancelled.", the bell);
// a click on a menu title ends the command (the list stays unfinished). Then the count in the
// message line, the sort (SORTFILE of file_list) when a sort option asks for it, and the list box.
void SELFILES(int16 limit);

// "Select Options": keep the marks, mark all, unmark all. A bulk change acts once on the
// current list; without a list the choice stays for the next list built.
void SELOPTS();
