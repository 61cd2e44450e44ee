// End to end in the real window: the program runs under Xvfb on the real clock, as users run
// it, with scripts that wait for it with `idle` instead of guessed waits. A long command ends
// (the token database read, a listing of 1,500 files) and shows its result; a script of many
// keys, each played the moment the program can take it, changes the icons of files, with the
// bell rung at the end of the command; at the menu the program sleeps. How fast the commands
// are is measured by the benchmark, not here. Xvfb is part of the project's packages: a test
// that cannot start it fails.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "e2e.h"
#include "screen_picture.h"
#include "support/settings_record.h"

namespace {

namespace fs = std::filesystem;
using e2e::shows;

bool on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((fs::path(dir) / name).c_str(), X_OK) == 0) return true;
    return false;
}

// A 256-byte GEOS header with the long name.
std::string header(const std::string& long_name) {
    std::string h(256, '\0');
    h.replace(0, 4, "\xC7\x45\xC1\x53");
    h.replace(4, long_name.size(), long_name);
    h.replace(56, 4, "TEST");
    return h;
}

// GLYPHER4.INI: English, the drawn clock, C:\GEOWORKS, files mode, sorted by GEOS name.
std::string settings() {
    return test_support::settings_record({.files_mode = true});
}

// A 490 KB token database of 260 icons, spread over the whole file (entries at 254 + 8k).
std::string database() {
    std::string db(490 * 1024, '\0');
    const std::size_t slots = (db.size() - 254) / 8;
    for (int i = 0; i < 260; ++i) {
        const std::size_t at = 254 + 8 * (static_cast<std::size_t>(i) * (slots - 1) / 260);
        const char token[4] = {static_cast<char>('A' + i % 26), static_cast<char>('A' + i / 26),
                               'I', 'C'};
        db.replace(at, 4, token, 4);
        db[at + 4] = static_cast<char>(i % 5);
        db[at + 6] = '\x38';
    }
    return db;
}

struct LongCommandWindow : ::testing::Test {
    e2e::Sandbox box;
    void SetUp() override {
        ASSERT_TRUE(on_path("xvfb-run")) << "xvfb-run is not installed (make setup installs xvfb)";
        fs::copy_file(fs::path(GLYPHER_BIN).parent_path() / "GLYPHER4.HLP",
                      box.home / "GLYPHER4.HLP");
        box.write(box.home / "GLYPHER4.INI", settings());
    }

    // The program in a window of its own X server, on the real clock, started in the folder
    // (below the drive); `cpu` receives the processor seconds it used.
    e2e::Run run(const std::string& script, const std::string& folder = "",
                 double* cpu = nullptr) {
        const fs::path cwd = folder.empty() ? box.drive : box.drive / folder;
        box.write(box.root / "script.txt", script);
        const std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        // xvfb-run -a alone starts looking at :99 for every run; each test process looks
        // elsewhere, so that runs started together do not take the same display.
        const std::string command =
            "cd '" + cwd.string() + "' && xvfb-run -a -n " + std::to_string(200 + getpid() % 700) +
            " -s '-screen 0 1024x768x24' env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "
            "ASAN_OPTIONS='" + asan + (asan.empty() ? "" : ":") + "detect_leaks=0' " +
            "/usr/bin/time -f '%U %S' -o '" + (box.root / "cpu.txt").string() +
            "' timeout -k 10 120 '" GLYPHER_BIN "' --scale 1 --windowed --closing-screen --home '" +
            box.home.string() + "' --drive C='" + box.drive.string() + "' --shots '" +
            box.root.string() + "' --script '" + (box.root / "script.txt").string() +
            "' -FL >'" + (box.root / "out.txt").string() + "' 2>'" +
            (box.root / "err.txt").string() + "' </dev/null";
        const int status = std::system(command.c_str());
        e2e::Run r;
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = box.read(box.root / "out.txt");
        r.err = command + "\n" + box.read(box.root / "err.txt");
        std::istringstream lines(r.out);
        std::vector<std::string> screen;
        for (std::string line; std::getline(lines, line);) {
            if (line == "----") {
                r.screens.push_back(screen);
                screen.clear();
            } else if (line.rfind("bell ", 0) != 0) {
                screen.push_back(line);
            }
        }
        if (cpu) {
            double user = 0, sys = 0;
            std::istringstream(box.read(box.root / "cpu.txt")) >> user >> sys;
            *cpu = user + sys;
        }
        return r;
    }
};

} // namespace

