// The rename mode of the token database command: TDB_RENAME and its file scan.
#include "tokens/rename.h"

#include <cstring>
#include <string>

#include "lists/sortfile.h"
#include "lists/swap.h"
#include "tokens/iconinput.h"
#include "tokens/tdbscan.h"
#include "ui/helpfile.h"
#include "ui/toolkit.h"

namespace tdb_rename {
namespace {

// One instance serves every rename (the scan holds a large read block).
TdbScan scan_state;

bool same_icon(const IconId& a, const IconId& b) {
    return std::memcmp(a.token, b.token, 4) == 0 && a.manufacturer == b.manufacturer;
}

// The list entry of the selected icon gets its new ID (strs.current_icon). It is the entry at
// selected_icon_index while that still holds the old ID; after a re-sort the index may point at
// another icon, so then the list is searched for the old ID instead of overwriting that one. No
// entry is written for an icon typed in by hand (index -999) or when none is chosen.
void update_list_entry(const IconId& old_id) {
    const IconId new_id = strs.current_icon;
    int16 status = 0;
    int16 at = nums.selected_icon_index;
    if (at >= 1) {
        auto holds_old = [&](int16 k) {
            SWAP_IO(icon_list, swap::op_read, k, status);
            return status == 0 && same_icon(strs.current_icon, old_id);
        };
        if (!holds_old(at)) {
            at = -1;
            for (int16 k = 1; k >= 1 && k <= nums.icon_count; ++k)
                if (holds_old(k)) {
                    at = k;
                    break;
                }
        }
        if (at >= 1) nums.selected_icon_index = at;
    }
    strs.current_icon = new_id;
    SWAP_IO(icon_list, swap::op_write, at, status); // refused for a record number below 1
}

} // namespace

Outcome scan_file(std::string_view path, std::string_view title, const IconId& new_id,
                  bool& first_rename, int32 records_before, int32 total, int32& last_record,
                  double& fraction, int16& result) {
    TdbScan& scan = scan_state;
    const int16 opened = TDB_OPEN(scan, path, true);
    if (opened != 0) {
        TDB_OERR(title, opened, result);
        return opened == status::not_found ? not_found : open_failed;
    }
    const auto new_number = static_cast<uint16_t>(new_id.manufacturer);
    int16 e = 0;
    while ((e = TDB_NEXT(scan)) == 0) {
        last_record = scan.record;
        TDB_PROG(title, scan.record + records_before, total, fraction);
        // Candidates from window position 9 on lie inside the record; the one at position 1
        // straddles two records and is never rewritten.
        for (int16 i = 1 + tdb_candidate_step; i <= tdb_last_candidate;
             i = static_cast<int16>(i + tdb_candidate_step)) {
            // Only an icon entry (marker and four token characters) is renamed: the null icon at
            // the head of the list is no entry, and zero bytes before a marker-like byte must
            // stay as they are.
            IconId id{};
            if (!TDB_TAKE(scan, i, id) || !same_icon(id, strs.selected_icon)) continue;
            uint8* entry = scan.window + (i - 1);
            std::memcpy(entry, new_id.token, 4);
            entry[4] = static_cast<uint8>(new_number & 0xFF);
            entry[5] = static_cast<uint8>(new_number >> 8);
            e = TDB_PUT(scan);
            if (e != 0) break;
            if (first_rename) {
                first_rename = false;
                const IconId old_id = strs.selected_icon;
                strs.current_icon = new_id;
                strs.selected_icon = new_id;
                update_list_entry(old_id);
            }
            BEEP();
        }
        if (e != 0) break;
    }
    TDB_CLOS(scan);
    if (e > 0) {
        TDB_IOER(e);
        return io_error;
    }
    return done;
}

} // namespace tdb_rename

void TDB_RENAME(int16& result) {
    using namespace tdb_rename;
    // The prompt names the selected icon.
    result = 0;
    const bool german = in_german();
    Text<10> selected;
    icon_id_text(strs.selected_icon, selected);
    std::string prompt = german ? "" : "Rename ";
    prompt.append(selected.view());
    prompt += german ? " in TokenDatabase umbenennen" : " in TokenDatabase";
    if (prompt.size() > 48) prompt.resize(48);

    // The new ID.
    Text<10> text;
    int16 status = 0;
    ICON_INP(prompt, text, status);
    if (status != icon_input::confirmed || MENU_HIT() > 0) return;
    const IconId new_id = icon_of_text(text);
    Text<45> title = tdb_text45(63);
    bool first_rename = true;

    // Where the databases are; the progress box.
    int32 total = 0, estimate = 0;
    TDB_FIND(total, estimate);
    double fraction = 0.0;
    TDB_PROG(title.view(), progress_draw, total, fraction);

    // The local database, then the shared one.
    int32 last_record = 0;
    Outcome outcome = scan_file(strs.local_tdb_path.trim(), title.view(), new_id, first_rename, 0,
                                total, last_record, fraction, result);
    if (outcome == done && opt.use_shared_tdb) {
        title = tdb_text45(64);
        TDB_TITL(title.view());
        int32 shared_records = 0;
        outcome = scan_file(strs.shared_tdb_path.trim(), title.view(), new_id, first_rename,
                            last_record, total, shared_records, fraction, result);
    }

    // A read or write error leaves the progress box standing and the list as it is.
    if (outcome == io_error) return;
    TDB_PROG(title.view(), progress_erase, total, fraction);
    if (outcome == done && nums.icon_count > 1 && opt.sort_icons_after_read) {
        int16 sorted = 0;
        SORTFILE(icon_list, sorted);
    }
}
