// Marking one entry of the file list or the icon list.
#include "lists/toglsel.h"

#include "common/records.h"
#include "lists/swap.h"

// Flips one mark: a file entry goes through its swap record and the shared current-entry fields,
// while an icon is marked only by its index in memory.
void TOGLSEL(ListKind kind, int16 n, int16& status) {
    status = 0;
    if (kind == file_list) {
        SWAP_IO(file_list, swap::op_read, n, status);
        if (status != 0) return;
        strs.current_file.selected = !strs.current_file.selected;
        nums.selected_count =
            static_cast<int16>(nums.selected_count + (strs.current_file.selected ? 1 : -1));
        int16 write_status = 0;
        SWAP_IO(file_list, swap::op_write, n, write_status);
    } else if (kind == icon_list) {
        // With 5 marked, n = 5 gives -1 and n = 7 gives 7.
        nums.selected_icon_index = nums.selected_icon_index == n ? static_cast<int16>(-1) : n;
    }
}
