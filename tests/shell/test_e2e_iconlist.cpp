// End to end: the icon list text file at start-up (FA) and from the Icons menu, and renaming
// an icon in the token database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e.h"
#include "screen_picture.h"
#include "support/vm_file.h"

namespace {

using e2e::shows;

// The Icons title; a click opens its pull-down with item 1 current (with an empty icon list
// "Read Token Database", the first item enabled). Up wraps to the last item.
const std::string icons_menu = "click 1 45\n";
const std::string clear_field = [] {
    std::string s;
    for (int k = 0; k < 10; ++k) s += "key Del\n";
    return s;
}();

std::string rule = "---- ----- ---- ----- ---- ----- ---- ----- ---- ----- ---- ----- ---- -----";
std::string headings = "Icon ID    Icon ID    Icon ID    Icon ID    Icon ID    Icon ID    Icon ID";

// An ICONLIST.TXT with the given icon lines.
std::string list_file(const std::vector<std::string>& icon_lines) {
    std::string s =
        std::string(58, ' ') + " 21.12.26 09:00:00\r\n" + headings + "\r\n" + rule + "\r\n";
    for (const auto& line : icon_lines) s += line + "\r\n";
    return s + rule + "\r\n";
}

std::vector<std::string> lines_of(const std::string& file) {
    std::vector<std::string> out;
    std::size_t at = 0, end;
    while ((end = file.find("\r\n", at)) != std::string::npos) {
        out.push_back(file.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

struct IconListRun : ::testing::Test {
    e2e::Sandbox box;
    // The status line (row 29) of a screenshot, which a dump cannot read.
    bool status_shows(const std::string& shot, const std::string& text) {
        e2e::Picture picture;
        if (!picture.load((box.root / (shot + ".png")).string())) return false;
        return picture.find(29, text) > 0;
    }
};

} // namespace

TEST_F(IconListRun, FaLoadsTheListAndTheDumpWritesItBack) {
    // FA reads ICONLIST.TXT of the current folder without a question. Icons -> "Dump Icon List
    // to ICONLIST.TXT" (the item before the last) into C:\OUT writes the same icon lines.
    const std::vector<std::string> icons = {
        "<NUL>,0    ABCD,7     ABCD,12345 WXYZ,-1    ab c,0     QRST,32767 ZZZZ,100", "LAST,8"};
    box.write(box.drive / "ICONLIST.TXT", list_file(icons));
    std::filesystem::create_directories(box.drive / "OUT");
    auto r =
        box.run("wait 10\nshot start\ndump\n" + icons_menu + "key Up\nkey Up\nkey Enter\ndump\n" +
                    "key Del\nkey Del\nkey Del\ntype c:\\out\nkey Enter\ndump\ntype y\n"
                    "wait 10\ndump\n",
                "FA");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 4u) << r.out;
    EXPECT_TRUE(status_shows("start", "Icons:"));
    EXPECT_TRUE(status_shows("start", "found"));
    EXPECT_TRUE(shows(r.screens[1], "Folder for the icon list file ICONLIST.TXT:"));
    EXPECT_TRUE(shows(r.screens[1], ":\\    ")); // C:\ with the cursor on its first cell
    EXPECT_TRUE(shows(r.screens[2], "Is \"C:\\OUT\" OK?"));
    EXPECT_FALSE(shows(r.screens[3], "Folder for the icon list file"));

    const auto lines = lines_of(box.read(box.drive / "OUT" / "ICONLIST.TXT"));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].substr(0, 58).find("Glypher 4.10"), 0u);
    EXPECT_EQ(lines[0].substr(58, 10), " 22.12.26 ");
    EXPECT_EQ(lines[1], headings);
    EXPECT_EQ(lines[2], rule);
    EXPECT_EQ(lines[3], icons[0]);
    EXPECT_EQ(lines[4], icons[1]);
    EXPECT_EQ(lines[5], rule);
}

