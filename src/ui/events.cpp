// Mouse and keyboard events.
//
// The poll knows nothing of what is kept up to date while the program waits: whatever registers
// with set_poll_hook (the clock, at start-up) runs at the start of every GET_EVENT.
#include <algorithm>

#include "ui/toolkit.h"

namespace {

void (*poll_hook)() = nullptr;

} // namespace

void set_poll_hook(void (*hook)()) {
    poll_hook = hook;
}

void run_poll_hook() {
    if (poll_hook) poll_hook();
}

// Does not wait for a key: with none ready, code and kind are both -1. Mouse state goes to scr and
// ui.
void GET_EVENT(int16& code, int16& kind) {
    run_poll_hook();
    KEY_POLL(code, kind);
    if (ui.USE_MAUS) MOUSE_POLL();
}

void KEY_POLL(int16& code, int16& kind) {
    if (plat::char_ready()) {
        KEY_READ(code, kind);
    } else {
        code = -1;
        kind = -1;
    }
}

void KEY_READ(int16& code, int16& kind) {
    code = static_cast<int8_t>(plat::read_char());
    // A zero byte announces a special key whose number follows. Up arrow sends 0, 72 and gives
    // kind 1; the letter H is also 72, but kind 0.
    if (code == 0) {
        code = static_cast<int8_t>(plat::read_char());
        kind = 1;
    } else if (code >= 0 && code <= 31) {
        kind = 1;
    } else {
        kind = 0;
    }
    // The signed cast made bytes from 128 up negative: 132 became -124 and is 132 again here.
    if (code < 0) code = static_cast<int16>(code + 256);
}

void MOUSE_INIT(int16 row, int16 column) {
    int16 buttons = 0;
    plat::mouse_reset(buttons);
    plat::mouse_show();
    plat::mouse_x_range(0, static_cast<int16>(scr.max_x - scr.column_width / 4));
    plat::mouse_y_range(0, static_cast<int16>(scr.max_y - scr.row_height / 4));
    // The inner max keeps the upper bound at least 1, since std::clamp needs ordered bounds.
    row = std::clamp<int16>(row, 1, std::max<int16>(scr.text_rows, 1));
    column = std::clamp<int16>(column, 1, std::max<int16>(scr.text_columns, 1));
    // Aims at the middle of the cell: column 3 at width 8 gives x = 20, which PIX2COL turns back
    // into 3.
    plat::mouse_set_position(
        static_cast<int16>((column - 1) * scr.column_width + scr.column_width / 2),
        static_cast<int16>((row - 1) * scr.row_height + scr.row_height / 2));
    ui.mouse_shown = true;
}

namespace {

// References let poll_button write straight into scr and ui. MOUSE_POLL fills them by position, so
// both orders must match.
struct ButtonFields {
    int16 &x, &y, &column, &row, &presses, &releases;
    bool& down;
};

void poll_button(int16 button, ButtonFields f) {
    int16 buttons = 0, count = 0, x = 0, y = 0;
    plat::mouse_press_info(button, buttons, count, x, y);
    f.presses = count;
    // While the button is held, the position is the live one and releases keeps its former value.
    if (buttons & (1 << button)) {
        f.down = true;
        plat::mouse_status(buttons, x, y);
    } else {
        f.down = false;
        plat::mouse_release_info(button, buttons, count, x, y);
        f.releases = count;
    }
    f.x = x;
    f.y = y;
    f.column = PIX2COL(x);
    f.row = PIX2ROW(y);
}

} // namespace

void MOUSE_POLL() {
    poll_button(plat::mouse_left, {scr.left_x, scr.left_y, scr.left_column, scr.left_row,
                                   scr.left_presses, scr.left_releases, ui.left_down});
    poll_button(plat::mouse_right, {scr.right_x, scr.right_y, scr.right_column, scr.right_row,
                                    scr.right_presses, scr.right_releases, ui.right_down});
}

// The flag passes repeated hides on only once, so GY_HELP0 can hide twice and show once.
void MOUSE_HIDE() {
    if (ui.USE_MAUS && ui.mouse_shown) plat::mouse_hide();
    ui.mouse_shown = false;
}

void MOUSE_SHOW() {
    if (ui.USE_MAUS && !ui.mouse_shown) plat::mouse_show();
    ui.mouse_shown = true;
}

int16 PIX2COL(int16 x) {
    // At width 8, x from 0 to 7 is column 1 and x = 8 is column 2.
    return scr.column_width > 0 ? static_cast<int16>((x + scr.column_width) / scr.column_width) : 1;
}

int16 PIX2ROW(int16 y) {
    return scr.row_height > 0 ? static_cast<int16>((y + scr.row_height) / scr.row_height) : 1;
}
