// The rename mode of the token database command.
#include "tokens/rename.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/icon_id.h"
#include "lists/sortfile.h"
#include "lists/lists.h"
#include "platform/dosfs.h"
#include "platform/files.h"
#include "platform/locked_file.h"
#include "tokens/iconinput.h"
#include "tokens/pictures.h"
#include "tokens/tdbscan.h"
#include "tokens/tdbstruct.h"
#include "ui/toolkit.h"

namespace files = plat::files;

namespace tdb_rename {
namespace {

constexpr std::size_t id_bytes = icon_id_bytes;

std::string id_text(const IconId& id) {
    return std::string(trim_right(icon_id_text(id)));
}

bool shown_read_only(std::string_view path) {
    plat::dos::FindData found;
    const uint16_t mask = plat::dos::attr_hidden | plat::dos::attr_system;
    return plat::dos::find_first(path, mask, found) == 0 &&
           (found.attributes & plat::dos::attr_read_only) != 0;
}

// The whole file under the backup's name, flushed to the disk. It is written under a temporary
// name first, so an earlier backup is replaced only by a complete one; a link of that name is
// replaced too, never written through.
int16 write_backup(std::string_view backup, std::span<const std::uint8_t> bytes) {
    files::File f;
    int16 e = files::begin_replace(f, backup, static_cast<int32>(bytes.size()),
                                   files::Links::replace_name);
    if (e != 0) return e;
    e = files::write_record(f, 1, bytes.data());
    if (e != 0) {
        files::close(f);
        return e;
    }
    return files::commit_replace(f);
}

// The renamed file reads as the file did, with entry k's ID now new_id and nothing else changed.
bool reads_as_renamed(std::span<const std::uint8_t> renamed_bytes, const TdbStructure& before,
                      std::size_t k, const IconId& new_id) {
    TdbStructure after;
    if (read_tdb_structure(renamed_bytes, after) != TdbStructError::none) return false;
    if (after.index_offset != before.index_offset || after.index_size != before.index_size ||
        after.entries.size() != before.entries.size())
        return false;
    for (std::size_t i = 0; i < before.entries.size(); ++i) {
        const TdbLiveEntry& a = after.entries[i];
        const TdbLiveEntry& b = before.entries[i];
        if (!same_icon(a.id, i == k ? new_id : b.id) || a.file_offset != b.file_offset ||
            a.moniker_group != b.moniker_group || a.moniker_item != b.moniker_item ||
            a.flags != b.flags)
            return false;
    }
    return true;
}

} // namespace
} // namespace tdb_rename

namespace tdb_rename {

std::string backup_path(std::string_view path) {
    std::size_t cut = path.find_last_of("\\:");
    cut = cut == std::string_view::npos ? 0 : cut + 1;
    return std::string(path.substr(0, cut)) + "TOKEN_DA.BAK";
}

Outcome rename_in_file(std::string_view path, std::span<const std::uint8_t> bytes,
                       const IconId& old_id, const IconId& new_id, int16& code) {
    code = 0;
    TdbStructure s;
    if (read_tdb_structure(bytes, s) != TdbStructError::none) return unreadable;
    const TdbLiveEntry* entry = tdb_find_live(s, old_id);
    if (!entry) return not_live;
    if (tdb_find_live(s, new_id)) return new_id_taken;

    std::uint8_t old_bytes[id_bytes], new_bytes[id_bytes];
    std::memcpy(old_bytes, bytes.data() + entry->file_offset, id_bytes);
    put_icon_id(new_bytes, 0, new_id);
    std::vector<std::uint8_t> expected(bytes.begin(), bytes.end());
    std::memcpy(expected.data() + entry->file_offset, new_bytes, id_bytes);
    // In a damaged file the index can lie over the references that lead to it: the new bytes
    // would change how the file reads, so its structure counts as not reading.
    if (!reads_as_renamed(expected, s, static_cast<std::size_t>(entry - s.entries.data()), new_id))
        return unreadable;
    if (shown_read_only(path)) return read_only;

    // From here to the end no other program that locks the file changes it; one that does not
    // lock it is seen by the checks before each step.
    files::LockedFile db;
    code = db.open(path);
    if (code == status::file_busy) return in_use;
    if (code == status::file_changed) return changed;
    if (code != 0) return write_failed;
    std::vector<std::uint8_t> now;
    code = db.read(tdb_load_limit, now);
    if (code == status::file_changed ||
        (code == 0 && !std::equal(now.begin(), now.end(), bytes.begin(), bytes.end()))) {
        code = 0;
        return changed;
    }
    if (code != 0) return write_failed;

    // The state before this rename, complete on the disk before the original is touched.
    code = write_backup(backup_path(path), bytes);
    if (code != 0) return backup_failed;

    code = db.unchanged(bytes);
    if (code == status::file_changed) {
        code = 0;
        return changed;
    }
    if (code != 0) return write_failed;

    // One write of the 6 bytes, on the disk before the rename counts as done: a program
    // stopped at any moment leaves the old ID or the new one, never a mix.
    code = db.write_at(entry->file_offset, {new_bytes, id_bytes});
    if (code != 0) {
        db.write_at(entry->file_offset, {old_bytes, id_bytes});
        // Nothing lost only when the old bytes are all back.
        const int16 read = db.read(tdb_load_limit, now);
        return read == 0 && std::equal(now.begin(), now.end(), bytes.begin(), bytes.end())
                   ? write_failed
                   : not_in_place;
    }

    // The file must now read as before, with the new ID bytes and nothing else changed.
    const int16 read = db.read(tdb_load_limit, now);
    if (read != 0 || now != expected) {
        code = read;
        return not_in_place;
    }
    return renamed;
}

} // namespace tdb_rename

