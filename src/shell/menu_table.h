// The menus as one table: every item of the menu bar with its texts in English and German, the
// help page F1 shows on it, when it is enabled and the command it runs.
//
// The main loop dispatches through the table, the item enables are derived from it and the
// language switch takes its words from it (menu_word), so a command is added by adding its row
// to the table in shell/menu_table.cpp; the rows of a menu are its items in order.
#pragma once

#include <span>
#include <string_view>

#include "common/status.h"

// What a command is given, and what it asks of the main loop when it returns.
struct MenuCall {
    // In: the item chosen. Out: the menu and item the next pass of the loop opens at.
    int16& chosen_menu;
    int16& chosen_item;
    // Where the menu left its highlight: the row of the highlighted item and the first text
    // column of the open pull-down (dialogs place themselves below it).
    int16 highlight_row = 0, pulldown_column = 0;
    // The main program's save array for the grid boxes.
    uint8* textbox_save = nullptr;
    // Out: the pull-down is closed and opened again before the next menu call.
    bool reopen_pulldown = false;
};

struct MenuCommand {
    int16 menu_number, item;
    std::string_view english, german; // code page 437
    int16 help_page;                  // shown by F1 (or a click on the program name) on the item
    bool (*enabled)();                // none: enabled whenever the item has a text
    void (*run)(MenuCall&);           // none: the item ends the program
};

// Every item, menu by menu.
std::span<const MenuCommand> menu_commands();

// The row of item `item` of menu `menu_number`, or none.
const MenuCommand* find_menu_command(int menu_number, int item);

// The word of (language 1..2, menu 1..10, entry 0..25; entry 0 is the menu's title); blank for
// every entry without a text and for arguments out of range. The vocabulary of MENUTXT and
// LANGSWAP.
std::string_view menu_word(int language, int menu_number, int entry);

// The help page of an item (page 1 for anything that is no item).
int16 menu_help_page(int menu_number, int item);

// Two places start-up needs: the item that reads the token database (the read looks at the
// current item) and Setup -> "GeoWorks Path", where the program opens without a database.
struct MenuPlace {
    int16 menu_number, item;
};
MenuPlace read_token_database_place();
MenuPlace geoworks_path_place();

// Recomputes the enable of every item that says when it is enabled; the others keep theirs.
void set_item_enables();
