// The menu texts of the current language and the language switch.
//
// MENUTXT copies the titles and items of the current language into the menu text table that the
// menu bar draws; LANGSWAP switches between English and German (the Yes/No words, the menu
// texts and the title layout), after which the caller redraws the bar with DRW_MBAR. The words
// themselves belong to the menus' table, which the caller hands over (shell/menu_table.h).
#pragma once

#include <string_view>

#include "common/records.h"
#include "common/status.h"

// The text of (language 1..2, menu 1..10, entry 0..25; entry 0 is the title), in code page 437;
// blank for every entry without a text and for arguments out of range.
using MenuWords = std::string_view (*)(int language, int menu_number, int entry);

// Copies the titles and items of nums.language into the menu text table.
void MENUTXT(MenuWords words);

// Switches nums.language (and saved_language) to the other language, sets settings_changed,
// takes the Yes/No words and the menu texts of the new language, erases the old titles from the
// bar and lays the titles out again (every menu's current item becomes 1).
void LANGSWAP(MenuWords words);
