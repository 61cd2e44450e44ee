// The scroll list box SCRL_BOX, the search input SEA_INPT and the search FINDTEXT over the
// sources of the file list and the directory list, on lists written straight into the swap
// files (the icon list's source is tested with the token layer).
#include <cstdio>
#include <string>
#include <vector>

#include "geos/listsources.h"
#include "geos_env.h"
#include "ui/listbox.h"
#include "platform/options.h"

using namespace genv;

namespace {

struct Dir {
    const char* name;
    int flag; // 1 folder, 0 file
};

struct ListBox : Env {
    // The box as "Change Path" opens it.
    void start(const std::string& script) {
        setup(script);
        // The colour roles of the list box that the screen set-up leaves out.
        scr.mark_color = 1;
        scr.emphasis_color = 4;
        scr.directory_color = 9;
        nums.chosen_menu = 1;
        nums.chosen_item = 1;
    }

    void dir_entries(const std::vector<Dir>& entries) {
        int16 s = 0, n = 0;
        for (const Dir& d : entries) {
            s = DirectoryList::write(++n, DirectoryEntry{make_text<12>(d.name), d.flag == 1});
            ASSERT_EQ(s, 0);
        }
    }
    // count files E001.TXT, E002.TXT, ...
    void numbered_files(int count) {
        std::vector<std::string> names;
        std::vector<Dir> entries;
        for (int i = 1; i <= count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "E%03d.TXT", i);
            names.push_back(name);
        }
        for (const auto& n : names) entries.push_back({n.c_str(), 0});
        dir_entries(entries);
    }
    void files(const std::vector<std::pair<const char*, const char*>>& list) {
        int16 s = 0, n = 0;
        for (const auto& [folder, long_name] : list) {
            FileEntry rec{};
            rec.folder = folder;
            rec.dos_name = "FILE.000";
            rec.long_name = long_name;
            s = FileList::write(++n, rec);
            ASSERT_EQ(s, 0);
        }
        nums.file_count = n;
    }
    bool selected(int16 n) {
        int16 s = 0;
        const Read<FileEntry> got = FileList::read(n);
        s = got.status;
        EXPECT_EQ(s, 0);
        return got.entry.selected;
    }

    // Runs the box; -100 when it was still open at the end of the script.
    int16 box(ListSource& source) {
        int16 result = -5;
        if (!returns([&] { SCRL_BOX(source, result); })) return -100;
        return result;
    }
    int16 dir_box() {
        DirectoryListSource source;
        return box(source);
    }
    // The file list's box chooses no entry: it is left with -1.
    int16 file_box() {
        FileListSource source;
        return box(source);
    }
};

std::string keys(const std::string& names) {
    std::string s;
    std::size_t i = 0;
    while (i < names.size()) {
        std::size_t j = names.find(' ', i);
        if (j == std::string::npos) j = names.size();
        s += "key " + names.substr(i, j - i) + "\n";
        i = j + 1;
    }
    return s;
}

} // namespace

// Twelve entries, five to a row: rows 1-5, 6-10, 11-12. Enter returns the cursor entry.
TEST_F(ListBox, KeysMoveTheCursor) {
    const struct {
        const char* keys;
        int16 result;
    } cases[] = {
        {"Enter", 1},
        {"End Right Enter", 1}, // Right wraps from the last entry to the first
        {"Left Enter", 12},     // and Left from the first to the last
        {"Tab Tab Enter", 3},
        {"End Home Enter", 1},
        {"Down Enter", 6},
        {"Down Down Up Enter", 6},
        {"Up Enter", 1},             // the first row stays
        {"End Down Enter", 12},      // Down on the last row does not wrap
        {"End Left Down Enter", 11}, // nor move along it
        {"Right Right Right Right Right Right Right Right Down Enter", 12}, // 9: to the last
        {"Esc", -1},
        {"Ctrl+C", -1},
        {"F2", listbox::back_to_start},
    };
    for (const auto& c : cases) {
        start(keys(c.keys));
        numbered_files(12);
        EXPECT_EQ(dir_box(), c.result) << c.keys;
    }
}

