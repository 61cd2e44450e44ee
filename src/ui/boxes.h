// Message boxes, question boxes and choice boxes.
//
// OKBOX shows lines with an " OK " button, YNBOX asks a question with a No and a Yes button,
// CHOOSE offers a titled grid of entries (DRW2TBOX draws it, CLR_TBOX removes it). Every box
// saves the pixels it covers and puts them back, and ends early on a click on a menu title
// (MENU_HIT then leaves menu_clicked set for the next MAINMNU call). MSGBOX0 and ERR_ALLOC are
// declared in ui/toolkit.h.
//
// The grid boxes keep the covered pixels in the caller's save array (the main program's
// `textbox_save`, capacity `scr.textbox_capacity` bytes), which must stay untouched from
// DRW2TBOX to CLR_TBOX.
#pragma once

#include <cstddef>
#include <string_view>

#include "ui/toolkit.h"

// Most lines a box takes (the work area has fewer rows).
constexpr int max_box_lines = 64;
// Most entries a grid box takes.
constexpr int max_grid_entries = 256;

// A beep flag of 1 sounds the bell when the box is drawn.
void OKBOX(int16 row, int16 column, int16 n, const Text<132>* lines, int16 beep);
template <std::size_t N>
void OKBOX(int16 row, int16 column, int16 n, const Text<N>* lines, int16 beep) {
    Text<132> copy[max_box_lines];
    if (n > max_box_lines) n = max_box_lines;
    for (int i = 0; i < n; ++i) copy[i].assign(lines[i].view());
    OKBOX(row, column, n, copy, beep);
}

// Answer 1 = yes, 0 = no, -1 = cancelled (Esc, right click, menu-title click, no memory).
void YNBOX(int16 row, int16 column, int16 text_color, int16 box_color, std::string_view question,
           int16 beep, int16& answer);

// Draws the titled grid box: n entries, `per_row` to a row, in cells of entry width + 1 columns.
// Column (in/out): anchor column in, final left column out. Anchoring: 0 the column is the
// box's centre, negative its left edge, positive its right edge. Entry width (in/out): below 1
// it becomes the longest trimmed entry. Selected entry: drawn highlighted and framed (0: none).
void DRW2TBOX(int16 top_row, int16& column, int16 anchoring, int16 n, int16 per_row,
              int16 entry_color, int16 box_color, int16 highlight_color, int16 title_color,
              std::string_view title, const std::string_view* entries, int16& entry_width,
              int16 selected, uint8* save);
// Removes the DRW2TBOX box (puts the saved pixels back).
void CLR_TBOX(uint8* save);

// Choice box. Selection (in/out): the pre-selected entry in (1..n; others: entry 1), the chosen
// entry out (1..n) or -1. Remove flag 1 (true): the box is removed on leaving.
void CHOOSE(int16 top_row, int16 column, int16 anchoring, int16 entry_color, int16 box_color,
            int16 highlight_color, int16 title_color, std::string_view title, int16 n,
            int16& entry_width, const std::string_view* entries, int16 remove, int16& selection,
            uint8* save);
// The same for an array of fixed texts.
template <std::size_t N>
void CHOOSE(int16 top_row, int16 column, int16 anchoring, int16 entry_color, int16 box_color,
            int16 highlight_color, int16 title_color, std::string_view title, int16 n,
            int16& entry_width, const Text<N>* entries, int16 remove, int16& selection,
            uint8* save) {
    std::string_view views[max_grid_entries];
    if (n > max_grid_entries) n = max_grid_entries;
    for (int i = 0; i < n; ++i) views[i] = entries[i].view();
    CHOOSE(top_row, column, anchoring, entry_color, box_color, highlight_color, title_color, title,
           n, entry_width, views, remove, selection, save);
}
template <std::size_t N>
void DRW2TBOX(int16 top_row, int16& column, int16 anchoring, int16 n, int16 per_row,
              int16 entry_color, int16 box_color, int16 highlight_color, int16 title_color,
              std::string_view title, const Text<N>* entries, int16& entry_width, int16 selected,
              uint8* save) {
    std::string_view views[max_grid_entries];
    if (n > max_grid_entries) n = max_grid_entries;
    for (int i = 0; i < n; ++i) views[i] = entries[i].view();
    DRW2TBOX(top_row, column, anchoring, n, per_row, entry_color, box_color, highlight_color,
             title_color, title, views, entry_width, selected, save);
}

// Grid arithmetic: the text position of entry `index` (1-based) in a grid of `per_row` cells of
// `cell_width` columns whose origin is (origin_row, origin_column); and back.
void IDX2CELL(int16 index, int16 cell_width, int16 per_row, int16 origin_row, int16 origin_column,
              int16& row, int16& column);
int16 CELL2IDX(int16 row, int16 column, int16 cell_width, int16 per_row, int16 origin_row,
               int16 origin_column);
