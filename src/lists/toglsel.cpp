// Marking one entry of the file list or the icon list.
#include "lists/toglsel.h"

#include "common/records.h"
#include "lists/lists.h"

// The file list keeps its mark in the stored record, so a toggle there reads, flips, counts and
// writes back, while the icon list needs just one index in nums.
void TOGLSEL(ListKind kind, int16 n, int16& status) {
    status = 0;
    if (kind == file_list) {
        Read<FileEntry> got = FileList::read(n);
        status = got.status;
        if (status != 0) return;
        FileEntry& e = got.entry;
        e.selected = !e.selected;
        nums.selected_count = static_cast<int16>(nums.selected_count + (e.selected ? 1 : -1));
        FileList::write(n, e);
    } else if (kind == icon_list) {
        nums.selected_icon_index = nums.selected_icon_index == n ? static_cast<int16>(-1) : n;
    }
}
