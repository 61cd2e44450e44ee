// The window backend: shows the picture in an SDL2 window and turns the window's keyboard, mouse
// and close events into the platform's input sinks. The only file that knows SDL; built into the
// window module (window_module.h), never into the program.
//
// Geometry. The window is 640 x 480 times an integer scale (--scale N, else the largest that fits
// the desktop, at least 1), centred in the desktop's usable area. It never opens larger than
// that area: a scale that does not fit is lowered with a note on standard error (and a desktop
// smaller than 640 x 480 gets a smaller window). Full screen covers the whole display; the
// window is moved and sized to it first, so that it also covers it where no window manager
// carries out the full-screen request. The picture is drawn as large as an integer multiple of 640 x 480 fits
// the window (or full screen), centred, with black bars around: the 640 x 400 text mode and the
// 640 x 200 mode (each row shown twice) sit in the middle of the 480 lines.
//
// Mouse cursor. An arrow drawn over the picture when it is presented with cursor_visible; it
// lives only in the backend's copy of the picture, never in the framebuffer. The system cursor is
// hidden over the window.
//
// Keys. Special keys (Enter, Esc, Tab, Backspace, arrows, Home, End, PgUp, PgDn, Ins, Del, F1..F12,
// the keypad's keys with Num Lock off) go to input_key with their modifiers. A printable key goes
// to input_key only while Ctrl or Alt is held, as the unshifted character of the key; otherwise
// printable characters arrive only as text (input_text), so nothing comes twice. AltGr (right Alt
// when the keyboard layout gives it a character of its own) produces text. Alt+Enter toggles full
// screen and is not delivered.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/app_icon.h"
#include "platform/backend.h"
#include "platform/options.h"
#include "platform/window_module.h"

namespace plat {

namespace {

constexpr const char* window_title = "Glypher"; // the program name
constexpr int screen_w = 640, screen_h = 480;   // the logical screen the picture sits in
constexpr int title_bar = 32;                   // room left for a window manager's title bar

// The arrow: 'X' black outline, '.' white inside, ' ' transparent; the hot spot is the tip at
// the top left.
// clang-format off
constexpr const char* arrow[] = {
    "X           ",
    "XX          ",
    "X.X         ",
    "X..X        ",
    "X...X       ",
    "X....X      ",
    "X.....X     ",
    "X......X    ",
    "X.......X   ",
    "X........X  ",
    "X.....XXXXX ",
    "X..X..X     ",
    "X.X X..X    ",
    "XX  X..X    ",
    "X    X..X   ",
    "     X..X   ",
    "      XX    ",
};
// clang-format on
constexpr int arrow_rows = static_cast<int>(sizeof arrow / sizeof arrow[0]);

// The bell: one short tone.
constexpr int tone_hz = 880;
constexpr int tone_ms = 150;

struct Rect {
    double x, y, w, h;
};

class SdlWindow final : public DisplayBackend {
  public:
    ~SdlWindow() override { close(); }

    bool open() override;
    void present(const ScreenImage& picture) override;
    void wait_events(int timeout_ms) override;
    void beep() override;
    bool fullscreen() const override { return fullscreen_; }
    bool no_display() const override { return no_display_; }

  private:
    void close();
    void fail(const char* what);
    // Draws the whole picture into the window (after expose, resize, full screen).
    void redraw();
    // Makes row y of argb_ from the picture: its colours, and the cursor where it covers the row.
    void convert_row(const ScreenImage& p, int y);
    // Draws picture rows y0..y1 into the window surface and shows that band.
    void draw_rows(int y0, int y1, bool whole);
    // Where the picture lies in the window's pixels.
    Rect picture_rect(int out_w, int out_h) const;
    void toggle_fullscreen();
    // The window's size and place outside full screen.
    void place_window();
    void set_icon();
    void handle(const SDL_Event& ev);
    void handle_key(const SDL_KeyboardEvent& key);
    void mouse_to_picture(int wx, int wy);
    void open_audio();

