// Adding and removing icons in a token database file.
#include "tokens/tdbfile.h"


#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/icon_id.h"
#include "common/le_bytes.h"
#include "geos/geosfile.h"
#include "platform/dosfs.h"
#include "platform/files.h"
#include "platform/locked_file.h"
#include "tokens/rename.h"
#include "tokens/tdbscan.h"
#include "tokens/tdbstruct.h"

namespace files = plat::files;

namespace tdb_file {
namespace {

using Bytes = std::vector<std::uint8_t>;

bool same_id(const IconId& a, const IconId& b) {
    return same_icon(a, b);
}

// The (type, bytes) of every moniker of an entry's list; false when the list does not read.
bool entry_monikers(std::span<const std::uint8_t> f, const TdbStructure& s, const TdbLiveEntry& e,
                    std::vector<tdb_write::NewMoniker>& out) {
    // Callers reuse one vector for entry after entry, so what an earlier entry left must go first;
    // otherwise the lists would run together and the comparison would fail.
    out.clear();
    const auto list = tdb_item(f, s, e.moniker_group, e.moniker_item);
    if (list.empty()) return false;
    // The list is a row of 6-byte records: type, then group and item of the picture, each a
    // little-endian 16-bit word. A 12-byte list gives records at 0 and 6; bytes at the end that
    // don't fill a whole record are not read.
    for (std::size_t at = 0; at + 6 <= list.size(); at += 6) {
        const std::uint16_t type = le::u16(list, at), g = le::u16(list, at + 2),
                            i = le::u16(list, at + 4);
        const auto m = tdb_item(f, s, g, i);
        // The bytes are copied out, in list order. Group and item are left out because a rewritten
        // file may hold the same picture elsewhere.
        out.push_back({type, Bytes(m.begin(), m.end())});
    }
    return true;
}

bool same_monikers(const std::vector<tdb_write::NewMoniker>& a,
                   const std::vector<tdb_write::NewMoniker>& b) {
    // The sizes must agree before the loop, which indexes b by the length of a. Order counts as
    // well: the same pictures in another order are not equal.
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k].type != b[k].type || a[k].bytes != b[k].bytes) return false;
    return true;
}

// A whole file under this name, by a new file renamed into place (so an earlier file of the
// name is replaced only by a complete one). `before_rename` is asked last: false stops.
template <class Check>
int16 write_whole(std::string_view dos_path, std::span<const std::uint8_t> bytes, files::Links links,
                  Check before_rename) {
    files::File f;
    int16 e = files::begin_replace(f, dos_path, 1, links);
    if (e != 0) return e;
    // With a record length of 1, the record count is simply the number of bytes.
    e = files::write_records(f, 1, static_cast<int32>(bytes.size()), bytes.data());
    // The question is asked only once all bytes are written, so that as little time as possible
    // lies between its answer and the rename. The code -2 stands for the answer no.
    if (e == 0 && !before_rename()) e = -2;
    if (e != 0) {
        files::close(f);
        return e;
    }
    return files::commit_replace(f);
}

