// End-to-end: the whole program runs headless with a script, in a sandbox with its own program
// folder, and the tests look at what a user would see and at the files it leaves behind.
//
// Dumps print the text as drawn; where a test looks at frames (the highlight of a pull-down
// item), it looks at the screenshot that every run takes with each dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "shell/e2e.h"
#include "shell/screen_picture.h"
#include "support/settings_record.h"

namespace {

namespace fs = std::filesystem;
using Screen = std::vector<std::string>;

const fs::path help_file = fs::path(GLYPHER_BIN).parent_path() / "GLYPHER4.HLP";

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Text N of the generated help file in the language (1 English, 2 German), code page 437,
// without its trailing blanks.
std::string help_bytes(int n, int language) {
    static const std::string file = read_file(help_file);
    const std::size_t record = n <= 10 ? 2 * n + language : n + 11;
    std::string text = file.substr((record - 1) * 384, 384);
    if (n > 10) text = text.substr(language == 1 ? 0 : 192, 192);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}
std::string help_text(int n, int language = 1) {
    return cp437::to_utf8(help_bytes(n, language));
}

// The title of the closing screen: text 110 with the version in its characters 9..13.
std::string closing_title(int language = 1) {
    std::string t = help_bytes(110, language);
    t.resize(std::max<std::size_t>(t.size(), 13), ' ');
    t.replace(8, 5, "4.10 ");
    return cp437::to_utf8(t.substr(0, t.find_last_not_of(' ') + 1));
}

// The first words of a help page, which the help box shows on its first line.
std::string first_words(const std::string& page, int words) {
    const std::string text = page.substr(0, page.find('\r'));
    std::size_t end = 0;
    for (int k = 0; k < words && end != std::string::npos; ++k) end = text.find(' ', end + 1);
    return text.substr(0, end);
}

// The settings record of a first start, built from the documented defaults.
std::string default_settings() {
    return test_support::settings_record();
}

const std::string& row(const Screen& screen, int r) {
    static const std::string none;
    return r >= 1 && r <= static_cast<int>(screen.size()) ? screen[r - 1] : none;
}
bool reads(const Screen& screen, int r, const std::string& text) {
    return row(screen, r).find(text) != std::string::npos;
}

// The text screen printed when the program has ended: what follows the last dump.
Screen final_screen(const std::string& out) {
    std::size_t from = 0, at = out.rfind("----\n");
    if (at != std::string::npos) from = at + 5;
    Screen lines;
    std::istringstream in(out.substr(from));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The closing screen in text mode: 25 rows, its frames and its title in their places.
void expect_closing_screen(const Screen& s) {
    ASSERT_EQ(s.size(), 25u);
    EXPECT_TRUE(reads(s, 6, "\xE2\x94\x8C")) << row(s, 6);   // outer frame
    EXPECT_TRUE(reads(s, 21, "\xE2\x94\x98")) << row(s, 21); // its lower right corner
    EXPECT_TRUE(reads(s, 11, closing_title())) << row(s, 11);
}

struct Program : ::testing::Test {
    e2e::Sandbox box;
    fs::path settings = box.home / "GLYPHER4.INI";

    void SetUp() override {
        ASSERT_TRUE(fs::exists(help_file)) << help_file;
        fs::copy_file(help_file, box.home / "GLYPHER4.HLP");
    }
    // Every run ends with exit code 0 and says nothing on standard error (a sanitizer report
    // in the program would).
    // Each dump comes with a screenshot, d0.png, d1.png ... in the sandbox.
    e2e::Run run(const std::string& script, const std::string& extra = "") {
        std::istringstream lines(script);
        std::string with_shots;
        int dumps = 0;
        for (std::string line; std::getline(lines, line);) {
            with_shots += line + "\n";
            if (line == "dump") with_shots += "shot d" + std::to_string(dumps++) + "\n";
        }
        e2e::Run r = box.run(with_shots, extra);
        EXPECT_EQ(r.exit_code, 0) << extra;
        EXPECT_EQ(r.err, "") << extra;
        return r;
    }
    // A run that a fatal condition ends: exit code 1, and the reason on standard error.
    e2e::Run run_fatal(const std::string& script, const std::string& extra = "") {
        e2e::Run r = box.run(script, extra);
        EXPECT_EQ(r.exit_code, 1) << extra;
        EXPECT_NE(r.err, "") << extra;
        return r;
    }
    void write_settings(const std::string& bytes) { box.write(settings, bytes); }

    // A highlighted item in screen k of the last run: its row reads, and the highlight frame's
    // top line runs above it (not above the rows next to it).
    void expect_highlight(const e2e::Run& r, std::size_t k, int row_number,
                          const std::string& text) {
        ASSERT_LT(k, r.screens.size());
        const Screen& screen = r.screens[k];
        EXPECT_TRUE(reads(screen, row_number, text))
            << "row " << row_number << ": " << row(screen, row_number);
        e2e::Picture shot;
        ASSERT_TRUE(shot.load((box.root / ("d" + std::to_string(k) + ".png")).string()));
        // A column inside the item's text (UTF-8: count the characters before it).
        const std::string& line = row(screen, row_number);
        int column = 3;
        for (std::size_t i = 0; i < line.find(text) && i < line.size(); ++i)
            if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
        EXPECT_TRUE(shot.frame_above(row_number, column)) << text;
        EXPECT_FALSE(shot.frame_above(row_number - 1, column)) << text;
        EXPECT_FALSE(shot.frame_above(row_number + 1, column)) << text;
    }
    std::string settings_bytes() { return box.read(settings); }

    // Swap files left over from an earlier run that did not end: the program takes them over.
    void plant_swap_files() {
        for (char k = '1'; k <= '4'; ++k)
            box.write(box.home / (std::string("GLYPH4_") + k + ".SWP"), "left over");
    }
    std::vector<std::string> swap_files() {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(box.home)) {
            std::string name = e.path().filename().string();
            std::transform(name.begin(), name.end(), name.begin(), ::toupper);
            if (name.rfind("GLYPH4_", 0) == 0) found.push_back(name);
        }
        return found;
    }
};

// Keys from a start with a settings file (the bar on Path/Drive, no pull-down) to the Sort
// Options item of Folders/Files.
const char* to_sort_options = "wait 10\nkey Enter\nkey Right\nkey Down\nkey Down\n";
// The mouse form of F12: the right button held on the date, a left click on the bar.
const char* clock_click = "rpress 1 75\nclick 1 75\nrrelease 1 75\n";

} // namespace

