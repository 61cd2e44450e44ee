// Icons -> "Rename Icon in Token Database": the rename mode of the token database command.
//
// The user types the new ID of the selected icon (ICON_INP); every database entry that still
// carries the selected icon's ID - the first one found turns the selection into the new ID, so
// in practice the first entry in the local TOKEN_DA.000, then the shared one - is rewritten in
// place, record by record. The entry of the icon list that holds the selected icon is changed
// with it.
#pragma once

#include <string_view>

#include "common/records.h"
#include "common/status.h"

namespace tdb_rename {

// How a file scan ended.
enum Outcome : int16 { done = 0, not_found = 1, open_failed = 2, io_error = 3 };

// One database file: the scan in 256-byte records for icon entries (four token characters,
// manufacturer little-endian, marker 38h or 68h, at the offsets 254 + 8k) that lie inside one
// record and carry strs.selected_icon; each is given new_id and its record written back at once, with a
// bell. The first rewrite (first_rename, cleared then) makes new_id the selected icon and puts
// it into the icon list. Progress: records_before + record number of total, under title.
// Messages: an open failure in an OK box (not_found for a missing file, result 1), a read or
// write error as "IOERR =" for 3 seconds. The file is closed on every way out. Every write puts
// back one whole record, and only the bytes the file has.
Outcome scan_file(std::string_view path, std::string_view title, const IconId& new_id,
                  bool& first_rename, int32 records_before, int32 total, int32& last_record,
                  double& fraction, int16& result);

} // namespace tdb_rename

// The command. result 1 when a database file does not exist (the main loop then offers the
// "GeoWorks Path" dialog), else 0.
void TDB_RENAME(int16& result);
