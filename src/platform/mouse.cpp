// The mouse driver (INT 33h services 0..8) as a real driver keeps it: a hide counter (the cursor
// shows at 0), the position inside the movement range, the button bits, and per button the
// presses and releases counted since the last query, with the position of the last of each.
// The backend (and the script runner) move the mouse and press its buttons through the sinks;
// the program queries and sets the driver through the services.
#include <algorithm>

#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/platform.h"
#include "platform/runtime.h"

namespace plat {

namespace {

struct Button {
    bool down = false;
    int presses = 0, releases = 0;
    int press_x = 0, press_y = 0, release_x = 0, release_y = 0;
};

struct Driver {
    int hide = -1; // hide counter: visible at 0, never above
    int x = 320, y = 240;
    int min_x = 0, max_x = 639, min_y = 0, max_y = 479;
    Button button[2];
};

Driver driver;

int16 clamp16(int v) {
    return static_cast<int16>(std::clamp(v, -32768, 32767));
}

void clamp_position() {
    driver.x = std::clamp(driver.x, driver.min_x, driver.max_x);
    driver.y = std::clamp(driver.y, driver.min_y, driver.max_y);
}

int16 button_bits() {
    return static_cast<int16>((driver.button[0].down ? 1 : 0) | (driver.button[1].down ? 2 : 0));
}

bool valid(int16 button) {
    return button == mouse_left || button == mouse_right;
}

} // namespace

namespace rt {

void mouse_power_on() {
    driver = Driver{};
}

CursorState cursor() {
    return {driver.hide == 0, driver.x, driver.y};
}

} // namespace rt

// ------------------------------------------------------------------ services

int16 mouse_reset(int16& buttons) {
    // The screen of the current mode; the buttons keep their physical state.
    const fb::Frame& f = fb::frame();
    const int width = f.width > 0 ? f.width : 640, height = f.height > 0 ? f.height : 480;
    driver.hide = -1;
    driver.min_x = 0;
    driver.max_x = width - 1;
    driver.min_y = 0;
    driver.max_y = height - 1;
    driver.x = width / 2;
    driver.y = height / 2;
    for (Button& b : driver.button) {
        b.presses = b.releases = 0;
        b.press_x = b.press_y = b.release_x = b.release_y = 0;
    }
    buttons = 2;
    return -1;
}

void mouse_show() {
    if (driver.hide < 0) ++driver.hide;
}

void mouse_hide() {
    --driver.hide;
}

void mouse_status(int16& buttons, int16& x, int16& y) {
    rt::idle_point(rt::Poll::mouse_position, false);
    buttons = button_bits();
    x = clamp16(driver.x);
    y = clamp16(driver.y);
}

bool mouse_event_pending() {
    bool pending = button_bits() != 0;
    for (const Button& b : driver.button) pending = pending || b.presses > 0 || b.releases > 0;
    rt::idle_point(rt::Poll::mouse_position, pending);
    return pending;
}

void mouse_set_position(int16 x, int16 y) {
    driver.x = x;
    driver.y = y;
    clamp_position();
}

namespace {

// Services 5 and 6: the count of one button's presses (releases) since the last call, which the
// call resets, and where the last one happened.
void button_info(rt::Poll left, rt::Poll right, int16 button, int Button::*count_of,
                 int Button::*x_of, int Button::*y_of, int16& buttons, int16& count, int16& x,
                 int16& y) {
    const rt::Poll poll = !valid(button) ? rt::Poll::mouse_position : button == 0 ? left : right;
    rt::idle_point(poll, valid(button) && driver.button[button].*count_of > 0);
    buttons = button_bits();
    if (!valid(button)) {
        count = 0;
        x = clamp16(driver.x);
        y = clamp16(driver.y);
        return;
    }
    Button& b = driver.button[button];
    count = clamp16(b.*count_of);
    x = clamp16(b.*x_of);
    y = clamp16(b.*y_of);
    b.*count_of = 0;
}

} // namespace

void mouse_press_info(int16 button, int16& buttons, int16& count, int16& x, int16& y) {
    button_info(rt::Poll::left_presses, rt::Poll::right_presses, button, &Button::presses,
                &Button::press_x, &Button::press_y, buttons, count, x, y);
}

void mouse_release_info(int16 button, int16& buttons, int16& count, int16& x, int16& y) {
    button_info(rt::Poll::left_releases, rt::Poll::right_releases, button, &Button::releases,
                &Button::release_x, &Button::release_y, buttons, count, x, y);
}

void mouse_x_range(int16 min_x, int16 max_x) {
    driver.min_x = std::min(min_x, max_x);
    driver.max_x = std::max(min_x, max_x);
    clamp_position();
}

void mouse_y_range(int16 min_y, int16 max_y) {
    driver.min_y = std::min(min_y, max_y);
    driver.max_y = std::max(min_y, max_y);
    clamp_position();
}

// ------------------------------------------------------------------ sinks

void input_mouse_move(int x, int y) {
    x = std::clamp(x, driver.min_x, driver.max_x);
    y = std::clamp(y, driver.min_y, driver.max_y);
    if (x == driver.x && y == driver.y) return;
    driver.x = x;
    driver.y = y;
    rt::note_input();
}

void input_mouse_button(int button, bool down) {
    if (button != mouse_left && button != mouse_right) return;
    Button& b = driver.button[button];
    if (b.down == down) return;
    b.down = down;
    if (down) {
        ++b.presses;
        b.press_x = driver.x;
        b.press_y = driver.y;
    } else {
        ++b.releases;
        b.release_x = driver.x;
        b.release_y = driver.y;
    }
    rt::note_input();
}

} // namespace plat
