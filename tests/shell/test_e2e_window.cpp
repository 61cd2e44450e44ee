// End to end in a real window under Xvfb (xvfb-run) with the real clock: what depends on time
// and on the display. The clock ticks and stays inside its row; a command's "Cancelled." stays
// in the message line seconds after the command, until the next key. Without xvfb-run the tests
// fail: the window is what users run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "e2e.h"
#include "screen_picture.h"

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

} // namespace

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
