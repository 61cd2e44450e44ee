// End to end: "Select Folders/Files" in files and folders mode, marking entries, "Select
// Options", and Esc during the scan, on folders of generated GEOS files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e.h"
#include "shell/screen_picture.h"
#include "support/settings_record.h"

namespace {

namespace fs = std::filesystem;
using e2e::shows;

const fs::path help_file = fs::path(GLYPHER_BIN).parent_path() / "GLYPHER4.HLP";

// A 256-byte GEOS header with the long name and the token.
std::string header(const std::string& long_name, const std::string& token = "TEST") {
    std::string h(256, '\0');
    h.replace(0, 4, "\xC7\x45\xC1\x53");
    h.replace(4, long_name.size(), long_name);
    h.replace(56, 4, token.substr(0, 4));
    return h;
}

// A settings record: English, the drawn clock, C:\GEOWORKS, the usual colours; files mode or
// folders mode, and the file list sorted by GEOS name or not at all.
std::string settings(bool files_mode, bool sort_by_geos_name) {
    return test_support::settings_record(
        {.files_mode = files_mode, .sort_by_geos_name = sort_by_geos_name});
}

// Folders/Files is the second title; its items: Select Folders/Files, Select Options, ...
const std::string select_files = "click 1 32\nkey Enter\nwait 100\n";
const std::string select_options = "click 1 32\nkey Down\nkey Enter\nwait 50\n";

struct FileListRun : ::testing::Test {
    e2e::Sandbox box;
    void SetUp() override { fs::copy_file(help_file, box.home / "GLYPHER4.HLP"); }
    e2e::Run run(const std::string& script, bool files_mode, bool sorted = true) {
        box.write(box.home / "GLYPHER4.INI", settings(files_mode, sorted));
        e2e::Run r = box.run(script, "-FL");
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.err, "");
        return r;
    }
    // The message line (row 29) of a screenshot.
    std::string shot_path(const std::string& name) { return (box.root / (name + ".png")).string(); }
    bool message_shows(const std::string& shot, const std::string& text) {
        e2e::Picture picture;
        if (!picture.load(shot_path(shot))) return false;
        return picture.find(29, text) > 0;
    }
};

} // namespace

TEST_F(FileListRun, FilesSortedMarkedAndShownAgainWithoutANewScan) {
    box.write(box.drive / "WORK" / "ZZ.GEO", header("Alpha"));
    box.write(box.drive / "WORK" / "AA.GEO", header("Writer Doc"));
    box.write(box.drive / "WORK" / "MM.GEO", header("Calc"));
    box.write(box.drive / "WORK" / "README.TXT", "no GEOS file");
    fs::create_directories(box.drive / "WORK" / "SUB");
    // Into WORK with Change Path (the root lists WORK alone), then the list: sorted by GEOS
    // name; Enter marks the first entry, Esc leaves.
    const std::string into_work = "click 1 20\nkey Enter\nwait 20\nkey Enter\nwait 20\nkey Esc\n";
    auto r = run(into_work + select_files + "dump\nkey Enter\nkey Esc\nwait 20\nshot marked\n" +
                     select_files + "dump\nkey Esc\nwait 20\n" + select_options +
                     "key Down\nkey Enter\nwait 100\nshot all\n",
                 true);
    ASSERT_EQ(r.screens.size(), 2u) << r.out;
    for (const auto& s : r.screens) {
        EXPECT_TRUE(shows(s, "Select Folders/Files     3 found")) << r.out;
        EXPECT_TRUE(shows(s, "C:\\WORK\\\"Alpha\""));
        EXPECT_TRUE(shows(s, "C:\\WORK\\\"Writer Doc\""));
    }
    EXPECT_TRUE(message_shows("marked", "Files:   1/   3"));
    EXPECT_TRUE(message_shows("all", "Files:   3/   3"));
}

TEST_F(FileListRun, FoldersModeListsTheDescriptorsOfTheTree) {
    box.write(box.drive / "@DIRNAME.000", header("Root"));
    box.write(box.drive / "GEOWORKS" / "@DIRNAME.000", header("Geoworks"));
    box.write(box.drive / "GEOWORKS" / "DOCUMENT" / "@DIRNAME.000", header("Documents"));
    box.write(box.drive / "GEOWORKS" / "DOCUMENT" / "LETTER.000", header("Letter"));
    box.write(box.drive / "PLAIN" / "@DIRNAME.000", "not a GEOS file");
    auto r = run(select_files + "dump\nkey Esc\nwait 20\nshot after\n", false, false);
    ASSERT_EQ(r.screens.size(), 1u) << r.out;
    const auto& s = r.screens[0];
    EXPECT_TRUE(shows(s, "Select Folders/Files     3 found")) << r.out;
    EXPECT_TRUE(shows(s, "C:\\\"Root\""));
    EXPECT_TRUE(shows(s, "C:\\GEOWORKS\\DOCUMENT\\\"Documents\""));
    EXPECT_FALSE(shows(s, "Letter"));
    EXPECT_TRUE(message_shows("after", "Files:   0/   3"));
}

