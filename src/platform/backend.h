// Display backends: where the framebuffer is shown and where input comes from. The window
// backend is the only code that knows SDL; it lives in a module of its own that is loaded only
// when a window opens (window_module.h). The headless backend shows nothing. The backend is
// chosen in one place (runtime.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace plat {

// What a backend presents, the screen image: the picture as palette indices and the palette as
// 0..255 levels.
struct ScreenImage {
    const std::uint8_t* pixels;  // width * height palette indices 0..15
    int width, height;           // 640 x 480, 640 x 200, or 640 x 400 in text mode
    const std::uint8_t (*rgb)[3];  // 16 entries, levels 0..255
    bool cursor_visible;
    int cursor_x, cursor_y;      // in picture pixels
};

// Keys as the host reports them, before they become BIOS bytes.
enum HostKey : int {
    // 32..126: the key that carries this (unshifted, lower case) character
    key_none = 0,
    key_enter = 256, key_escape, key_tab, key_backspace,
    key_up, key_down, key_left, key_right,
    key_home, key_end, key_page_up, key_page_down, key_insert, key_delete,
    key_f1, key_f2, key_f3, key_f4, key_f5, key_f6, key_f7, key_f8, key_f9, key_f10,
    key_f11, key_f12,
};
enum KeyModifier : int { mod_shift = 1, mod_ctrl = 2, mod_alt = 4 };

// Input sinks the backend (and the script runner) call.
void input_key(int host_key, int modifiers);  // a key press (auto-repeat included)
void input_text(const char* utf8);            // typed text
void input_mouse_move(int x, int y);          // picture pixels
void input_mouse_button(int button, bool down);
void input_quit();

class DisplayBackend {
  public:
    virtual ~DisplayBackend() = default;
    virtual bool open() = 0;
    // After a failed open: there is no display to show a window on (rather than a display that
    // refused the window).
    virtual bool no_display() const { return false; }
    // Shows the picture.
    virtual void present(const ScreenImage& picture) = 0;
    // Delivers pending input to the sinks, waiting up to timeout_ms for some.
    virtual void wait_events(int timeout_ms) = 0;
    virtual void beep() = 0;
    // The window is in full screen now.
    virtual bool fullscreen() const { return false; }
};

// The SDL2 window, from the window module (loaded at the first call). Null, with the message in
// `error` (what is missing, and that --headless runs without it), when the module cannot be
// found or loaded.
std::unique_ptr<DisplayBackend> make_window_backend(std::string& error);

} // namespace plat
