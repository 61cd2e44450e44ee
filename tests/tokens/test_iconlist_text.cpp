// The icon list text file: the columns of ICONLIST.TXT, DUMP_ICL and READ_ICL.
#include "tokens/iconlist_text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/records.h"
#include "geos/geos_env.h"
#include "platform/files.h"
#include "support/write_faults.h"

using mtest::returns;
using mtest::script_ok;
using namespace test_support;

namespace {

IconId icon(const char* token, int16 manufacturer) {
    IconId id{};
    std::memcpy(id.token, token, 4);
    id.manufacturer = manufacturer;
    return id;
}
const IconId null_icon{};

struct IconListText : genv::Env {
    void SetUp() override {}
    void start(const std::string& script = "") {
        setup(script);
        mtext.yes_word.assign("YES");
        mtext.no_word.assign("NO");
    }
    void set_list(const std::vector<IconId>& icons) {
        int16 s = 0;
        for (std::size_t k = 0; k < icons.size(); ++k) {
            s = IconList::write(static_cast<int16>(k + 1), icons[k]);
            ASSERT_EQ(s, 0);
        }
        nums.icon_count = static_cast<int16>(icons.size());
    }
    std::vector<IconId> list() {
        std::vector<IconId> out;
        int16 s = 0;
        for (int16 k = 1; k <= nums.icon_count; ++k) {
            const Read<IconId> got = IconList::read(k);
            s = got.status;
            EXPECT_EQ(s, 0);
            out.push_back(got.entry);
        }
        return out;
    }
};

std::string id_text(const IconId& id) {
    return std::string(id.token, 4) + "," + std::to_string(id.manufacturer);
}
std::vector<std::string> texts(const std::vector<IconId>& icons) {
    std::vector<std::string> out;
    for (const auto& i : icons) out.push_back(id_text(i));
    return out;
}

// The lines of a text file, without their CR LF (every line must have one).
std::vector<std::string> lines_of(const std::string& file) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < file.size()) {
        std::size_t end = file.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "line without CR LF";
        if (end == std::string::npos) break;
        out.push_back(file.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

const std::string rule =
    "---- ----- ---- ----- ---- ----- ---- ----- ---- ----- ---- ----- ---- -----";
const std::string headings =
    "Icon ID    Icon ID    Icon ID    Icon ID    Icon ID    Icon ID    Icon ID";

// Del keys that empty the start of the folder field (the cursor starts on its first cell).
std::string clear(int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += "key Del\n";
    return s;
}

} // namespace

TEST(IconListColumns, ColumnsOfOneIcon) {
    struct Case {
        IconId id;
        const char* column;
    } cases[] = {
        {icon("ABCD", 7), "ABCD,7    "},      {null_icon, "<NUL>,0   "},
        {icon("ABCD", -12345), "ABCD,12345"}, {icon("ABCD", -9998), "ABCD,-9998"},
        {icon("Az z", 32767), "Az z,32767"},
    };
    for (const Case& c : cases) {
        Text<10> column;
        iconlist_text::icon_column(c.id, column);
        EXPECT_EQ(column.view(), c.column);
    }
}

TEST(IconListColumns, ReadingAColumn) {
    IconId id;
    ASSERT_TRUE(iconlist_text::column_icon("ABCD,7    ", id));
    EXPECT_EQ(id_text(id), "ABCD,7");
    ASSERT_TRUE(iconlist_text::column_icon("<NUL>,0   ", id));
    EXPECT_EQ(std::memcmp(&id.token, null_icon.token, 4), 0);
    EXPECT_EQ(id.manufacturer, 0);
    ASSERT_TRUE(iconlist_text::column_icon("ABCD,12345", id));
    EXPECT_EQ(id.manufacturer, 12345);
    ASSERT_TRUE(iconlist_text::column_icon("AB        ", id));
    EXPECT_EQ(id_text(id), "AB  ,0");
    ASSERT_TRUE(iconlist_text::column_icon("ABCD;-5   ", id)); // the separator is not looked at
    EXPECT_EQ(id_text(id), "ABCD,-5");
    ASSERT_TRUE(iconlist_text::column_icon("ABCD,1x   ", id));
    EXPECT_EQ(id.manufacturer, 0);
    for (const char* skipped : {"          ", "Icon ID   ", "---- -----"})
        EXPECT_FALSE(iconlist_text::column_icon(skipped, id)) << skipped;
}

TEST_F(IconListText, DumpIntoTheRootWritesTheWholeLayout) {
    // The preset folder is C:\ (drive and folder); it is asked as "C:" and the file goes into
    // the root. Eight icons give two icon lines, the second with one column only.
    start("key Enter\nexpect 19 Is \"C:\" OK?\ntype y\n");
    set_list({null_icon, icon("ABCD", 7), icon("ABCD", -12345), icon("WXYZ", -1), icon("ab c", 0),
              icon("QRST", 32767), icon("ZZZZ", 100), icon("LAST", 8)});
    ASSERT_TRUE(returns([] { DUMP_ICL(); }));
    EXPECT_TRUE(script_ok());
    const auto lines = lines_of(read_file(t / "ICONLIST.TXT"));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Glypher 4.10 - icon list of the GEOS token database        22.12.26 "
                        "10:30:00");
    EXPECT_EQ(lines[0].substr(59, 8), "22.12.26");
    EXPECT_EQ(lines[1], headings);
    EXPECT_EQ(lines[2], rule);
    EXPECT_EQ(lines[3], "<NUL>,0    ABCD,7     ABCD,12345 WXYZ,-1    ab c,0     QRST,32767 "
                        "ZZZZ,100");
    EXPECT_EQ(lines[4], "LAST,8");
    EXPECT_EQ(lines[5], rule);
}