TEST_F(FileListRun, EscDuringTheScanCancels) {
    for (int i = 0; i < 400; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d.GEO", i);
        box.write(box.drive / name, header("File " + std::to_string(i)));
    }
    // The list box does not open, the bell rings once, and the list is empty: a second try
    // scans again and shows all 400.
    auto r = run("click 1 32\nkey Enter\nkey Esc\nwait 100\nshot cancelled\ndump\n" + select_files +
                     "dump\nwait 3000\ndump\nkey Esc\n",
                 true);
    ASSERT_EQ(r.screens.size(), 3u) << r.out;
    EXPECT_FALSE(shows(r.screens[0], "Select Folders/Files")) << r.out;
    // Half-way: the scan window with the folder and the last file found.
    EXPECT_TRUE(shows(r.screens[1], "Looking for GEOS files in this folder")) << r.out;
    EXPECT_TRUE(shows(r.screens[1], " found. Last was \"File "));
    EXPECT_FALSE(message_shows("cancelled", "Files:"));
    ASSERT_EQ(r.bells.size(), 3u);
    EXPECT_EQ(r.bells[0], 1);
    EXPECT_TRUE(shows(r.screens[2], "Select Folders/Files   400 found")) << r.out;
}

TEST_F(FileListRun, AnEscapedFolderWalkShowsNoList) {
    // Folders mode: Esc stops the walk of 300 folders; no list box, no list; the next try walks
    // the whole tree and finds the one descriptor.
    box.write(box.drive / "@DIRNAME.000", header("Root"));
    for (int i = 0; i < 300; ++i) fs::create_directories(box.drive / ("D" + std::to_string(i)));
    auto r = run("click 1 32\nkey Enter\nkey Esc\nwait 100\ndump\n" + select_files +
                     "wait 1000\ndump\nkey Esc\n",
                 false, false);
    ASSERT_EQ(r.screens.size(), 2u) << r.out;
    EXPECT_FALSE(shows(r.screens[0], "Select Folders/Files")) << r.out;
    ASSERT_EQ(r.bells.size(), 2u);
    EXPECT_EQ(r.bells[0], 1);
    EXPECT_TRUE(shows(r.screens[1], "Select Folders/Files     1 found")) << r.out;
}

TEST_F(FileListRun, TheFolderLineOfAWalkAlwaysShowsOneWholePath) {
    // Folders of paths of every length, one after another: each look at the scan window
    // half-way shows one of them whole on the folder line, nothing left of a longer one.
    std::vector<std::string> paths;
    for (int i = 0; i < 240; ++i) {
        std::string path = "\\D" + std::to_string(i);
        fs::path folder = box.drive / ("D" + std::to_string(i));
        paths.push_back(path); // every folder on the way is looked in
        for (int depth = 0; depth < i % 4; ++depth) {
            const std::string name = std::string(static_cast<std::size_t>(1 + (i + depth) % 8),
                                                 static_cast<char>('A' + depth));
            folder /= name;
            path += "\\" + name;
            paths.push_back(path);
        }
        fs::create_directories(folder);
        box.write(folder / "@DIRNAME.000", header("Folder " + std::to_string(i)));
    }
    // The folders are gathered first (the clock advances at each look in headless runs), then
    // their descriptors are looked for.
    std::string script = "click 1 32\nkey Enter\nwait 700\n";
    for (int k = 0; k < 40; ++k) script += "wait 9\ndump\n";
    auto r = run(script + "wait 3000\ndump\nkey Esc\n", false, false);
    ASSERT_GE(r.screens.size(), 41u) << r.out;
    int seen = 0;
    for (std::size_t k = 0; k + 1 < r.screens.size(); ++k) {
        if (!shows(r.screens[k], "Looking for the @DIRNAME.000 of every folder")) continue;
        ASSERT_GT(r.screens[k].size(), 16u);
        // The row under the window's title.
        const std::string& row = r.screens[k][15];
        const std::size_t a = row.find_first_not_of(' '), b = row.find_last_not_of(' ');
        ASSERT_NE(a, std::string::npos) << r.out;
        const std::string shown = row.substr(a, b - a + 1);
        EXPECT_NE(std::find(paths.begin(), paths.end(), shown), paths.end())
            << "\"" << shown << "\" in: " << r.screens[k][15];
        ++seen;
    }
    EXPECT_GE(seen, 2) << r.out;
    EXPECT_TRUE(shows(r.screens.back(), "Select Folders/Files   240 found")) << r.out;
}