    SDL_Window* window_ = nullptr;
    int tex_w_ = 0, tex_h_ = 0;        // the presented picture's size
    std::vector<std::uint32_t> argb_;   // the presented picture with the cursor, ARGB8888
    // What argb_ was made of, to find the rows that changed: the palette indices, the 16
    // colours, the cursor.
    std::vector<std::uint8_t> indices_;
    std::uint32_t colors_[16] = {};
    bool cursor_shown_ = false;
    int cursor_x_ = 0, cursor_y_ = 0;
    std::vector<int> column_map_;      // window column -> picture column
    bool have_picture_ = false;
    int scale_ = 1;
    int window_w_ = screen_w, window_h_ = screen_h; // outside full screen
    bool fullscreen_ = false;
    bool video_inited_ = false;
    bool no_display_ = false;

    // Text that the key just delivered through input_key also produces (Alt+c gives "c",
    // Ctrl+1 gives "1"); it is dropped until the next key press.
    bool swallow_text_ = false;

    bool audio_tried_ = false;
    SDL_AudioDeviceID audio_ = 0;
    // Shuts the sound subsystem down after a failed open: SDL's watcher of sound devices takes up
    // to a tenth of a second to notice, which the bell (rung in the middle of a command) must not
    // wait for.
    std::thread audio_shutdown_;
    std::vector<std::int16_t> tone_;
};

void SdlWindow::fail(const char* what) {
    std::fprintf(stderr, "glypher: %s: %s\n", what, SDL_GetError());
}

bool SdlWindow::open() {
    // The run-time owns SIGINT, SIGTERM and SIGHUP (they are quit requests surfacing at the next poll).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, window_title);
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, window_title);
    // The picture is scaled into the window's own surface and only the rows that changed are
    // sent to the display: no 3-D driver (which, without a graphics card, renders in software
    // threads at every frame), so an idle program costs next to nothing.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Only video here: audio is opened at the first bell, and its failure (no sound device, as
    // under Xvfb in CI) only means the bell goes to the terminal.
    // Without a display SDL falls back to drivers that show nothing (offscreen, dummy): a
    // program nobody can see would wait for a user forever. Only a user who asks for such a
    // driver (SDL_VIDEODRIVER) gets it.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        no_display_ = true;
        return false;
    }
    video_inited_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    const auto invisible = [](const char* name) {
        return name && (SDL_strcasecmp(name, "offscreen") == 0 ||
                        SDL_strcasecmp(name, "dummy") == 0 || SDL_strcasecmp(name, "evdev") == 0);
    };
    if (invisible(driver) && !(asked && SDL_strcasestr(asked, driver))) {
        no_display_ = true;
        close();
        return false;
    }

