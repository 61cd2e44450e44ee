// Icons -> "Read Token Database".
#include "tokens/tdb.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "common/records.h"
#include "geos/geosfile.h"
#include "lists/lists.h"
#include "lists/sortfile.h"
#include "platform/platform.h"
#include "tokens/pictures.h"
#include "tokens/rename.h"
#include "tokens/tdbcheck.h"
#include "tokens/tdbscan.h"
#include "tokens/tdbstruct.h"
#include "ui/boxes.h"
#include "ui/statline.h"
#include "ui/toolkit.h"

namespace {

// The icons of the list so far, to drop duplicates: the work arrays (entry k is icon k of the
// list) and a hash index over them. Without memory for the index the search is linear.
struct Seen {
    int32 capacity = 0, count = 0;
    std::unique_ptr<char[]> tokens;
    std::unique_ptr<int16[]> manufacturers;
    std::unique_ptr<int16[]> slots; // entry number, 0 for a free slot
    uint32_t mask = 0;
};

uint32_t hash(const IconId& id) {
    uint32_t h = 2166136261u;
    for (int k = 0; k < 4; ++k) h = (h ^ static_cast<uint8>(id.token[k])) * 16777619u;
    h = (h ^ static_cast<uint16_t>(id.manufacturer)) * 16777619u;
    return h ^ (h >> 15);
}

bool same(const Seen& seen, int32 k, const IconId& id) {
    return std::memcmp(seen.tokens.get() + 4 * (k - 1), id.token, 4) == 0 &&
           seen.manufacturers[k - 1] == id.manufacturer;
}

bool known(const Seen& seen, const IconId& id) {
    if (!seen.slots) {
        for (int32 k = 1; k <= seen.count; ++k)
            if (same(seen, k, id)) return true;
        return false;
    }
    for (uint32_t s = hash(id) & seen.mask;; s = (s + 1) & seen.mask) {
        const int16 k = seen.slots[s];
        if (k == 0) return false;
        if (same(seen, k, id)) return true;
    }
}

void remember(Seen& seen, const IconId& id) {
    const int32 k = ++seen.count;
    std::memcpy(seen.tokens.get() + 4 * (k - 1), id.token, 4);
    seen.manufacturers[k - 1] = id.manufacturer;
    if (!seen.slots) return;
    uint32_t s = hash(id) & seen.mask;
    while (seen.slots[s] != 0) s = (s + 1) & seen.mask;
    seen.slots[s] = static_cast<int16>(k);
}

// The work arrays for `capacity` icons; false after the message when memory is short.
bool allocate(Seen& seen, int32 capacity) {
    seen = Seen{};
    seen.capacity = capacity;
    seen.tokens.reset(new (std::nothrow) char[4 * static_cast<std::size_t>(capacity)]);
    if (!seen.tokens) {
        ERR_ALLOC("TDB_OPS #1", 1);
        return false;
    }
    seen.manufacturers.reset(new (std::nothrow) int16[static_cast<std::size_t>(capacity)]);
    if (!seen.manufacturers) {
        seen.tokens.reset();
        ERR_ALLOC("TDB_OPS #2", 1);
        return false;
    }
    uint32_t slots = 1;
    while (slots < 2u * static_cast<uint32_t>(capacity)) slots <<= 1;
    seen.slots.reset(new (std::nothrow) int16[slots]());
    if (seen.slots) seen.mask = slots - 1;
    return true;
}

std::string number6(int value) {
    char number[16];
    std::snprintf(number, sizeof number, "%6d", value);
    return number;
}

void one_line_box(int16 row, const std::string& text) {
    Text<132> line[1];
    line[0].assign(text);
    OKBOX(row, static_cast<int16>((scr.text_columns - static_cast<int>(line[0].trimmed())) / 2), 1,
          line, 0);
}

// Esc, Ctrl+C or a release of the right mouse button.
bool cancel_requested() {
    // The scan is busy between these polls: they must not sleep as an idle poll does.
    plat::note_activity();
    int16 code = -1, kind = -1;
    GET_EVENT(code, kind);
    if (kind == 1 && (code == menu.keys.esc || code == 3)) return true;
    return scr.right_releases > 0;
}

// How the reading of one file ended.
enum class Scan { done, full, cancelled, open_failed, shared_missing, read_failed, swap_failed };

// One icon into the list unless it is there already. The outcome unless it is done.
Scan take_icon(const IconId& id, Seen& seen) {
    if (known(seen, id)) return Scan::done;
    if (seen.count >= seen.capacity) {
        const bool german = in_german();
        one_line_box(static_cast<int16>(scr.text_rows - 8),
                     number6(seen.capacity + 1) + " " + (german ? "gefunden" : "found") + ". " +
                         (german ? "Begrenzt auf" : "Limited to") + number6(seen.capacity));
        return Scan::full;
    }
    const int16 status = IconList::write(static_cast<int16>(seen.count + 1), id);
    if (status != 0) {
        // The list keeps the icons that are in the swap file.
        one_line_box(15, "TDB_OPS: Error" + number6(status) + " in SWAPFILE!");
        return Scan::swap_failed;
    }
    remember(seen, id);
    nums.icon_count = static_cast<int16>(seen.count);
    return Scan::done;
}

// The pattern scan of one file: over its bytes when they have been read already, else read
// from the file block by block.
Scan scan_file(TdbScan& scan, std::string_view path, std::span<const uint8_t> bytes,
               std::string_view title, int32& offset, int32 total, double& fraction, Seen& seen,
               int16& result) {
    const int16 opened = bytes.empty() ? TDB_OPEN(scan, path) : tdb_open_bytes(scan, path, bytes);
    if (opened != 0) {
        TDB_OERR(title, path, opened, result);
        return Scan::open_failed;
    }
    Scan outcome = Scan::done;
    for (;;) {
        if (cancel_requested()) {
            outcome = Scan::cancelled;
            break;
        }
        const int16 e = TDB_NEXT(scan);
        if (e == status::end_of_file) break;
        if (e != 0) {
            TDB_IOER(e);
            outcome = Scan::read_failed;
            break;
        }
        TDB_PROG(title, scan.record + offset, total, fraction);
        for (int16 i = 1; i <= tdb_last_candidate && outcome == Scan::done;
             i = static_cast<int16>(i + tdb_candidate_step)) {
            IconId id{};
            if (TDB_TAKE(scan, i, id)) outcome = take_icon(id, seen);
        }
        if (outcome != Scan::done) break;
    }
    offset = scan.record;
    TDB_CLOS(scan);
    return outcome;
}

// The live entries of a file whose structure reads, in index order. An entry whose token has
// a character the list never shows is left out, as the scan leaves it out.
Scan list_live(const TdbStructure& s, std::string_view title, int32 records, int32& offset,
               int32 total, double& fraction, Seen& seen) {
    const std::size_t n = s.entries.size();
    for (std::size_t k = 0; k < n; ++k) {
        if (k % 64 == 0) {
            if (cancel_requested()) return Scan::cancelled;
            TDB_PROG(title, offset + static_cast<int32>(records * k / n), total, fraction);
        }
        const IconId& id = s.entries[k].id;
        if (!tdb_listed_token(id)) continue;
        const Scan outcome = take_icon(id, seen);
        if (outcome != Scan::done) return outcome;
    }
    offset += records;
    TDB_PROG(title, offset, total, fraction);
    return Scan::done;
}

// One database file into the list: its live entries when its structure reads, else what the
// pattern scan finds (scanned is set then). A shared database that does not exist is left to
// the caller.
Scan read_file(TdbScan& scan, std::string_view path, std::string_view title, int32& offset,
               int32 total, double& fraction, Seen& seen, int16& result, bool& scanned,
               bool shared, bool& has_errors, std::vector<ReadTdbFile>* read) {
    std::vector<uint8_t> bytes;
    const int16 loaded = tdb_load_file(path, bytes);
    // The bytes are kept for the caller once the list has them.
    struct Keep {
        std::vector<ReadTdbFile>* read;
        std::string_view path;
        std::vector<uint8_t>& bytes;
        bool loaded;
        ~Keep() {
            if (read && loaded) read->push_back({std::string(path), std::move(bytes)});
        }
    } keep{read, path, bytes, loaded == 0};
    // What GEOS checks when it opens the file: a failure there makes it delete the database.
    // (Bytes without the GEOS signature are no GEOS file at all; the list says how it read them.)
    if (loaded == 0 && has_geos_signature(bytes) &&
        check_tdb(bytes, TdbCheckDepth::open_path).fatal()) {
        has_errors = true;
        std::fprintf(stderr, "glypher: %.*s: the token database has errors GEOS deletes it for "
                             "(glypher check-tdb lists them)\n",
                     static_cast<int>(path.size()), path.data());
    }
    if (shared && loaded == status::not_found) return Scan::shared_missing;
    if (loaded != 0 && loaded != status::file_too_large) {
        TDB_OERR(title, path, loaded, result);
        return Scan::open_failed;
    }
    TdbStructure s;
    const TdbStructError e =
        loaded == 0 ? read_tdb_structure(bytes, s) : TdbStructError::not_vm_file;
    if (e == TdbStructError::none)
        return list_live(s, title, static_cast<int32>(bytes.size() / tdb_record_length), offset,
                         total, fraction, seen);
    std::fprintf(stderr, "glypher: %.*s: %s: icons found by a pattern scan\n",
                 static_cast<int>(path.size()), path.data(),
                 loaded == 0 ? std::string(tdb_struct_error_name(e)).c_str() : "too large");
    scanned = true;
    const int32 before = offset;
    const Scan outcome = scan_file(scan, path, bytes, title, offset, total, fraction, seen, result);
    offset += before;
    return outcome;
}

// The scan of one file reads in large blocks; one instance serves every read.
TdbScan scan_state;

} // namespace

