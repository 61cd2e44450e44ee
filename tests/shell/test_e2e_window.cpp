// End to end in a real window under Xvfb (xvfb-run) with the real clock: what depends on time
// and on the display. The clock ticks and stays inside its row; a command's "Cancelled." stays
// in the message line seconds after the command, until the next key. Without xvfb-run the tests
// fail: the window is what users run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e.h"
#include "platform/framebuffer.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "screen_picture.h"
#include "settings/colors.h"
#include "support/settings_record.h"
#include "ui/toolkit.h"

namespace {

namespace fs = std::filesystem;

bool on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((fs::path(dir) / name).c_str(), X_OK) == 0) return true;
    return false;
}

// The clock's colour in a screenshot (palette role 6 at its default levels 63, 63, 21).
constexpr std::uint32_t clock_rgb = 0xFFFF55;

int clock_pixels(const e2e::Picture& p, int y1, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = 0; x < 120; ++x) n += p.at(x, y) == clock_rgb;
    return n;
}

// The rows of the drawn clock (y 21..31, x 8..90) as the toolkit draws them at the time of day
// `t` on the program's empty screen, as RGB, and the same rows of a screenshot.
constexpr int clock_x1 = 8, clock_x2 = 90, clock_y1 = 21, clock_y2 = 31;
std::vector<std::uint32_t> drawn_clock(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char when[32];
    std::strftime(when, sizeof when, "2026-12-22T%H:%M:%S", &tm);
    plat::rt::testing::reset();
    plat::fb::reset();
    plat::options = plat::Options{};
    plat::options.headless = true;
    plat::rt::clock_start(true, when);
    EXPECT_TRUE(plat::set_video_mode(plat::mode_vga_640x480));
    scr = ScreenState{};
    ui = UiFlags{};
    menu = MenuState{};
    set_screen_geometry();
    init_color_roles();
    toolkit_defaults();
    lay_out_screen();
    for (int k = 1; k <= 16; ++k) {
        int16 st = 0;
        RGB_SET(color_role(k), default_levels[k][0], default_levels[k][1], default_levels[k][2],
                st);
    }
    plat::set_color(scr.text_background_color);
    plat::rectangle(true, 0, 0, scr.max_x, scr.max_y);
    ui.clock_on = true;
    ui.date_shown = false;
    for (auto& b : menu.shown_clock) b = 255;
    for (auto& b : menu.shown_date) b = 255;
    CLOCK();
    std::vector<std::uint32_t> rgb;
    const auto* palette = plat::fb::palette_rgb();
    for (int y = clock_y1; y <= clock_y2; ++y)
        for (int x = clock_x1; x <= clock_x2; ++x) {
            const auto* c = palette[plat::fb::pixels()[y * 640 + x]];
            rgb.push_back(static_cast<std::uint32_t>(c[0] << 16 | c[1] << 8 | c[2]));
        }
    plat::rt::testing::reset();
    plat::fb::reset();
    return rgb;
}
std::vector<std::uint32_t> clock_rows(const e2e::Picture& p) {
    std::vector<std::uint32_t> rgb;
    for (int y = clock_y1; y <= clock_y2; ++y)
        for (int x = clock_x1; x <= clock_x2; ++x) rgb.push_back(p.at(x, y));
    return rgb;
}

} // namespace

