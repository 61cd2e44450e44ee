// The status area: the message line and, below it, the current drive and folder.
#pragma once

#include <string_view>

// Rewrites both status rows: the message on row text_rows - 1, the current drive and folder on
// row text_rows, with the grooves above them.
void STATLINE(std::string_view message);