    // The largest scale that fits the usable area, leaving room for a title bar.
    SDL_Rect usable{0, 0, 0, 0};
    const bool have_usable =
        SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > title_bar;
    const int fit =
        have_usable ? std::min(usable.w / screen_w, (usable.h - title_bar) / screen_h) : 0;
    scale_ = options.scale;
    if (scale_ < 1) {
        scale_ = std::max(1, fit);
    } else if (have_usable && scale_ > std::max(1, fit)) {
        std::fprintf(stderr,
                     "glypher: a %d x %d window (--scale %d) does not fit the desktop's usable "
                     "%d x %d; using --scale %d\n",
                     screen_w * scale_, screen_h * scale_, scale_, usable.w, usable.h,
                     std::max(1, fit));
        scale_ = std::max(1, fit);
    }
    window_w_ = screen_w * scale_;
    window_h_ = screen_h * scale_;
    if (have_usable && fit < 1) {
        // Smaller than 640 x 480: the largest 4:3 window that fits.
        window_w_ = std::min(usable.w, (usable.h - title_bar) * 4 / 3);
        window_h_ = window_w_ * 3 / 4;
        std::fprintf(stderr,
                     "glypher: the desktop's usable %d x %d is smaller than 640 x 480; the "
                     "window is %d x %d\n",
                     usable.w, usable.h, window_w_, window_h_);
    }
    fullscreen_ = options.fullscreen;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = window_w_, h = window_h_;
    SDL_Rect display;
    if (fullscreen_ && SDL_GetDisplayBounds(0, &display) == 0) {
        x = display.x;
        y = display.y;
        w = display.w;
        h = display.h;
    } else if (have_usable) {
        x = usable.x + std::max(0, (usable.w - w) / 2);
        y = usable.y + std::max(0, (usable.h - h) / 2);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | (fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = SDL_CreateWindow(window_title, x, y, w, h, flags);
    if (!window_) {
        fail("cannot open a window");
        close();
        return false;
    }
    set_icon();
    SDL_SetWindowMinimumSize(window_, screen_w / 2, screen_h / 2);
    if (!SDL_GetWindowSurface(window_)) {
        fail("cannot draw into the window");
        close();
        return false;
    }
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    redraw();
    return true;
}

void SdlWindow::close() {
    if (audio_) SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    if (audio_shutdown_.joinable()) audio_shutdown_.join();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (video_inited_ || audio_tried_) SDL_Quit();
    video_inited_ = audio_tried_ = false;
}

Rect SdlWindow::picture_rect(int out_w, int out_h) const {
    // The 640 x 480 screen at the largest integer scale that fits (smaller than 1:1 only when the
    // window is smaller than 640 x 480).
    double k =
        std::min(static_cast<double>(out_w) / screen_w, static_cast<double>(out_h) / screen_h);
    if (k >= 1) k = std::floor(k);
    if (k <= 0) k = 1;
    // Shown height in screen lines: 640 x 200 rows are doubled.
    int shown_h = tex_h_ == 200 ? 400 : tex_h_;
    if (shown_h <= 0) shown_h = screen_h;
    Rect r;
    r.w = tex_w_ > 0 ? tex_w_ * k : screen_w * k;
    r.h = shown_h * k;
    r.x = std::floor((out_w - r.w) / 2);
    r.y = std::floor((out_h - r.h) / 2);
    return r;
}

void SdlWindow::convert_row(const ScreenImage& p, int y) {
    const std::size_t w = static_cast<std::size_t>(p.width);
    const std::uint8_t* in = p.pixels + y * w;
    std::uint32_t* out = &argb_[y * w];
    for (std::size_t x = 0; x < w; ++x) out[x] = colors_[in[x] & 15];
    const int dy = y - p.cursor_y;
    if (!p.cursor_visible || dy < 0 || dy >= arrow_rows) return;
    for (int dx = 0; arrow[dy][dx]; ++dx) {
        const int x = p.cursor_x + dx;
        const char c = arrow[dy][dx];
        if (x < 0 || x >= p.width || c == ' ') continue;
        out[x] = c == 'X' ? 0xff000000u : 0xffffffffu;
    }
}

void SdlWindow::present(const ScreenImage& p) {
    if (!window_ || !p.pixels || p.width <= 0 || p.height <= 0) return;
    const std::size_t w = static_cast<std::size_t>(p.width), n = w * p.height;
    std::uint32_t colors[16];
    for (int i = 0; i < 16; ++i)
        colors[i] = 0xff000000u | (std::uint32_t(p.rgb[i][0]) << 16) |
                    (std::uint32_t(p.rgb[i][1]) << 8) | std::uint32_t(p.rgb[i][2]);
    // A new size or palette changes every row; otherwise the rows whose pixels changed and, when
    // the cursor moved, showed or hid, those it covered and covers now.
    const bool whole = !have_picture_ || tex_w_ != p.width || tex_h_ != p.height ||
                       indices_.size() != n || std::memcmp(colors, colors_, sizeof colors) != 0;
    tex_w_ = p.width;
    tex_h_ = p.height;
    std::memcpy(colors_, colors, sizeof colors);
    argb_.resize(n);
    indices_.resize(n);
    const bool cursor_moved =
        cursor_shown_ != p.cursor_visible ||
        (p.cursor_visible && (cursor_x_ != p.cursor_x || cursor_y_ != p.cursor_y));
    const auto under_cursor = [](bool visible, int cursor_y, int y) {
        return visible && y >= cursor_y && y < cursor_y + arrow_rows;
    };
    int y0 = -1, y1 = -1;
    for (int y = 0; y < p.height; ++y) {
        const std::uint8_t* row = p.pixels + y * w;
        const bool changed = whole || std::memcmp(row, &indices_[y * w], w) != 0 ||
                             (cursor_moved && (under_cursor(cursor_shown_, cursor_y_, y) ||
                                               under_cursor(p.cursor_visible, p.cursor_y, y)));
        if (!changed) continue;
        std::memcpy(&indices_[y * w], row, w);
        convert_row(p, y);
        if (y0 < 0) y0 = y;
        y1 = y;
    }
    cursor_shown_ = p.cursor_visible;
    cursor_x_ = p.cursor_x;
    cursor_y_ = p.cursor_y;
    if (whole) {
        have_picture_ = true;
        redraw();
        return;
    }
    if (y0 >= 0) draw_rows(y0, y1, false);
}

void SdlWindow::redraw() {
    if (!window_) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (have_picture_ && tex_w_ > 0 && tex_h_ > 0)
        draw_rows(0, tex_h_ - 1, true);
    else
        SDL_UpdateWindowSurface(window_);
}

void SdlWindow::draw_rows(int y0, int y1, bool whole) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || surface->w <= 0 || surface->h <= 0) return;
    const Rect r = picture_rect(surface->w, surface->h);
    const int left = std::max(0, static_cast<int>(r.x));
    const int right = std::min(surface->w, static_cast<int>(r.x + r.w));
    const int top = std::max(0, static_cast<int>(std::floor(r.y + y0 * r.h / tex_h_)));
    const int bottom =
        std::min(surface->h, static_cast<int>(std::ceil(r.y + (y1 + 1) * r.h / tex_h_)));
    if (left >= right || top >= bottom) return;

