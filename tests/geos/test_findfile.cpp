// FINDFILE, UNPACKDT and PACKDT.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "geos/findfile.h"
#include "support/temp_drive.h"

using namespace test_support;

namespace {

// Runs the directory search FINDFILE on real files in a temporary directory that map_drives makes
// reachable as drive C:, and checks UNPACKDT and PACKDT on plain numbers. The search helper
// repeats FINDFILE with the same flags, entry and pattern until done is set, and copies the entry
// after each hit because the next call overwrites it. The first flag must be true for the opening
// call and is false after a hit.
std::vector<DirEntry> search(std::string_view pattern) {
    std::vector<DirEntry> out;
    bool first = true, done = false;
    DirEntry e;
    for (;;) {
        FINDFILE(first, done, e, pattern);
        if (done) break;
        EXPECT_FALSE(first);
        out.push_back(e);
    }
    return out;
}

} // namespace

TEST(FindFile, EntriesInNormalisedForm) {
    // The hour checked below holds only in UTC, where 1718454896 is 12:34:56.
    use_utc();
    TempDir t;
    make_dir(t / "GEOWORKS");
    write_file(t / "GEOWORKS/token_da.000", std::string(1000, 'x'));
    write_file(t / "GEOWORKS/.hidden", "");
    make_dir(t / "GEOWORKS/Document");
    struct timespec times[2] = {{1718454896, 0}, {1718454896, 0}}; // 2024-06-15 12:34:56
    ::utimensat(AT_FDCWD, (t / "GEOWORKS/token_da.000").c_str(), times, 0);
    map_drives(t.path);
    auto entries = search("C:\\GEOWORKS\\*.*");
    // "." and ".." plus the three entries made above. The order is by name, not by creation:
    // token_da.000 was written first and comes last.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].name.view(), ".           ");
    EXPECT_TRUE(entries[0].is_directory);
    EXPECT_EQ(entries[1].name.view(), "..          ");
    EXPECT_EQ(entries[2].name.view(), "DOCUMENT    ");
    EXPECT_TRUE(entries[2].is_directory);
    EXPECT_EQ(entries[2].attributes, 0x10);
    EXPECT_EQ(entries[3].name.view(), "HIDDEN~1    ");
    // 0x20 (archive) plus 0x02 (hidden): the leading dot of the host name turns into the hidden
    // bit, and the name into a short form.
    EXPECT_EQ(entries[3].attributes, 0x22);
    const DirEntry& tdb = entries[4];
    EXPECT_EQ(tdb.name.view(), "TOKEN_DA.000");
    EXPECT_FALSE(tdb.is_directory);
    EXPECT_EQ(tdb.attributes, 0x20);
    EXPECT_EQ(tdb.size, 1000);
    EXPECT_EQ(tdb.hour, 12);
    EXPECT_EQ(tdb.minute, 34);
    EXPECT_EQ(tdb.second, 56);
    EXPECT_EQ(tdb.day, 15);
    EXPECT_EQ(tdb.month, 6);
    // Years count from 1900, so 2024 gives 124.
    EXPECT_EQ(tdb.year, 124);
}

TEST(FindFile, DoneLeavesTheEntryButBlanksTheName) {
    TempDir t;
    write_file(t / "ONE.TXT", "1234");
    map_drives(t.path);
    bool first = true, done = false;
    DirEntry e;
    FINDFILE(first, done, e, std::string_view("C:\\ONE.TXT"));
    ASSERT_FALSE(done);
    EXPECT_FALSE(first);
    EXPECT_EQ(e.size, 4);
    // The second call carries on the same search. With no further match it sets done and blanks
    // the name, while the size of the last hit stays.
    FINDFILE(first, done, e, std::string_view("C:\\ONE.TXT"));
    EXPECT_TRUE(done);
    EXPECT_TRUE(e.name.is_blank());
    EXPECT_EQ(e.size, 4);
}

TEST(FindFile, FailingFirstStepGivesDoneAtOnce) {
    TempDir t;
    map_drives(t.path);
    EXPECT_TRUE(search("C:\\NOSUCH\\*.*").empty());
    EXPECT_TRUE(search("").empty());
    EXPECT_TRUE(search("C:\\").empty());
    EXPECT_TRUE(search("C:\\NOSUCH.TXT").empty());
}

TEST(FindFile, PatternAsBlankPaddedTextAndRelative) {
    TempDir t;
    make_dir(t / "SUB");
    write_file(t / "SUB/@DIRNAME.000", "");
    write_file(t / "SUB/@DIRNAME.001", "");
    write_file(t / "SUB/OTHER", "");
    map_drives(t.path);
    Text<128> pattern = make_text<128>("C:\\SUB\\@DIRNAME.*");
    bool first = true, done = false;
    DirEntry e;
    FINDFILE(first, done, e, pattern);
    ASSERT_FALSE(done);
    EXPECT_EQ(e.name.view(), "@DIRNAME.000");
    ASSERT_EQ(plat::dos::change_dir("C:\\SUB"), 0);
    // A pattern without a drive or folder is looked up in the current directory, hence the
    // change_dir before it.
    auto entries = search("@DIRNAME.0*");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].name.view(), "@DIRNAME.001");
    // Text with a NUL after the pattern, as read from disk.
    EXPECT_EQ(search(std::string_view("OTHER\0junk", 10)).size(), 1u);
}

TEST(DosDates, UnpackAndPack) {
    int16 h, mi, s, d, mo, y;
    // Day 0 and month 0 pass through unchanged, and year field 0 means 1980, so 80.
    UNPACKDT(0, 0, h, mi, s, d, mo, y);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(mi, 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(mo, 0);
    EXPECT_EQ(y, 80);
    uint16_t time, date;
    PACKDT(h, mi, s, d, mo, y, time, date);
    EXPECT_EQ(time, 0);
    EXPECT_EQ(date, 0);

    // 0xbf7d splits into 23, 59 and 29 two-second units; 0xff9f into 127 years after 1980, month
    // 12 and day 31.
    UNPACKDT(0xbf7d, 0xff9f, h, mi, s, d, mo, y); // 23:59:58, 31.12.2107
    EXPECT_EQ(h, 23);
    EXPECT_EQ(mi, 59);
    EXPECT_EQ(s, 58);
    EXPECT_EQ(d, 31);
    EXPECT_EQ(mo, 12);
    EXPECT_EQ(y, 207);
    PACKDT(h, mi, s, d, mo, y, time, date);
    EXPECT_EQ(time, 0xbf7d);
    EXPECT_EQ(date, 0xff9f);

    PACKDT(12, 34, 57, 15, 6, 124, time, date); // odd seconds become even
    UNPACKDT(time, date, h, mi, s, d, mo, y);
    EXPECT_EQ(s, 56);
    EXPECT_EQ(y, 124);
    // The steps also reach impossible times: the last word, 0xfffe, unpacks to 31:63:60 and must
    // still pack to itself. The counter is wider than 16 bits because a 16-bit one would wrap and
    // never end the loop.
    for (uint32_t w = 0; w < 0x10000; w += 7) {
        UNPACKDT(static_cast<uint16_t>(w), static_cast<uint16_t>(w), h, mi, s, d, mo, y);
        PACKDT(h, mi, s, d, mo, y, time, date);
        EXPECT_EQ(time, w);
        EXPECT_EQ(date, w);
    }
}