TEST_F(FileListRun, SelectAnIconFromTheListReadAtStart) {
    // ICONLIST.TXT (read at start with FA) holds the null icon, ABCD,7 and WXYZ,-3; the list
    // read back counts as sorted. Icons is the third title; Right and Enter pick ABCD,7.
    std::string text = std::string(58, 'x') + " 22.12.26 10:30:00\r\n";
    std::string line;
    for (std::string cell : {"<NUL>,0", "ABCD,7", "WXYZ,-3"}) {
        cell.resize(11, ' ');
        line += cell;
    }
    while (line.back() == ' ') line.pop_back();
    box.write(box.drive / "ICONLIST.TXT", text + line + "\r\n");
    box.write(box.home / "GLYPHER4.INI", settings(true, true));
    auto r = box.run("click 1 46\nkey Enter\nwait 100\ndump\nkey Right\nkey Enter\nkey Esc\n"
                     "wait 50\nshot chosen\n",
                     "-FL FA");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 1u) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "Select an Icon     3 found")) << r.out;
    EXPECT_TRUE(message_shows("chosen", "(\"ABCD,7\" selected)"));
}

TEST_F(FileListRun, CancelledStaysInTheMessageLineUntilTheNextKeyOrClick) {
    // Esc in the file scan (files mode) and in the folder walk (folders mode): the message is
    // still there long after the command has ended; the next key or click takes it away and
    // acts in the menu as usual (Right goes to the Icons title, Down opens it; a click on the
    // title opens it).
    for (int i = 0; i < 400; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d.GEO", i);
        box.write(box.drive / name, header("File " + std::to_string(i)));
    }
    for (int i = 0; i < 300; ++i) fs::create_directories(box.drive / ("D" + std::to_string(i)));
    struct Case {
        const char* what;
        bool files_mode;
        const char* next; // the key or click after the message
    } cases[] = {
        {"file scan, a key", true, "key Right\nkey Down"},
        {"folder walk, a key", false, "key Right\nkey Down"},
        {"file scan, a click", true, "click 1 46"},
    };
    for (const Case& c : cases) {
        auto r = run(std::string("click 1 32\nkey Enter\nkey Esc\nwait 2000\nshot cancelled\n") +
                         c.next + "\nwait 20\nshot after\ndump\n",
                     c.files_mode);
        EXPECT_TRUE(message_shows("cancelled", "Cancelled.")) << c.what;
        EXPECT_FALSE(message_shows("after", "Cancelled.")) << c.what;
        ASSERT_EQ(r.screens.size(), 1u) << c.what;
        EXPECT_TRUE(shows(r.screens[0], "Manual Icon Input")) << c.what << ": the Icons menu";
    }
}

TEST_F(FileListRun, AScanInARealWindowWithTheRealClockShowsItsProgressAndTheWholeList) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    bool have_xvfb = false;
    for (std::size_t at = 0; at <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', at), dirs.size());
        if (access((dirs.substr(at, end - at) + "/xvfb-run").c_str(), X_OK) == 0) have_xvfb = true;
        at = end + 1;
    }
    if (!have_xvfb) GTEST_SKIP() << "xvfb-run is not installed";
    // 3,000 GEOS files: the progress line is drawn at most at the display's rate, the first
    // file at once; a shot in the middle of the scan shows it, the list then holds them all.
    // Shots at 1, 3, 7 and 15 hundredths after Enter: how long the scan takes depends on the
    // machine and the build, and one of them falls inside it.
    for (int i = 0; i < 3000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%04d.GEO", i);
        box.write(box.drive / name, header("File " + std::to_string(i)));
    }
    box.write(box.home / "GLYPHER4.INI", settings(true, true));
    box.write(box.root / "window.script",
              "wait 50\nclick 1 32\nkey Enter\nwait 1\nshot scanning1\nwait 2\nshot scanning2\n"
              "wait 4\nshot scanning3\nwait 8\nshot scanning4\nwait 300\nshot listed\nkey Esc\n"
              "wait 20\nquit\n");
    const int status = e2e::run_in_window(box, "window.script", "-FL");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << box.read(box.root / "window.err");
    bool progress_shown = false;
    for (const char* shot : {"scanning1", "scanning2", "scanning3", "scanning4"}) {
        e2e::Picture scanning;
        ASSERT_TRUE(scanning.load(shot_path(shot))) << shot;
        progress_shown = progress_shown || scanning.find(17, " found. Last was \"File ") > 0;
    }
    EXPECT_TRUE(progress_shown);
    e2e::Picture listed;
    ASSERT_TRUE(listed.load(shot_path("listed")));
    EXPECT_GT(listed.find(3, "Select Folders/Files  3000 found"), 0);
}