TEST_F(ListBox, PagesOfRowsTimesColumns) {
    // 300 entries: 5 columns, 22 rows, pages of 110.
    const struct {
        const char* keys;
        int16 result;
    } cases[] = {
        {"PgDn Enter", 111},           {"PgDn PgDn PgDn Enter", 300}, // limited to the list
        {"PgDn PgDn PgUp Enter", 111}, {"End PgUp Enter", 190},       {"PgUp Enter", 1},
        {"Down PgDn Enter", 116},
    };
    for (const auto& c : cases) {
        start(keys(c.keys));
        numbered_files(300);
        EXPECT_EQ(dir_box(), c.result) << c.keys;
    }

    // What the rows show: the title with the count, the first page, after PgDn the next one
    // starting with entry 111 in the first list row, after End the last page.
    start("expect 3 Change Path   300 found\n"
          "expect 5 E001.TXT\nexpect 26 E106.TXT\n"
          "key PgDn\nexpect 5 E111.TXT\nexpect 26 E216.TXT\n"
          "key End\nexpect 26 E296.TXT\nkey Esc\n");
    numbered_files(300);
    EXPECT_EQ(dir_box(), -1);
    EXPECT_TRUE(mtest::script_ok());
}

TEST_F(ListBox, DirectoryEntriesShowTheMarkerAndLeaveTheScreenAsItWas) {
    make_dir(t / "NAMED");
    write_file(t / "NAMED/@DIRNAME.000", header("Named"));
    make_dir(t / "PLAIN");
    // Folders without a descriptor carry the arrow (1Ah, shown as U+2192); the root entry and
    // files do not.
    start("expect 5 \xE2\x86\x92PLAIN         \\             README.TXT\n"
          "key Esc\n");
    dir_entries({{"NAMED", 1}, {"PLAIN", 1}, {"\\", 1}, {"README.TXT", 0}});
    strs.list_marker = '\x1A';
    const auto before = mtest::picture();
    EXPECT_EQ(dir_box(), -1);
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(mtest::picture(), before);
}

TEST_F(ListBox, TypeAheadJumpsToTheTypedName) {
    const std::vector<Dir> names = {{"ALPHA", 1},    {"BETA", 1},  {"DELTA", 1},    {"DOC", 1},
                                    {"DOCUMENT", 1}, {"GAMMA", 0}, {"DOCS.TXT", 0}, {"ZETA", 0}};
    const struct {
        const char* script;
        int16 result;
    } cases[] = {
        {"type d\nkey Enter\n", 3},  // the first D after the cursor
        {"type do\nkey Enter\n", 4}, // "DO" from the cursor entry on
        {"type docu\nkey Enter\n", 5},
        {"type docs\nkey Enter\n", 7},
        {"type d\nkey Right\ntype d\nkey Enter\n", 5}, // another key starts a new text
        {"type dq\nkey Enter\n", 3},                   // not found: the cursor stays
        {"key End\ntype a\nkey Enter\n", 1},           // from the last entry round to the first
    };
    for (const auto& c : cases) {
        start(c.script);
        dir_entries(names);
        EXPECT_EQ(dir_box(), c.result) << c.script;
    }
}

TEST_F(ListBox, TypeAheadInTheFileListMatchesTheLongName) {
    // The first letters of the long name, whatever their case, not the folder that every entry
    // starts with; Enter then marks the entry found.
    const std::vector<std::pair<const char*, const char*>> list = {
        {"C:\\A", "Calc"}, {"C:\\A", "Wine list"}, {"C:\\B", "Writer"}, {"C:\\CAT", "apple"}};
    const struct {
        const char* script;
        int16 marked;
    } cases[] = {
        {"type W\nkey Enter\nkey Esc\n", 2},
        {"type wr\nkey Enter\nkey Esc\n", 3},
        {"type a\nkey Enter\nkey Esc\n", 4},
        {"type c\nkey Enter\nkey Esc\n", 1}, // "C:\CAT" and the rest do not count
        {"type x\nkey Enter\nkey Esc\n", 1}, // not found: the cursor stays
    };
    for (const auto& c : cases) {
        start(c.script);
        files(list);
        EXPECT_EQ(file_box(), -1) << c.script;
        for (int16 n = 1; n <= 4; ++n) EXPECT_EQ(selected(n), n == c.marked) << c.script << n;
    }
}

