// SORTFILE on file lists and icon lists written straight into the swap files.
#include <cstdio>
#include <string>
#include <vector>

#include "lists/lists_env.h"
#include "lists/sortfile.h"

using namespace lenv;

namespace {

// Takes at most four bytes of the token. A shorter one leaves the zeroed rest as NUL, so icon("B",
// 0) holds "B" and three NULs.
IconId icon(std::string_view token, int16 manufacturer) {
    IconId id{};
    for (std::size_t k = 0; k < 4 && k < token.size(); ++k) id.token[k] = token[k];
    id.manufacturer = manufacturer;
    return id;
}

// The token has no terminating NUL, hence the explicit length of 4. NULs are printed as
// underscores so that expected values stay readable: icon("B", 0) becomes "B___,0".
std::string text(const IconId& id) {
    std::string t(id.token, 4);
    for (char& c : t)
        if (c == '\0') c = '_';
    return t + "," + std::to_string(id.manufacturer);
}

struct Sort : Env {
    // Records are numbered from 1. nums.icon_count, the length of the list, is set here apart from
    // nums.swap_count, the number of records in the swap file; the tests below rely on the two
    // being able to differ.
    void icons(const std::vector<IconId>& list) {
        int16 s = 0, n = 0;
        for (const IconId& i : list) {
            s = IconList::write(++n, i);
            ASSERT_EQ(s, 0);
        }
        nums.icon_count = n;
    }
    // Reads by record number without regard to nums.icon_count, so a test can also look at records
    // that lie behind the list.
    std::vector<std::string> icon_records(int16 first, int16 last) {
        std::vector<std::string> out;
        for (int16 i = first; i <= last; ++i) {
            const Read<IconId> got = IconList::read(i);
            EXPECT_EQ(got.status, 0);
            out.push_back(text(got.entry));
        }
        return out;
    }
    struct File {
        const char* dos_name;
        const char* long_name;
        uint16_t date;
        // Passed on as a C string, which ends at its first NUL: "\0\0\0\0" reaches icon() as an
        // empty text and still gives four NULs.
        const char* token;
        int16 manufacturer;
    };
    void files(const std::vector<File>& list) {
        int16 s = 0, n = 0;
        for (const File& f : list) {
            FileEntry e{};
            e.folder = "C:\\";
            e.dos_name = f.dos_name;
            e.long_name = f.long_name;
            e.dos_date = f.date;
            e.token = icon(f.token, f.manufacturer);
            s = FileList::write(++n, e);
            ASSERT_EQ(s, 0);
        }
        nums.file_count = n;
    }
    // Stops at nums.file_count, so records behind the list are not returned.
    std::vector<std::string> dos_names() {
        std::vector<std::string> out;
        for (int16 i = 1; i <= nums.file_count; ++i) {
            const Read<FileEntry> got = FileList::read(i);
            EXPECT_EQ(got.status, 0);
            out.push_back(got.entry.dos_name.str());
        }
        return out;
    }
};

using V = std::vector<std::string>;

} // namespace

TEST_F(Sort, IconListKeys) {
    struct Case {
        bool by_name, by_id;
        V expected;
    };
    const std::vector<IconId> list = {icon("abcd", 1),  icon("ABCD", 7), icon("", 0),
                                      icon("ZZZZ", -1), icon("ABCD", 0), icon("\xE1xyz", 2)};
    const Case cases[] = {
        // Token bytes as unsigned codes: NUL first, "a" after "Z", 0xE1 last; the equal tokens
        // keep their listed order.
        {true, false, {"____,0", "ABCD,7", "ABCD,0", "ZZZZ,-1", "abcd,1", "\xE1xyz,2"}},
        // The manufacturer decides between equal tokens.
        {true, true, {"____,0", "ABCD,0", "ABCD,7", "ZZZZ,-1", "abcd,1", "\xE1xyz,2"}},
        // The manufacturer alone, signed: -1 before 0.
        {false, true, {"ZZZZ,-1", "____,0", "ABCD,0", "abcd,1", "\xE1xyz,2", "ABCD,7"}},
    };
    for (const Case& c : cases) {
        // The sort rewrites the swap file in place, so each case starts again with fresh lists and
        // cleared options.
        setup();
        icons(list);
        opt.sort_icons_by_name = c.by_name;
        opt.sort_icons_by_id = c.by_id;
        // Starts at a value other than 0, so that the check below proves SORTFILE has set the
        // status.
        int16 s = 1;
        SORTFILE(icon_list, s);
        EXPECT_EQ(s, 0);
        EXPECT_TRUE(opt.icons_sorted);
        EXPECT_EQ(icon_records(1, 6), c.expected) << c.by_name << c.by_id;
        // The old order stays behind the list.
        EXPECT_EQ(nums.swap_count[icon_list], 12);
        // With six entries, record 6 + k holds what was record k before the sort: 7 is the first
        // entry of the list above, 12 the sixth.
        EXPECT_EQ(icon_records(7, 7), V{"abcd,1"});
        EXPECT_EQ(icon_records(12, 12), V{"\xE1xyz,2"});
    }
}

