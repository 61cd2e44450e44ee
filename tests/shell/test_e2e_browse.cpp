// End to end: browsing folders and drives with "Change Path" and "Change Drive", folder
// descriptors from the directory list, and the time it takes to open a folder of 10,000 files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e.h"

namespace {

using e2e::shows;

// The menu bar: Path/Drive from column 17, Folders/Files from column 29. A click on a title
// opens its pull-down; item 1 is current.
const std::string change_path = "click 1 20\nkey Enter\n";
const std::string change_drive = "click 1 20\nkey Down\nkey Enter\n";
// Folders/Files, its last item: "Create @DIRNAME.000" for the current folder.
const std::string create_here = "click 1 32\nkey Up\nkey Enter\n";

struct Browse : ::testing::Test {
    e2e::Sandbox box;
    void SetUp() override {
        box.write(box.drive / "GEOWORKS" / "README.TXT", "read me");
        std::filesystem::create_directories(box.drive / "GEOWORKS" / "DOCUMENT");
    }
};

} // namespace

TEST_F(Browse, IntoAFolderAndBackWithDotDot) {
    // The root lists GEOWORKS (no descriptor: the arrow); GEOWORKS lists "..", DOCUMENT, the
    // root entry and README.TXT; ".." goes back up. Then into GEOWORKS\DOCUMENT, where the
    // command "Create @DIRNAME.000" afterwards works.
    auto r = box.run(change_path + "dump\nkey Enter\ndump\nkey Enter\ndump\n" +
                     "key Enter\nkey Right\nkey Enter\ndump\nkey Esc\n" + create_here +
                     "dump\nkey Enter\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 5u) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "Change Path     1 found"));
    EXPECT_TRUE(shows(r.screens[0], "\xE2\x86\x92GEOWORKS"));
    EXPECT_TRUE(shows(r.screens[1], "Change Path     4 found"));
    EXPECT_TRUE(shows(r.screens[1], "\xE2\x86\x92"
                                    "DOCUMENT      \\             README.TXT"));
    EXPECT_TRUE(shows(r.screens[2], "Change Path     1 found"));
    EXPECT_TRUE(shows(r.screens[3], "Change Path     2 found"));
    EXPECT_TRUE(shows(r.screens[4], "\\GEOWORKS\\DOCUMENT\\@DIRNAME.000 has been created."));
    EXPECT_TRUE(std::filesystem::exists(box.drive / "GEOWORKS" / "DOCUMENT" / "@DIRNAME.000"));
}

TEST_F(Browse, AFileEntryLeavesTheFolderAsItWas) {
    // README.TXT is the fourth entry of GEOWORKS. After the message the same list returns:
    // Home, Right and Enter then open DOCUMENT, a subfolder of GEOWORKS.
    auto r = box.run(change_path +
                     "key Enter\nkey Right\nkey Right\nkey Right\nkey Enter\nwait 10\ndump\n"
                     "key Home\nkey Right\nkey Enter\ndump\nkey Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 2u) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "Change Path     4 found"));
    EXPECT_TRUE(shows(r.screens[1], "Change Path     2 found"));
}

TEST_F(Browse, F2GoesBackToTheStartFolder) {
    // The program starts in the root of C: (the harness runs it there).
    auto r =
        box.run(change_path + "key Enter\nkey Right\nkey Enter\ndump\nkey F2\ndump\nkey Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 2u) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "Change Path     2 found"));
    EXPECT_TRUE(shows(r.screens[1], "Change Path     1 found"));
    EXPECT_TRUE(shows(r.screens[1], "GEOWORKS"));
}

TEST_F(Browse, F10MakesAFolderDescriptorOnce) {
    // F10 on GEOWORKS: the descriptor goes into GEOWORKS and the arrow goes away; F10 again
    // only rings the bell. In DOCUMENT, F10 on ".." makes the descriptor of DOCUMENT itself,
    // and the list shows the new file.
    auto r = box.run(change_path + "key F10\ndump\nkey Enter\ndump\nkey F10\ndump\n" +
                     "key Enter\nkey Right\nkey Enter\nkey F10\ndump\nkey Enter\ndump\nkey Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 5u) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "GEOWORKS\\@DIRNAME.000 has been created."));
    EXPECT_FALSE(shows(r.screens[1], "\xE2\x86\x92GEOWORKS"));
    EXPECT_TRUE(shows(r.screens[1], " GEOWORKS"));
    ASSERT_GE(r.bells.size(), 3u);
    EXPECT_EQ(r.bells[1], r.bells[0]);
    EXPECT_EQ(r.bells[2], r.bells[1] + 1); // the bell, and nothing else
    EXPECT_EQ(r.screens[2], r.screens[1]);
    EXPECT_TRUE(shows(r.screens[3], "\\@DIRNAME.000 has been created."));
    EXPECT_TRUE(shows(r.screens[4], "Change Path     3 found"));
    EXPECT_TRUE(shows(r.screens[4], "@DIRNAME.000"));

    const std::string geoworks = box.read(box.drive / "GEOWORKS" / "@DIRNAME.000");
    ASSERT_EQ(geoworks.size(), 256u);
    EXPECT_EQ(geoworks.substr(4, 9), std::string("GEOWORKS\0", 9));
    const std::string document = box.read(box.drive / "GEOWORKS" / "DOCUMENT" / "@DIRNAME.000");
    ASSERT_EQ(document.size(), 256u);
    EXPECT_EQ(document.substr(4, 9), std::string("DOCUMENT\0", 9));
}

TEST_F(Browse, ChangeDriveWithTwoMappedDrives) {
    // Drives C:, D: and the program folder's own letter; D: is the second. The pull-down
    // stays open on "Change Drive"; "Change Path" above it then lists the root of D:.
    const auto d = box.root / "d";
    std::filesystem::create_directories(d / "WORK");
    const std::string then_change_path = "key Up\nkey Enter\n";
    auto r = box.run(change_drive + "key Down\nkey Enter\n" + then_change_path + "dump\nkey Esc\n",
                     "--drive D='" + d.string() + "'");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 1u) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "Change Path     1 found"));
    EXPECT_TRUE(shows(r.screens[0], "WORK"));

    // Esc in the grid keeps C:.
    r = box.run(change_drive + "key Esc\n" + then_change_path + "dump\nkey Esc\n",
                "--drive D='" + d.string() + "'");
    ASSERT_EQ(r.screens.size(), 1u) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "GEOWORKS"));
}