// ---------------------------------------------------------------------------- start and end

TEST_F(Program, FirstStartWritesTheDefaultsAndOpensAtGeoWorksPath) {
    ASSERT_FALSE(fs::exists(settings));
    e2e::Run r = run("wait 10\ndump\n");
    EXPECT_EQ(settings_bytes(), default_settings());
    ASSERT_EQ(r.screens.size(), 1u);
    const Screen& s = r.screens[0];
    // Setup is open with item 2 highlighted.
    expect_highlight(r, 0, 4, "GeoWorks Path");
    EXPECT_TRUE(reads(s, 3, "Deutsch benutzen"));
    EXPECT_TRUE(reads(s, 5, "Picture Parameters"));
    EXPECT_TRUE(reads(s, 6, "TokenDatabase/Icon Options"));
    EXPECT_TRUE(reads(s, 9, "Save these parameters as Default"));

    // The next start finds the file: it opens on the bar and leaves the file as it was.
    r = run("wait 10\ndump\n");
    ASSERT_EQ(r.screens.size(), 1u);
    EXPECT_FALSE(e2e::shows(r.screens[0], "GeoWorks Path"));
    EXPECT_FALSE(e2e::shows(r.screens[0], "Change Path"));
    EXPECT_EQ(settings_bytes(), default_settings());
}

