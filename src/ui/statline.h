// The status area: the message line and, below it, the current drive and folder.
#pragma once

#include <cstdint>
#include <string_view>

// Rewrites both status rows: the message on row text_rows - 1, the current drive and folder on
// row text_rows, with the grooves above them.
void STATLINE(std::string_view message);

// A command's result that the user must get to read ("Cancelled."): as STATLINE, and the main
// loop keeps it in the message line until the next key or click (unless a later STATLINE
// replaces it first).
void STATLINE_KEEP(std::string_view message);
// True when the last STATLINE was a STATLINE_KEEP; kept_message_taken() clears it.
bool kept_message();
void kept_message_taken();
