// MSGBOX0, the OK box that saves nothing, and ERR_ALLOC, the
// allocation error report built on it; and the fatal stop of the toolkit.
#include <algorithm>
#include <cstdio>
#include <string>

#include "ui/toolkit.h"

namespace {

// The wait of an OK box: until Esc, Enter, a right click, a click on a menu title, or left-button
// activity on the " OK " button (row, columns column .. column + 3).
void wait_for_ok(int16 button_row, int16 button_column) {
    const KeyTable& keys = menu.keys;
    int16 code, kind;
    GET_EVENT(code, kind); // discards what is still counted from before the box
    for (;;) {
        GET_EVENT(code, kind);
        const bool mouse_activity =
            ui.USE_MAUS && (ui.left_down || scr.left_releases >= 1 || scr.right_releases >= 1);
        if (kind != 1 && !mouse_activity) continue;
        if (kind == 1 && (code == keys.esc || code == keys.enter)) return;
        if (ui.USE_MAUS && scr.right_releases >= 1) return;
        if (!ui.USE_MAUS) continue;
        if (MENU_HIT() > 0) return;
        const bool left = ui.left_down || scr.left_presses >= 1 || scr.left_releases >= 1;
        if (left && scr.left_row == button_row && scr.left_column >= button_column &&
            scr.left_column <= button_column + 3)
            return;
    }
}

} // namespace

void MSGBOX0(int16 row, int16 column, int16 n, const Text<132>* lines, int16 beep) {
    if (n < 0) n = 0;
    // Width.
    int w = 0;
    for (int i = 0; i < n; ++i) w = std::max(w, static_cast<int>(lines[i].trimmed()));
    w = std::min(w, scr.work_last_column - scr.work_first_column + 1);

    // Rows: the lines, one empty row, the button row.
    int top = std::max<int>(row, scr.work_first_row);
    int bottom = top + n + 1;
    if (bottom > scr.work_last_row) {
        top = std::max<int>(top - (bottom - scr.work_last_row), scr.work_first_row);
        // The lines shrink to fit, never grow past those the caller gave.
        if (top + n + 1 > scr.work_last_row)
            n = static_cast<int16>(std::clamp<int>(scr.work_last_row - top + 1, 0, n));
        bottom = top + n + 1;
    }

    // Columns.
    int left = column;
    int right = left + w - 1;
    if (right > scr.work_last_column) {
        left -= right - scr.work_last_column;
        right = scr.work_last_column;
    }
    if (left < scr.work_first_column) {
        right += scr.work_first_column - left;
        left = scr.work_first_column;
    }
    right = std::min<int>(right, scr.work_last_column);

    // Frame geometry (unlike OKBOX, MSGBOX0 saves nothing of what it covers).
    const int16 o = static_cast<int16>(scr.menu_border_offset + scr.menu_text_highlight_offset +
                                       scr.menu_text_highlight_width);

    // The box.
    const int16 r1 = static_cast<int16>(top), r2 = static_cast<int16>(bottom);
    const int16 c1 = static_cast<int16>(left), c2 = static_cast<int16>(right);
    DRW_BOX(r1, r2, c1, c2, o, scr.menu_border_width);

    // The lines, centred.
    for (int i = 0; i < n; ++i) {
        int length = static_cast<int>(lines[i].trimmed());
        int shown = std::min(length, std::max(w, 0));
        int16 c = static_cast<int16>(left + ((right - left) - shown) / 2);
        if (shown > 0)
            PUTTEXT(static_cast<int16>(top + i), c, scr.text_foreground_color,
                    lines[i].sub(1, static_cast<std::size_t>(shown)));
    }

    // The button.
    const int16 button_row = static_cast<int16>(top + n + 1);
    const int16 button_column = static_cast<int16>(left + (w - 4) / 2);
    ui.msgbox_shown = true;
    if (beep == 1) BEEP();
    BTN_ON(button_row, button_column, 4, " OK ");

    // Wait, then clear the area.
    wait_for_ok(button_row, button_column);
    FILL_BOX(r1, r2, c1, c2, o, scr.menu_border_width, scr.text_background_color);
    ui.msgbox_shown = false;
}

void ERR_ALLOC(std::string_view tag, int16 status) {
    tag = trim_right(tag);
    char number[16];
    std::snprintf(number, sizeof number, "%6d", static_cast<int>(status));
    Text<132>& line = mtext.work_line;
    line = std::string(tag) + ": Error" + number + " allocating memory!";
    Text<132> lines[1];
    lines[0] = line;
    MSGBOX0(static_cast<int16>(scr.text_rows / 2),
            static_cast<int16>((scr.text_columns - static_cast<int>(line.trimmed())) / 2), 1, lines,
            1);
}

void stop_program() {
    throw ProgramStop{};
}

void stop_with_lines(const std::string_view* lines, int n) {
    TEXTMODE();
    // On the text screen, and on standard error, where they stay after the window has closed.
    for (int i = 0; i < n; ++i) {
        plat::set_text_position(static_cast<int16>(i + 1), 1);
        plat::out_text(lines[i].substr(0, 79));
        std::fwrite(lines[i].data(), 1, lines[i].size(), stderr);
        std::fputc('\n', stderr);
    }
    std::fflush(stderr);
    stop_program();
}
