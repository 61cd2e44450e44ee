// End to end: the menu bar and its pull-down menus in the real program, run headless with a
// script. The first start (no settings file) opens at Setup with "GeoWorks Path" highlighted. A
// highlighted item reads in the dump like the others; its frame shows in the screenshot.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e.h"
#include "screen_picture.h"

namespace {

struct MenusRun : ::testing::Test {
    e2e::Sandbox box;
    void SetUp() override {
        std::filesystem::path help =
            std::filesystem::path(GLYPHER_BIN).parent_path() / "GLYPHER4.HLP";
        ASSERT_TRUE(std::filesystem::exists(help)) << help;
        std::filesystem::copy_file(help, box.home / "GLYPHER4.HLP");
    }
    e2e::Run run(const std::string& script) { return box.run(script); }
};

bool row_shows(const std::vector<std::string>& screen, int row, const std::string& text) {
    return row >= 1 && row <= static_cast<int>(screen.size()) &&
           screen[static_cast<size_t>(row - 1)].find(text) != std::string::npos;
}

// The highlight is on `row`: its text reads, so do the neighbours', and the frame runs above
// this row only.
void expect_highlight(const std::vector<std::string>& screen, const e2e::Picture& shot, int row,
                      const std::string& text, const std::string& above,
                      const std::string& below) {
    EXPECT_TRUE(row_shows(screen, row, text)) << text;
    EXPECT_TRUE(row_shows(screen, row - 1, above)) << above;
    EXPECT_TRUE(row_shows(screen, row + 1, below)) << below;
    EXPECT_TRUE(shot.frame_above(row, 50)) << text;
    EXPECT_FALSE(shot.frame_above(row - 1, 50)) << above;
    EXPECT_FALSE(shot.frame_above(row + 1, 50)) << below;
}

} // namespace

TEST_F(MenusRun, LeftAndRightWrapOnTheBar) {
    e2e::Run r = run("wait 10\ndump\nkey Right\ndump\nkey Left\ndump\n");
    ASSERT_EQ(r.screens.size(), 3u) << r.err;
    EXPECT_TRUE(e2e::shows(r.screens[0], "File Sorting Options"));
    // Right on Setup (the last title) wraps to Path/Drive, whose pull-down opens.
    EXPECT_TRUE(e2e::shows(r.screens[1], "Exit GLYPHER"));
    EXPECT_FALSE(e2e::shows(r.screens[1], "File Sorting Options"));
    // Left on Path/Drive wraps back to Setup.
    EXPECT_TRUE(e2e::shows(r.screens[2], "File Sorting Options"));
    EXPECT_FALSE(e2e::shows(r.screens[2], "Exit GLYPHER"));
    EXPECT_EQ(r.exit_code, 0);
}

TEST_F(MenusRun, ADisabledItemIsNeverHighlighted) {
    // Icons without an icon list: items 1, 2, 6, 7, 8 are disabled, 3, 4, 5 enabled.
    e2e::Run r = run("wait 10\nkey Left\ndump\nshot s0\nkey Down\ndump\nshot s1\nkey Down\ndump\n"
                     "shot s2\nkey Down\ndump\nshot s3\nkey Up\ndump\nshot s4\n");
    ASSERT_EQ(r.screens.size(), 5u) << r.err;
    e2e::Picture s[5];
    for (int k = 0; k < 5; ++k)
        ASSERT_TRUE(s[k].load((box.root / ("s" + std::to_string(k) + ".png")).string()));
    expect_highlight(r.screens[0], s[0], 5, "Read Token Database", "Change Icon", "TokenDatabase");
    EXPECT_TRUE(row_shows(r.screens[0], 3, "Select an Icon"));
    expect_highlight(r.screens[1], s[1], 6, "TokenDatabase/Icon Options", "Read Token", "Manual Icon");
    expect_highlight(r.screens[2], s[2], 7, "Manual Icon Input", "TokenDatabase", "Rename Icon");
    // Down on the last enabled item wraps to the first enabled one, past 6, 7, 8, 1 and 2.
    expect_highlight(r.screens[3], s[3], 5, "Read Token Database", "Change Icon", "TokenDatabase");
    EXPECT_TRUE(row_shows(r.screens[3], 9, "Dump Icon List"));
    // Up on the first enabled item wraps to the last enabled one.
    expect_highlight(r.screens[4], s[4], 7, "Manual Icon Input", "TokenDatabase", "Rename Icon");
    EXPECT_EQ(r.exit_code, 0);
}

