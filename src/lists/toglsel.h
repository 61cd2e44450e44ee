// Marking one entry of the file list or the icon list.
#pragma once

#include "common/status.h"

// Kind 1 (file list): reads record n, flips its mark, counts it in or out of selected_count
// and writes it back; the status is that of the read (a record that cannot be read stays as it
// is). Kind 2 (icon list): entry n becomes the marked icon (selected_icon_index), or nothing is
// marked (-1) when it was n already; the status is 0.
void TOGLSEL(int16 kind, int16 n, int16& status);