int16 tdb_capacity(int32 estimate) {
    return static_cast<int16>(std::clamp<int32>(estimate, 100, 32767));
}

void TDB_OPS(int16& result) {
    result = 0;
    const int16 item = scr.current_item[std::clamp<int>(menu.current_menu, 0, max_menus)];
    if (item == 6) {
        TDB_RENAME(result);
        return;
    }
    if (item != 3) return;
    // The files are read once: the pictures follow the list from the same bytes, and go with
    // it; a cancel while they are read cancels the read.
    std::vector<ReadTdbFile> read;
    TDB_READ(result, &read);
    if (nums.icon_count > 0 && !load_pictures(cancel_requested, &read)) {
        nums.icon_count = 0;
        nums.selected_icon_index = -1;
        opt.icons_by_scan = false;
    }
    if (nums.icon_count == 0) clear_pictures();
}

void TDB_READ(int16& result, std::vector<ReadTdbFile>* read) {
    result = 0;
    const Text<45> hint = tdb_text45(65);
    STATLINE(hint.trim());
    Text<45> title = tdb_text45(66);

    int32 total = 0, estimate = 0;
    TDB_FIND(total, estimate);
    Seen seen;
    if (!allocate(seen, tdb_capacity(estimate))) {
        TDB_UNFD();
        return;
    }

    double fraction = 0.0;
    TDB_PROG(title.view(), progress_draw, total, fraction);

    // The list starts with the null icon. Without it in the swap file the list is empty: the
    // record may still hold an icon of an earlier list.
    nums.icon_count = 0;
    IconList::empty();
    opt.icons_by_scan = false;
    const IconId null_icon{};
    int16 status = IconList::write(1, null_icon);
    Scan outcome = Scan::done;
    if (status != 0) {
        one_line_box(15, "TDB_OPS: Error" + number6(status) + " in SWAPFILE!");
        outcome = Scan::swap_failed;
    } else {
        remember(seen, null_icon);
        nums.icon_count = 1;
    }

    int32 offset = 0;
    bool scanned = false, has_errors = false;
    if (outcome == Scan::done)
        outcome = read_file(scan_state, strs.local_tdb_path.trim(), title.view(), offset, total,
                            fraction, seen, result, scanned, false, has_errors, read);
    if ((outcome == Scan::done || outcome == Scan::full) && opt.use_shared_tdb) {
        title = tdb_text45(67);
        TDB_TITL(title.view());
        outcome = read_file(scan_state, strs.shared_tdb_path.trim(), title.view(), offset, total,
                            fraction, seen, result, scanned, true, has_errors, read);
        if (outcome == Scan::shared_missing) {
            // The local icons stay; GEOS itself goes on without a shared database it cannot find.
            tdb_message({tdb_text(140), tdb_path_text(strs.shared_tdb_path.trim()), tdb_text(141)});
            opt.use_shared_tdb = opt.use_shared_tdb_saved = false;
            opt.settings_changed = true;
            outcome = Scan::done;
        } else if (outcome == Scan::open_failed) {
            // A shared database that does not open costs the local icons nothing.
            outcome = Scan::done;
        }
    }

    if (outcome == Scan::open_failed || outcome == Scan::cancelled) nums.icon_count = 0;
    opt.icons_by_scan = scanned && nums.icon_count > 0;
    // A read error leaves the progress box standing, and the list unsorted.
    if (outcome != Scan::read_failed) TDB_PROG(title.view(), progress_erase, total, fraction);
    opt.icons_sorted = false;
    nums.selected_icon_index = -1;
    if (outcome != Scan::read_failed && nums.icon_count > 1 && opt.sort_icons_after_read) {
        int16 sorted = 0;
        SORTFILE(icon_list, sorted);
    }
    // Nothing is changed; the user is told, and check-tdb says what is wrong.
    if (has_errors) STATLINE_KEEP(tdb_text(136));
}
