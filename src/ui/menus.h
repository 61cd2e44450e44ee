// The menus: the menu bar and its pull-down menus.
//
// DRW_MBAR draws the bar; MAINMNU runs the whole menu interaction and returns a (menu, item)
// pair, a function key or the request to end the program (-987 in both requested menu and
// requested item). The other operations are the steps MAINMNU is built from; the main program
// and the dialogs call some of them directly (PD_OPEN, PD_CLOSE, MENU_HIT, TITLE_ON).
//
// The save buffer is the main program's highlight save array (`highlight_save`, capacity
// `scr.highlight_capacity` bytes); it holds the pixels under the highlighted item.
#pragma once

#include "ui/toolkit.h"

// Draws the whole menu bar (program name, titles, date, clock) and lays out the titles.
void DRW_MBAR();

// The menu loop. Requested menu and item (in/out): <= 0 puts the bar on menu 1 with every
// menu's current item 1; -987 in both on return asks the main program to end. Chosen menu and
// item (out): the choice, 0/0 when the call ended otherwise. Key code and kind (out): the last
// key (kind 1, code F1 for a click on the program name, F12 for a left click on row 1 with the
// right button held). Highlight row and pull-down column (out): layout of the open pull-down.
void MAINMNU(int16& requested_menu, int16& requested_item, int16& chosen_menu, int16& chosen_item,
             int16& key_code, int16& key_kind, int16& highlight_row, int16& pulldown_column,
             uint8* save);

// MENU_HIT is declared in ui/toolkit.h (dialogs call it); it is defined with the menus.

// Counts the menus that have a title, the items of each (up to its last non-blank one) and the
// width of its widest item; an item is enabled when its text is not blank.
void analyse_menus();

// Lays the titles out from first_title_column, one blank apart, with every menu at its first
// item; returns the column after the last title and its blank.
int16 lay_out_titles();

// Draws the current title highlighted / normal (the latter repairs the bar's frame).
void TITLE_ON();
void TITLE_OFF();

// Draws the current menu's pull-down and highlights its current item.
void PD_OPEN(int16& highlight_row, int16& pulldown_column, uint8* save);
// Removes the open pull-down (fills its rectangle with text_background_color).
void PD_CLOSE();

// Highlights the current item of the open pull-down, saving the pixels under it.
void HLTMTEXT(uint8* save);
// Puts the saved pixels back, removing the highlight.
void DHLTmTXT(uint8* save);

// Moves to another title by a signed distance: -1 / +1 neighbours (wrapping, menus without
// items skipped), 0 closes an open pull-down, a distance beyond menu_count (e.g. -999) jumps to
// the first or last menu. An open pull-down is reopened on the new menu.
void MENU_STEP(int16 direction, int16& highlight_row, int16& pulldown_column, uint8* save);
// Moves the highlight inside the open pull-down: -1 up, +1 down (wrapping, disabled items
// skipped), 0 the first enabled item. Current item 0 when no item is enabled.
void ITEM_STEP(int16 direction, int16& highlight_row, uint8* save);

// True when the code (kind 1) is one of F1..F12 or their Shift, Ctrl and Alt forms.
bool is_function_key(int16 code);
