// LISTSUBS, FALLSUBS, the folder walk step and NEXTGEOS.
#include "geos/folders.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "common/records.h"
#include "geos/findfile.h"
#include "geos/geosfile.h"
#include "ui/statline.h"
#include "lists/lists.h"
#include "platform/dosfs.h"
#include "platform/platform.h"
#include "ui/boxes.h"
#include "ui/helpfile.h"
#include "ui/toolkit.h"

namespace {

bool dot_entry(const Text<12>& name) {
    const std::string_view base = name.sub(1, 8);
    return base == ".       " || base == "..      ";
}

// The text with NUL characters as blanks and a closing backslash (when there is room).
template <std::size_t N> void with_backslash(Text<N>& text) {
    text.nul_to_blank();
    const std::size_t end = text.trimmed();
    if (end == 0 || text[end - 1] != '\\') text.put(end + 1, "\\");
}

// The one-line box of a swap file failure.
void swap_failure(int16 status) {
    nums.folder_count = -1;
    char number[16];
    std::snprintf(number, sizeof number, "%6d", static_cast<int>(status));
    Text<132> line[1];
    line[0] = std::string("FALLSUBS: Error") + number + " in SwapFile";
    OKBOX(static_cast<int16>(scr.text_rows / 2),
          static_cast<int16>((80 - static_cast<int>(line[0].trimmed())) / 2), 1, line, 1);
}

bool write_folder(int16 record, const Text<128>& path) {
    const int16 status = FolderList::write(record, path);
    if (status != 0) swap_failure(status);
    return status == 0;
}

} // namespace

void LISTSUBS(const Text<128>& folder, int16& count, Text<128>* subfolders, int16 capacity,
              int16 skip, bool* more) {
    count = 0;
    if (more) *more = false;
    Text<128> base = folder;
    base.nul_to_blank();
    for (int16 i = 0; i < capacity; ++i) subfolders[i].blank();
    const std::size_t end = base.trimmed();
    if (end > 0 && base[end - 1] == '\\') base[end - 1] = ' ';

    const std::string prefix = base.str() + "\\";
    const std::string pattern = prefix + "*.*";
    bool first = true, done = false;
    DirEntry entry;
    int16 seen = 0;
    for (;;) {
        FINDFILE(first, done, entry, pattern, plat::dos::FindDetail::names);
        if (done) break;
        if (!entry.is_directory || dot_entry(entry.name)) continue;
        if (prefix.size() + entry.name.trimmed() > 128) continue;
        if (seen++ < skip) continue;
        if (count == capacity) {
            if (more) *more = true;
            break;
        }
        subfolders[count] = prefix + entry.name.str();
        ++count;
    }
}

void FALLSUBS(int16 limit, const Text<128>& start) {
    Text<128> current = start;
    nums.folder_count = 1;
    if (!write_folder(1, current)) return;

    // The subfolder array: 256 entries, else 128, else 64.
    plat::ImageBuffer array;
    int16 capacity = subfolder_array_entries, status = 0;
    for (int attempt = 0; attempt < 3; ++attempt, capacity /= 2) {
        array = plat::alloc_image(capacity * static_cast<int32>(sizeof(Text<128>)), status);
        if (array) break;
    }
    if (!array) {
        ERR_ALLOC("FALLSUBS", status);
        return;
    }
    Text<128>* subfolders = reinterpret_cast<Text<128>*>(array.data());

    // Each real folder once: a symbolic link to a folder already listed (itself, its parent,
    // the start) would list the same files again and again, without end. The folders above
    // the start count as listed, as they hold the tree.
    std::set<plat::dos::EntryId> seen;
    plat::dos::EntryId id;
    const std::string top = current.str();
    for (std::size_t at = 0; at <= top.size(); ++at) {
        if (at < top.size() && top[at] != '\\') continue;
        std::string above = top.substr(0, at);
        if (above.empty() || above.back() == ':') above += '\\';
        if (plat::dos::entry_identity(above, id) == 0) seen.insert(id);
    }

    for (int16 k = 1;;) {
        with_backslash(current);
        CLOCK();
        int16 code, kind;
        KEY_POLL(code, kind);
        if (code == menu.keys.esc && kind == 1) {
            nums.folder_count = -27;
            return;
        }

        // The subfolders, fetched in pieces of the array's size when there are more.
        int16 added = 0, skip = 0;
        bool more = true;
        while (more && nums.folder_count + added < limit) {
            int16 n;
            LISTSUBS(current, n, subfolders, capacity, skip, &more);
            skip = static_cast<int16>(skip + n);
            for (int16 i = 0; i < n && nums.folder_count + added < limit; ++i) {
                // A path the record cannot hold would come back as another folder.
                if (subfolders[i].trimmed() > folder_record_length) continue;
                if (plat::dos::entry_identity(subfolders[i].str(), id) == 0 &&
                    !seen.insert(id).second)
                    continue;
                if (!write_folder(static_cast<int16>(nums.folder_count + added + 1), subfolders[i]))
                    return;
                ++added;
            }
        }
        nums.folder_count = static_cast<int16>(nums.folder_count + added);

        ++k;
        if (nums.folder_count < k || nums.folder_count >= limit) return;
        const Read<Text<128>> next = FolderList::read(k);
        if (!next.ok()) {
            swap_failure(next.status);
            return;
        }
        current = next.entry.trim();
    }
}