TEST_F(LongCommandWindow, TheTokenDatabaseIsRead) {
    box.write(box.drive / "GEOWORKS" / "PRIVDATA" / "TOKEN_DA.000", database());
    // Icons -> "Read Token Database"; "Select an Icon" (up from it) then shows the list.
    e2e::Run r = run("idle\nclick 1 44\nidle\nkey Enter\nidle\ndump\nshot read\n"
                     "key Up\nkey Enter\nidle\ndump\nkey Esc\nidle\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 2u) << r.out << r.err;
    EXPECT_TRUE(shows(r.screens[0], "Icons: 261 found")) << r.out; // with the null icon
    EXPECT_TRUE(shows(r.screens[1], "Select an Icon   261 found")) << r.out;
    EXPECT_TRUE(shows(r.screens[1], "AAIC,0")) << r.out;
}

TEST_F(LongCommandWindow, FifteenHundredFilesAreListed) {
    for (int k = 0; k < 1500; ++k) {
        char name[16], long_name[32];
        std::snprintf(name, sizeof name, "F%07d.GEO", k);
        std::snprintf(long_name, sizeof long_name, "Doc %04d", (k * 7) % 1500);
        box.write(box.drive / "WORK" / name, header(long_name));
    }
    // Folders/Files -> "Select Folders/Files" in C:\WORK; the list sorted by GEOS name.
    e2e::Run r = run("idle\nclick 1 32\nkey Enter\nidle\ndump\nkey Esc\nidle\nquit\n", "WORK");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 1u) << r.out << r.err;
    EXPECT_TRUE(shows(r.screens[0], "Select Folders/Files  1500 found")) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "C:\\WORK\\\"Doc 0000\"")) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "C:\\WORK\\\"Doc 0001\"")) << r.out;
}

TEST_F(LongCommandWindow, AKeyScriptChangesTheIconsOfFortyFiles) {
    for (int k = 0; k < 40; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "F%07d.GEO", k);
        box.write(box.drive / "CHANGE" / name, header("Doc " + std::to_string(k)));
    }
    // Select Folders/Files; Select Options (item 2), second choice: every file marked; Manual
    // Icon Input (item 5 of Icons): NEWI,42; Change Icon in File(s) (three up), confirmed. Keys
    // follow each other with no wait between them.
    e2e::Run r = run("idle\nclick 1 32\nkey Enter\nidle\nkey Esc\nidle\nclick 1 32\nkey Down\n"
                     "key Enter\nidle\nkey Down\nkey Enter\nidle\nkey Esc\nidle\nclick 1 44\n"
                     "key Up\nkey Up\nkey Up\nkey Up\nkey Enter\nidle\ntype NEWI,42\nkey Enter\n"
                     "idle\nkey Y\nidle\nkey Up\nkey Up\nkey Up\nkey Enter\nidle\nkey Y\nidle\n"
                     "dump\nkey Enter\nidle\nquit\n",
                     "CHANGE");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 1u) << r.out << r.err;
    EXPECT_TRUE(shows(r.screens[0], "Changing   40 selected file(s) to Icon: \"NEWI,42\""))
        << r.out;
    EXPECT_TRUE(shows(r.screens[0], "Done: the icons have been changed.")) << r.out;
    // The bell at the end of the command: rung once, and the run went on.
    EXPECT_NE(r.out.find("bell 1\n"), std::string::npos) << r.out;
    for (int k = 0; k < 40; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "F%07d.GEO", k);
        const std::string h = box.read(box.drive / "CHANGE" / name);
        ASSERT_GE(h.size(), 62u) << name;
        EXPECT_EQ(h.substr(56, 6), std::string("NEWI") + '\x2A' + '\0') << name;
    }
}

TEST_F(LongCommandWindow, TheProgramSleepsAtTheMenu) {
    // Six seconds at the menu, with the clock shown, against a run that ends at once.
    double brief = 0, long_run = 0;
    e2e::Run r = run("idle\nquit\n", "", &brief);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    r = run("idle\nwait 600\nidle\ndump\nquit\n", "", &long_run);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 1u) << r.out;
    // At most 1 % of a core over the six seconds; a sanitizer build does the same work three
    // times slower.
#if defined(__SANITIZE_ADDRESS__)
    const double limit = 3 * 0.06;
#else
    const double limit = 0.06;
#endif
    EXPECT_LE(long_run - brief, limit) << "processor seconds: " << brief << " for a brief run, "
                                       << long_run << " with six seconds at the menu";
}