TEST_F(Program, LeavingShowsTheClosingScreenAndRemovesTheSwapFiles) {
    struct Case {
        const char* how;
        const char* keys;
    } cases[] = {
        // The first Esc moves to the last item of Path/Drive, the second leaves.
        {"Esc twice", "key Esc\nkey Esc\n"},
        // Up from the first item wraps to the last.
        {"Exit GLYPHER", "key Enter\nkey Up\nkey Enter\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        write_settings(default_settings());
        plant_swap_files();
        // The dump comes only from the polls of the closing screen's pauses: the program has
        // left its loop on its own, before the script ran out.
        e2e::Run r = run(std::string("wait 10\n") + c.keys + "wait 10\ndump\n");
        ASSERT_EQ(r.screens.size(), 1u);
        expect_closing_screen(r.screens[0]);
        expect_closing_screen(final_screen(r.out));
        EXPECT_EQ(swap_files(), std::vector<std::string>{});
    }
}

TEST_F(Program, SkipSwitchLeavesOutTheClosingScreen) {
    write_settings(default_settings());
    plant_swap_files();
    e2e::Run r = run("wait 10\nkey Esc\nkey Esc\nwait 10\ndump\n", "-FL");
    EXPECT_EQ(r.out, ""); // neither the closing screen's pauses nor its picture
    EXPECT_EQ(swap_files(), std::vector<std::string>{});
}

TEST_F(Program, QuestionMarkShowsHelpPage1AndEnds) {
    write_settings(default_settings());
    e2e::Run r = run("wait 5\ndump\nkey Enter\nwait 10\ndump\n", "'?'");
    ASSERT_EQ(r.screens.size(), 2u);
    EXPECT_TRUE(e2e::shows(r.screens[0], first_words(help_text(1), 3))) << help_text(1);
    // Enter closes the page, and the program ends instead of running its menu.
    expect_closing_screen(r.screens[1]);
    EXPECT_EQ(swap_files(), std::vector<std::string>{});
}

TEST_F(Program, LanguageSwitchAtStartTurnsTheSavedLanguageRound) {
    struct Case {
        int saved_language;
        const char* args;
        const char* first_item; // of Path/Drive
    } cases[] = {
        {1, "", "Change Path"},   {2, "", "Pfad Ändern"},    {2, "LA", "Change Path"},
        {1, "LA", "Pfad Ändern"}, {1, "/la", "Pfad Ändern"}, {2, "language", "Change Path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.saved_language) + " " + c.args);
        std::string ini = default_settings();
        ini[12] = static_cast<char>(c.saved_language);
        write_settings(ini);
        e2e::Run r = run("wait 10\nkey Enter\ndump\n", c.args);
        ASSERT_EQ(r.screens.size(), 1u);
        expect_highlight(r, 0, 3, c.first_item);
        // The switch at start is not a change of the settings: the file stays as it was.
        EXPECT_EQ(settings_bytes(), ini);
    }
}

// ------------------------------------------------------------------------- menus and dialogs

TEST_F(Program, LanguageSwitchThereAndBackAndTheYesNoWords) {
    // From the first start (Setup open at GeoWorks Path): the sort options dialog, Setup item 1
    // to German, the dialog again, the first item again back to English, the dialog once more.
    const std::string to_dialog = "key Left\nkey Left\nkey Down\nkey Down\nkey Enter\nwait 5\n";
    const std::string back_to_setup = "key Esc\nkey Right\nkey Right\n";
    // Last, a Yes/No box: Change Glypher's Colors, the first entry one step darker, Esc; the
    // question whether to keep the colours.
    const std::string to_question = "key Down\nkey Down\nkey Down\nkey Down\nkey Down\n"
                                    "key Enter\nwait 10\nkey Enter\nwait 50\nkey Down\nkey Esc\n"
                                    "wait 10\n";
    e2e::Run r = run("wait 10\n" + to_dialog + "shot start\n" + back_to_setup +
                     "key Up\nkey Enter\nwait 5\ndump\n" + to_dialog + "shot german\n" +
                     back_to_setup + "key Enter\nwait 5\ndump\n" + to_dialog + "shot english\n" +
                     back_to_setup + to_question + "dump\nshot question\n");
    ASSERT_EQ(r.screens.size(), 3u);
    const Screen &german = r.screens[0], &english = r.screens[1];
    expect_highlight(r, 0, 3, "Use English");
    EXPECT_TRUE(reads(german, 5, "Bilder Parameter"));
    EXPECT_TRUE(reads(german, 7, "Datei Sortier-Optionen"));
    EXPECT_TRUE(reads(german, 8, "Ändere Glypher's Farben")); // code page 437 umlaut
    expect_highlight(r, 1, 3, "Deutsch benutzen");
    EXPECT_TRUE(reads(english, 5, "Picture Parameters"));
    EXPECT_TRUE(reads(english, 8, "Change Glypher's Colors"));

    // The dialog's legend (row 11, under its title on row 10) shows the Yes and No words:
    // upper case from the start, then German, and after the way back the mixed-case English.
    struct Shot {
        const char* name;
        const char* title;
        const char *yes, *no, *not_yes;
    } shots[] = {{"start", "Sort Options", "YES=", "NO=", "Yes="},
                 {"german", "Sortier-Optionen", "Ja=", "Nein=", "YES="},
                 {"english", "Sort Options", "Yes=", "No=", "YES="}};
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        e2e::Picture picture;
        ASSERT_TRUE(picture.load((box.root / (std::string(s.name) + ".png")).string()));
        EXPECT_GT(picture.find(10, s.title), 0);
        const int yes = picture.find(11, s.yes), no = picture.find(11, s.no);
        EXPECT_GT(yes, 0);
        EXPECT_GT(no, yes);
        EXPECT_EQ(picture.find(11, s.not_yes), 0);
    }

    // The Yes/No box's buttons (the question reads in the dump; the buttons' row is crossed by
    // their frames) carry the same words.
    ASSERT_TRUE(e2e::shows(r.screens[2], help_text(39)));
    e2e::Picture picture;
    ASSERT_TRUE(picture.load((box.root / "question.png").string()));
    int button_row = 0;
    for (int k = 3; k <= 28 && button_row == 0; ++k)
        if (picture.find(k, "Yes") > 0) button_row = k;
    ASSERT_GT(button_row, 0);
    EXPECT_GT(picture.find(button_row, "No"), 0);
    EXPECT_EQ(picture.find(button_row, "YES"), 0);
    EXPECT_EQ(picture.find(button_row, "NO"), 0);
}

TEST_F(Program, HelpKeyReturnsToTheSamePulldown) {
    struct Case {
        const char* what;
        bool first_start;
        const char* to_item;
        const char* help;
    } cases[] = {
        {"F1 at the first start", true, "wait 10\n", "key F1\n"},
        {"F1 after moving to an item", false, to_sort_options, "key F1\n"},
        {"a click on the program name", false, to_sort_options, "click 1 5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.first_start)
            fs::remove(settings);
        else
            write_settings(default_settings());
        e2e::Run r = run(std::string(c.to_item) + "dump\n" + c.help + "wait 5\ndump\n" +
                         "key Esc\nwait 5\ndump\n");
        ASSERT_EQ(r.screens.size(), 3u);
        EXPECT_TRUE(e2e::shows(r.screens[1], first_words(help_text(1), 3)));
        // Rows 3..27 (the work area) are as before: the same pull-down on the same item, and
        // no command has run.
        for (int k = 3; k <= 27; ++k)
            EXPECT_EQ(row(r.screens[2], k), row(r.screens[0], k)) << "row " << k;
    }
}

TEST_F(Program, SortOptionsCloseAfterAChangedChoiceOnly) {
    write_settings(default_settings());
    const std::string choice = help_text(41); // the first choice, "no sorting"
    // The dialog opens on the choice the options hold (by GEOS name). Enter on it changes
    // nothing; Down and Enter take the next one, which closes the dialog. Opened again, it
    // stands on that choice: Enter keeps it open, and Up and Enter (the old choice, now a
    // change) close it.
    e2e::Run r = run(std::string(to_sort_options) + "key Enter\nkey Enter\nwait 100\ndump\n"
                                                    "key Down\nkey Enter\nwait 40\ndump\n"
                                                    "key Enter\nkey Enter\nwait 100\ndump\n"
                                                    "key Up\nkey Enter\nwait 40\ndump\n");
    ASSERT_EQ(r.screens.size(), 4u);
    const bool open[4] = {true, false, true, false};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(e2e::shows(r.screens[k], choice), open[k]);
        // The pull-down stays open on its item all the while.
        expect_highlight(r, static_cast<std::size_t>(k), 5, "Sort Options");
    }
}

TEST_F(Program, CheckBoxToggledTwiceLeavesTheSettingsUnchanged) {
    struct Case {
        int toggles;
        int row; // of the highlight after Down three times from item 4
        const char* item;
    } cases[] = {
        {1, 9, "Save these parameters as Default"}, // changed: Save is enabled
        {2, 3, "Deutsch benutzen"},                 // no change: Down wraps past Save
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toggles);
        write_settings(default_settings());
        std::string script = "wait 10\nkey Left\nkey Down\nkey Down\nkey Down\nkey Down\n"
                             "key Enter\nwait 5\ndump\n";
        for (int k = 0; k < c.toggles; ++k) script += "key Enter\n";
        script += "key Esc\nwait 5\nkey Down\nkey Down\nkey Down\ndump\n";
        e2e::Run r = run(script);
        ASSERT_EQ(r.screens.size(), 2u);
        EXPECT_TRUE(e2e::shows(r.screens[0], help_text(15))); // the dialog was open
        expect_highlight(r, 1, c.row, c.item);
        EXPECT_EQ(settings_bytes(), default_settings());
    }
}