void FOLDWALK(int16 limit, int16& status) {
    status = 0;
    if (opt.file_mode || opt.folder_list_valid) return;

    // The box on the middle row, the hint in the message line.
    Text<132> text;
    text.assign(HLPREC(46).view());
    const int16 width = static_cast<int16>(std::max<std::size_t>(text.trimmed(), 1));
    const int16 row = static_cast<int16>(scr.text_rows / 2);
    const int16 first = static_cast<int16>((scr.text_columns - width) / 2 + 1);
    const int16 last = static_cast<int16>(first + width - 1);
    const int16 offset = static_cast<int16>(scr.row_height / 2), frame = 2;
    DRW_BOX(row, row, first, last, offset, frame);
    PUTTEXT(row, first, scr.text_foreground_color, text.sub(1, static_cast<std::size_t>(width)));
    Text<78> hint;
    hint.assign(HLPREC(47).view());
    STATLINE(hint.view());

    // The walk from the current folder.
    FALLSUBS(limit, strs.current_dir);
    FILL_BOX(row, row, first, last, offset, frame, -1);

    // Aborted by Esc, a swap file error, or a click on a menu title meanwhile.
    MOUSE_POLL();
    if (nums.folder_count < 0 || MENU_HIT() >= 1) {
        opt.folder_list_valid = false;
        nums.folder_count = 0;
        Text<78> cancelled;
        cancelled.assign(HLPREC(48).view());
        STATLINE_KEEP(cancelled.view());
        BEEP();
        status = status::cancelled;
    } else {
        opt.folder_list_valid = true;
        STATLINE("");
    }
}

void NEXTGEOS(int16 mode, FileEntry& current, bool& first, bool& done, bool& found) {
    Text<128> base = current.folder;
    base.nul_to_blank();
    Text<141> pattern;
    pattern.assign(base.view());
    with_backslash(pattern);
    pattern.append(mode == 1 ? "@DIRNAME.*" : "*.*");

    DirEntry entry;
    for (;;) {
        current.long_name.blank();
        found = false;
        // Names first: only the GEOS files need their date and size.
        FINDFILE(first, done, entry, pattern, plat::dos::FindDetail::names);
        if (done) return;
        if (entry.is_directory) continue;

        int16 status;
        IconId token;
        Text<32> long_name;
        CHK4GEOS(base, entry.name, status, token, long_name);
        if (status != 0 || !find_file_details(entry)) continue;

        current.long_name = long_name;
        LONGNAME(current.long_name);
        current.token = token;
        PACKDT(entry.hour, entry.minute, entry.second, entry.day, entry.month, entry.year,
               current.dos_time, current.dos_date);
        current.attributes = static_cast<uint8>(entry.attributes);
        current.size = entry.size;

        if (mode == 1) {
            // A folder is represented by its first descriptor only.
            if (entry.name.sub(1, 8) != "@DIRNAME") continue;
            found = true;
            done = true;
        } else {
            found = true;
        }
        current.dos_name = entry.name;
        return;
    }
}
