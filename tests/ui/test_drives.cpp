// Drives, directories and path texts.
#include <gtest/gtest.h>

#include <string>

#include "common/records.h"
#include "platform/dosfs.h"
#include "support/temp_drive.h"
#include "ui/drives.h"

using namespace test_support;

// The steps build on each other: each SET_DIR starts from the folder the previous one left, and
// GET_CWD reads it back without the drive letter.
TEST(Drives, GetCwdAndSetDir) {
    TempDir t;
    make_dir(t / "GEOWORKS");
    make_dir(t / "GEOWORKS/DOCUMENT");
    map_drives(t.path);
    Text<2> drive;
    Text<128> dir;
    GET_CWD(drive, dir);
    EXPECT_EQ(drive.view(), "C:");
    EXPECT_EQ(dir.str(), "\\");
    // Starts at a value no check expects, so the 0 below must have been written by SET_DIR.
    int16 status = -5;
    SET_DIR(make_text<128>("\\GEOWORKS\\DOCUMENT"), status);
    EXPECT_EQ(status, 0);
    GET_CWD(drive, dir);
    EXPECT_EQ(dir.str(), "\\GEOWORKS\\DOCUMENT");
    SET_DIR(make_text<12>(".."), status);
    EXPECT_EQ(status, 0);
    GET_CWD(drive, dir);
    EXPECT_EQ(dir.str(), "\\GEOWORKS");
    // A missing folder: error 3, the folder stays.
    SET_DIR(make_text<128>("\\NOSUCH"), status);
    EXPECT_EQ(status, 3);
    GET_CWD(drive, dir);
    EXPECT_EQ(dir.str(), "\\GEOWORKS");
    SET_DIR(make_text<12>("\\"), status);
    EXPECT_EQ(status, 0);
    GET_CWD(drive, dir);
    EXPECT_EQ(dir.str(), "\\");
}

TEST(Drives, SetDrive) {
    TempDir t;
    make_dir(t / "c");
    make_dir(t / "d");
    // plat::options is shared by the tests of this program, so drives mapped earlier are dropped
    // before this test adds its own.
    plat::options.drives.clear();
    add_drive('C', t / "c");
    add_drive('D', t / "d");
    plat::dos::reset();
    // Drives are numbered from 0 for A:, so 2 is C:.
    plat::dos::select_drive(2);
    Text<2> drive;
    Text<128> dir;
    // A lower-case letter is accepted, and GET_CWD reports it in upper case.
    SET_DRIVE(make_text<2>("d:"));
    GET_CWD(drive, dir);
    EXPECT_EQ(drive.view(), "D:");
    SET_DRIVE(make_text<2>("1:")); // nothing happens
    GET_CWD(drive, dir);
    EXPECT_EQ(drive.view(), "D:");
    SET_DRIVE(make_text<2>("C:"));
    GET_CWD(drive, dir);
    EXPECT_EQ(drive.view(), "C:");
    SET_DRIVE(make_text<2>("q:")); // not there: nothing happens
    GET_CWD(drive, dir);
    EXPECT_EQ(drive.view(), "C:");
}

TEST(Drives, ListDrivesOnceWithDisketteHardDiskAndCdrom) {
    TempDir t;
    make_dir(t / "a");
    make_dir(t / "c");
    make_dir(t / "d");
    plat::options.drives.clear();
    add_drive('A', t / "a");
    add_drive('C', t / "c");
    // The third argument marks D: as the CD-ROM, which keeps it out of the list and returns it in
    // cdrom.
    add_drive('D', t / "d", true);
    plat::dos::reset();
    bool done = false;
    int16 last = -9, count = -9, list[26] = {};
    Text<2> cdrom;
    LIST_DRIVES(done, 'C', last, count, list, cdrom);
    EXPECT_TRUE(done);
    ASSERT_EQ(count, 2);
    // The list holds drive numbers: A: is 0 and C: is 2. D: would be 3 and must not appear.
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(list[1], 2);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(cdrom.view(), "D:");
    // A second call does nothing.
    add_drive('E', t / "c");
    plat::dos::reset();
    // Separates a skipped scan from a new one: a rescan would set count to 3, because E: has been
    // added.
    count = 0;
    LIST_DRIVES(done, 'C', last, count, list, cdrom);
    EXPECT_EQ(count, 0);
    // Clearing the flag allows another scan, which now finds A:, C: and E: as 0, 2 and 4.
    done = false;
    LIST_DRIVES(done, 'C', last, count, list, cdrom);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(list[2], 4);
}