// Both operations take this one path: null monikers mean remove, anything else means add, and
// `replace` matters only for an add. Each early return leaves `dos_path` unwritten; its first
// write comes after the backup succeeded.
Report change(std::string_view dos_path, const IconId& id,
              const std::vector<tdb_write::NewMoniker>* monikers, bool replace) {
    Report r;
    r.backup = tdb_rename::backup_path(dos_path);
    // From the read to the rename no other program that locks the file changes it; one that
    // does not lock it is seen by the check just before the rename.
    files::LockedFile db;
    Bytes old;
    int16 opened = db.open(dos_path);
    // If the read-only probe fails too, `opened` still holds access_denied and the file is
    // reported below as one that cannot be read.
    if (opened == status::access_denied) {
        // Readable but not writable: a read-only database.
        files::File probe;
        if (files::open_existing(probe, dos_path, 1, files::read_only) == 0) {
            files::close(probe);
            r.outcome = Outcome::read_only;
            return r;
        }
    }
    // The read runs only after a successful open, and its code takes the place of the open's, so
    // the next test covers both steps.
    if (opened == 0) opened = db.read(tdb_load_limit, old);
    if (opened != 0) {
        r.outcome = opened == status::file_busy      ? Outcome::busy
                    : opened == status::file_changed ? Outcome::changed
                                                     : Outcome::cannot_read;
        r.code = opened;
        return r;
    }
    r.old_size = old.size();
    r.check = check_tdb(old);
    TdbStructure s;
    // The size is tested first, so the signature is looked for only in a file long enough to hold
    // the whole header.
    if (old.size() < geos_header::size || !has_geos_signature(old)) {
        r.outcome = Outcome::not_database;
        return r;
    }
    // Warnings don't stop the change, since sound() counts only fatal findings and errors. The
    // same condition fills `s`, which the lines below rely on.
    if (!r.check.sound() || read_tdb_structure(old, s) != TdbStructError::none) {
        r.outcome = Outcome::has_errors;
        return r;
    }
    r.entries_before = s.entries.size();
    const bool live = tdb_find_live(s, id) != nullptr;
    // With `replace`, an ID that isn't live is no error: the call goes on as a plain add.
    if (monikers && live && !replace) {
        r.outcome = Outcome::id_taken;
        return r;
    }
    if (!monikers && !live) {
        r.outcome = Outcome::not_live;
        return r;
    }
    Bytes next;
    std::string why;
    const bool made = monikers ? tdb_write::define_token(old, id, *monikers, next, why)
                               : tdb_write::remove_token(old, id, next, why);
    // Whichever step fails leaves its reason in `why`, which becomes the detail of the message.
    if (!made || !verify_change(old, next, id, monikers, why)) {
        r.outcome = Outcome::model_failed;
        r.detail = why;
        return r;
    }
    r.new_size = next.size();
    {
        // The result needs no test here, because verify_change has just read the same bytes
        // without an error.
        TdbStructure after;
        read_tdb_structure(next, after);
        r.entries_after = after.entries.size();
    }

    // The file as it was, beside it, before anything of it changes. A link of the backup's name
    // is replaced itself: the backup is never written through it to another file.
    int16 e = write_whole(r.backup, old, files::Links::replace_name, [] { return true; });
    if (e != 0) {
        r.outcome = Outcome::backup_failed;
        r.code = e;
        return r;
    }
    bool changed = false;
    // The database itself: through a link, the file it leads to, as the file services replace it.
    int16 check = 0;
    // write_whole returns only -2 when the callback says no, so the actual code of the comparison
    // is kept outside the lambda in `check`.
    e = write_whole(dos_path, next, files::Links::replace_target, [&] {
        check = db.unchanged(old);
        changed = check == status::file_changed;
        return check == 0;
    });
    // A stop for a reason other than a changed file, such as a failed read, is reported with that
    // reason's code instead of -2.
    if (!changed && e == -2) e = check;
    if (changed) {
        r.outcome = Outcome::changed;
        return r;
    }
    if (e != 0) {
        r.outcome = Outcome::write_failed;
        r.code = e;
        return r;
    }
    Bytes now;
    const int16 read = tdb_load_file(dos_path, now);
    // The outcome starts as `done`, so a matching file returns the report as it stands.
    if (read == 0 && now == next) return r;
    // Not what was written: the old bytes go back.
    r.code = read;
    // The old file counts as restored only if it was written, could be loaded again and is equal
    // byte for byte; a failure at any of the three gives `lost`.
    r.outcome = write_whole(dos_path, old, files::Links::replace_target, [] { return true; }) == 0 &&
                        tdb_load_file(dos_path, now) == 0 && now == old
                    ? Outcome::restored
                    : Outcome::lost;
    return r;
}

} // namespace