namespace {

using namespace tdb_rename;

// The list entry of the selected icon gets its new ID. It is the entry at selected_icon_index
// while that still holds the old ID; after a re-sort the index may point at another icon, so
// then the list is searched for the old ID instead of overwriting that one. No entry is
// written for an icon typed in by hand (index -999) or when none is chosen.
void update_list_entry(const IconId& old_id, const IconId& new_id) {
    int16 at = nums.selected_icon_index;
    if (at >= 1) {
        auto holds_old = [&](int16 k) {
            const Read<IconId> got = IconList::read(k);
            return got.ok() && same_icon(got.entry, old_id);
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
    strs.selected_icon = new_id;
    IconList::write(at, new_id); // refused for a record number below 1
}

std::string with_code(int16 text, int16 code) {
    char number[16];
    std::snprintf(number, sizeof number, "%6d", code);
    return tdb_text(text) + number;
}

// The message of a rename that ended in this file.
void report(Outcome outcome, int16 code, std::string_view path, const IconId& old_id,
            const IconId& new_id) {
    const std::string file = tdb_path_text(path);
    const std::string backup = tdb_path_text(backup_path(path));
    switch (outcome) {
    case renamed:
        // GEOS keeps the database open and writes its copy back when it ends.
        tdb_message({tdb_text(150) + " " + id_text(old_id) + " -> " + id_text(new_id), file,
                     tdb_text(151), backup, tdb_text(157)},
                    1);
        break;
    case new_id_taken:
        tdb_message({"\"" + id_text(new_id) + "\" " + tdb_text(144), file, tdb_text(145)});
        break;
    case unreadable: tdb_message({tdb_text(147), file, tdb_text(148)}); break;
    case read_only: tdb_message({tdb_text(149), file}); break;
    case backup_failed: tdb_message({with_code(152, code), backup}); break;
    case write_failed: tdb_message({with_code(153, code), file}); break;
    case not_in_place: tdb_message({tdb_text(154), file, tdb_text(151), backup}); break;
    case in_use: tdb_message({tdb_text(130), file, tdb_text(132)}); break;
    case changed: tdb_message({tdb_text(131), file, tdb_text(132)}); break;
    case not_live: break;
    }
}

} // namespace

void TDB_RENAME(int16& result) {
    result = 0;
    const bool german = in_german();
    Text<10> selected;
    selected.assign(icon_id_text(strs.selected_icon));
    std::string prompt = german ? "" : "Rename ";
    prompt.append(selected.view());
    prompt += german ? " in TokenDatabase umbenennen" : " in TokenDatabase";
    if (prompt.size() > 48) prompt.resize(48);

    Text<10> text;
    int16 status = 0;
    ICON_INP(prompt, text, status);
    if (status != icon_input::confirmed || MENU_HIT() > 0) return;
    const IconId old_id = strs.selected_icon;
    const IconId new_id = icon_of_text(text);
    // A token the reader never lists could not be found, nor renamed back, again.
    if (!tdb_listed_token(new_id)) {
        tdb_message({"\"" + id_text(new_id) + "\" " + tdb_text(146)});
        return;
    }

    int32 blocks = 0, estimate = 0;
    TDB_FIND(blocks, estimate);
    TDB_UNFD();

    // GEOS looks an ID up in the local database first: the first live entry it finds is the
    // one to rename.
    for (const bool shared : {false, true}) {
        if (shared && !opt.use_shared_tdb) break;
        const std::string path(shared ? strs.shared_tdb_path.trim() : strs.local_tdb_path.trim());
        std::vector<std::uint8_t> bytes;
        const int16 loaded = tdb_load_file(path, bytes);
        if (shared && loaded == status::not_found) {
            tdb_message({tdb_text(140), tdb_path_text(path), tdb_text(141)});
            opt.use_shared_tdb = opt.use_shared_tdb_saved = false;
            opt.settings_changed = true;
            break;
        }
        if (loaded == status::file_too_large) {
            report(unreadable, 0, path, old_id, new_id);
            return;
        }
        if (loaded != 0) {
            TDB_OERR(tdb_text45(shared ? 64 : 63).view(), loaded, result);
            if (shared) result = 0;
            return;
        }
        int16 code = 0;
        const Outcome outcome = rename_in_file(path, bytes, old_id, new_id, code);
        if (outcome == not_live) continue;
        if (outcome == renamed) {
            update_list_entry(old_id, new_id);
            // The pictures follow the IDs as GEOS will look them up now.
            if (icon_pictures.loaded) LOADPICT();
            if (nums.icon_count > 1 && opt.sort_icons_after_read) {
                int16 sorted = 0;
                SORTFILE(icon_list, sorted);
            }
        }
        report(outcome, code, path, old_id, new_id);
        return;
    }
    tdb_message({"\"" + id_text(old_id) + "\" " + tdb_text(143)});
}