TEST(Drives, ListDrivesWithoutCdromAndFromA) {
    TempDir t;
    make_dir(t / "b");
    make_dir(t / "c");
    make_dir(t / "f");
    plat::options.drives.clear();
    add_drive('B', t / "b");
    add_drive('C', t / "c");
    add_drive('F', t / "f");
    plat::dos::reset();
    bool done = false;
    int16 last, count, list[26];
    // Filled beforehand, so the two blanks expected below show that the call clears the text when
    // there is no CD-ROM.
    Text<2> cdrom = make_text<2>("xx");
    LIST_DRIVES(done, 'A', last, count, list, cdrom);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[1], 2);
    EXPECT_EQ(list[2], 5);
    EXPECT_EQ(last, 5);
    EXPECT_EQ(cdrom.view(), "  ");
    EXPECT_EQ(plat::dos::current_drive(), 2); // started on A:, C: was selected
}

TEST(Drives, FloppyOk) {
    TempDir t;
    make_dir(t / "a");
    plat::options.drives.clear();
    add_drive('A', t / "a");
    add_drive('C', t.path);
    plat::dos::reset();
    // The argument is a drive number: A: is mapped and gives 2, B: is not and gives 0.
    EXPECT_EQ(FLOPPY_OK(0), 2);
    EXPECT_EQ(FLOPPY_OK(1), 0);
    // C: is mapped too, so -1 here means a number other than 0 or 1, not a missing drive.
    EXPECT_EQ(FLOPPY_OK(2), -1);
    EXPECT_EQ(FLOPPY_OK(-1), -1);
}

TEST(Drives, Upcase) {
    // "[" and "{" directly follow "Z" and "z" in ASCII and so test the upper end of the letter
    // range; the bytes above 127 must also stay unchanged.
    Text<16> t = make_text<16>("abc\x84\x94\x81 xyz[{");
    UPCASE(t);
    EXPECT_EQ(t.view(), "ABC\x84\x94\x81 XYZ[{    ");
}

TEST(Drives, PathLine) {
    Text<128> folder = make_text<128>("C:\\GEOWORKS\\DOCUMENT");
    const Text<32> name = make_text<32>("Letter");
    Text<132> line;
    PATHLINE(78, folder, name, line);
    EXPECT_EQ(line.str(), "C:\\GEOWORKS\\DOCUMENT\\\"Letter\"");
    // This folder already ends in a backslash, so no second one is put before the name.
    folder = "C:\\";
    PATHLINE(78, folder, name, line);
    EXPECT_EQ(line.str(), "C:\\\"Letter\"");
    // A path longer than the room (width - 32) shows its tail behind "...".
    std::string path = "C:\\GEOWORKS\\DOCUMENT\\LETTERS\\OLD\\1994\\JANUARY\\BUSINESS\\MISC";
    folder = path;                    // 59 characters, p = 60
    PATHLINE(78, folder, name, line); // available 46 < 62: s = 60 - 46 + 3 = 17
    // Character 17 is index 16, which leaves 43 characters; with the joining backslash that makes
    // 44, the available 46 less 2.
    std::string taken = path.substr(16);
    // The dots overwrite the first three characters of the tail, so its length stays 43.
    taken.replace(0, 3, "...");
    EXPECT_EQ(line.str(), taken + "\\\"Letter\"");
    EXPECT_EQ(line.str().substr(0, 3), "...");
    // Just fitting: available = p + 2.
    folder = "C:\\ABC"; // p = 7
    PATHLINE(32 + 9, folder, name, line);
    EXPECT_EQ(line.str(), "C:\\ABC\\\"Letter\"");
    // One column less, 8 < 7 + 2, forces the cut: the tail from character 2 is ":\ABC", and its
    // first three characters become dots.
    PATHLINE(32 + 8, folder, name, line); // s = 7 - 8 + 3 = 2
    EXPECT_EQ(line.str(), "...BC\\\"Letter\"");
}
