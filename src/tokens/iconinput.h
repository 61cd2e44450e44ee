// Icon IDs typed as text: the entry dialog ICON_INP, the text-to-number conversion STR2INT and
// the Icons menu command "Manual Icon Input" (MAN_ICON).
//
// An icon-ID text has 10 characters: the four token characters, a separator ("," stored; ","
// "." or a blank typed) and the manufacturer ID in decimal, left-aligned (ABCD,7 and four
// blanks).
#pragma once

#include <string_view>

#include "common/fixed_text.h"
#include "common/records.h"
#include "common/status.h"

// The 5-character text as a number: digits only, a leading "-" allowed, -32767..32767;
// anything else (an empty text, a blank inside, a lone "-", too large) gives 0. Trailing
// blanks do not count.
int16 STR2INT(std::string_view text);

// The icon an icon-ID text names: characters 1-4 the token, STR2INT of characters 6-10.
IconId icon_of_text(const Text<10>& text);

// Status of ICON_INP.
namespace icon_input {
constexpr int16 confirmed = 1, answered_no = 0, abandoned = -1;
}

// The entry dialog: a box in the middle of the screen with the prompt, the label (text 14) and a
// 10-character field preset with the selected icon. Enter on a well-formed text asks "You
// entered ... Is this correct?"; Yes gives status 1 and the normalised text (ABCD,007 becomes
// ABCD,7), No goes back to the input. Esc, a click on a menu title or another key that ends
// the input give -1; a question left without an answer keeps 0 when the last answer was No.
void ICON_INP(std::string_view prompt, Text<10>& text, int16& status);

// Icons -> "Manual Icon Input": the typed ID becomes selected_icon, selected_icon_index -999.
// The icon list is not changed.
void MAN_ICON();