TEST_F(IconListRun, WithoutFaTheListIsNotRead) {
    box.write(box.drive / "ICONLIST.TXT", list_file({"ABCD,7"}));
    auto r = box.run("wait 10\nshot start\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(box.root / "start.png"));
    EXPECT_FALSE(status_shows("start", "Icons:"));
}

TEST_F(IconListRun, ReadChooseAndRenameTheLiveEntry) {
    // "Read Token Database" lists the live index of C:\GEOWORKS\PRIVDATA\TOKEN_DA.000; "Select
    // an Icon" (one up; "Change Icon in File(s)" is disabled) picks (ABCD,1) after the null icon;
    // "Rename Icon in Token Database" (four down) renames it to (WXYZ,2). A dead copy of the entry lies before it where the pattern scan
    // would meet it first: it stays as it is. Only the 6 ID bytes of the live entry change, and
    // TOKEN_DA.BAK holds the file as it was.
    using namespace test_support;
    TokenDb db({TokenEntry{"ABCD", 1}, TokenEntry{"QQQQ", 9}});
    db.vm.place(db.vm.add_block(entry_bytes(TokenEntry{"ABCD", 1})), 302);
    const Bytes before = db.build();
    const std::string original(before.begin(), before.end());
    const auto path = box.drive / "GEOWORKS" / "PRIVDATA" / "TOKEN_DA.000";
    box.write(path, original);
    auto r = box.run("wait 10\n" + icons_menu + "key Enter\nwait 300\nshot read\n" +
                     "key Up\nkey Enter\nwait 10\nkey Right\nkey Enter\nkey Esc\n"
                     "wait 10\nshot chosen\n" +
                     "key Down\nkey Down\nkey Down\nkey Down\nkey Enter\ndump\n" +
                     clear_field + "type WXYZ,2\nkey Enter\ntype y\nwait 10\ndump\nkey Enter\n" +
                     "wait 10\nshot renamed\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 2u) << r.out;
    EXPECT_TRUE(status_shows("read", "Icons:   3 found")) << r.out;
    EXPECT_TRUE(status_shows("chosen", "(\"ABCD,1\" selected)")) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "Rename ABCD,1     in TokenDatabase")) << r.out;
    EXPECT_TRUE(shows(r.screens[1], "Icon renamed: ABCD,1 -> WXYZ,2")) << r.out;
    EXPECT_TRUE(shows(r.screens[1], "C:\\GEOWORKS\\PRIVDATA\\TOKEN_DA.BAK")) << r.out;
    EXPECT_TRUE(status_shows("renamed", "(\"WXYZ,2\" selected)")) << r.out;

    std::string renamed = original;
    renamed.replace(db.entry_offset(1), 6, std::string("WXYZ\x02\x00", 6));
    EXPECT_EQ(box.read(path), renamed);
    EXPECT_EQ(box.read(box.drive / "GEOWORKS" / "PRIVDATA" / "TOKEN_DA.BAK"), original);
}

TEST_F(IconListRun, AListFromThePatternScanSaysSo) {
    // A token database that is no VM file: the icons come from the pattern scan.
    std::string db(1024, '\0');
    db.replace(270, 7, std::string("ABCD\x01\x00\x38", 7));
    box.write(box.drive / "GEOWORKS" / "PRIVDATA" / "TOKEN_DA.000", db);
    auto r = box.run("wait 10\n" + icons_menu + "key Enter\nwait 300\nshot read\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(status_shows("read", "Icons:   2 found (pattern scan)")) << r.out;
    EXPECT_NE(r.err.find("TOKEN_DA.000: not a VM file: icons found by a pattern scan"),
              std::string::npos)
        << r.err;
}

TEST_F(IconListRun, RenameWithoutATokenDatabaseOpensGeoWorksPath) {
    // The message names the missing file; afterwards the Setup menu is open at "GeoWorks Path".
    box.write(box.drive / "ICONLIST.TXT", list_file({"<NUL>,0    ABCD,1"}));
    auto r = box.run(icons_menu + "key Enter\nwait 10\nkey Right\nkey Enter\nkey Esc\nwait 10\n" +
                         "key Up\nkey Up\nkey Up\nkey Enter\n" + clear_field +
                         "type WXYZ,2\nkey Enter\ntype y\nwait 10\ndump\nkey Enter\nwait 10\n"
                         "dump\n",
                     "FA");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 2u) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "local token database: File not found. (Path OK?)")) << r.out;
    EXPECT_TRUE(shows(r.screens[1], "GeoWorks Path")) << r.out;
    EXPECT_TRUE(shows(r.screens[1], "Change Glypher's Colors"));
    EXPECT_FALSE(shows(r.screens[1], "Select an Icon"));
    EXPECT_FALSE(std::filesystem::exists(box.drive / "GEOWORKS" / "PRIVDATA" / "TOKEN_DA.000"));
}

TEST_F(IconListRun, FaWithoutAListReadsTheTokenDatabaseOrOpensGeoWorksPath) {
    // A first run writes the settings, so that later runs start on the menu bar.
    ASSERT_EQ(box.run("wait 10\n").exit_code, 0);
    auto r = box.run("wait 10\ndump\n");
    ASSERT_EQ(r.screens.size(), 1u);
    EXPECT_FALSE(shows(r.screens[0], "GeoWorks Path"));

    // FA, no ICONLIST.TXT and no token database: the message, then Setup -> "GeoWorks Path".
    r = box.run("wait 10\ndump\nkey Enter\nwait 10\ndump\n", "FA");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 2u) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "local token database: File not found. (Path OK?)")) << r.out;
    EXPECT_TRUE(shows(r.screens[1], "GeoWorks Path"));
    EXPECT_TRUE(shows(r.screens[1], "Change Glypher's Colors"));

    // With a token database the list comes from it: two icons and the null icon.
    std::string db(768, '\0');
    db.replace(270, 7, std::string("ABCD\x01\x00\x38", 7));
    db.replace(278, 7, std::string("QQQQ\x09\x00\x38", 7));
    box.write(box.drive / "GEOWORKS" / "PRIVDATA" / "TOKEN_DA.000", db);
    r = box.run("wait 10\nshot start\n" + icons_menu + "key Enter\nwait 10\ndump\n", "FA");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 1u) << r.out;
    EXPECT_TRUE(status_shows("start", "Icons:"));
    EXPECT_TRUE(shows(r.screens[0], "3 found")) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "ABCD,1"));
    EXPECT_TRUE(shows(r.screens[0], "QQQQ,9"));
}