    column_map_.resize(static_cast<std::size_t>(right - left));
    for (int ox = left; ox < right; ++ox)
        column_map_[ox - left] =
            std::clamp(static_cast<int>((ox - r.x) * tex_w_ / r.w), 0, tex_w_ - 1);

    // 32-bit surfaces with red, green and blue in the ARGB places take the pixels as they are.
    const SDL_PixelFormat* f = surface->format;
    const bool direct =
        f->BytesPerPixel == 4 && f->Rmask == 0xff0000u && f->Gmask == 0xff00u && f->Bmask == 0xffu;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    for (int oy = top; oy < bottom; ++oy) {
        int sy = std::clamp(static_cast<int>((oy - r.y) * tex_h_ / r.h), 0, tex_h_ - 1);
        const std::uint32_t* src = &argb_[static_cast<std::size_t>(sy) * tex_w_];
        auto* row = static_cast<std::uint8_t*>(surface->pixels) +
                    static_cast<std::size_t>(oy) * surface->pitch;
        if (direct) {
            auto* out = reinterpret_cast<std::uint32_t*>(row) + left;
            for (int i = 0; i < right - left; ++i) out[i] = src[column_map_[i]];
        } else {
            for (int i = 0; i < right - left; ++i) {
                std::uint32_t c = src[column_map_[i]];
                Uint32 v = SDL_MapRGB(f, (c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff);
                std::memcpy(row + static_cast<std::size_t>(left + i) * f->BytesPerPixel, &v,
                            f->BytesPerPixel);
            }
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (whole) {
        SDL_UpdateWindowSurface(window_);
    } else {
        SDL_Rect band{left, top, right - left, bottom - top};
        SDL_UpdateWindowSurfaceRects(window_, &band, 1);
    }
}

void SdlWindow::place_window() {
    SDL_SetWindowSize(window_, window_w_, window_h_);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window_), &usable) == 0)
        SDL_SetWindowPosition(window_, usable.x + std::max(0, (usable.w - window_w_) / 2),
                              usable.y + std::max(0, (usable.h - window_h_) / 2));
    else
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void SdlWindow::toggle_fullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_Rect display;
    if (fullscreen_ && SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &display) == 0) {
        // Where a window manager carries the request out, this is undone at once; where none
        // does, the window covers the display all the same.
        SDL_SetWindowPosition(window_, display.x, display.y);
        SDL_SetWindowSize(window_, display.w, display.h);
    }
    if (SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        fullscreen_ = !fullscreen_;
        if (!fullscreen_) place_window();
        return;
    }
    if (!fullscreen_) place_window();
    redraw();
}

void SdlWindow::set_icon() {
    constexpr int k = 3; // 48 x 48 pixels
    constexpr int n = app_icon::size * k;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    for (int y = 0; y < n; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(icon->pixels) +
                                                     static_cast<std::size_t>(y) * icon->pitch);
        for (int x = 0; x < n; ++x) row[x] = app_icon::argb(x / k, y / k);
    }
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