bool verify_change(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                   const IconId& id, const std::vector<tdb_write::NewMoniker>* added,
                   std::string& why) {
    const TdbCheck c = check_tdb(after);
    if (!c.sound()) {
        why = "the new file does not check: " + c.findings.front().place + ": " +
              c.findings.front().text;
        // Findings may begin with warnings, so the first one that is not a warning replaces the
        // text set above.
        for (const TdbFinding& f : c.findings)
            if (f.severity != TdbSeverity::warning) {
                why = "the new file does not check: " + f.place + ": " + f.text;
                break;
            }
        return false;
    }
    TdbStructure a, b;
    if (read_tdb_structure(before, b) != TdbStructError::none ||
        read_tdb_structure(after, a) != TdbStructError::none) {
        why = "the new file does not read";
        return false;
    }
    // These pointers lead into b.entries, so `b` must stay unchanged while `kept` is in use.
    std::vector<const TdbLiveEntry*> kept;
    for (const TdbLiveEntry& e : b.entries)
        if (!same_id(e.id, id)) kept.push_back(&e);
    // With 40 live entries, redefining one gives 39 + 1 = 40, removing one gives 39, and adding a
    // new ID gives 41.
    const std::size_t want = kept.size() + (added ? 1 : 0);
    // The code below depends on this count: the loop indexes a.entries by positions of `kept`, and
    // back() needs at least one entry when something was added.
    if (a.entries.size() != want) {
        why = "the new index has " + std::to_string(a.entries.size()) + " entries, not " +
              std::to_string(want);
        return false;
    }
    std::vector<tdb_write::NewMoniker> x, y;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        // Entries are compared by position, so a changed order fails even if every icon is still
        // there.
        if (!same_id(a.entries[k].id, kept[k]->id) || a.entries[k].flags != kept[k]->flags) {
            why = "entry " + std::to_string(k + 1) + " of the new index is not the old one";
            return false;
        }
        // Each side is looked up through its own file and structure, since a group or item number
        // of one need not hold in the other.
        if (!entry_monikers(before, b, *kept[k], x) || !entry_monikers(after, a, a.entries[k], y) ||
            !same_monikers(x, y)) {
            why = "entry " + std::to_string(k + 1) + " lost its pictures";
            return false;
        }
    }
    if (added) {
        // A redefined icon is also expected in last place with flags 0, not at its former position
        // with its former flags.
        const TdbLiveEntry& e = a.entries.back();
        if (!same_id(e.id, id) || e.flags != 0 || !entry_monikers(after, a, e, y) ||
            !same_monikers(*added, y)) {
            why = "the new entry is not as made";
            return false;
        }
    }
    return true;
}

Report add_icon(std::string_view dos_path, const IconId& id,
                const std::vector<tdb_write::NewMoniker>& monikers, bool replace) {
    return change(dos_path, id, &monikers, replace);
}

Report remove_icon(std::string_view dos_path, const IconId& id) {
    return change(dos_path, id, nullptr, false);
}

std::string describe(const Report& r) {
    const std::string code = " (file-layer code " + std::to_string(r.code) + ")";
    switch (r.outcome) {
    case Outcome::done: return "done";
    case Outcome::cannot_read:
        return r.code == status::not_found ? "no such file"
               : r.code == status::file_too_large
                   ? "too large for a token database"
                   : "cannot be read" + code;
    case Outcome::not_database: return "not a token database";
    case Outcome::has_errors:
        // errors() includes fatal findings: one fatal and two errors read as "3 errors".
        return "the database has " + std::to_string(r.check.errors()) +
               (r.check.errors() == 1 ? " error" : " errors") +
               " (glypher check-tdb lists them): nothing was changed";
    case Outcome::id_taken: return "the ID is in the database already (--replace redefines it)";
    case Outcome::not_live: return "no icon with this ID in the database";
    case Outcome::read_only: return "the database is read-only: nothing was changed";
    case Outcome::busy:
        return "another program holds the database (is GEOS running?): nothing was changed";
    case Outcome::changed:
        return "the database was changed by another program meanwhile: nothing was changed";
    case Outcome::model_failed: return "the change does not verify (" + r.detail + "): nothing was changed";
    case Outcome::backup_failed:
        return "cannot write the backup " + r.backup + code + ": nothing was changed";
    case Outcome::write_failed: return "cannot write the new database" + code + ": the old one stays";
    case Outcome::restored:
        return "the written database did not read back as written: the old one is back";
    case Outcome::lost:
        return "the written database did not read back as written, and the old one could not be "
               "put back: " + r.backup + " holds it";
    }
    // Every enumerator returns above, so only a value outside the enum gets here.
    return "?";
}

} // namespace tdb_file
