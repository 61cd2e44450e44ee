// A program state for the settings tests: the 640 x 480 screen with the toolkit's geometry and
// colours, the key table, the mouse, a virtual clock, and a scratch program folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "common/records.h"
#include "platform/backend.h"
#include "platform/dosfs.h"
#include "platform/framebuffer.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "platform/program_folder.h"
#include "platform/runtime.h"
#include "settings/colors.h"
#include "settings/menutext.h"
#include "settings/settings.h"
#include "ui/menus.h"
#include "ui/toolkit.h"

namespace fixture {

namespace fs = std::filesystem;

// Keys as the console delivers them.
inline void key(int byte) {
    plat::rt::push_key(byte);
}
inline void ext(int scan) {
    // Extended keys are queued as 0x100 plus the scan code, which keeps them apart from plain
    // bytes: up() queues 0x148 (256 + 72), while key(72) would be the letter H.
    plat::rt::push_key(0x100 + scan);
}
inline void enter() {
    key(13);
}
inline void esc() {
    key(27);
}
inline void up() {
    ext(72);
}
inline void down() {
    ext(80);
}
inline void left() {
    ext(75);
}
inline void right() {
    ext(77);
}

class ProgramState : public ::testing::Test {
  protected:
    // The menus' words: the settings have none of their own; a test of the program's menus
    // gives the program's table.
    explicit ProgramState(MenuWords words = nullptr) : menu_words(words) {}
    const MenuWords menu_words;

    // Created afresh by SetUp and deleted with its contents by TearDown, so files from one test
    // never reach the next.
    fs::path home;

    void SetUp() override {
        // Must be a writable array, not a pointer to a literal, because mkdtemp replaces the X
        // characters in place.
        char templ[] = "/tmp/glypher-settings-XXXXXX";
        home = mkdtemp(templ);
        plat::options = plat::Options{};
        plat::options.headless = true;
        plat::options.home = home.string();
        fs::create_directories(home / "c");
        plat::options.drives.push_back({'C', (home / "c").string(), false});
        plat::rt::testing::reset();
        plat::fb::reset();
        plat::dos::reset();
        plat::rt::clock_start(true, "2026-12-22T10:30:00");

        // These records are globals shared by all tests in the process; without fresh values a
        // test would see what the one before it left.
        scr = ScreenState{};
        ui = UiFlags{};
        menu = MenuState{};
        mtext = MenuText{};
        opt = OptionFlags{};
        strs = StringState{};
        nums = IntegerState{};
        blank_texts();

        // A failure here ends SetUp, and the test body is then skipped; TearDown still runs.
        ASSERT_TRUE(plat::set_video_mode(plat::mode_vga_640x480));
        set_screen_geometry();
        hook_clock_into_poll();
        init_color_roles();
        // The empty screen of the program, in the background colour.
        plat::set_color(scr.text_background_color);
        plat::rectangle(true, 0, 0, 639, 479);
        for (int k = 1; k <= 16; ++k)
            for (int c = 0; c < 3; ++c) scr.color_table[k][c] = default_levels[k][c];
        // Entries count from 1, and color_role gives the palette index an entry programs: entry 1
        // sets index 8, entry 15 index 9.
        for (int k = 1; k <= 16; ++k) {
            int16 st;
            RGB_SET(color_role(k), scr.color_table[k][0], scr.color_table[k][1],
                    scr.color_table[k][2], st);
        }
        toolkit_defaults();
        lay_out_screen();
        // Set before analyse_menus, which uses it as the lower limit: a menu without items stays
        // 10 wide.
        menu.minimum_menu_width = 10;
        mtext.program_name = "Glypher v4.10";
        mtext.yes_word = "YES";
        mtext.no_word = "NO";
        nums.language = lang_english;
        // MENUTXT picks the vocabulary by nums.language, so the language comes first; the widths
        // and the titles are then worked out from the texts it fills in.
        MENUTXT(menu_words);
        analyse_menus();
        lay_out_titles();
        split_program_path(plat::program_path());
        ui.USE_MAUS = true;
        MOUSE_INIT(7, 40);
    }

    void TearDown() override {
        plat::rt::testing::reset();
        // With an error code, remove_all reports a failure here instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(home, ec);
    }

    void blank_texts() {
        mtext.work_line.blank();
        mtext.program_name.blank();
        for (auto& row : mtext.menu_texts)
            for (auto& t : row) t.blank();
        mtext.program_dir.blank();
        mtext.program_base.blank();
        mtext.program_version.blank();
        mtext.yes_word.blank();
        mtext.no_word.blank();
        strs.geoworks_path.blank();
    }

    fs::path ini() const { return home / "GLYPHER4.INI"; }

    // A file that cannot be opened gives an empty string, not an error.
    std::string read_file(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write_file(const fs::path& p, const std::string& bytes) const {
        // Replaces any old content; the temporary stream closes at the end of the statement, so a
        // following read sees all bytes.
        std::ofstream(p, std::ios::binary) << bytes;
    }

    // The palette entry as 0..63 levels.
    static std::vector<int> palette(int index) {
        const auto* rgb = plat::fb::palette_rgb();
        std::vector<int> v;
        // Scales 0..255 to 0..63, with 127 added to round to nearest: 178 gives (11214 + 127) /
        // 255 = 44.
        for (int c = 0; c < 3; ++c) v.push_back((rgb[index][c] * 63 + 127) / 255);
        return v;
    }

    // The screen's text rows (UTF-8), 1-based.
    static std::string screen_row(int row) { return plat::fb::screen_text().at(row - 1); }
};

} // namespace fixture