TEST_F(Program, SaveWritesTheSettingsRecord) {
    write_settings(default_settings());
    // The text clock (F12), then Setup -> File Sorting Options: "by DOS name" instead of "by
    // GEOS name"; then Save.
    e2e::Run r = run(std::string("wait 10\n") + clock_click +
                     "key Up\nkey Enter\nwait 50\n"
                     "key Left\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\n"
                     "key Up\nkey Up\nkey Enter\nwait 50\n"
                     "key Down\nkey Down\nkey Enter\nwait 10\ndump\nkey Up\ndump\n");
    std::string expected = default_settings();
    expected[5] = 1;  // sort by DOS name
    expected[7] = 0;  // not by GEOS name
    expected[11] = 1; // text clock
    expected[16] = 3; // on row 3
    EXPECT_EQ(settings_bytes(), expected);
    ASSERT_EQ(r.screens.size(), 2u);
    // After saving, Setup reopens on its first item, and Save is disabled again: Up wraps to
    // the item above it.
    expect_highlight(r, 0, 3, "Deutsch benutzen");
    expect_highlight(r, 1, 8, "Change Glypher's Colors");
}

TEST_F(Program, ClockStyleDialogOpensFromTheDateOnly) {
    struct Case {
        const char* what;
        const char* keys;
        bool dialog;
    } cases[] = {
        {"right button held on the date", clock_click, true},
        {"right button held on a title", "rpress 1 20\nclick 1 20\nrrelease 1 20\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_settings(default_settings());
        // Up and Enter choose the text clock when the dialog is open (it stands on the drawn
        // clock); otherwise they only move about the bar.
        e2e::Run r = run(std::string("wait 10\n") + c.keys + "wait 5\ndump\nkey Up\nkey Enter\n" +
                         "wait 50\ndump\n");
        ASSERT_EQ(r.screens.size(), 2u);
        EXPECT_EQ(e2e::shows(r.screens[0], help_text(101)), c.dialog);
        EXPECT_EQ(e2e::shows(r.screens[0], help_text(102)), c.dialog);
        EXPECT_FALSE(e2e::shows(r.screens[1], help_text(101)));
        // The text clock stands on row 3, the drawn one on row 2 does not read.
        EXPECT_EQ(reads(r.screens[1], 3, "10:30:0"), c.dialog) << row(r.screens[1], 3);
        EXPECT_EQ(settings_bytes(), default_settings()); // changed, but not saved
    }
}

// ------------------------------------------------------------------------------ failures

TEST_F(Program, DamagedHelpFileGoesStraightToTheClosingScreen) {
    write_settings(default_settings());
    std::string help = box.read(box.home / "GLYPHER4.HLP");
    help[5 * 384 + 10] ^= 1; // one bit of help page 2
    box.write(box.home / "GLYPHER4.HLP", help);
    // The first dump comes from the closing screen's pauses: no menu has run.
    e2e::Run r = run_fatal("wait 5\ndump\n");
    EXPECT_EQ(r.err, "glypher: the help file " + box.home.string() +
                         "/GLYPHER4.HLP is missing or damaged\n");
    ASSERT_EQ(r.screens.size(), 1u);
    ASSERT_EQ(r.screens[0].size(), 25u);
    EXPECT_TRUE(reads(r.screens[0], 6, "\xE2\x94\x8C"));
    EXPECT_EQ(swap_files(), std::vector<std::string>{}); // the check comes before them
    EXPECT_EQ(settings_bytes(), default_settings());
    // The texts of a file that failed its check are not shown: the closing screen says what
    // is wrong.
    Screen damaged = final_screen(r.out);
    ASSERT_EQ(damaged.size(), 25u) << r.out;
    EXPECT_TRUE(reads(damaged, 12, "Help File Damaged/Beschädigt")) << row(damaged, 12);
    EXPECT_FALSE(e2e::shows(damaged, closing_title()));

    // A help file that cannot be read at all: the closing screen shows the replacement text
    // wherever it shows a text.
    fs::remove(box.home / "GLYPHER4.HLP");
    fs::create_directory(box.home / "GLYPHER4.HLP"); // keeps the program from copying one in
    r = run_fatal("wait 5\n");
    Screen s = final_screen(r.out);
    ASSERT_EQ(s.size(), 25u) << r.out;
    EXPECT_TRUE(reads(s, 12, "Help File Damaged/Beschädigt")) << row(s, 12);
    EXPECT_TRUE(reads(s, 14, "Help File Damaged/Beschädigt")) << row(s, 14);
    EXPECT_FALSE(e2e::shows(s, closing_title()));
}

TEST_F(Program, ScreenCheckRefusesWithoutVgaAndEndsWithExitCode1) {
    struct Case {
        const char* option;
        const char* line;
    } cases[] = {
        {"--no-vga16", "Cannot set to VGA 16-color mode! Aborting.\n"},
        {"--adapter ega", "Error: Must have a VGA graphics adapter!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        e2e::Run r = run_fatal("wait 5\ndump\n", c.option);
        EXPECT_EQ(r.err, c.line);
        EXPECT_EQ(r.out, ""); // no screen, no closing screen
        EXPECT_FALSE(fs::exists(settings)); // the settings come after the screen check
        EXPECT_EQ(swap_files(), std::vector<std::string>{});
    }
}

TEST_F(Program, MissingScreenSaveBufferStopsTheProgram) {
    // The three buffers are the first image allocations after the menu bar's; find the one
    // that fails as #2, then the next two must fail as #3 and #4.
    const std::regex first(R"(^ UI_START #([234]): Error +-?\d+ +allocating video memory!$)");
    const std::regex second(R"(^ +\d+ +bytes required\.  Program abort!$)");
    write_settings(default_settings());
    int expected_tag = 2;
    for (int n = 1; n <= 12 && expected_tag <= 4; ++n) {
        SCOPED_TRACE(n);
        e2e::Run r = box.run("wait 5\ndump\n", "--fail-alloc " + std::to_string(n));
        if (r.err.find("UI_START") == std::string::npos) {
            ASSERT_EQ(expected_tag, 2) << "an allocation after the buffers failed: " << r.out;
            continue;
        }
        EXPECT_EQ(r.exit_code, 1);
        Screen lines = final_screen(r.err);
        ASSERT_EQ(lines.size(), 2u) << r.out; // only the two lines: the program stopped
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[0], m, first)) << lines[0];
        EXPECT_EQ(std::stoi(m[1]), expected_tag);
        EXPECT_TRUE(std::regex_match(lines[1], second)) << lines[1];
        ++expected_tag;
    }
    EXPECT_EQ(expected_tag, 5);
    EXPECT_EQ(swap_files(), std::vector<std::string>{});
}
