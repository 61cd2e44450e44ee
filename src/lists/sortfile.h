// The one sort of the program: the file list by the file sort options, or the icon list
// by the icon sort options, rewritten in place in its swap file.
#pragma once

#include "common/status.h"
#include "lists/swap.h"

namespace sortfile {
// Out of memory for the work arrays (after the "SORTFILE Error" message box).
constexpr int16 no_memory = -999;
// Allocation codes of that message: index array, key texts, key numbers, record copies.
constexpr int16 code_index = 111, code_texts = 222, code_numbers = 444, code_records = 888;
} // namespace sortfile

// file_list: the file list (nums.file_count entries) by the one file sort option that is on
// (GEOS name, DOS name, DOS date newest first, or token and manufacturer); sets
// file_list_sorted.
// icon_list: the icon list (nums.icon_count entries) by token (then manufacturer when
// sort_icons_by_id is on too) or by manufacturer alone; sets icons_sorted.
// Nothing happens (status 0) when no option of the kind is on, or for the file list when it is
// empty. Entries with equal keys keep the order they had.
// Status: 0; -27 cancelled by Esc or the right mouse button (the list stays as it was); -999 no
// memory; or the status of a failed swap file operation (the list then stays as it was, or is put
// back when a rewrite fails half-way).
// After a sort the swap file also holds the old order in records N + 1 .. 2N, while 2N fits in a
// record number.
void SORTFILE(ListKind kind, int16& status);