// With no sort option set, the call succeeds but changes no record and leaves the sorted flag
// false.
TEST_F(Sort, NothingToDo) {
    icons({icon("B", 0), icon("A", 0)});
    int16 s = 1;
    SORTFILE(icon_list, s);
    EXPECT_EQ(s, 0);
    EXPECT_FALSE(opt.icons_sorted);
    EXPECT_EQ(icon_records(1, 2), (V{"B___,0", "A___,0"}));
    files({{"B", "", 0, "", 0}});
    SORTFILE(file_list, s);
    EXPECT_EQ(s, 0);
    EXPECT_FALSE(opt.file_list_sorted);
    // An empty icon list counts as sorted.
    nums.icon_count = 0;
    opt.sort_icons_by_id = true;
    SORTFILE(icon_list, s);
    EXPECT_EQ(s, 0);
    EXPECT_TRUE(opt.icons_sorted);
}

TEST_F(Sort, FileListKeys) {
    // Dates: 2043-01-01 is 0x7E21, 2044-01-01 0x8021 (its top bit set), 1980-01-01 0x0021.
    const std::vector<File> list = {
        {"C.GEO", "beta", 0x7E21, "WXYZ", 3},
        {"A.GEO", "Alpha", 0x8021, "WXYZ", -2},
        {"B.GEO", "alpha", 0x0021, "ABCD", 9},
        {"D.GEO", "Alpha 2", 0x7E21, "\0\0\0\0", 0},
    };
    struct Case {
        // Points into the global opt. setup() assigns new values to that object without moving it,
        // so the pointer stays valid and the option of the previous case is cleared.
        bool* option;
        V expected;
    };
    // DOS names ascend. GEOS names compare by character code, so "Alpha 2" comes before "alpha".
    // Dates run from newest to oldest as unsigned numbers: 0x8021 leads, and C and D, both 0x7E21,
    // keep their listed order. Icons go by token, then by signed manufacturer: WXYZ with -2 (A)
    // before WXYZ with 3 (C).
    const Case cases[] = {
        {&opt.sort_by_dos_name, {"A.GEO", "B.GEO", "C.GEO", "D.GEO"}},
        {&opt.sort_by_geos_name, {"A.GEO", "D.GEO", "B.GEO", "C.GEO"}},
        {&opt.sort_by_dos_date, {"A.GEO", "C.GEO", "D.GEO", "B.GEO"}},
        {&opt.sort_by_icon, {"D.GEO", "B.GEO", "A.GEO", "C.GEO"}},
    };
    for (const Case& c : cases) {
        setup();
        files(list);
        *c.option = true;
        int16 s = 1;
        SORTFILE(file_list, s);
        EXPECT_EQ(s, 0);
        EXPECT_TRUE(opt.file_list_sorted);
        EXPECT_EQ(dos_names(), c.expected);
    }
}

TEST_F(Sort, EscLeavesTheListAsItWas) {
    setup("key Esc\n");
    std::vector<IconId> list;
    // Manufacturers fall from 3000 to 1, so a completed sort by id would reverse the list and the
    // first two records would show it.
    for (int i = 0; i < 3000; ++i) list.push_back(icon("ICON", static_cast<int16>(3000 - i)));
    icons(list);
    opt.sort_icons_by_id = true;
    int16 s = 0;
    ASSERT_TRUE(returns([&] { SORTFILE(icon_list, s); }));
    EXPECT_EQ(s, status::cancelled);
    EXPECT_FALSE(opt.icons_sorted);
    EXPECT_EQ(icon_records(1, 2), (V{"ICON,3000", "ICON,2999"}));
    // Twice as many records here would mean that the old order had been written behind the list.
    EXPECT_EQ(nums.swap_count[icon_list], 3000);
}

