// The screen the tests of the menus, boxes and line input run on: the headless 640 x 480
// screen and the toolkit's records as the start-up sequence leaves them, with the
// English menu texts of the option dialogs. Keys are queued before the modal operation runs; mouse
// actions that must arrive while it runs are played by a script on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/font.h"
#include "platform/framebuffer.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "ui/menus.h"
#include "ui/toolkit.h"

namespace mtest {

inline const char* const english_menus[5][9] = {
    {},
    {"Path/Drive", "Change Path", "Change Drive", "Exit GLYPHER"},
    {"Folders/Files", "Select Folders/Files", "Select Options", "Sort Options",
     "Folder/File Type Options", "Create @DIRNAME.000"},
    {"Icons", "Select an Icon", "Change Icon in File(s)", "Read Token Database",
     "TokenDatabase/Icon Options", "Manual Icon Input", "Rename Icon in Token Database",
     "Dump Icon List to ICONLIST.TXT", "Create IconPictures"},
    {"Setup", "Deutsch benutzen", "GeoWorks Path", "Picture Parameters",
     "TokenDatabase/Icon Options", "File Sorting Options", "Change Glypher's Colors",
     "Save these parameters as Default"},
};

inline void set_menu_texts(const char* const (*texts)[9], int menus) {
    for (int m = 1; m <= max_menus; ++m)
        for (int i = 0; i <= max_items; ++i) menu_text(mtext, m, i).blank();
    for (int m = 1; m <= menus; ++m)
        for (int i = 0; i < 9; ++i)
            if (texts[m][i]) menu_text(mtext, m, i).assign(texts[m][i]);
    analyse_menus();
    lay_out_titles();
}

// Resets the platform and the records and sets the 640 x 480 screen up. With a script, its
// events play on the virtual clock while the operation under test polls.
// The script always runs: when it ends, the operation under test gets a quit request (a test
// then fails instead of waiting for ever).
inline void start_screen(const std::string& script = "") {
    plat::rt::testing::reset();
    plat::fb::reset();
    plat::options = plat::Options{};
    plat::options.headless = true;
    plat::options.clock = "2026-12-22T10:30:00";
    plat::rt::clock_start(true, plat::options.clock);
    std::string error;
    ASSERT_TRUE(plat::rt::testing::load_script(script, error)) << error;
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
    menu.minimum_menu_width = 10;
    menu.current_menu = 1;

    // No date and no clock, so that the bar does not change with the time.
    ui.date_shown = false;
    ui.clock_on = false;
    menu.clock_row = 1;
    for (auto& b : menu.shown_date) b = 255;
    for (auto& b : menu.shown_clock) b = 255;

    mtext.work_line.blank();
    mtext.program_name.assign("Glypher v4.10");
    mtext.no_word.assign("NO");
    mtext.yes_word.assign("YES");
    set_menu_texts(english_menus, 4);

    // The capacities of the main program's save buffers.
    int16 y1, y2, x1, x2;
    int16 grow = static_cast<int16>(
        2 * (scr.menu_text_highlight_offset + scr.menu_text_highlight_width + 1));
    CELL2PIX(1, 1, 1, 34, grow, y1, y2, x1, x2);
    scr.highlight_capacity = plat::image_size(x1, y1, x2, y2);
    CELL2PIX(2, static_cast<int16>(scr.text_rows - 1), 2, static_cast<int16>(scr.text_columns - 1),
             0, y1, y2, x1, x2);
    scr.textbox_capacity = plat::image_size(x1, y1, x2, y2);

    // The screen as start-up leaves it: cleared in the background colour.
    plat::set_color(scr.text_background_color);
    plat::rectangle(true, 0, 0, scr.max_x, scr.max_y);
    plat::set_text_color(scr.text_foreground_color);

    ui.USE_MAUS = true;
    MOUSE_INIT(static_cast<int16>(scr.text_rows / 4), static_cast<int16>(scr.text_columns / 2));
}

inline void finish_screen() {
    plat::rt::testing::reset();
    plat::fb::reset();
    plat::options = plat::Options{};
}

// Runs a modal operation; false when it was still running when the script ended.
template <class F> bool returns(F&& operation) {
    try {
        operation();
        return true;
    } catch (const plat::QuitRequest&) {
        return false;
    }
}

// No `expect` line of the script failed.
inline bool script_ok() {
    return plat::rt::script_exit_code() < 0;
}

// ---------------------------------------------------------------- input
inline void key(int host_key, int modifiers = 0) {
    plat::input_key(host_key, modifiers);
}
inline void type(const char* text) {
    plat::input_text(text);
}

// ---------------------------------------------------------------- the picture
inline std::vector<std::uint8_t> picture() {
    const plat::fb::Frame& f = plat::fb::frame();
    const std::uint8_t* p = plat::fb::pixels();
    return std::vector<std::uint8_t>(p, p + f.width * f.height);
}

inline std::uint8_t pixel(int x, int y) {
    return plat::fb::pixels()[y * plat::fb::frame().width + x];
}

// Text row r (1-based) of the screen.
inline std::string row_text(int r) {
    return plat::fb::screen_text().at(static_cast<size_t>(r - 1));
}

// Characters c .. c + n - 1 (1-based) of row r; a character outside ASCII (a cell that is no
// glyph reads as U+FFFD) reads as '?'.
inline std::string text_at(int r, int c, int n) {
    const std::string row = row_text(r);
    std::string cells;
    for (size_t i = 0; i < row.size(); ++i) {
        const auto b = static_cast<unsigned char>(row[i]);
        if (b < 0x80)
            cells.push_back(row[i]);
        else if ((b & 0xC0) != 0x80)
            cells.push_back('?');
    }
    return cells.substr(static_cast<size_t>(c - 1), static_cast<size_t>(n));
}

// True when the cells from (r, c) on show the characters of the text (ASCII) in the colour: the
// glyph's pixel rows 2..13 only, so that frame lines at the top and bottom of a cell (menu bar,
// highlight frames) do not matter. The cells' background may be any other colour.
inline bool reads(int r, int c, const std::string& text, int color) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto ch = static_cast<unsigned char>(text[i]);
        const int x0 = (c - 1 + static_cast<int>(i)) * 8, y0 = (r - 1) * 16;
        for (int gy = 2; gy <= 13; ++gy)
            for (int gx = 0; gx < 8; ++gx) {
                const bool ink = (font::glyphs_8x16[ch][gy] >> (7 - gx)) & 1;
                if (ink != (pixel(x0 + gx, y0 + gy) == color)) return false;
            }
    }
    return true;
}

// True when some pixel of the text cell (row, column) has the colour.
inline bool cell_has(int r, int c, int color) {
    for (int y = (r - 1) * scr.row_height; y < r * scr.row_height; ++y)
        for (int x = (c - 1) * scr.column_width; x < c * scr.column_width; ++x)
            if (pixel(x, y) == color) return true;
    return false;
}

// Pixel position of the centre of a text cell.
inline int cell_x(int c) {
    return (c - 1) * 8 + 4;
}
inline int cell_y(int r) {
    return (r - 1) * 16 + 8;
}

struct Screen : ::testing::Test {
    void SetUp() override { start_screen(); }
    void TearDown() override { finish_screen(); }
};

// A test whose script is given to start().
struct Scripted : ::testing::Test {
    void start(const std::string& script) { start_screen(script); }
    void TearDown() override { finish_screen(); }
};

} // namespace mtest
