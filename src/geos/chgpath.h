// The commands of the Path/Drive menu: "Change Path" with the directory browser and "Change
// Drive" with the drive grid. Both keep the DOS current drive and folder equal to
// strs.current_drive and strs.current_dir, and every change of folder drops the lists built
// for the old one (file list, its sorting, the folder list, the file and mark counts).
#pragma once

#include <string>
#include <string_view>

#include "common/fixed_text.h"
#include "common/status.h"

// "Change Path": lists the current folder in the list box (folders first, the root entry "\"
// and ".."), changes into the chosen folder and lists it again, until Esc, a right click or a
// click on a menu title. F2 goes back to the folder the program was started in; F10 creates a
// folder descriptor. A folder that cannot be entered (a file entry, a vanished folder) is
// reported for 4 seconds above the list.
void CHGPATH();

// "Change Drive": the drives of the drive table in a grid below the highlighted item of the
// open pull-down (highlight_row and pulldown_column from the last MAINMNU call; the grid's top
// row is highlight_row + 2, its left column pulldown_column), the current drive chosen first.
// textbox_save is the main program's text-box save array (scr.textbox_capacity bytes).
void CHGDRIVE(uint8* textbox_save, int16 highlight_row, int16 pulldown_column);

// The message line of a folder with more entries than the directory list holds: "First
// 32,767 of 100,000 entries shown".
std::string dir_list_cap_message(int32 shown, int32 entries);

// Drops the lists built for the old folder.
void invalidate_lists();

// The message after a refused change of folder: for DOS error 3 (path not found, also the
// answer for a file entry) 'Path "name" not found' with the trimmed name, otherwise "Error",
// the code in 6 columns, ' changing to "name"' with the 12-character entry name.
std::string path_change_message(int16 status, const Text<12>& name, std::string_view shown_name);
