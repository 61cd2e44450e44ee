// The swap files: the store under the program's four lists, one fixed-length record per list
// entry, in GLYPH4_1.SWP .. GLYPH4_4.SWP of the program folder. The store moves a record's bytes;
// the typed lists of lists/lists.h give each list its entries (FileList, IconList, FolderList,
// DirectoryList) and hold the record layouts.
//
// | kind             | list              | record |
// | 1 file_list      | file list         | 189    |
// | 2 icon_list      | icon list         | 6      |
// | 3 folder_list    | folder list       | 96     |
// | 4 dir_entry_list | directory entries | 13     |
//
// Per kind: opt.swap_open[kind] and nums.swap_count[kind] (the highest record written).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/status.h"

// The four lists. The values are the numbers of the swap files and index the per-list fields
// opt.swap_open and nums.swap_count.
enum ListKind : int16 { file_list = 1, icon_list = 2, folder_list = 3, dir_entry_list = 4 };
inline constexpr ListKind list_kinds[] = {file_list, icon_list, folder_list, dir_entry_list};

namespace swap {
constexpr int16 op_create = -1, op_read = 2, op_write = 3, op_delete = 5;
constexpr int16 bad_kind = -99, create_open = -100, read_closed = -200, read_below = -201,
                read_above = -202, write_closed = -300, write_below = -301, delete_closed = -400;
constexpr int16 record_length[5] = {0, 189, 6, 96, 13};
constexpr std::size_t longest_record = 189;
// A status that refused a read before anything was transferred.
constexpr bool refused(int16 status) {
    return status == bad_kind || status == read_closed || status == read_below ||
           status == read_above;
}
} // namespace swap

// Records are read a block at a time and the block is kept. Writes wait in memory, a run of
// consecutive records, and reach the file in one write when the run is full, when a write falls
// outside it, before the file is read, and at SWAPSYNC; the disk room of a run is set aside
// when it starts, so that a full disk is still told by the write of the record that does not
// fit. A delete drops what waits with the file.
// SWAPSYNC writes what waits and lets go of the block held, so that the file holds every record
// written and the next read sees the file as it is now (after a change made from outside):
// status 0, or the status of that write.
void SWAPSYNC(ListKind kind, int16& status);

// The file operations: -1 creates the kind's file empty in `folder` (the program folder, with
// or without its closing backslash), 5 closes and deletes it (the folder is not used).
// The record operations: 2 reads record n into `bytes`, 3 writes `bytes` as record n; `bytes`
// holds at least the kind's record length.
// Status 0, -1 end of file, a positive file-layer code, or one of the negative codes above. A
// kind outside the four, or an operation of the other group, gives bad_kind. A read refused
// (swap::refused) leaves `bytes` as they were; a read that fails in the file gives the last
// record transferred of the kind.
void SWAP_IO(ListKind kind, int16 operation, std::string_view folder, int16& status);
void SWAP_IO(ListKind kind, int16 operation, int16 record, std::span<uint8> bytes, int16& status);