TEST_F(IconListText, DumpIntoAFolderTypedWithABackslash) {
    // C:\TMP\ writes C:\TMP\ICONLIST.TXT. With no icons the file is created empty.
    make_dir(t / "TMP");
    start(clear(3) + "type c:\\tmp\\\nkey Enter\nexpect 19 Is \"C:\\TMP\" OK?\ntype y\n");
    nums.icon_count = 0;
    ASSERT_TRUE(returns([] { DUMP_ICL(); }));
    EXPECT_TRUE(script_ok());
    EXPECT_TRUE(std::filesystem::exists(t / "TMP/ICONLIST.TXT"));
    EXPECT_EQ(read_file(t / "TMP/ICONLIST.TXT"), "");
}

TEST_F(IconListText, AFileNameIsNoFolderAndAnExistingListIsReplacedOnlyOnYes) {
    // Typing the name of a file shows text 118, the name, text 119 and offers the input again;
    // then the root, where ICONLIST.TXT exists: No keeps the old file.
    write_file(t / "NOTE.TXT", "x");
    write_file(t / "ICONLIST.TXT", "old list");
    start("key End\ntype NOTE.TXT\nkey Enter\nexpect 19 \"C:\\NOTE.TXT\" is a file, not a folder.\n"
          "key Enter\nkey Home\n" +
          clear(12) +
          "type C:\\\nkey Enter\ntype y\n"
          "expect 19 ICONLIST.TXT is already there. Replace it?\ntype n\n");
    set_list({icon("ABCD", 7)});
    ASSERT_TRUE(returns([] { DUMP_ICL(); }));
    EXPECT_TRUE(script_ok());
    EXPECT_EQ(read_file(t / "ICONLIST.TXT"), "old list");

    // Yes replaces it.
    TearDown();
    start("key Enter\ntype y\ntype y\n");
    set_list({icon("ABCD", 7)});
    ASSERT_TRUE(returns([] { DUMP_ICL(); }));
    const auto lines = lines_of(read_file(t / "ICONLIST.TXT"));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "ABCD,7");
}

TEST_F(IconListText, ACreateErrorIsReported) {
    // A folder that does not exist: text 120, the code with five digits, text 121.
    start(clear(3) + "type C:\\NOWHERE\nkey Enter\ntype y\n"
                     "expect 19 Error 06416 while creating ICONLIST.TXT.\nkey Enter\n");
    set_list({icon("ABCD", 7)});
    ASSERT_TRUE(returns([] { DUMP_ICL(); }));
    EXPECT_TRUE(script_ok());
}