TEST_F(ListBox, SearchInputFindsUpperCaseNames) {
    // F8 asks for the text; "abc" finds ABC.000 in the directory list. F9 searches again.
    start("key F8\nexpect 14 Search for:\ntype abc\nkey Enter\nkey Enter\n");
    dir_entries({{"ALPHA", 1}, {"XABC", 1}, {"BETA", 0}, {"ABC.000", 0}});
    const int bells = plat::rt::bell_count();
    EXPECT_EQ(dir_box(), 2); // XABC holds "ABC" too
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(plat::rt::bell_count(), bells);

    start("key F8\ntype abc\nkey Enter\nkey F9\nkey Enter\n");
    dir_entries({{"ALPHA", 1}, {"XABC", 1}, {"BETA", 0}, {"ABC.000", 0}});
    EXPECT_EQ(dir_box(), 4);

    // Esc in the input leaves the cursor where it was.
    start("key Right\nkey F8\ntype abc\nkey Esc\nkey Enter\n");
    dir_entries({{"ALPHA", 1}, {"XABC", 1}, {"BETA", 0}, {"ABC.000", 0}});
    EXPECT_EQ(dir_box(), 2);
}

TEST_F(ListBox, SearchInputWithoutMemoryReportsIt) {
    start("move 20 70\nexpect 15 SEA_INPT: Error     8 allocating memory!\nkey Enter\n");
    dir_entries({{"ALPHA", 1}, {"ABC.000", 0}});
    plat::options.fail_alloc = 1; // the save buffer of the input box
    int16 entry = 1;
    DirectoryListSource source;
    ASSERT_TRUE(returns([&] { SEA_INPT(source, true, false, entry); }));
    EXPECT_EQ(entry, -1);
    EXPECT_TRUE(mtest::script_ok());
}

TEST_F(ListBox, FindTextPassesAndPositions) {
    // Directory names: the whole 12 characters are searched.
    dir_entries({{"FOO", 1}, {"ABCDEFGH.XYZ", 0}});
    DirectoryListSource directories;
    int16 entry = 0;
    FINDTEXT(directories, -1, "XYZ", entry);
    EXPECT_EQ(entry, 2);

    // File list: folder, backslash and long name.
    files({{"C:\\GEOWORKS", "Writer Doc"}, {"C:\\GEOS\\DOCS", "Letter"}});
    FileListSource files;
    entry = 0;
    FINDTEXT(files, -1, "S\\Let", entry);
    EXPECT_EQ(entry, 2);
    entry = 2;
    FINDTEXT(files, 1, "C:\\GEOW", entry);
    EXPECT_EQ(entry, 1);
    entry = 1;
    FINDTEXT(files, -1, "Doc", entry); // case counts: "DOCS" is not "Doc"
    EXPECT_EQ(entry, 1);
}

TEST_F(ListBox, FileListMarks) {
    // Enter marks and moves down, wrapping; a click marks the entry under it and the cursor
    // stays there (the next Enter unmarks it again).
    start("key Enter\nkey Enter\nkey Enter\nkey Enter\n"
          "click 7 10\nkey Enter\nkey Esc\n");
    files({{"C:\\A", "One"}, {"C:\\A", "Two"}, {"C:\\A", "Three"}});
    EXPECT_EQ(file_box(), -1);
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_FALSE(selected(1));
    EXPECT_TRUE(selected(2));
    EXPECT_TRUE(selected(3));
    EXPECT_EQ(nums.selected_count, 2);
}

TEST_F(ListBox, FileListEntryText) {
    start("expect 5 C:\\GEOWORKS\\DOCUMENT\\\"Writer Doc\"\nkey Esc\n");
    files({{"C:\\GEOWORKS\\DOCUMENT", "Writer Doc"}});
    EXPECT_EQ(file_box(), -1);
    EXPECT_TRUE(mtest::script_ok());
}

