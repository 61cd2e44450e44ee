// Adding and removing icons in a token database file, safely.
//
// The file (a DOS path) is opened for writing and locked (an advisory write lock, never waited
// for: a file another program holds is refused), read whole and checked; a database with errors
// is refused. The change is made in memory (tdbwrite.h) and the result verified there: the
// check finds no error, the index is the old one with the new entry appended (or the removed one
// gone), and every other entry has exactly its old pictures. Then TOKEN_DA.BAK beside it gets
// the file as it was before this change (a new file put in place by a rename), the new file is
// written under a temporary name in the same folder, flushed and renamed over the old one (the
// file keeps its name and permissions; the 256-byte GEOS header is copied as it was). Just
// before the rename the old file must still be the one that was read. Last the written file is
// read back and must be the verified bytes; else the old file is put back. A full disk or any
// other failed write leaves the old file as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "common/status.h"
#include "tokens/tdbcheck.h"
#include "tokens/tdbwrite.h"

namespace tdb_file {

enum class Outcome {
    done,
    cannot_read,   // missing, unreadable, too large (code says why)
    not_database,  // not a token database at all (no GEOS/VM file that reads)
    has_errors,    // the check found errors: `check` has them
    id_taken,      // the ID is live already (add without replace)
    not_live,      // the ID is no live entry (remove)
    read_only,     // the file may not be written
    busy,          // another program holds the file's lock (GEOS?)
    changed,       // the file changed while it was being changed here: nothing written
    model_failed,  // the change does not verify in memory (a fault of this program): nothing written
    backup_failed, // TOKEN_DA.BAK could not be written: the file is untouched
    write_failed,  // the new file could not be written (full disk ...): the old one stays
    restored,      // the written file did not read back as it should: the old one is back
    lost,          // ... and the old one could not be put back: TOKEN_DA.BAK holds it
};

struct Report {
    Outcome outcome = Outcome::done;
    int16 code = 0;            // the file-layer code of a failed read or write
    std::string detail;        // more words for the message
    TdbCheck check;            // the check of the file as read
    std::string backup;        // the DOS path of TOKEN_DA.BAK
    std::size_t old_size = 0, new_size = 0;
    std::size_t entries_before = 0, entries_after = 0;
};

// Adds (or, with `replace`, redefines) the icon.
Report add_icon(std::string_view dos_path, const IconId& id,
                const std::vector<tdb_write::NewMoniker>& monikers, bool replace);
// Removes the icon and its pictures.
Report remove_icon(std::string_view dos_path, const IconId& id);

// The message of a report that is not `done` (one or more sentences, without the file name).
std::string describe(const Report& r);

// The in-memory verification of a change: `after` checks without errors, and its index is that
// of `before` without `id`, then (with `added`) `id` with exactly those monikers; every other
// entry keeps its pictures byte for byte. False with the reason.
bool verify_change(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                   const IconId& id, const std::vector<tdb_write::NewMoniker>* added,
                   std::string& why);

} // namespace tdb_file