TEST_F(MenusRun, AClickOnATitleWhileAPulldownIsOpenSwitchesPulldowns) {
    e2e::Run r = run("wait 10\nclick 1 30\ndump\nclick 1 20\ndump\nclick 1 46\ndump\n");
    ASSERT_EQ(r.screens.size(), 3u) << r.err;
    EXPECT_TRUE(e2e::shows(r.screens[0], "Sort Options"));
    EXPECT_FALSE(e2e::shows(r.screens[0], "File Sorting Options"));
    EXPECT_TRUE(e2e::shows(r.screens[1], "Exit GLYPHER"));
    EXPECT_FALSE(e2e::shows(r.screens[1], "Sort Options"));
    EXPECT_TRUE(e2e::shows(r.screens[2], "Manual Icon Input"));
    EXPECT_FALSE(e2e::shows(r.screens[2], "Exit GLYPHER"));
    EXPECT_EQ(r.exit_code, 0);
}

TEST_F(MenusRun, AFunctionKeyNeverRunsTheHighlightedItem) {
    // The first start opens at Setup; Esc closes the pull-down, a second Esc puts the bar on
    // "Exit GLYPHER" of Path/Drive. No function key but F1 and F12 does anything there, nor
    // with the Setup menu closed (language), nor on the disabled "Select an Icon".
    struct Case {
        const char* what;
        const char* keys; // to the state before the function key
        const char* function_key;
    } cases[] = {
        {"F5 on Exit", "key Esc\nkey Esc\n", "F5"},
        {"F12 on Exit", "key Esc\nkey Esc\n", "F12"},
        {"F3 on the closed Setup menu", "key Esc\n", "F3"},
        {"F2 on the disabled Select an Icon", "key Esc\nkey Esc\nkey Left\nkey Left\n", "F2"},
    };
    for (const Case& c : cases) {
        e2e::Run r = run(std::string("wait 10\n") + c.keys + "wait 5\ndump\nkey " +
                         c.function_key + "\nwait 5\ndump\nwait 5\n");
        ASSERT_EQ(r.screens.size(), 2u) << c.what << "\n" << r.err;
        // Below the menu bar and its clock, the screen is as it was.
        for (std::size_t row = 2; row < r.screens[0].size(); ++row)
            EXPECT_EQ(r.screens[1][row], r.screens[0][row]) << c.what << ": row " << row + 1;
        EXPECT_EQ(r.exit_code, 0) << c.what;
    }
}

TEST_F(MenusRun, AnIgnoredArgumentIsNamedOnStandardError) {
    struct Case {
        const char* args;
        const char* warning; // "" for none
    } cases[] = {
        {"-FL", ""},
        {"-fl /la", ""},
        {"-FL XYZ", "glypher: ignoring the argument \"XYZ\" (the switches are ?, FA, -FL and LA"},
        {"-FL 1 2 3 4 5 6 7 8", "glypher: ignoring the argument \"8\" (only eight are read)"},
    };
    for (const Case& c : cases) {
        e2e::Run r = box.run("wait 10\n", c.args);
        EXPECT_EQ(r.exit_code, 0) << c.args;
        if (*c.warning)
            EXPECT_NE(r.err.find(c.warning), std::string::npos) << c.args << ": " << r.err;
        else
            EXPECT_EQ(r.err, "") << c.args;
    }
    // --help lists the switches.
    e2e::Run r = box.run("", "--help");
    for (const char* s : {"  ?  ", "  FA  ", "  -FL  ", "  LA  "})
        EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
}

TEST_F(MenusRun, AClickOnTheCurrentTitleRightAfterStartUpOpensItsPulldown) {
    // Not the first start: Path/Drive is the current title, its pull-down closed. A click on
    // it opens it, whether press and release come together or apart.
    ASSERT_EQ(run("wait 10\n").exit_code, 0); // the settings file of the first start
    for (const char* click : {"click 1 20\n", "press 1 20\nwait 20\nrelease 1 20\n"}) {
        e2e::Run r = run(std::string("wait 10\n") + click + "wait 10\ndump\n");
        ASSERT_EQ(r.screens.size(), 1u) << click << r.err;
        EXPECT_TRUE(e2e::shows(r.screens[0], "Exit GLYPHER")) << click;
    }
}
