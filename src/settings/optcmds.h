// The option commands, each an option dialog (ui/optdlg.h) over the option flags.
#pragma once

#include "common/status.h"

// Folders/Files -> "Sort Options" (mode 1: the working copies of the file sort options) and
// Setup -> "File Sorting Options" (mode 2: the saved copies only, which take effect at the next
// start).
void SORTOPTS(int16 mode);

// Icons -> "TokenDatabase/Icon Options" (the working copies) and Setup -> "TokenDatabase/Icon
// Options" (saved and working copies); placed three rows below the highlight row that the last
// MAINMNU call returned.
void TDB_OPTS(int16 highlight_row);

// Folders/Files -> "Folder/File Type Options": files mode or folders mode.
void TYPEOPTS();

// The clock style dialog (F12 on the date): drawn clock, text clock or no clock.
void CLOCKDLG();