TEST_F(Browse, AFolderOfTenThousandFilesOpens) {
    // The root lists BIG before GEOWORKS; Enter opens it (how long that takes is in the
    // benchmark).
    const auto big = box.drive / "BIG";
    std::filesystem::create_directories(big);
    for (int i = 0; i < 10000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%05d.DAT", i);
        std::ofstream(big / name) << "x";
    }
    auto with = box.run(change_path + "key Enter\nwait 100\ndump\nkey Esc\n");
    ASSERT_EQ(with.exit_code, 0) << with.err;
    ASSERT_EQ(with.screens.size(), 1u) << with.out;
    EXPECT_TRUE(shows(with.screens[0], "Change Path 10002 found"));
    EXPECT_TRUE(shows(with.screens[0], "F00000.DAT"));
}

TEST_F(Browse, SearchAndTypeAheadInTheDirectoryList) {
    // The root lists ABC.000, GEOWORKS, XYZ (folders, in name order). F8 "abc" finds ABC.000
    // (the input is upper-cased), typing "x" jumps to XYZ; Enter opens the folder found.
    std::filesystem::create_directories(box.drive / "ABC.000");
    std::filesystem::create_directories(box.drive / "XYZ" / "INNER");
    auto r = box.run(change_path + "key End\nkey F8\ntype abc\nkey Enter\nkey Enter\ndump\n" +
                     "key Enter\ntype x\nkey Enter\ndump\nkey Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 2u) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "Change Path     2 found")); // ABC.000: "..", "\"
    EXPECT_TRUE(shows(r.screens[1], "INNER"));                   // XYZ
}

TEST_F(Browse, AFolderOfSeventyThousandFilesSaysWhatTheListLeavesOut) {
    // The directory list holds 32,767 entries (the message line says so: see the Change Path
    // tests). Esc while the folder is read ends the command; the end of the script (a quit
    // request) while it is read ends the program. The keyboard is polled every few hundred
    // entries while a folder is read, the clock with it: the wait lets the reading finish.
    const auto big = box.drive / "BIG";
    std::filesystem::create_directories(big);
    for (int i = 0; i < 70000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%05d.DAT", i);
        std::ofstream{big / name};
    }
    auto r = box.run(change_path + "key Enter\nwait 1000\nkey End\ndump\nkey Esc\n" + change_path +
                     "key Enter\nkey Esc\ndump\n" + change_path + "key Enter\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 2u) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "Change Path 32767 found"));
    EXPECT_TRUE(shows(r.screens[0], "F32764.DAT"));
    EXPECT_FALSE(shows(r.screens[1], "Change Path"));
}