TEST_F(ListBox, MouseOnEntriesScrollBarAndMenu) {
    // Kind 4 entries stand at columns 5, 19, 33, 47, 61; entry 7 is the second of row 6.
    start("click 6 20\n");
    numbered_files(300);
    EXPECT_EQ(dir_box(), 7);

    // Held over an entry the cursor follows; Enter then takes it.
    start("press 6 20\nmove 7 34\nrelease 7 34\n");
    numbered_files(300);
    EXPECT_EQ(dir_box(), 13);

    // The bar in column 79: the down arrow scrolls one row, the track below the slider pages
    // towards the click, the up arrow one row back.
    start("click 26 79\nkey Enter\n");
    numbered_files(300);
    EXPECT_EQ(dir_box(), 6);
    start("click 25 79\nkey Enter\n");
    numbered_files(300);
    EXPECT_EQ(dir_box(), 221);
    start("click 14 79\nexpect 5 E111.TXT\nkey Enter\n");
    numbered_files(300);
    EXPECT_EQ(dir_box(), 111);
    EXPECT_TRUE(mtest::script_ok());
    start("click 26 79\nclick 5 79\nkey Enter\n");
    numbered_files(300);
    EXPECT_EQ(dir_box(), 1);

    // A right click leaves; so does a click on a menu title, which MENU_HIT then reports.
    start("rclick 10 10\n");
    numbered_files(3);
    EXPECT_EQ(dir_box(), -1);
    start("click 1 19\n");
    numbered_files(3);
    EXPECT_EQ(dir_box(), -1);
    EXPECT_EQ(MENU_HIT(), 1);
}

TEST_F(ListBox, HelpPageTwo) {
    start("key F1\nexpect 6 PgUp/PgDn\nkey Esc\nkey Right\nkey Enter\n");
    numbered_files(3);
    EXPECT_EQ(dir_box(), 2);
    EXPECT_TRUE(mtest::script_ok());
}

TEST_F(ListBox, EmptyListTakesOnlyTheKeysThatLeave) {
    start("expect 3 Change Path     0 found\nkey Enter\nkey Down\ntype a\nkey F8\nkey Esc\n");
    EXPECT_EQ(dir_box(), -1);
    EXPECT_TRUE(mtest::script_ok());
}
// The screen while the box is open (the script ends with the box still waiting).
TEST_F(ListBox, ButtonsTitleAndColours) {
    start("move 20 20\n");
    files({{"C:\\A", "One"}, {"C:\\A", "Two"}, {"C:\\A", "Three"}});
    Read<FileEntry> got = FileList::read(2);
    got.entry.selected = true;
    ASSERT_EQ(FileList::write(2, got.entry), 0);
    nums.chosen_menu = 2;
    EXPECT_EQ(file_box(), -100);
    EXPECT_EQ(mtest::text_at(3, 25, 30), "Select Folders/Files     3 fou");
    EXPECT_TRUE(mtest::reads(4, 3, "FILE INFO", scr.text_foreground_color));
    EXPECT_TRUE(mtest::reads(4, 72, "SEARCH", scr.text_foreground_color));
    EXPECT_TRUE(mtest::reads(5, 2, "C:\\A\\\"One\"", scr.text_highlight_color)); // the cursor
    EXPECT_TRUE(mtest::reads(6, 2, "C:\\A\\\"Two\"", scr.mark_color));           // marked
    EXPECT_TRUE(mtest::reads(7, 2, "C:\\A\\\"Three\"", scr.text_foreground_color));

    // The directory list: no FILE INFO button; folders and files in two colours.
    start("move 20 20\n");
    nums.file_count = 3;
    dir_entries({{"\\", 1}, {"FILE.TXT", 0}});
    EXPECT_EQ(dir_box(), -100);
    EXPECT_FALSE(mtest::reads(4, 3, "FILE INFO", scr.text_foreground_color));
    EXPECT_TRUE(mtest::reads(4, 72, "SEARCH", scr.text_foreground_color));
    EXPECT_TRUE(mtest::reads(5, 20, "FILE.TXT", scr.disabled_item_color));
}