TEST(WindowRun, AListBoxAndTheRealClockLeaveEachOtherWhole) {
    if (!on_path("xvfb-run"))
        FAIL() << "xvfb-run is not installed: the window cannot be tested (package xvfb)";
    e2e::Sandbox box;
    fs::copy_file(fs::path(GLYPHER_BIN).parent_path() / "GLYPHER4.HLP", box.home / "GLYPHER4.HLP");
    box.write(box.home / "GLYPHER4.INI", test_support::settings_record({.files_mode = true}));
    std::string header(256, '\0');
    header.replace(0, 4, "\xC7\x45\xC1\x53");
    header.replace(4, 5, "Alpha");
    box.write(box.drive / "AA.GEO", header);
    // Folders/Files -> Select Folders/Files: the list box, open two and a half seconds while
    // the seconds tick under its top frame; then Esc.
    box.write(box.root / "script.txt",
              "wait 10\nclick 1 32\nkey Enter\nwait 50\nshot opened\nwait 250\nshot open\n"
              "key Esc\nwait 10\nshot after\nquit\n");
    const std::time_t started = std::time(nullptr);
    ASSERT_EQ(e2e::run_in_window(box, "script.txt", "--windowed -FL"), 0)
        << box.read(box.root / "window.err");
    const std::time_t ended = std::time(nullptr);

    e2e::Picture opened, open, after;
    ASSERT_TRUE(opened.load((box.root / "opened.png").string()));
    ASSERT_TRUE(open.load((box.root / "open.png").string()));
    ASSERT_TRUE(after.load((box.root / "after.png").string()));
    // The clock drew nothing into the box (its frame from y 26).
    for (int y = 26; y <= 40; ++y)
        for (int x = 0; x <= 100; ++x)
            ASSERT_EQ(open.at(x, y), opened.at(x, y)) << "x " << x << ", y " << y;
    // After the box, the clock is whole: it shows a time of the run, from top to bottom, at
    // least the two and a half seconds of the open box after the start.
    const std::vector<std::uint32_t> shown = clock_rows(after);
    std::time_t matched = 0;
    for (std::time_t t = started; t <= ended + 1 && matched == 0; ++t)
        if (drawn_clock(t) == shown) matched = t;
    ASSERT_NE(matched, 0) << "the clock after the box shows no time of the run";
    EXPECT_GE(matched, started + 2);
}

TEST(WindowRun, TheClockTicksInsideItsRowAndACancelledMessageStays) {
    if (!on_path("xvfb-run"))
        FAIL() << "xvfb-run is not installed: the window cannot be tested (package xvfb)";
    e2e::Sandbox box;
    fs::copy_file(fs::path(GLYPHER_BIN).parent_path() / "GLYPHER4.HLP", box.home / "GLYPHER4.HLP");
    for (int i = 0; i < 300; ++i) fs::create_directories(box.drive / ("D" + std::to_string(i)));
    // The first start opens at Setup; Folders/Files -> Select Folders/Files walks the 300
    // folders, Esc stops the walk. Two seconds later the message is still there; then a key.
    const std::string script = "wait 10\nshot first\nclick 1 32\nkey Enter\nkey Esc\nwait 220\n"
                               "shot kept\nkey Right\nwait 30\nshot after\nquit\n";
    box.write(box.root / "script.txt", script);
    const std::string display = std::to_string(100 + (::getpid() + 400) % 800);
    const std::string command =
        "cd '" + box.drive.string() + "' && env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " +
        "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -n " + display +
        " -s '-screen 0 1280x1024x24' timeout -k 10 120 '" GLYPHER_BIN "' --windowed --home '" +
        box.home.string() + "' --drive C='" + box.drive.string() + "' --shots '" +
        box.root.string() + "' --script '" + (box.root / "script.txt").string() +
        "' -FL >/dev/null 2>'" + (box.root / "err.txt").string() + "' </dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << box.read(box.root / "err.txt");

    e2e::Picture first, kept, after;
    ASSERT_TRUE(first.load((box.root / "first.png").string()));
    ASSERT_TRUE(kept.load((box.root / "kept.png").string()));
    ASSERT_TRUE(after.load((box.root / "after.png").string()));
    // The drawn clock below the menu bar, in its row (pixel rows 16..31) only; more than two
    // seconds apart its digits differ.
    for (const e2e::Picture* p : {&first, &kept, &after}) {
        EXPECT_GT(clock_pixels(*p, 21, 31), 0);
        EXPECT_EQ(clock_pixels(*p, 32, 40), 0);
        EXPECT_EQ(clock_pixels(*p, 0, 20), 0);
    }
    bool ticked = false;
    for (int y = 21; y <= 31 && !ticked; ++y)
        for (int x = 0; x < 120 && !ticked; ++x) ticked = first.at(x, y) != kept.at(x, y);
    EXPECT_TRUE(ticked) << "the clock did not move on";
    EXPECT_GT(kept.find(29, "Cancelled."), 0);
    EXPECT_EQ(after.find(29, "Cancelled."), 0);
}