void SdlWindow::mouse_to_picture(int wx, int wy) {
    if (!window_ || tex_w_ <= 0 || tex_h_ <= 0) return;
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetWindowSizeInPixels(window_, &ow, &oh);
    if (ww <= 0 || wh <= 0 || ow <= 0 || oh <= 0) return;
    // Window coordinates to output pixels (they differ on high-density displays).
    double ox = (wx + 0.5) * ow / ww, oy = (wy + 0.5) * oh / wh;
    Rect r = picture_rect(ow, oh);
    int x = static_cast<int>(std::floor((ox - r.x) * tex_w_ / r.w));
    int y = static_cast<int>(std::floor((oy - r.y) * tex_h_ / r.h));
    input_mouse_move(std::clamp(x, 0, tex_w_ - 1), std::clamp(y, 0, tex_h_ - 1));
}

// Special keys; key_none for keys that are not special. Keypad keys with Num Lock off act as
// their navigation keys.
int special_key(SDL_Keycode sym, Uint16 mod) {
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return key_enter;
    case SDLK_ESCAPE: return key_escape;
    case SDLK_TAB:
    case SDLK_KP_TAB: return key_tab;
    case SDLK_BACKSPACE:
    case SDLK_KP_BACKSPACE: return key_backspace;
    case SDLK_UP: return key_up;
    case SDLK_DOWN: return key_down;
    case SDLK_LEFT: return key_left;
    case SDLK_RIGHT: return key_right;
    case SDLK_HOME: return key_home;
    case SDLK_END: return key_end;
    case SDLK_PAGEUP: return key_page_up;
    case SDLK_PAGEDOWN: return key_page_down;
    case SDLK_INSERT: return key_insert;
    case SDLK_DELETE: return key_delete;
    case SDLK_F1: return key_f1;
    case SDLK_F2: return key_f2;
    case SDLK_F3: return key_f3;
    case SDLK_F4: return key_f4;
    case SDLK_F5: return key_f5;
    case SDLK_F6: return key_f6;
    case SDLK_F7: return key_f7;
    case SDLK_F8: return key_f8;
    case SDLK_F9: return key_f9;
    case SDLK_F10: return key_f10;
    case SDLK_F11: return key_f11;
    case SDLK_F12: return key_f12;
    default: break;
    }
    if (!(mod & KMOD_NUM)) {
        switch (sym) {
        case SDLK_KP_8: return key_up;
        case SDLK_KP_2: return key_down;
        case SDLK_KP_4: return key_left;
        case SDLK_KP_6: return key_right;
        case SDLK_KP_7: return key_home;
        case SDLK_KP_1: return key_end;
        case SDLK_KP_9: return key_page_up;
        case SDLK_KP_3: return key_page_down;
        case SDLK_KP_0: return key_insert;
        case SDLK_KP_PERIOD: return key_delete;
        default: break;
        }
    }
    return key_none;
}

// The character a printable key carries (unshifted), for Ctrl and Alt combinations; 0 if none.
int printable_key(SDL_Keycode sym) {
    if (sym >= 32 && sym <= 126) return static_cast<int>(sym);
    switch (sym) {
    case SDLK_KP_0: return '0';
    case SDLK_KP_1: return '1';
    case SDLK_KP_2: return '2';
    case SDLK_KP_3: return '3';
    case SDLK_KP_4: return '4';
    case SDLK_KP_5: return '5';
    case SDLK_KP_6: return '6';
    case SDLK_KP_7: return '7';
    case SDLK_KP_8: return '8';
    case SDLK_KP_9: return '9';
    case SDLK_KP_PERIOD: return '.';
    case SDLK_KP_DIVIDE: return '/';
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_MINUS: return '-';
    case SDLK_KP_PLUS: return '+';
    default: return 0;
    }
}

int modifiers_of(Uint16 mod) {
    int m = 0;
    if (mod & KMOD_SHIFT) m |= mod_shift;
    if (mod & KMOD_CTRL) m |= mod_ctrl;
    if (mod & KMOD_ALT) m |= mod_alt;
    return m;
}