TEST_F(IconListText, AFailedReplacementKeepsTheOldListAndSaysSo) {
    struct Case {
        const char* what;
        bool read_only;     // the old file has no write permission
        int64_t fail_after; // bytes written before the disk is full, or -1
        const char* message;
    } cases[] = {
        {"disk full", false, 100, "Error 06405 while creating ICONLIST.TXT."},
        {"read-only", true, -1, "Error 06413 while creating ICONLIST.TXT."},
    };
    for (const Case& c : cases) {
        write_file(t / "ICONLIST.TXT", "old list");
        ::chmod((t / "ICONLIST.TXT").c_str(), c.read_only ? 0444 : 0644);
        start(std::string("key Enter\ntype y\ntype y\nexpect 19 ") + c.message +
              (c.read_only ? "" : "\nexpect 20 The old ICONLIST.TXT is kept.") + "\nkey Enter\n");
        std::vector<IconId> many(50, icon("ABCD", 7));
        set_list(many);
        write_faults::fail_writes_after(c.fail_after, ENOSPC);
        ASSERT_TRUE(returns([] { DUMP_ICL(); })) << c.what;
        write_faults::fail_writes_after(-1, 0);
        EXPECT_TRUE(script_ok()) << c.what;
        EXPECT_EQ(read_file(t / "ICONLIST.TXT"), "old list") << c.what;
        for (const auto& e : std::filesystem::directory_iterator(t.path))
            EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << e.path();
        TearDown();
    }
}

TEST_F(IconListText, ADumpReadsBackAsTheSameSortedList) {
    const std::vector<IconId> icons = {
        null_icon,        icon("ABCD", 7), icon("ABCD", -12345), icon("\x81x\xE1y", 5),
        icon("WXYZ", -1), icon("a b ", 0), icon("QRST", 32767),  icon("LAST", 8),
        icon("9999", 9)};
    start("key Enter\ntype y\n");
    set_list(icons);
    ASSERT_TRUE(returns([] { DUMP_ICL(); }));

    // Unattended: no question. The selection stays; the count of icon list records is not reset.
    TearDown();
    start();
    set_list({icon("OLD1", 1), icon("OLD2", 2), icon("OLD3", 3), icon("OLD4", 4), icon("OLD5", 5),
              icon("OLD6", 6), icon("OLD7", 7), icon("OLD8", 8), icon("OLD9", 9),
              icon("OLDA", 10)});
    nums.selected_icon_index = 10;
    strs.selected_icon = icon("OLDA", 10);
    READ_ICL(true);
    std::vector<IconId> expected = icons;
    expected[2].manufacturer = 12345; // written without its sign
    EXPECT_EQ(texts(list()), texts(expected));
    EXPECT_TRUE(opt.icons_sorted);
    EXPECT_EQ(nums.selected_icon_index, 10);
    EXPECT_EQ(nums.swap_count[icon_list], 10);
}

TEST_F(IconListText, TheQuestionNamesTheDateAndNoKeepsTheList) {
    write_file(t / "ICONLIST.TXT",
               std::string(58, 'x') + " 01.02.03 04:05:06\r\n" + headings + "\r\nAB\r\n");
    start("expect 12 Read ICONLIST.TXT (from 01.02.03 04:05:06)?\ntype n\n");
    set_list({icon("KEEP", 1)});
    ASSERT_TRUE(returns([] { READ_ICL(false); }));
    EXPECT_TRUE(script_ok());
    EXPECT_EQ(texts(list()), std::vector<std::string>{"KEEP,1"});
    EXPECT_FALSE(opt.icons_sorted);

    // Yes reads it: a column of only AB gives the token AB and two blanks, manufacturer 0.
    TearDown();
    start("type y\n");
    ASSERT_TRUE(returns([] { READ_ICL(false); }));
    EXPECT_EQ(texts(list()), std::vector<std::string>{"AB  ,0"});
}

TEST_F(IconListText, AForeignFileIsIgnoredAndTheProgramFolderIsTheFallback) {
    // A first line without date and time marks: nothing is read, nothing is asked.
    write_file(t / "ICONLIST.TXT", "Glypher icon list\r\nABCD,1\r\n");
    start();
    set_list({icon("KEEP", 1)});
    READ_ICL(false);
    EXPECT_EQ(texts(list()), std::vector<std::string>{"KEEP,1"});

    // No list in the current folder: the one in the program folder is read.
    std::filesystem::remove(t / "ICONLIST.TXT");
    write_file(t / "PROG/ICONLIST.TXT", std::string(61, ' ') + ".\r\nABCD,1     EFGH,2\r\n");
    READ_ICL(true);
    EXPECT_EQ(texts(list()), (std::vector<std::string>{"ABCD,1", "EFGH,2"}));
}
