// The entries of the current folder, listed into the directory entry list.
#include "geos/dirlist.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "common/records.h"
#include "geos/findfile.h"
#include "lists/lists.h"
#include "ui/toolkit.h"

namespace {

struct Record {
    Text<12> name;
    bool directory = false;
    bool dropped = false; // a file that made room for a later folder
};

// Entries between two polls of the keyboard.
constexpr int32 poll_interval = 256;

} // namespace

int16 DIR_LIST(DirListing& listing) {
    listing = DirListing();
    DirectoryList::empty();

    // The entries in search order. When the room is full, a folder takes the place of the last
    // file kept (marked dropped, removed below), so that every folder stays reachable.
    std::vector<Record> kept;
    int32 shown = 0, folders = 0;
    int32 last_file = -1; // the search for the last kept file goes backwards from here
    bool first = true, done = false;
    DirEntry entry;
    for (int32 seen = 0;; ++seen) {
        if (seen % poll_interval == poll_interval - 1) {
            int16 code, kind;
            CLOCK();
            KEY_POLL(code, kind);
            if (code == menu.keys.esc && kind == 1) {
                listing.cancelled = true;
                return 0;
            }
        }
        FINDFILE(first, done, entry, std::string_view("*.*"), plat::dos::FindDetail::names);
        if (done) break;
        Record r;
        r.name = entry.name;
        r.directory = entry.is_directory;
        if (r.directory) {
            if (entry.name.sub(1, 8) == "        ") continue;
            if (r.name.equals(".")) r.name = "\\";
        } else if (entry.name.sub(1, 7) == "GLYPH4_" && entry.name.sub(10, 3) == "SWP") {
            continue;
        }
        ++listing.entries;
        if (shown < dir_list_room) {
            kept.push_back(r);
            ++shown;
            if (r.directory) ++folders;
            last_file = static_cast<int32>(kept.size()) - 1;
            continue;
        }
        if (!r.directory || folders == dir_list_room) continue;
        while (last_file >= 0 && (kept[last_file].directory || kept[last_file].dropped))
            --last_file;
        kept[last_file].dropped = true; // there is a file: fewer folders than room
        kept.push_back(r);
        ++folders;
    }
    if (shown < static_cast<int32>(kept.size())) {
        std::size_t to = 0;
        for (const Record& r : kept)
            if (!r.dropped) kept[to++] = r;
        kept.resize(to);
    }

    // Folders first: each file before the last folder changes places with the next folder.
    // The records between a file and the folder it changed places with are files, and so is the
    // folder's old place afterwards, so the search for the next folder goes on from there: one
    // pass over the records however many folders come after the files.
    const int32 count = static_cast<int32>(kept.size());
    if (folders >= 2) {
        int32 searched = 0; // records up to here hold no folder beyond the current position
        for (int32 i = 0; i < folders; ++i) {
            if (kept[i].directory) continue;
            int32 j = std::max(i, searched) + 1;
            while (j < count && !kept[j].directory) ++j;
            searched = j;
            if (j >= count) break;
            std::swap(kept[i], kept[j]);
        }
    }
    // The root entry goes behind the other folders.
    if (folders >= 1 && kept[0].directory && kept[0].name.view() == "\\           ") {
        const Record root = kept[0];
        for (int32 k = 1; k < folders; ++k) kept[k - 1] = kept[k];
        kept[folders - 1] = root;
    }

    for (int32 n = 0; n < count; ++n)
        DirectoryList::write(static_cast<int16>(n + 1),
                             DirectoryEntry{kept[n].name, kept[n].directory});
    return static_cast<int16>(folders);
}