void SdlWindow::handle_key(const SDL_KeyboardEvent& key) {
    const SDL_Keycode sym = key.keysym.sym;
    const Uint16 mod = key.keysym.mod;
    swallow_text_ = false;

    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT) && !(mod & KMOD_CTRL)) {
        if (!key.repeat) toggle_fullscreen();
        return;
    }
    if (int special = special_key(sym, mod); special != key_none) {
        input_key(special, modifiers_of(mod));
        return;
    }
    int ch = printable_key(sym);
    if (!ch) return; // modifier keys, keys without a BIOS code; text arrives separately
    const bool ctrl = mod & KMOD_CTRL, left_alt = mod & KMOD_LALT;
    const bool altgr = ((mod & KMOD_RALT) || (mod & KMOD_MODE)) && !ctrl && !left_alt;
    if (!ctrl && !left_alt && !altgr) return; // plain and shifted characters come as text
    if (altgr) {
        // Right Alt is AltGr when the layout gives the key a character of its own with it: the
        // text event that the same key press queued right behind this one then differs from the
        // key's own character.
        SDL_Event next;
        if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
            next.type == SDL_TEXTINPUT) {
            const char* t = next.text.text;
            bool own =
                t[0] && !t[1] && (t[0] == ch || (ch >= 'a' && ch <= 'z' && t[0] == ch - 'a' + 'A'));
            if (!own) return; // the text event follows and is delivered as typed text
        }
    }
    input_key(ch, modifiers_of(mod));
    swallow_text_ = true;
}

void SdlWindow::handle(const SDL_Event& ev) {
    switch (ev.type) {
    case SDL_QUIT: input_quit(); break;
    case SDL_WINDOWEVENT:
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE: input_quit(); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED: redraw(); break;
        default: break;
        }
        break;
    case SDL_KEYDOWN: handle_key(ev.key); break;
    case SDL_TEXTINPUT:
        if (!swallow_text_) input_text(ev.text.text);
        break;
    case SDL_MOUSEMOTION: mouse_to_picture(ev.motion.x, ev.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int button = ev.button.button == SDL_BUTTON_LEFT    ? 0
                     : ev.button.button == SDL_BUTTON_RIGHT ? 1
                                                            : -1;
        if (button < 0) break;
        mouse_to_picture(ev.button.x, ev.button.y);
        input_mouse_button(button, ev.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    default: break;
    }
}

void SdlWindow::wait_events(int timeout_ms) {
    if (!window_) return;
    SDL_Event ev;
    bool got =
        timeout_ms > 0 ? SDL_WaitEventTimeout(&ev, timeout_ms) == 1 : SDL_PollEvent(&ev) == 1;
    while (got) {
        handle(ev);
        got = SDL_PollEvent(&ev) == 1;
    }
}

// Sound libraries (ALSA's in particular) write their complaints straight to file descriptor 2
// when the machine has no sound device; for the bell that is no error, so they write to
// /dev/null while the device is being opened.
class QuietStderr {
  public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};

void SdlWindow::open_audio() {
    audio_tried_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (!audio_) {
        audio_shutdown_ = std::thread([] { SDL_QuitSubSystem(SDL_INIT_AUDIO); });
        return;
    }
    // A square wave like a PC speaker's, softened at both ends so that it does not click.
    const int n = want.freq * tone_ms / 1000, ramp = want.freq / 200;
    const int half_period = want.freq / (2 * tone_hz);
    tone_.resize(n);
    for (int i = 0; i < n; ++i) {
        double level =
            std::min({1.0, static_cast<double>(i) / ramp, static_cast<double>(n - 1 - i) / ramp});
        int sign = (i / half_period) % 2 ? -1 : 1;
        tone_[i] = static_cast<std::int16_t>(sign * level * 6000);
    }
    SDL_PauseAudioDevice(audio_, 0);
}

void SdlWindow::beep() {
    if (!audio_tried_) open_audio();
    if (audio_) {
        const Uint32 bytes = static_cast<Uint32>(tone_.size() * sizeof tone_[0]);
        // Bells rung faster than they sound merge instead of piling up.
        if (SDL_GetQueuedAudioSize(audio_) < bytes) SDL_QueueAudio(audio_, tone_.data(), bytes);
        return;
    }
    // No sound device: the terminal's bell, if the program runs in one. Never standard output.
    if (isatty(STDERR_FILENO)) {
        [[maybe_unused]] auto r = write(STDERR_FILENO, "\a", 1);
    }
}

} // namespace

std::unique_ptr<DisplayBackend> make_sdl_window() {
    return std::make_unique<SdlWindow>();
}

} // namespace plat
