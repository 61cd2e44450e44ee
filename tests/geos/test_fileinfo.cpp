// The file information window: every field of an entry as the window shows it, stepping and
// marking, files that cannot be read, and F5 in the list box.
#include <string>
#include <vector>

#include "geos/fileinfo.h"
#include "geos/geosfile.h"
#include "geos/listsources.h"
#include "ui/listbox.h"
#include "geos_env.h"

using namespace genv;

namespace {

std::string help_text(int n, int language = 1) {
    const std::string file = read_file(generated_help());
    return file.substr(static_cast<std::size_t>((n + 10) * 384 + (language - 1) * 192), 192);
}

void put16(std::string& h, int at, int v) {
    h[static_cast<std::size_t>(at)] = static_cast<char>(v & 0xFF);
    h[static_cast<std::size_t>(at + 1)] = static_cast<char>(v >> 8 & 0xFF);
}

// A header with creator GEOS,12, release 1.2 3-4, the template flag, created 5 March 2001 at
// 14:07:09 (stored with even seconds), the null token and short notes.
std::string full_header() {
    std::string h = header("My File", std::string(4, '\0'), 0);
    h[43] = '\x80';
    put16(h, 44, 1), put16(h, 46, 2), put16(h, 48, 3), put16(h, 50, 4);
    h.replace(62, 4, "GEOS");
    put16(h, 66, 12);
    h.replace(68, 11, "Short notes");
    put16(h, 200, (2001 - 1980) << 9 | 3 << 5 | 5);
    put16(h, 202, 14 << 11 | 7 << 5 | 9 / 2);
    return h;
}

struct Entry {
    std::string folder, dos_name, long_name;
    bool selected = false;
    uint8 attributes = 0;
    int32 size = 0;
};

struct FileInfo : Env {
    void start(const std::string& script) {
        setup(script);
        scr.mark_color = 1;
        scr.emphasis_color = 4;
        scr.directory_color = 9;
        nums.chosen_menu = 2;
        nums.chosen_item = 1;
    }
    void list(const std::vector<Entry>& entries) {
        int16 s = 0, n = 0;
        nums.selected_count = 0;
        for (const Entry& e : entries) {
            FileEntry rec{};
            rec.folder = e.folder;
            rec.dos_name = e.dos_name;
            rec.long_name = e.long_name;
            rec.selected = e.selected;
            rec.attributes = e.attributes;
            rec.size = e.size;
            rec.dos_date = (2026 - 1980) << 9 | 12 << 5 | 22;
            rec.dos_time = 10 << 11 | 30 << 5;
            if (e.selected) ++nums.selected_count;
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
    int16 n = 1, redraw = 0;
    bool saved = false;
    // The window at top row 5 (c0 = 4: labels from column 5, values from 15 and 50).
    bool run() {
        return returns([&] { FILEINFO(5, n, redraw, saved); });
    }
};

std::string expects(std::initializer_list<std::pair<int, std::string>> rows) {
    std::string s;
    for (const auto& [row, text] : rows) s += "expect " + std::to_string(row) + " " + text + "\n";
    return s;
}

} // namespace

TEST_F(FileInfo, ShowsEveryFieldOfTheEntry) {
    start("move 20 70\n" +
          expects({{7, "F1 = HELP"},
                   {9, "Folder:   C:\\WORK"},
                   {10, "Name:     My File"},
                   {10, "DOS name: INFO.000"},
                   {11, "Icon:     <NUL>,0"},
                   {11, "Attributes: -R-A- - -T- "},
                   {12, "Marked:   NO"},
                   {12, "Kind: GEOS system file"},
                   {13, "Created:  05.03.01 14:07:08"},
                   {13, "Creator/release: GEOS,12     1.002   3-004"},
                   {14, "DOS date: 22.12.26 10:30:00"},
                   {14, "Size:   1,234,567"},
                   {15, "Notes:    Short notes"},
                   {17, "  1/  1"}}) +
          "key Esc\n");
    make_dir(t / "WORK");
    write_file(t / "WORK/INFO.000", full_header());
    list({{"C:\\WORK", "INFO.000", "My File", false, 0x21, 1234567}});
    const auto before = mtest::picture();
    ASSERT_TRUE(run());
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(n, 1);
    EXPECT_EQ(redraw, 0);
    EXPECT_TRUE(saved);
    EXPECT_EQ(mtest::picture(), before);
}

TEST_F(FileInfo, StepsRoundTheListAndMarksEntries) {
    // Up from entry 1 shows the last one; Enter marks it; the NEXT button (offsets 67..70 on
    // the button row) wraps to entry 1, Down goes on to entry 2 in a deep folder.
    std::string deep = "C:";
    for (int k = 0; k < 9; ++k) deep += "\\FOLDER0" + std::to_string(k);
    start("key Up\n" + expects({{17, "  3/  3"}, {9, "Folder:   C:\\WORK"}, {12, "Marked:   NO"}}) +
          "key Enter\n" + expects({{12, "Marked:   YES"}}) + "click 7 72\n" +
          expects({{17, "  1/  3"}}) + "key Down\n" +
          expects({{17, "  2/  3"}, {9, "Folder:   ..." + deep.substr(deep.size() - 57)}}) +
          "key Esc\n");
    ASSERT_EQ(deep.size(), 83u);
    make_dir(t / "WORK");
    std::string host = t.path;
    for (int k = 0; k < 9; ++k) make_dir(host += "/FOLDER0" + std::to_string(k));
    write_file(t / "WORK/A.000", full_header());
    write_file(host + "/B.000", full_header());
    write_file(t / "WORK/C.000", full_header());
    list({{"C:\\WORK", "A.000", "A"}, {deep, "B.000", "B"}, {"C:\\WORK\\", "C.000", "C"}});
    ASSERT_TRUE(run());
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(n, 2);
    EXPECT_EQ(redraw, -1);
    EXPECT_TRUE(selected(3));
    EXPECT_EQ(nums.selected_count, 1);
}

TEST_F(FileInfo, AShortFileShowsZerosAndAMissingOneClosesTheWindow) {
    start(expects({{11, "Icon:     <NUL>,0"}, {12, "Kind: No creator"}}) +
          "key Down\nmove 20 70\n" +
          expects({{15, "Error  6416 opening file:"}, {16, "C:\\WORK\\GONE.000"}}) + "key Enter\n");
    make_dir(t / "WORK");
    write_file(t / "WORK/SHORT.000", header("Short", std::string(4, '\0')).substr(0, 70));
    list({{"C:\\WORK", "SHORT.000", "Short"}, {"C:\\WORK", "GONE.000", "Gone"}});
    ASSERT_TRUE(run());
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(n, 2);
}

TEST_F(FileInfo, F5InTheFileListFollowsTheEntriesShown) {
    // The box's cursor on entry 2, F5: the window (rows 9..21) shows entry 2; Down and Enter
    // mark entry 3; after Esc the box has its cursor there and shows the mark.
    start("key Down\nkey F5\n" + expects({{21, "  2/  3"}}) + "key Down\nkey Enter\nkey Esc\n" +
          "key Enter\nkey Esc\n");
    make_dir(t / "WORK");
    for (const char* name : {"A.000", "B.000", "C.000"})
        write_file(t / (std::string("WORK/") + name), full_header());
    list({{"C:\\WORK", "A.000", "A"}, {"C:\\WORK", "B.000", "B"}, {"C:\\WORK", "C.000", "C"}});
    FileListSource source;
    int16 chosen = 0;
    ASSERT_TRUE(returns([&] { SCRL_BOX(source, chosen); }));
    EXPECT_TRUE(mtest::script_ok());
    // Enter in the window marked entry 3; Enter in the box (cursor on 3) took the mark off.
    EXPECT_FALSE(selected(1));
    EXPECT_FALSE(selected(2));
    EXPECT_FALSE(selected(3));
    EXPECT_EQ(nums.selected_count, 0);
}

TEST(FileInfoTexts, SizesNotesKindsAndAttributes) {
    GEOSINIT(); // the GEOS character pairs the notes are translated with
    EXPECT_EQ(INFOSIZE(5), std::string(10, ' ') + "5");
    EXPECT_EQ(INFOSIZE(999), std::string(8, ' ') + "999");
    EXPECT_EQ(INFOSIZE(1005), std::string(6, ' ') + "1,005");
    EXPECT_EQ(INFOSIZE(1234567), "  1,234,567");
    EXPECT_EQ(INFOSIZE(1000000), "  1,000,000");

    struct NoteCase {
        std::string notes;
        std::string lines[3];
    } cases[] = {
        {"Short notes", {"Short notes", "", ""}},
        // No blank: the first character, then one character a line.
        {std::string(70, 'x'), {"x", "x", "x"}},
        // 100 characters without a NUL, broken at the last blank within 60.
        {std::string(50, 'a') + " " + std::string(49, 'b'),
         {std::string(50, 'a') + " ", std::string(49, 'b'), ""}},
        {std::string(59, 'a') + " " + std::string(30, 'b') + " " + std::string(9, 'c'),
         {std::string(59, 'a') + " ", std::string(30, 'b') + " " + std::string(9, 'c'), ""}},
        // GEOS characters become screen characters; bytes after the NUL are no notes.
        {std::string("\x80pfel") + '\0' + "hidden",
         {"\x8E"
          "pfel",
          "", ""}},
    };
    for (const NoteCase& c : cases) {
        std::string notes = c.notes;
        notes.resize(100, '\0');
        std::string lines[3];
        INFONOTE(notes.data(), lines);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(lines[k], c.lines[k]) << c.notes << " line " << k;
    }

    EXPECT_EQ(INFOATTR(0, false), "- - - - - - ");
    EXPECT_EQ(INFOATTR(0x01 | 0x02 | 0x04 | 0x20, true), "-R-A-H-S-T- ");
}

TEST_F(FileInfo, KindsByCreator) {
    const std::string geos = help_text(88).substr(0, 20), folder = help_text(82).substr(0, 20);
    EXPECT_EQ(INFOKIND(make_text<12>("A.000"), "GEOS"), geos);
    EXPECT_EQ(INFOKIND(make_text<12>("A.000"), "geos"), "    Type = ? \"geos\" ");
    EXPECT_EQ(INFOKIND(make_text<12>("@DIRNAME.000"), "GEOS"), folder);
    EXPECT_EQ(INFOKIND(make_text<12>("A.000"), "Glyf"), help_text(98).substr(0, 20));
    EXPECT_EQ(INFOKIND(make_text<12>("A.000"), "\0\0\0\0"), help_text(99).substr(0, 20));
}

TEST_F(FileInfo, AHeldNextButtonRepeatsAfterAPause) {
    // Pressed on NEXT for a second and a half: one step after the pause, then more while it is
    // held; the release adds none.
    start("press 7 72\nwait 150\nrelease 7 72\nwait 5\nkey Esc\n");
    make_dir(t / "WORK");
    std::vector<Entry> entries;
    for (int k = 1; k <= 30; ++k) {
        const std::string name = "F" + std::to_string(k) + ".000";
        write_file(t / ("WORK/" + name), full_header());
        entries.push_back({"C:\\WORK", name, name});
    }
    list(entries);
    ASSERT_TRUE(run());
    EXPECT_GT(n, 3) << n;
    EXPECT_LT(n, 30);
}

TEST_F(FileInfo, F5InTheIconListShowsTheLastFileShown) {
    start("key Down\nkey Esc\nkey F5\n" + expects({{21, "  2/  2"}}) + "key Esc\nkey Esc\n");
    make_dir(t / "WORK");
    write_file(t / "WORK/A.000", full_header());
    write_file(t / "WORK/B.000", full_header());
    list({{"C:\\WORK", "A.000", "A"}, {"C:\\WORK", "B.000", "B"}});
    // The window once, left on entry 2; then F5 in the icon list.
    ASSERT_TRUE(run());
    ASSERT_EQ(n, 2);
    const int16 s = IconList::write(1, IconId{{'I', 'C', 'O', 'N'}, 1});
    ASSERT_EQ(s, 0);
    nums.icon_count = 1;
    // F5 as the icon list's box offers it (its source is in the token layer).
    struct OneIcon : ListSource {
        int16 count() override { return 1; }
        int16 width() override { return 10; }
        bool entry(int16, ListEntry& e) override {
            e.text = "ICON,1";
            return true;
        }
        bool search_text(int16, SearchText&) override { return false; }
        int16 search_width() override { return 10; }
        Text<76>& last_search() override { return text; }
        Entered enter(int16) override { return Entered{}; }
        bool offers_info() override { return nums.file_count > 0; }
        bool info(int16& cursor) override { return LISTINFO(icon_list, cursor); }
        Text<76> text{};
    } source;
    int16 chosen = 0;
    ASSERT_TRUE(returns([&] { SCRL_BOX(source, chosen); }));
    EXPECT_TRUE(mtest::script_ok());
}
