// The swap files: the program's four lists on disk, one fixed-length record per
// list entry, moved one record at a time between the file and the current-entry fields of
// the shared records (the files themselves are read and written in blocks of records).
// GLYPH4_1.SWP .. GLYPH4_4.SWP in the program folder (mtext.program_dir).
//
// | kind             | list              | record | current-entry fields                      |
// | 1 file_list      | file list         | 189    | strs.current_file                         |
// | 2 icon_list      | icon list         | 6      | strs.current_icon                         |
// | 3 folder_list    | folder list       | 96     | strs.swap_folder (reads blanks from 97)   |
// | 4 dir_entry_list | directory entries | 13     | strs.dir_entry_name, nums.dir_entry_flag  |
//
// Per kind: opt.swap_open[kind] and nums.swap_count[kind] (the highest record written).
#pragma once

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

// Operation -1 create empty, 2 read record, 3 write record, 5 close and delete.
// Status 0, -1 end of file, a positive file-layer code, or one of the negative codes above.
// A kind outside the four gives bad_kind.
void SWAP_IO(ListKind kind, int16 operation, int16 record, int16& status);
