// Icons -> "Rename Icon in Token Database": the rename mode of the token database command.
//
// The user types the new ID of the selected icon (ICON_INP). The live entry of the index that
// GEOS finds for the old ID - in the local TOKEN_DA.000, or in the shared one when the local
// one has none - gets the new ID: its 6 ID bytes are rewritten in place, wherever they lie,
// and nothing else in the file changes. Before that the file is copied whole to TOKEN_DA.BAK
// beside it. The entry of the icon list that holds the selected icon is changed with it.
//
// Nothing is written, and a message says why, when the old ID is no live entry, the new ID
// already names one in that file, the new token has a character the list never shows, the
// file's structure does not read, the DOS view shows the file read-only, another program
// holds the file's lock, or the file changed since it was read (written or replaced by a
// program that does not lock it).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/records.h"
#include "common/status.h"

namespace tdb_rename {

// How a rename in one file ended.
enum Outcome : int16 {
    renamed = 0,
    not_live = 1,        // the old ID is no live entry of the file
    new_id_taken = 2,    // the new ID names a live entry already
    unreadable = 3,      // the structure does not read
    read_only = 4,       // the DOS view shows the file read-only
    backup_failed = 5,   // TOKEN_DA.BAK could not be written: the file is untouched
    write_failed = 6,    // the new bytes could not be written: the old ones are back
    not_in_place = 7,    // after writing, the file does not read back as it should (also
                         // after a failed write whose old bytes could not be put back)
    in_use = 8,          // another program holds the file's lock: the file is untouched
    changed = 9,         // the file is no longer the one read (written or replaced since)
};

// The backup beside a database file: the same folder, name TOKEN_DA.BAK.
std::string backup_path(std::string_view path);

// Renames old_id to new_id in the database file `path` whose bytes are `bytes` (read just
// before): the checks, then, with the file locked (platform/locked_file.h), the backup, the
// check that the file still is the one read, one write of the 6 bytes flushed to the disk, and
// the read-back. code: the file-layer code of a failed backup or write, else 0.
Outcome rename_in_file(std::string_view path, std::span<const std::uint8_t> bytes,
                       const IconId& old_id, const IconId& new_id, int16& code);

} // namespace tdb_rename

// The command. result 1 when the local database file does not exist (the main loop then
// offers the "GeoWorks Path" dialog), else 0.
void TDB_RENAME(int16& result);
