// Line input and timed line display.
//
// EDITLINE edits one line of text in place inside a thin frame, with the toolkit's own text
// cursor (CURSOR / CURSKILL) in overwrite or insert mode (ui.insert_mode, kept across calls).
// DLINE shows a one-line message for a given time and then puts the screen back.
#pragma once

#include <cstddef>
#include <string_view>

#include "ui/toolkit.h"

// The editor's internal field and the longest field it edits.
constexpr int edit_field_size = 256;
constexpr int edit_max_length = 80;

// Edits `text` (text_size characters, blank-padded) in a field of `length` characters at
// (row, column).
//   length (in/out): 0 or less returns at once; above 80 becomes 80.
//   frame_color: colour of the thin frame drawn around the field while editing.
//   exit_key (out): the key code that ended the editor (Enter, Esc, Tab, Up, Down, 3, PgUp,
//     PgDn, F1..F12), Esc for a right click, -1 for a left click outside the field.
//   mode (in/out): in, the start mode (2 or more, up to the text length passed in: the cursor
//     starts after the text); out, the mouse flag (1 when a click ended the editor).
//   text_length (in/out): in, used by the start mode and the click range; out, the trimmed
//     length of the edited text.
// Esc (and a click on a menu title) returns at once and leaves text and text_length unchanged.
void EDITLINE(int16& length, int16 row, int16 column, int16 frame_color, int16& exit_key,
              int16& mode, int16& text_length, char* text, std::size_t text_size);
template <std::size_t N>
void EDITLINE(int16& length, int16 row, int16 column, int16 frame_color, int16& exit_key,
              int16& mode, int16& text_length, Text<N>& text) {
    EDITLINE(length, row, column, frame_color, exit_key, mode, text_length, text.c, N);
}

// Removes the old cursor mark (if any) and draws a new one under column + new_position - 1.
void CURSOR(int16 row, int16 column, int16 new_position, int16 old_position);
// Removes the cursor mark under column + position - 1 (a position below 1 only forgets it).
void CURSKILL(int16 row, int16 column, int16 position);

// Shows the text at (row, column) in the colour for `seconds`, then restores the screen; with
// 0 seconds or less the text stays.
void DLINE(int16 row, int16 column, int16 color, double seconds, std::string_view text);
