// Icon IDs typed as text: ICON_INP, STR2INT and MAN_ICON.
#include "tokens/iconinput.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/icon_id.h"
#include "ui/statline.h"
#include "tokens/tdbscan.h"
#include "ui/boxes.h"
#include "ui/helpfile.h"
#include "ui/lineinput.h"
#include "ui/toolkit.h"

// Turns a typed icon ID into the selected icon. MAN_ICON runs the dialog ICON_INP, which edits the
// text in a loop until it is confirmed or given up, and then icon_of_text splits the result into
// token and number. STR2INT does the number conversion twice, once to normalise the text inside
// the dialog and once for the final icon, so both agree. Nothing in strs or nums changes before
// the dialog returns confirmed.
int16 STR2INT(std::string_view text) {
    const std::size_t length = trim_right(text).size();
    bool negative = false;
    int32 value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char ch = text[i];
        // The sign counts only as the first character, so "-12" gives -12 while "1-2" fails the
        // digit test and gives 0.
        if (i == 0 && ch == '-') {
            negative = true;
            continue;
        }
        if (ch < '0' || ch > '9') return 0;
        value = value * 10 + (ch - '0');
        // Tested after every digit, so the 32-bit value stays small however long the text is:
        // "32768" stops here with 0.
        if (value > 32767) return 0;
    }
    return static_cast<int16>(negative ? -value : value);
}

// Positions in sub count from 1, so characters 6 to 10 follow the separator, which is skipped
// unchecked. The token is copied as it stands, blanks included.
IconId icon_of_text(const Text<10>& text) {
    IconId icon{};
    std::copy_n(text.c, 4, icon.token);
    icon.manufacturer = STR2INT(text.sub(6, 5));
    return icon;
}

void ICON_INP(std::string_view prompt, Text<10>& text, int16& status) {
    status = icon_input::abandoned;
    const bool german = in_german();
    Text<52> label;
    label.assign(HLPREC(14).sub(1, 52));
    STATLINE(HLPREC(13).sub(1, 60));

    // The box: the prompt on its first row, label and field on its last.
    prompt = trim_right(prompt);
    const int16 prompt_length = static_cast<int16>(std::min<std::size_t>(prompt.size(), 76));
    const int16 label_length = static_cast<int16>(label.trimmed());
    // The 11 is the 10-character field plus one blank after the label. With 80 columns, a label of
    // 20 and a shorter prompt, w is 31, left 25 and right 55; the field starts at 46 and ends
    // exactly at 55.
    const int16 w = std::max<int16>(prompt_length, static_cast<int16>(label_length + 11));
    const int16 r = static_cast<int16>((scr.text_rows - 2) / 2);
    const int16 left = static_cast<int16>((scr.text_columns - w) / 2 + 1);
    const int16 right = static_cast<int16>(left + w - 1);
    DRW_BOX(r, static_cast<int16>(r + 2), left, right, 4, 3);
    PUTTEXT(r, static_cast<int16>(left + (w - prompt_length) / 2), scr.text_foreground_color,
            prompt.substr(0, static_cast<std::size_t>(prompt_length)));
    const int16 label_column = static_cast<int16>(left + (w - (label_length + 11)) / 2);
    const int16 field_column = static_cast<int16>(label_column + label_length + 1);
    if (label_length > 0)
        PUTTEXT(static_cast<int16>(r + 2), label_column, scr.text_foreground_color, label.trim());

    // The selected icon to start from.
    text.assign(icon_id_text(strs.selected_icon));

    for (;;) {
        // The input.
        int16 length = 10, exit_key = 0, mode = 0;
        int16 text_length = static_cast<int16>(text.trimmed());
        EDITLINE(length, static_cast<int16>(r + 2), field_column, scr.text_foreground_color,
                 exit_key, mode, text_length, text);
        // Leaving the field any way but by Enter sets abandoned again, even after an earlier No.
        if (exit_key != menu.keys.enter || MENU_HIT() > 0) {
            status = icon_input::abandoned;
            break;
        }
        // Four token characters, a separator and at least one more character.
        const char separator = text.at1(5);
        // A malformed text goes back to the field as typed, without a message.
        if ((separator != ',' && separator != '.' && separator != ' ') || text.trimmed() < 6)
            continue;
        // The normalised text.
        text.at1(5) = ',';
        // The question shows what will really be used: "ABCD.12x" turns into "ABCD,0" because
        // STR2INT rejects the x.
        Text<5> number;
        LEFTNUM5(STR2INT(text.sub(6, 5)), number);
        text.put(6, number.view());

        // The confirmation.
        std::string question = german ? "Du hast \"" : "You entered \"";
        question += text.trim();
        question += german ? "\" eingegeben. Stimmt es?" : "\". Is this correct?";
        const int16 column = static_cast<int16>(
            std::max<int>((scr.text_columns - static_cast<int>(question.size())) / 2, 1));
        int16 answer = -1;
        YNBOX(static_cast<int16>(r + 5), column, scr.text_foreground_color,
              scr.text_background_color, question, 0, answer);
        // Breaks without touching status, so an earlier No survives here.
        if (MENU_HIT() > 0 || answer == -1) break;
        if (answer == 1) {
            status = icon_input::confirmed;
            break;
        }
        status = icon_input::answered_no;
    }

    FILL_BOX(r, static_cast<int16>(r + 2), left, right, 4, 3, scr.text_background_color);
}

void MAN_ICON() {
    const Text<32> prompt = menu_text(mtext, 3, 5);
    Text<10> text;
    int16 status = 0;
    ICON_INP(prompt.view(), text, status);
    // Any other outcome keeps the previous selection.
    if (status != icon_input::confirmed || MENU_HIT() > 0) return;
    IconId typed = icon_of_text(text);
    // Four blanks stand for the null token: the field shows its NUL characters as blanks, so
    // the preset null icon comes back as blanks.
    const IconId null_icon{};
    if (std::memcmp(typed.token, "    ", 4) == 0) std::memcpy(typed.token, null_icon.token, 4);
    // Taken as typed; but a token the icon list would never show gets a word first.
    if (std::memcmp(typed.token, null_icon.token, 4) != 0 && !tdb_listed_token(typed))
        tdb_message({"\"" + std::string(text.trim()) + "\" " + tdb_text(155), tdb_text(156)});
    strs.selected_icon = typed;
    // No list position belongs to a typed icon; SEL_ICON takes -999 as a valid choice.
    nums.selected_icon_index = -999;
}
