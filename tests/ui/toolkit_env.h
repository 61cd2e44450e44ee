// The screen the toolkit tests run on: the headless 640 x 480 screen on the virtual clock, and
// the toolkit's records with their start-up defaults (colour roles, frame widths, work area,
// key table).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "ui/toolkit.h"

namespace tk {

// The platform at power-on, headless, the virtual clock at `clock` (YYYY-MM-DDTHH:MM:SS), the
// 640 x 480 mode, and the records as start-up leaves them (no mouse in use).
inline void start(const std::string& clock = "2024-03-01T10:30:00") {
    plat::rt::testing::reset();
    plat::fb::reset();
    plat::options = plat::Options{};
    plat::options.headless = true;
    plat::rt::clock_start(true, clock);
    ASSERT_TRUE(plat::set_video_mode(plat::mode_vga_640x480));

    scr = ScreenState{};
    ui = UiFlags{};
    menu = MenuState{};
    mtext = MenuText{};

    set_screen_geometry();
    hook_clock_into_poll();

    init_color_roles();
    toolkit_defaults();
    lay_out_screen();

    // Clock and date switched off until a test wants them.
    ui.clock_on = false;
    ui.date_shown = false;
    menu.date_row = 1;
    menu.date_column = static_cast<int8_t>(scr.work_last_column - 7);
    for (auto& b : menu.shown_date) b = 255;
    for (auto& b : menu.shown_clock) b = 255;
    mtext.work_line.blank();

    // The screen cleared in the background colour.
    plat::set_color(scr.text_background_color);
    plat::rectangle(true, 0, 0, scr.max_x, scr.max_y);
}

inline void finish() {
    plat::rt::testing::reset();
    plat::fb::reset();
    plat::options = plat::Options{};
}

// Plays a script on the virtual clock while the operation under test polls; at its end the
// platform makes a quit request, so a test whose operation does not return fails instead of
// hanging.
inline void script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(plat::rt::testing::load_script(text, error)) << error;
}

// ---------------------------------------------------------------- the picture
inline std::vector<std::uint8_t> picture() {
    const plat::fb::Frame& f = plat::fb::frame();
    const std::uint8_t* p = plat::fb::pixels();
    return std::vector<std::uint8_t>(p, p + f.width * f.height);
}

inline int px(int x, int y) {
    return plat::fb::pixels()[y * plat::fb::frame().width + x];
}

// Pixels of colour c in the inclusive rectangle (the whole screen by default).
inline int count(int c, int x1 = 0, int y1 = 0, int x2 = 639, int y2 = 479) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += px(x, y) == c;
    return n;
}

// The bounding box of the pixels that differ between two pictures; false when none differ.
struct Box {
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
};
inline bool changed_box(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                        Box& box) {
    bool any = false;
    box = Box{640, 480, -1, -1};
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (a[static_cast<std::size_t>(y * 640 + x)] !=
                b[static_cast<std::size_t>(y * 640 + x)]) {
                any = true;
                box.x1 = std::min(box.x1, x);
                box.y1 = std::min(box.y1, y);
                box.x2 = std::max(box.x2, x);
                box.y2 = std::max(box.y2, y);
            }
    return any;
}

// Text row r (1-based) of the screen, as the screen dump reads it.
inline std::string row_text(int r) {
    return plat::fb::screen_text().at(static_cast<std::size_t>(r - 1));
}

// Characters c .. c + n - 1 (1-based) of text row r, each as its UTF-8 text.
inline std::string text_at(int r, int c, int n) {
    const std::string row = row_text(r);
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < row.size();) {
        std::size_t len = 1;
        const auto b = static_cast<unsigned char>(row[i]);
        if (b >= 0xF0)
            len = 4;
        else if (b >= 0xE0)
            len = 3;
        else if (b >= 0xC0)
            len = 2;
        chars.push_back(row.substr(i, len));
        i += len;
    }
    std::string out;
    for (int k = c; k < c + n && k >= 1 && k <= static_cast<int>(chars.size()); ++k)
        out += chars[static_cast<std::size_t>(k - 1)];
    return out;
}

struct Screen : ::testing::Test {
    void SetUp() override { start(); }
    void TearDown() override { finish(); }
};

} // namespace tk
