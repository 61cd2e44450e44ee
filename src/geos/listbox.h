// The scroll list box: the one list window of the program, for the file list, the icon list and
// the directory entries of the current folder, all of them read one record at a time from the
// swap files (lists/swap.h). With it come the search
// input and the search routine.
//
// Layout: title on the first work row, the buttons "FILE INFO" and "SEARCH" on the next, the
// list rows below (as many as the list needs, at most up to work_last_row - 2), entries laid
// out in columns of (entry width + 1) characters, filled row by row, and a scroll bar at the
// right edge of the work area. The icon list shows the picture of the icon under the cursor
// (when the icons have pictures) in a frame right of the title, above the end of the buttons' row.
#pragma once

#include <string_view>

#include "common/fixed_text.h"
#include "common/status.h"
#include "lists/swap.h"

namespace listbox {
// Entry widths of the icon list and the directory entries (the file list takes the work area
// width - 4).
constexpr int16 icon_width = 10, dir_width = 13;
// The result of F2 in the directory list: back to the start folder.
constexpr int16 back_to_start = -999;
// Most characters of the type-ahead text.
constexpr int type_ahead_max = 10;
// The FINDTEXT column of the type-ahead: the file list matches the beginning of the long name
// (letter case ignored), the other lists column 1.
constexpr int16 type_ahead_column = 0;
} // namespace listbox

// The list box of the file list, the icon list or the directory entries. Count (in/out): in, the
// number of entries; out, for the directory entries the chosen entry number, -1 when the box
// was left without a choice (also by a click on a menu title, MENU_HIT then names the menu), or
// -999 for F2. For the file list and the icon list the choices are the marks (TOGLSEL) and
// selected_icon themselves and the count comes back unchanged. The screen under the box is put
// back on leaving.
void SCRL_BOX(int16& count, ListKind kind);

// The search input: asks for a search text (record 108 as prompt) unless `repeat` is set,
// which searches again for the previous text of the kind; `empty_start` clears the text
// first. Entry (in/out): in, the cursor entry; out, the entry found after it (wrapping), or -1
// (not found, cancelled, or no memory to save the screen under the input box).
void SEA_INPT(ListKind kind, bool empty_start, bool repeat, int16& entry);

// Searches the entries of the kind for the text (trailing blanks dropped, at least one
// character): at the given column of each entry's search text, anywhere for a column below 0,
// or as listbox::type_ahead_column says for column 0. The search starts after the entry passed in and wraps round to it. Entry (in/out): in,
// the starting point; out, the entry found or -1 (not found: with the bell).
//   file_list:      trimmed folder, a backslash, the long name
//   icon_list:      the four token characters, a comma and the manufacturer ID (LEFTNUM5)
//   dir_entry_list: the 12-character name
void FINDTEXT(ListKind kind, int16 column, std::string_view text, int16& entry);
