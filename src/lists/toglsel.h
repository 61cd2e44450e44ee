// Marking one entry of the file list or the icon list.
#pragma once

#include "common/status.h"
#include "lists/swap.h"

// file_list: reads record n, flips its mark, counts it in or out of selected_count and writes
// it back; the status is that of the read (a record that cannot be read stays as it is).
// icon_list: entry n becomes the marked icon (selected_icon_index), or nothing is
// marked (-1) when it was n already; the status is 0.
void TOGLSEL(ListKind kind, int16 n, int16& status);