TEST_F(Sort, ThirtyThousandFilesAllInOrder) {
    // Beyond 16383 entries the old order has no room behind the list; the list itself is
    // sorted all the same and nothing is lost.
    const int n = 30000;
    int16 s = 0;
    for (int i = 1; i <= n; ++i) {
        char name[16];
        // 7919 and 30000 have no common factor, so i = 1 to 30000 yields each number from 0 to
        // 29999 once, in scattered order: 1 gives F07919, 4 gives 31676 - 30000, F01676. The
        // largest product, 237,570,000, fits an int.
        std::snprintf(name, sizeof name, "F%05d.GEO", (i * 7919) % n);
        FileEntry e{};
        e.dos_name = name;
        s = FileList::write(static_cast<int16>(i), e);
        ASSERT_EQ(s, 0);
    }
    nums.file_count = n;
    opt.sort_by_dos_name = true;
    SORTFILE(file_list, s);
    EXPECT_EQ(s, 0);
    const V names = dos_names();
    for (int i = 0; i < n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%05d.GEO", i);
        ASSERT_EQ(names[static_cast<std::size_t>(i)], name);
    }
    // No copy was added: record numbers are int16, and 2 * 16383 = 32766 still fits, while 2 *
    // 16384 = 32768 does not.
    EXPECT_EQ(nums.swap_count[file_list], n);
}

TEST_F(Sort, ARecordThatCannotBeReadStopsTheSortBeforeAnythingIsWritten) {
    // Three records, but a count of four: the fourth read fails, and rewriting the list would
    // put a copy of the third in its place.
    icons({icon("C", 0), icon("B", 0), icon("A", 0)});
    nums.icon_count = 4;
    opt.sort_icons_by_name = true;
    int16 s = 0;
    SORTFILE(icon_list, s);
    EXPECT_EQ(s, swap::read_above);
    EXPECT_FALSE(opt.icons_sorted);
    // Still three: neither a fourth record nor a copy of the old order was written.
    EXPECT_EQ(nums.swap_count[icon_list], 3);
    EXPECT_EQ(icon_records(1, 3), (V{"C___,0", "B___,0", "A___,0"}));
}

TEST_F(Sort, EveryFieldOfAnEntryGoesWithItWhateverItsFolder) {
    // Entries of several folders, one folder coming back after another: each entry keeps its
    // own folder, attributes, size, time, mark and icon.
    const char* folders[] = {"C:\\ONE", "C:\\ONE", "C:\\TWO\\DEEP", "C:\\ONE", "D:\\"};
    // Builds the entry from i alone, so the expected value can be made again after the sort
    // instead of being kept.
    auto entry = [&](int i) {
        FileEntry e{};
        e.folder = folders[i];
        char name[16];
        // Names run backwards, F4.GEO for i = 0 down to F0.GEO for i = 4, so sorting by DOS name
        // has to move every entry but the middle one.
        std::snprintf(name, sizeof name, "F%d.GEO", 4 - i);
        e.dos_name = name;
        e.dos_date = static_cast<uint16_t>(0x5021 + i);
        e.dos_time = static_cast<uint16_t>(0x1000 * i + 7);
        e.attributes = static_cast<uint8>(0x20 | (i & 1));
        e.size = 1000 * i + 3;
        e.long_name = std::string("Document ") + std::to_string(i);
        e.token = icon("TOK" + std::to_string(i), static_cast<int16>(-i));
        e.selected = i % 2 == 0;
        return e;
    };
    // Joins all the fields into one text, so a single comparison covers the entry and a failure
    // shows which field went astray.
    auto describe = [](const FileEntry& e) {
        return e.folder.str() + "|" + e.dos_name.str() + "|" + std::to_string(e.dos_date) + "|" +
               std::to_string(e.dos_time) + "|" + std::to_string(e.attributes) + "|" +
               std::to_string(e.size) + "|" + e.long_name.str() + "|" + text(e.token) + "|" +
               (e.selected ? "marked" : "-");
    };
    int16 s = 0;
    for (int i = 0; i < 5; ++i) {
        s = FileList::write(static_cast<int16>(i + 1), entry(i));
        ASSERT_EQ(s, 0);
    }
    nums.file_count = 5;
    opt.sort_by_dos_name = true;
    SORTFILE(file_list, s);
    ASSERT_EQ(s, 0);
    for (int16 r = 1; r <= 5; ++r) {
        const Read<FileEntry> got = FileList::read(r);
        ASSERT_EQ(got.status, 0);
        // The order is reversed: record 1 must be entry(4), F0.GEO, and record 5 entry(0), F4.GEO.
        EXPECT_EQ(describe(got.entry), describe(entry(5 - r))) << "record " << r;
    }
}
