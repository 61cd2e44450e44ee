// The entries of the current folder, listed into the directory entry list.
#include "geos/dirlist.h"

#include <algorithm>
#include <string_view>

#include "common/records.h"
#include "geos/findfile.h"
#include "lists/swap.h"

namespace {

bool is_file(int16 record, int16& status) {
    SWAP_IO(dir_entry_list, swap::op_read, record, status);
    return nums.dir_entry_flag == 0;
}

void put_entry(int16 record, const Text<12>& name, int16 flag, int16& status) {
    strs.dir_entry_name = name;
    nums.dir_entry_flag = flag;
    SWAP_IO(dir_entry_list, swap::op_write, record, status);
}

} // namespace

int16 DIR_LIST() {
    int16 result = 0;
    int16 status = 0;
    nums.swap_count[dir_entry_list] = 0;
    int16 n = 0; // records written
    bool first = true, done = false;
    DirEntry entry;
    for (;;) {
        FINDFILE(first, done, entry, std::string_view("*.*"));
        if (done) break;
        if (entry.is_directory) {
            if (entry.name.sub(1, 8) == "        ") continue;
            Text<12> name = entry.name;
            if (name.equals(".")) name = "\\";
            put_entry(++n, name, 1, status);
            ++result;
        } else {
            if (entry.name.sub(1, 7) == "GLYPH4_" && entry.name.sub(10, 3) == "SWP") continue;
            put_entry(++n, entry.name, 0, status);
        }
    }
    // Folders first: each file before the last folder changes places with the next folder.
    // The records between a file and the folder it changed places with are files, and so is the
    // folder's old place afterwards, so the search for the next folder goes on from there: one
    // pass over the records however many folders come after the files.
    if (result >= 2) {
        int16 searched = 1; // records up to here hold no folder beyond the current position
        for (int16 i = 1; i <= result; ++i) {
            if (!is_file(i, status)) continue;
            Text<12> file_name = strs.dir_entry_name;
            int16 j = static_cast<int16>(std::max<int>(i, searched) + 1);
            for (; j <= nums.swap_count[dir_entry_list]; ++j)
                if (!is_file(j, status)) break;
            searched = j;
            if (j > nums.swap_count[dir_entry_list]) break;
            Text<12> dir_name = strs.dir_entry_name;
            put_entry(i, dir_name, 1, status);
            put_entry(j, file_name, 0, status);
        }
    }
    // The root entry goes behind the other folders.
    if (result >= 1) {
        SWAP_IO(dir_entry_list, swap::op_read, 1, status);
        if (strs.dir_entry_name.view() == "\\           ") {
            for (int16 k = 2; k <= result; ++k) {
                SWAP_IO(dir_entry_list, swap::op_read, k, status);
                Text<12> name = strs.dir_entry_name;
                int16 flag = nums.dir_entry_flag;
                put_entry(static_cast<int16>(k - 1), name, flag, status);
            }
            put_entry(result, make_text<12>("\\"), 1, status);
        }
    }
    return result;
}
