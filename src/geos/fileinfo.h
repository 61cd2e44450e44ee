// The file information window: everything known about one entry of the file list, with its
// header read from the file each time the entry is shown.
//
// The window is 72 columns wide, centred (left column c0 = (text_columns - 72) / 2), rows T to
// T + 12: the button line (text 75) on T + 2, the labels (texts 76..81, 115) from T + 4, values
// from column c0 + 11 and c0 + 46. Up/Down and the BACK/NEXT buttons step through the list
// (wrapping), Enter and SELECT toggle the mark, F1 and HELP show help page 3; Esc, Ctrl+C, a
// right click or a click on a menu title close it.
#pragma once

#include <cstdint>
#include <string>

#include "common/fixed_text.h"
#include "common/status.h"
#include "lists/swap.h"

namespace fileinfo {
constexpr int16 width = 72, height = 13;
// The four buttons of the line: click ranges as offsets from c0, per language (index 1, 2).
struct Range {
    int16 first, last;
};
constexpr Range help_button[3] = {{0, 0}, {0, 15}, {2, 16}};
constexpr Range back_button[3] = {{0, 0}, {53, 56}, {45, 50}};
constexpr Range select_button[3] = {{0, 0}, {59, 64}, {53, 61}};
constexpr Range next_button[3] = {{0, 0}, {67, 70}, {64, 70}};
} // namespace fileinfo

// The window at top row T for entry n (1..file_count; others become 1). On return n is the
// entry shown last, redraw is -1 when a mark was changed (else 0), saved tells whether the
// screen under the window could be kept (otherwise the area was erased).
void FILEINFO(int16 top, int16& n, int16& redraw, bool& saved);

// F5 and the FILE INFO button of the list box: the window for the entry under the cursor
// (file_list; the cursor follows the entries shown) or for the last file shown (icon_list).
// True when the box must be drawn again.
bool LISTINFO(ListKind kind, int16& cursor);

// The texts of the window, for the entry values.
// The 11-character size: groups of three digits with commas, right-aligned.
std::string INFOSIZE(uint32_t size);
// The three lines of user notes (100 bytes, GEOS character set, ending at the first NUL),
// each at most 60 characters, translated to the screen code page.
void INFONOTE(const char* notes, std::string lines[3]);
// The 12-character attribute text "- - - - - - " with R, A, H, S and T put in.
std::string INFOATTR(uint8_t attributes, bool template_flag);
// The kind description for a DOS name and the four creator bytes.
std::string INFOKIND(const Text<12>& dos_name, const char* creator);
