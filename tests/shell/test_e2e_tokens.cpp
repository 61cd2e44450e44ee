// End to end: the token database from the Icons menu ("Read Token Database") and the GeoWorks
// path from the Setup menu ("GeoWorks Path"), and the way a missing database leads from one to
// the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "e2e.h"
#include "screen_picture.h"

namespace {

using e2e::shows;

// A token database image: zero bytes with icon entries (marker 38h) at offsets 254 + 8k.
std::string database(std::initializer_list<std::pair<int, std::string>> entries,
                     std::size_t size = 4096) {
    std::string db(size, '\0');
    for (const auto& [k, id] : entries) {
        const std::size_t at = 254 + 8 * static_cast<std::size_t>(k);
        db.replace(at, 4, id.substr(0, 4));
        db[at + 4] = static_cast<char>(id[4]);
        db[at + 5] = '\0';
        db[at + 6] = '\x38';
    }
    return db;
}

// The Icons title; with an empty icon list its pull-down opens at "Read Token Database", the
// first item that is enabled.
const std::string read_database = "click 1 44\nkey Enter\nwait 100\n";
// The GeoWorks path of the first start, C:\GEOWORKS, taken out of the dialog's input.
const std::string clear_path =
    "key Backspace Backspace Backspace Backspace Backspace Backspace Backspace Backspace "
    "Backspace Backspace Backspace\n";

struct TokensRun : ::testing::Test {
    e2e::Sandbox box;
    bool status_shows(const std::string& shot, const std::string& text) {
        e2e::Picture picture;
        if (!picture.load((box.root / (shot + ".png")).string())) return false;
        return picture.find(29, text) > 0;
    }
};

} // namespace

TEST_F(TokensRun, FirstStartSetsThePathThenTheDatabaseIsRead) {
    // The first start opens at Setup -> "GeoWorks Path". The new path C:\GW holds a token
    // database with three icons, one of them twice; Yes stores it, "Save these parameters as
    // Default" (twice Up from item 2 goes round to item 7) writes it into GLYPHER4.INI, and
    // "Read Token Database" lists the null icon and the three.
    box.write(box.drive / "GW" / "PRIVDATA" / "TOKEN_DA.000",
              database({{1, "ABCD\x01"}, {2, "EFGH\x02"}, {3, "ABCD\x01"}, {40, "WXYZ\x03"}}));
    auto r = box.run("wait 10\nkey Enter\nwait 5\ndump\n" + clear_path +
                     "type c:\\gw\\\nkey Enter\nwait 5\ndump\ntype y\nwait 5\n" +
                     "key Up\nkey Up\nkey Enter\nwait 10\n" + read_database + "dump\n" +
                     "key Up\nkey Enter\nwait 50\ndump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 4u) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "GeoWorks path (with PRIVDATA\\TOKEN_DA.000):"));
    EXPECT_TRUE(shows(r.screens[1], "Is \"C:\\GW\" OK?"));
    EXPECT_FALSE(shows(r.screens[2], "GeoWorks path (with"));
    EXPECT_FALSE(shows(r.screens[2], "Reading the local token database"));
    // "Select an Icon" (Up from item 3) shows the list.
    EXPECT_TRUE(shows(r.screens[3], "Select an Icon     4 found"));
    EXPECT_TRUE(shows(r.screens[3], "<NUL>,0"));
    EXPECT_TRUE(shows(r.screens[3], "ABCD,1     EFGH,2     WXYZ,3"));
    const std::string settings = box.read(box.home / "GLYPHER4.INI");
    ASSERT_EQ(settings.size(), 194u);
    EXPECT_EQ(settings.substr(18, 6), "C:\\GW ");
}

TEST_F(TokensRun, NoDatabaseLeadsToTheGeoWorksPath) {
    // C:\GEOWORKS has no token database: the read ends with the message, the Setup menu opens
    // at "GeoWorks Path", and Enter there opens its dialog; Esc leaves it as it was.
    auto r = box.run("wait 10\n" + read_database + "dump\nkey Enter\nwait 10\ndump\n" +
                     "key Enter\nwait 5\ndump\nkey Esc\nwait 5\nshot after\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 3u) << r.out;
    EXPECT_TRUE(
        shows(r.screens[0], "Reading the local token database: File not found. (Path OK?)"));
    EXPECT_TRUE(shows(r.screens[1], "GeoWorks Path"));
    EXPECT_TRUE(shows(r.screens[1], "File Sorting Options")); // the Setup pull-down
    EXPECT_TRUE(shows(r.screens[2], "GeoWorks path (with PRIVDATA\\TOKEN_DA.000):"));
    EXPECT_FALSE(status_shows("after", "Icons:"));
}

TEST_F(TokensRun, AtStartTheDatabaseStandsInForAMissingIconListFile) {
    // With FA and no ICONLIST.TXT the token database is read at start-up. The first run only
    // writes the settings file, so that the second one does not start as a first start.
    ASSERT_EQ(box.run("wait 10\n").exit_code, 0);
    auto none = box.run("wait 10\ndump\nkey Enter\nwait 10\ndump\n", "FA");
    ASSERT_EQ(none.exit_code, 0) << none.err;
    ASSERT_EQ(none.screens.size(), 2u) << none.out;
    EXPECT_TRUE(
        shows(none.screens[0], "Reading the local token database: File not found. (Path OK?)"));
    // No database either: the program opens at Setup -> "GeoWorks Path".
    EXPECT_TRUE(shows(none.screens[1], "File Sorting Options"));

    box.write(box.drive / "GEOWORKS" / "PRIVDATA" / "TOKEN_DA.000",
              database({{1, "ABCD\x01"}, {2, "EFGH\x02"}}));
    auto r = box.run("wait 100\nclick 1 44\nkey Enter\nwait 50\ndump\n", "FA");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 1u) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "Select an Icon     3 found"));
    EXPECT_TRUE(shows(r.screens[0], "ABCD,1     EFGH,2"));
}

TEST_F(TokensRun, WithTheClockOnRow26TheMissingDatabaseBoxShowsItsOneLine) {
    // A settings file may put the clock on any row; on row 26 the work area is rows 27..28, and
    // the one-line box of a missing database no longer fits: it shows its line and the button
    // below the work area, and no line it was not given.
    std::string settings(194, '\0');
    settings[1] = settings[2] = settings[10] = 1;
    settings[12] = 1;  // English
    settings[14] = 64; // icons per picture folder
    settings[16] = 26; // the clock row
    std::string path = "C:\\GEOWORKS";
    path.resize(128, ' ');
    settings.replace(18, 128, path);
    for (int k = 0; k < 48; ++k) settings[146 + k] = static_cast<char>(k % 3 == 2 ? 63 : 21);
    box.write(box.home / "GLYPHER4.INI", settings);
    auto r = box.run("wait 10\n" + read_database + "dump\nkey Enter\nwait 10\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 1u) << r.out;
    const auto& screen = r.screens[0];
    ASSERT_GE(screen.size(), 30u);
    EXPECT_NE(screen[26].find("local token database: File not found."),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(std::none_of(screen[27].begin(), screen[27].end(),
                             [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        << screen[27];
    EXPECT_NE(screen[28].find("OK"), std::string::npos) << r.out;
}