TEST_F(FileListRun, FoldersModeWithoutDescriptorsSaysHowToListTheGeosFiles) {
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"-FL", "No folder descriptors here; 3 GEOS files: Folder/File Type Options > Files"},
        {"-FL LA", "Keine Ordnerbeschreibung; 3 GEOS-Dateien: Datei-Typ-Optionen > Dateien"},
    };
    box.write(box.drive / "AA.GEO", header("Alpha"));
    box.write(box.drive / "BB.GEO", header("Beta"));
    box.write(box.drive / "CC.GEO", header("Gamma"));
    box.write(box.drive / "README.TXT", "no GEOS file");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        box.write(box.home / "GLYPHER4.INI", settings(false, true));
        e2e::Run r = box.run(select_files + "key Esc\nwait 20\ndump\n", c.args);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        ASSERT_EQ(r.screens.size(), 1u) << r.out;
        ASSERT_GE(r.screens[0].size(), 29u);
        EXPECT_NE(r.screens[0][28].find(c.message), std::string::npos) << r.screens[0][28];
    }
    // With a descriptor in the tree, the list has it and nothing more is said.
    box.write(box.drive / "SUB" / "@DIRNAME.000", header("Sub"));
    box.write(box.home / "GLYPHER4.INI", settings(false, true));
    e2e::Run r = box.run(select_files + "key Esc\nwait 20\ndump\n", "-FL");
    ASSERT_EQ(r.screens.size(), 1u) << r.out;
    EXPECT_FALSE(shows(r.screens[0], "No folder descriptors")) << r.out;
}

TEST_F(FileListRun, TheScanWindowLeavesTheScreensFrameAsItWas) {
    box.write(box.drive / "AA.GEO", header("Alpha"));
    box.write(box.drive / "SUB" / "@DIRNAME.000", header("Sub"));
    for (bool files_mode : {true, false}) {
        SCOPED_TRACE(files_mode ? "files mode" : "folders mode");
        run("wait 20\nshot before\n" + select_files + "key Esc\nwait 20\nshot after\n",
            files_mode);
        e2e::Picture before, after;
        ASSERT_TRUE(before.load(shot_path("before")));
        ASSERT_TRUE(after.load(shot_path("after")));
        // The left and right frame lines of the screen, from below the menu bar to the
        // message line.
        for (int x : {0, 639})
            for (int y = 40; y < 440; ++y)
                ASSERT_EQ(after.at(x, y), before.at(x, y)) << "x " << x << ", y " << y;
    }
}

TEST_F(FileListRun, TheClockAfterAListBoxOpenAcrossAMinuteIsTheWholeClock) {
    box.write(box.drive / "AA.GEO", header("Alpha"));
    box.write(box.home / "GLYPHER4.INI", settings(true, true));
    // The list box opens at 10:30:59 (the virtual clock) and stays three seconds.
    e2e::Run r = box.run(select_files + "shot opened\nwait 300\nshot open\nkey Esc\nwait 10\n"
                         "shot after\n",
                         "-FL", "2026-12-22T10:30:58");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The same minute on a screen that never had a box.
    e2e::Run ref = box.run("wait 10\nshot reference\n", "-FL", "2026-12-22T10:31:05");
    EXPECT_EQ(ref.exit_code, 0) << ref.err;
    e2e::Picture opened, open, after, reference;
    ASSERT_TRUE(opened.load(shot_path("opened")));
    ASSERT_TRUE(open.load(shot_path("open")));
    ASSERT_TRUE(after.load(shot_path("after")));
    ASSERT_TRUE(reference.load(shot_path("reference")));
    // While the box is open, the clock does not draw into its frame (from y 26), nor the box
    // into the clock above it.
    for (int y = 26; y <= 40; ++y)
        for (int x = 0; x <= 100; ++x)
            ASSERT_EQ(open.at(x, y), opened.at(x, y)) << "x " << x << ", y " << y;
    // After it, the hours and minutes read 10:31 from top to bottom (the seconds go on).
    for (int y = 16; y <= 31; ++y)
        for (int x = 0; x <= 61; ++x)
            ASSERT_EQ(after.at(x, y), reference.at(x, y)) << "x " << x << ", y " << y;
}
