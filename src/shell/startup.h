// Start-up and the closing screen.
#pragma once

#include <string>
#include <vector>

#include "common/status.h"

// Gives every shared record its initial values, selects the screen, loads the settings and lays
// out the menu bar.
void startup_sequence();
// Selects the 640 x 480 (or 640 x 200) 16-colour mode and fills the screen geometry; stops the
// program on a machine without a VGA-class adapter.
void VGA_INIT();
// Program directory, base name, title and arguments. args[0] is the program's own path.
void CMDLINE(const std::vector<std::string>& args);
// The closing screen, in text mode.
void BYE_SCRN(bool unattended);
// A framed text-mode window; shadow 1 adds a dark grey shadow.
void TXT_BOX(int16 first_row, int16 first_column, int16 last_row, int16 last_column, int16 shadow);
// The background picture of the closing screen.
void FLAGS_BG();
