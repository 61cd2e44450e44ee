// The help file reader: the help and text file GLYPHER4.HLP.
//
// 1. The file the build generates (beside the glypher executable): layout, checksum, every
//    page and text the program uses in both languages, the length limits and every fixed-position
//    rule the program puts on a text. These checks are written independently of tools/mkhelp.
// 2. HLPREC, HLPCHECK and HLPCLOSE on a copy of it in a temporary drive.
// 3. The line breaking of the help box (HLPLINES) and the box itself (GY_HELP0) on the headless
//    screen.
#include "ui/helpfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/records.h"
#include "support/temp_drive.h"
#include "ui/helplines.h"
#include "ui/menus_test_env.h"
#include "ui/toolkit.h"

namespace {

constexpr int R = 384, T = 192;

std::string generated_path() {
    return (std::filesystem::path(GLYPHER_BIN).parent_path() / "GLYPHER4.HLP").string();
}

// The generated file, read once.
const std::string& hlp() {
    static const std::string bytes = test_support::read_file(generated_path());
    return bytes;
}
int record_count() {
    return static_cast<int>(hlp().size() / R);
}
std::string record(int k) {
    if (k < 1 || k > record_count()) return std::string(R, ' ');
    return hlp().substr(static_cast<size_t>((k - 1) * R), R);
}
std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
// Page n (1..10) and text n (>= 11) of a language (1 English, 2 German), trimmed.
std::string page(int n, int language) {
    return rtrim(record(2 * n + language));
}
std::string text(int n, int language) {
    return rtrim(record(n + 11).substr(static_cast<size_t>((language - 1) * T), T));
}
// Character p (1-based) of a text, blank beyond its end.
char at(const std::string& s, int p) {
    return p >= 1 && p <= static_cast<int>(s.size()) ? s[static_cast<size_t>(p - 1)] : ' ';
}
bool blank(const std::string& s, int from, int to) {
    for (int p = from; p <= to; ++p)
        if (at(s, p) != ' ') return false;
    return true;
}
const char* lang_name(int language) {
    return language == 1 ? "English" : "German";
}

// Pages and texts that the program uses.
const std::vector<int>& used_pages() {
    static const std::vector<int> v{1, 2, 3, 4, 5, 6};
    return v;
}
const std::vector<int>& used_texts() {
    static const std::vector<int> v = [] {
        std::vector<int> n;
        for (int i = 11; i <= 39; ++i) n.push_back(i);
        for (int i = 41; i <= 99; ++i) n.push_back(i);
        for (int i = 101; i <= 124; ++i) n.push_back(i);
        for (int i = 130; i <= 132; ++i) n.push_back(i);
        for (int i = 140; i <= 157; ++i) n.push_back(i);
        return n;
    }();
    return v;
}

struct GeneratedFile : ::testing::Test {
    void SetUp() override {
        ASSERT_FALSE(hlp().empty())
            << generated_path() << " is missing: it is built with the program (target "
            << "glypher_help, part of 'all')";
    }
};

// The checksum of HLPCHECK, computed here on its own.
std::string checksum_of(const std::string& file) {
    uint32_t sum = 0;
    int records = static_cast<int>(file.size() / R);
    std::string buffer = file.substr(0, R);
    for (int k = 3;; ++k) {
        bool ok = k <= records;
        if (ok) buffer = file.substr(static_cast<size_t>((k - 1) * R), R);
        std::string t = rtrim(buffer);
        for (unsigned char c : t) sum += c;
        if (!ok) break;
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(sum));
    return hex;
}

} // namespace

// ============================================================================ the generated file

TEST_F(GeneratedFile, IsASequenceOf384ByteRecordsHoldingEveryUsedNumber) {
    EXPECT_EQ(hlp().size() % R, 0u);
    // Text 157 is the last one used: record 168.
    EXPECT_GE(record_count(), 157 + 11);
}

TEST_F(GeneratedFile, Record1CarriesTheChecksumOfHlpcheck) {
    std::string stored = record(1).substr(366, 8);
    EXPECT_EQ(stored, checksum_of(hlp()));
    for (char c : stored) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << stored;
}

TEST_F(GeneratedFile, EveryUsedPageAndTextExistsInBothLanguages) {
    for (int language : {1, 2}) {
        for (int n : used_pages())
            EXPECT_FALSE(page(n, language).empty()) << "page " << n << " " << lang_name(language);
        for (int n : used_texts())
            EXPECT_FALSE(text(n, language).empty()) << "text " << n << " " << lang_name(language);
    }
}

TEST_F(GeneratedFile, Text11SharesRecord22WithTheUnusedGermanPage10) {
    // Text 11 is record 22, bytes 1..192 English and 193..384 German.
    EXPECT_EQ(text(11, 1), rtrim(record(22).substr(0, T)));
    EXPECT_EQ(text(11, 2), rtrim(record(22).substr(T, T)));
    // Page 10 in English (record 21) is not used and empty.
    EXPECT_TRUE(page(10, 1).empty());
}

TEST_F(GeneratedFile, Text12InEnglishIsBytes1To192OfRecord23) {
    EXPECT_EQ(text(12, 1), rtrim(record(23).substr(0, T)));
    EXPECT_EQ(text(12, 2), rtrim(record(23).substr(T, T)));
}

TEST_F(GeneratedFile, NoTextHoldsAControlCodeTheScreenActsOn) {
    auto check = [](const std::string& s, bool page, const std::string& what) {
        for (unsigned char c : s) {
            bool bad = c == 0 || c == 7 || c == 8 || c == 9 || c == 10 || (c == 13 && !page);
            EXPECT_FALSE(bad) << what << " holds the code " << int(c);
        }
    };
    for (int language : {1, 2}) {
        for (int n : used_pages()) check(page(n, language), true, "page " + std::to_string(n));
        for (int n : used_texts()) check(text(n, language), false, "text " + std::to_string(n));
    }
}

TEST_F(GeneratedFile, EveryPageFitsTheHelpBoxInBothScreenModes) {
    // Program name "Glypher v4.10": left column 17, right 69, W = 49; 21 lines fit in 640 x 480
    // (rows 6..26), 16 in 640 x 200.
    for (int language : {1, 2})
        for (int n : used_pages()) {
            std::string p = record(2 * n + language);
            HelpLine lines[400];
            int count = HLPLINES(p.data(), static_cast<int16>(rtrim(p).size()), 49, lines, 400);
            EXPECT_LE(count, 16) << "page " << n << " " << lang_name(language);
            EXPECT_NE(rtrim(p).back(), '\r') << "page " << n << " ends with a line break";
        }
}

TEST_F(GeneratedFile, TextsFitTheFieldsTheirCallersTake) {
    struct Limit {
        int first, last, length;
    };
    const Limit limits[] = {
        {11, 11, 95},   {12, 12, 94},   {13, 13, 60},   {14, 14, 52},    {15, 19, 41},
        {20, 20, 78},   {21, 36, 36},   {38, 38, 21},   {41, 45, 32},    {47, 48, 78},
        {51, 51, 24},   {54, 56, 32},   {58, 58, 24},   {59, 60, 32},    {62, 62, 75},
        {63, 67, 45},   {73, 74, 48},   {82, 99, 20},   {101, 101, 42},  {102, 104, 36},
        {106, 107, 78}, {109, 109, 78}, {110, 111, 45}, {114, 114, 100}, {122, 122, 58},
    };
    for (int language : {1, 2})
        for (const Limit& l : limits)
            for (int n = l.first; n <= l.last; ++n)
                EXPECT_LE(text(n, language).size(), static_cast<size_t>(l.length))
                    << "text " << n << " " << lang_name(language);
}

TEST_F(GeneratedFile, ClosingScreenTextsKeepTheirPlaces) {
    for (int language : {1, 2}) {
        // 110: characters 9..13 are replaced by program_version ("4.10 "); the title stays
        // inside the 45 columns of the inner window (columns 17..61) when centred on 80.
        std::string title = text(110, language);
        ASSERT_GE(title.size(), 13u);
        EXPECT_EQ(title.substr(8, 5), "#.## ") << lang_name(language);
        title.replace(8, 5, "4.10 ");
        EXPECT_EQ(title.find('#'), std::string::npos);
        int column = (80 - static_cast<int>(rtrim(title).size())) / 2;
        EXPECT_GE(column, 17);
        EXPECT_LE(column + static_cast<int>(rtrim(title).size()) - 1, 61);
        // 111 at column 17 of rows 12 and 14: at most the 45 inner columns.
        EXPECT_LE(text(111, language).size(), 45u);
        // 112 at column 19 ends before the "NO" at column 38; 113 at column 24 before the
        // "keine Chance" at column 43 (a blank stays between them).
        EXPECT_LE(19 + static_cast<int>(text(112, language).size()) - 1, 36);
        EXPECT_LE(24 + static_cast<int>(text(113, language).size()) - 1, 41);
        // 105 covers the 80 columns of every row.
        EXPECT_GE(text(105, language).size(), 80u);
    }
}

TEST_F(GeneratedFile, FolderDescriptorNotesAreRecognisedByTheIconChange) {
    for (int language : {1, 2}) {
        EXPECT_EQ(text(12, language).substr(0, 26), "@DIRNAME Folder created by")
            << lang_name(language);
        EXPECT_LE(text(12, language).size(), 94u);
    }
}

TEST_F(GeneratedFile, TextsForGeosHeadersArePlainAscii) {
    for (int language : {1, 2})
        for (int n : {11, 12, 114})
            for (unsigned char c : text(n, language))
                EXPECT_TRUE(c >= 32 && c <= 126) << "text " << n << " " << lang_name(language);
}

TEST_F(GeneratedFile, ChangeNoteTemplateHasItsFieldsAtTheirFixedPositions) {
    for (int language : {1, 2}) {
        std::string t = record(114 + 11).substr(static_cast<size_t>((language - 1) * T), 100);
        std::set<int> fields;
        for (int i = 23; i <= 27; ++i) fields.insert(i);
        for (int i = 29; i <= 33; ++i) fields.insert(i);
        for (int i = 38; i <= 42; ++i) fields.insert(i);
        for (int i = 44; i <= 48; ++i) fields.insert(i);
        fields.insert(72);
        fields.insert(73);
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(t[static_cast<size_t>(i)] == '#', fields.count(i) == 1)
                << lang_name(language) << " position " << i;
        // Filled in as the icon change does: old (ABCD, 7), new (WXYZ, -2), year 24.
        std::string note = t;
        note.replace(23, 5, " ABCD");
        note.replace(29, 5, "7    ");
        note.replace(38, 5, " WXYZ");
        note.replace(44, 5, "-2   ");
        note.replace(72, 2, "24");
        EXPECT_NE(note.find("ABCD,7"), std::string::npos) << note;
        EXPECT_NE(note.find("WXYZ,-2"), std::string::npos) << note;
        EXPECT_NE(note.find("2024"), std::string::npos) << note;
        // It is told apart from empty notes and from folder descriptor notes.
        EXPECT_NE(note.substr(0, 22).find_first_not_of(' '), std::string::npos);
        EXPECT_NE(note.substr(0, 26), "@DIRNAME Folder created by");
    }
    // Its first 22 characters are the same in both languages, so a note written in one
    // language is recognised (and renewed) in the other.
    EXPECT_EQ(text(114, 1).substr(0, 22), text(114, 2).substr(0, 22));
}

TEST_F(GeneratedFile, IconListHeaderLinesFollowTheColumnRulesOfTheTextFile) {
    for (int language : {1, 2}) {
        // Line 1: text 122 in columns 1..58, then a blank, the date at 60..67, the time at 69..76;
        // the reader looks for "." at 62 and 65 and ":" at 71 and 74.
        std::string line1 = text(122, language);
        ASSERT_LE(line1.size(), 58u);
        line1.resize(58, ' ');
        line1 += " 22.12.24 10:30:00";
        EXPECT_EQ(at(line1, 62), '.');
        EXPECT_EQ(at(line1, 65), '.');
        EXPECT_EQ(at(line1, 71), ':');
        EXPECT_EQ(at(line1, 74), ':');
        // Lines 2 and 3: every column of the heading reads "Icon ID" + 3 blanks, every column of
        // the rule line "---- -----", so that the reader skips both.
        for (int k = 0; k < 7; ++k) {
            int from = 1 + 11 * k;
            std::string heading, rule;
            for (int i = 0; i < 10; ++i) {
                heading += at(text(123, language), from + i);
                rule += at(text(124, language), from + i);
            }
            EXPECT_EQ(heading, "Icon ID   ") << lang_name(language) << " column " << k + 1;
            EXPECT_EQ(rule, "---- -----") << lang_name(language) << " column " << k + 1;
        }
        EXPECT_LE(text(123, language).size(), 77u);
        EXPECT_LE(text(124, language).size(), 77u);
    }
}

TEST_F(GeneratedFile, FileInfoButtonsLieInTheirClickRanges) {
    // Record 75 is written from column c0 + 1, so character p lies at offset p from c0.
    const int ranges[3][4][2] = {
        {}, {{0, 15}, {53, 56}, {59, 64}, {67, 70}}, {{2, 16}, {45, 50}, {53, 61}, {64, 70}}};
    for (int language : {1, 2}) {
        std::string line = text(75, language);
        for (auto& r : ranges[language])
            EXPECT_FALSE(blank(line, r[0], r[1]))
                << lang_name(language) << ": no button word in offsets " << r[0] << ".." << r[1];
        for (int p = 1; p <= static_cast<int>(line.size()); ++p) {
            bool inside = false;
            for (auto& r : ranges[language]) inside |= p >= r[0] && p <= r[1];
            EXPECT_TRUE(line[static_cast<size_t>(p - 1)] == ' ' || inside)
                << lang_name(language) << ": character " << p << " lies outside every button";
        }
    }
    // The button words of the help pages are those of the line.
    EXPECT_NE(page(3, 1).find("BACK/NEXT"), std::string::npos);
    EXPECT_NE(text(75, 1).find("BACK"), std::string::npos);
    EXPECT_NE(text(75, 1).find("NEXT"), std::string::npos);
    EXPECT_NE(text(75, 1).find("SELECT"), std::string::npos);
    EXPECT_NE(page(3, 1).find("SELECT"), std::string::npos);
}

TEST_F(GeneratedFile, FileInfoLabelsLeaveThePlacesOfTheValuesFree) {
    // Offsets from c0 that the values use, with the blank before each value.
    struct Row {
        int number;
        int blank[2][2];
    };
    const Row rows[] = {
        {76, {{10, 71}, {0, 0}}},   {115, {{10, 43}, {58, 71}}}, {77, {{10, 21}, {45, 71}}},
        {78, {{10, 14}, {45, 71}}}, {79, {{10, 28}, {45, 71}}},  {80, {{10, 28}, {45, 71}}},
        {81, {{10, 71}, {0, 0}}},
    };
    for (int language : {1, 2})
        for (const Row& r : rows) {
            std::string s = text(r.number, language);
            for (auto& b : r.blank) {
                if (b[0] > 0) {
                    EXPECT_TRUE(blank(s, b[0], b[1]))
                        << "text " << r.number << " " << lang_name(language) << " offsets " << b[0]
                        << ".." << b[1];
                }
            }
            EXPECT_TRUE(blank(s, 72, T)) << "text " << r.number;
            EXPECT_FALSE(blank(s, 1, 9)) << "text " << r.number << " has no label";
        }
}

TEST_F(GeneratedFile, OpenErrorMessageOfTheIconListDumpFitsItsBox) {
    for (int language : {1, 2})
        EXPECT_LE(text(120, language).size() + 7 + text(121, language).size(), 76u);
}

// ============================================================================ reading the file

namespace {

struct Reading : ::testing::Test {
    test_support::TempDir dir;
    void SetUp() override {
        HLPCLOSE();
        opt = OptionFlags{};
        nums.language = 1;
        test_support::map_drives(dir.path);
        set_program_dir("C:\\");
    }
    void TearDown() override {
        HLPCLOSE();
        plat::options = plat::Options{};
        plat::dos::reset();
    }
    void set_program_dir(const std::string& d) {
        mtext.program_dir.assign(d);
        scr.program_dir_length = static_cast<int16>(d.size());
    }
    void install(const std::string& bytes, const std::string& sub = "") {
        if (!sub.empty()) test_support::make_dir(dir / sub);
        test_support::write_file(sub.empty() ? dir / "GLYPHER4.HLP" : dir / (sub + "/GLYPHER4.HLP"),
                                 bytes);
    }
};

std::string damaged() {
    std::string s = "Help File Damaged/Besch\x84"
                    "digt";
    s.resize(R, ' ');
    return s;
}

} // namespace

TEST_F(Reading, TheGeneratedFileIsIntact) {
    ASSERT_FALSE(hlp().empty());
    install(hlp());
    EXPECT_TRUE(HLPCHECK());
    EXPECT_TRUE(opt.help_open);
}

TEST_F(Reading, PagesAreWholeRecordsInTheCurrentLanguage) {
    install(hlp());
    EXPECT_EQ(std::string(HLPREC(1).view()), record(3));
    EXPECT_EQ(std::string(HLPREC(6).view()), record(13));
    nums.language = 2;
    EXPECT_EQ(std::string(HLPREC(1).view()), record(4));
    EXPECT_EQ(std::string(HLPREC(6).view()), record(14));
}

TEST_F(Reading, TextsAreHalfRecordsFollowedBy192Blanks) {
    install(hlp());
    std::string blanks(T, ' ');
    EXPECT_EQ(std::string(HLPREC(12).view()), record(23).substr(0, T) + blanks);
    nums.language = 2;
    EXPECT_EQ(std::string(HLPREC(12).view()), record(23).substr(T, T) + blanks);
    EXPECT_EQ(std::string(HLPREC(124).view()), record(135).substr(T, T) + blanks);
}

TEST_F(Reading, ARecordBeyondTheEndIsBlank) {
    install(hlp());
    EXPECT_TRUE(HLPREC(static_cast<int16>(record_count())).is_blank());
    EXPECT_TRUE(HLPREC(900).is_blank());
}

TEST_F(Reading, AMissingFileGivesTheReplacementTextAndIsTriedAgain) {
    EXPECT_EQ(std::string(HLPREC(12).view()), damaged());
    EXPECT_EQ(std::string(HLPREC(1).view()), damaged());
    EXPECT_FALSE(opt.help_open);
    EXPECT_FALSE(HLPCHECK());
    // The open is tried again on every fetch.
    install(hlp());
    EXPECT_EQ(std::string(HLPREC(12).view()).substr(0, T), record(23).substr(0, T));
    EXPECT_TRUE(opt.help_open);
}

TEST_F(Reading, AChangedByteFailsTheCheckButTheTextsStillRead) {
    std::string bytes = hlp();
    bytes[static_cast<size_t>(49 * R + 3)] ^= 0x01; // record 50 (text 39)
    install(bytes);
    EXPECT_FALSE(HLPCHECK());
    EXPECT_TRUE(opt.help_open);
    EXPECT_EQ(std::string(HLPREC(39).view()).substr(0, T), bytes.substr(49 * R, T));
}

TEST_F(Reading, TheLastRecordCountsTwice) {
    // Records 3 and 4 hold "A" and "BC": 65 + (66 + 67) * 2 = 331 = 0000014B.
    std::string file(4 * R, ' ');
    file[2 * R] = 'A';
    file[3 * R] = 'B';
    file[3 * R + 1] = 'C';
    file.replace(366, 8, "0000014B");
    install(file);
    EXPECT_TRUE(HLPCHECK());
    // Trailing blanks are not counted, blanks inside a record are.
    HLPCLOSE();
    file[3 * R + 5] = 'D'; // "BC   D": + (32 * 3 + 68) * 2
    install(file);
    EXPECT_FALSE(HLPCHECK());
    file.replace(366, 8, "00000293");
    install(file);
    HLPCLOSE();
    EXPECT_TRUE(HLPCHECK());
}

TEST_F(Reading, AFileLengthThatIsNoMultipleOf384IgnoresTheTail) {
    std::string file(3 * R, ' ');
    file[2 * R] = 'A'; // record 3 counted twice: 130 = 00000082
    file.replace(366, 8, "00000082");
    install(file + "XYZ");
    EXPECT_TRUE(HLPCHECK());
}

// A file with no record beyond record 2 sums record 1 as the read past the end leaves it: its
// text up to the last non-blank byte, the stored digits included: "%" (37) and the digits
// "000001CA" (421) sum to 458 = 1CAh; zero bytes add nothing.
TEST(HelpChecksum, AFileOfHeaderRecordsOnlySumsRecord1) {
    std::string header(R, '\0');
    header[0] = '%';
    header.replace(366, 8, "000001CA");
    struct Case {
        const char* what;
        std::string file;
        bool intact;
    };
    const Case cases[] = {
        {"empty", "", false},
        {"shorter than a record", header.substr(0, R - 1), false},
        {"record 1 alone", header, true},
        {"record 2 is never counted", header + std::string(R, 'x'), true},
        {"a partial record is no record", header + "xyz", true},
        {"record 3 counts instead", header + std::string(R, ' ') + "A" + std::string(R - 1, ' '),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes(c.file.begin(), c.file.end());
        EXPECT_EQ(help_checksum_ok(bytes), c.intact);
    }
}

TEST_F(Reading, TheNameIsBuiltFromTheProgramFolder) {
    Text<132> name;
    set_program_dir("C:\\TOOLS\\");
    help_file_name(name);
    EXPECT_EQ(name.str(), "C:\\TOOLS\\GLYPHER4.HLP");
    set_program_dir("C:\\TOOLS");
    help_file_name(name);
    EXPECT_EQ(name.str(), "C:\\TOOLS\\GLYPHER4.HLP");
    // program_dir is cut to program_dir_length.
    mtext.program_dir.assign("C:\\TOOLS\\XYZ");
    scr.program_dir_length = 9;
    help_file_name(name);
    EXPECT_EQ(name.str(), "C:\\TOOLS\\GLYPHER4.HLP");
    // No folder (started by a bare name): the current folder.
    set_program_dir("");
    help_file_name(name);
    EXPECT_EQ(name.str(), "GLYPHER4.HLP");
}

TEST_F(Reading, TheFileInASubfolderIsFoundThroughProgramDir) {
    install(hlp(), "tools");
    set_program_dir("C:\\TOOLS\\");
    EXPECT_TRUE(HLPCHECK());
    EXPECT_EQ(std::string(HLPREC(12).view()).substr(0, T), record(23).substr(0, T));
}

TEST_F(Reading, CloseEndsTheOpenStateAndTheNextFetchOpensAgain) {
    install(hlp());
    HLPREC(12);
    EXPECT_TRUE(opt.help_open);
    HLPCLOSE();
    EXPECT_FALSE(opt.help_open);
    EXPECT_EQ(std::string(HLPREC(12).view()).substr(0, T), record(23).substr(0, T));
    EXPECT_TRUE(opt.help_open);
}

// ============================================================================ line breaking

namespace {

std::vector<std::string> break_lines(const std::string& t, int width) {
    HelpLine lines[400];
    int n = HLPLINES(t.data(), static_cast<int16>(rtrim(t).size()), static_cast<int16>(width),
                     lines, 400);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        std::string s;
        if (lines[i].end >= lines[i].start)
            s = t.substr(static_cast<size_t>(lines[i].start - 1),
                         static_cast<size_t>(lines[i].end - lines[i].start + 1));
        for (char& c : s)
            if (c == '\r') c = ' ';
        out.push_back(rtrim(s));
        EXPECT_EQ(lines[i].last, i == n - 1);
    }
    return out;
}

} // namespace

TEST(HelpLines, APageThatFitsIsOneLine) {
    EXPECT_EQ(break_lines("Hello world", 49), (std::vector<std::string>{"Hello world"}));
}

TEST(HelpLines, AnEmptyPageIsOneEmptyLine) {
    EXPECT_EQ(break_lines("", 49), (std::vector<std::string>{""}));
    EXPECT_EQ(break_lines(std::string(384, ' '), 49), (std::vector<std::string>{""}));
}

TEST(HelpLines, LinesBreakAtTheLastBlankWithinReach) {
    EXPECT_EQ(break_lines("aaa bbb ccc", 7), (std::vector<std::string>{"aaa", "bbb ccc"}));
    EXPECT_EQ(break_lines("aaa bbb ccc ddd", 7),
              (std::vector<std::string>{"aaa", "bbb", "ccc ddd"}));
}

TEST(HelpLines, ACarriageReturnBreaksEvenWhenTheLineWouldFit) {
    EXPECT_EQ(break_lines("AB\rCD", 49), (std::vector<std::string>{"AB", "CD"}));
    // Two in a row give an empty line.
    EXPECT_EQ(break_lines("AB\r\rCD", 49), (std::vector<std::string>{"AB", "", "CD"}));
}

TEST(HelpLines, AWordLongerThanTheLineIsBrokenAfterItsFirstCharacter) {
    EXPECT_EQ(break_lines("abcdefghij", 4),
              (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "ghij"}));
}

TEST(HelpLines, OnlyTheLinesThatFitAreStoredButAllAreCounted) {
    HelpLine lines[2];
    std::string t = "a b c d e";
    EXPECT_EQ(HLPLINES(t.data(), 9, 2, lines, 2), 5);
    EXPECT_EQ(lines[0].start, 1);
    EXPECT_EQ(lines[1].start, 3);
}

// ============================================================================ the help box

namespace {

struct HelpBox : mtest::Scripted {
    test_support::TempDir dir;
    void open(const std::string& script, const std::string& file) {
        start(script);
        // The bar laid out behind "Glypher v4.10" (DRW_MBAR): the box spans columns 17..69.
        menu.first_title_column = 17;
        HLPCLOSE();
        opt = OptionFlags{};
        nums.language = 1;
        test_support::map_drives(dir.path);
        mtext.program_dir.assign("C:\\");
        scr.program_dir_length = 3;
        test_support::write_file(dir / "GLYPHER4.HLP", file);
    }
    void TearDown() override {
        HLPCLOSE();
        mtest::Scripted::TearDown();
        plat::dos::reset();
    }
};

// A help file whose English page 1 is the given text.
std::string file_with_page1(const std::string& page1) {
    std::string file(23 * R, ' ');
    file.replace(2 * R, page1.size(), page1);
    return file;
}

} // namespace

TEST_F(HelpBox, AOneLinePageIsOneCentredLineInABoxOfThreeRows) {
    // Rows 5..7; the last (only) line starts at left + 2 + (W - n) / 2 = 17 + 2 + 22 = 41.
    open("expect 6 Hello\nkey Enter\n", file_with_page1("Hello"));
    std::vector<uint8_t> before = mtest::picture();
    ASSERT_TRUE(mtest::returns([] { GY_HELP0(1); }));
    EXPECT_TRUE(mtest::script_ok()) << "the page was not on row 6";
    // The pixels under the box are back.
    EXPECT_EQ(mtest::picture(), before);
}

TEST_F(HelpBox, LinesAreCentredInTheTextArea) {
    // Two lines of W = 49: "aaaa" (not last) at 17 + 1 + (49 - 4) / 2 = 40, "bb" (last) at
    // 17 + 2 + (49 - 2) / 2 = 42.
    open("expect 6 aaaa\nexpect 7 bb\nkey Esc\n", file_with_page1("aaaa\rbb"));
    ASSERT_TRUE(mtest::returns([] { GY_HELP0(1); }));
    EXPECT_TRUE(mtest::script_ok());
}

TEST_F(HelpBox, TheLinesStandInTheColumnsOfTheRule) {
    // The script's dump prints the screen while the box waits; row 6 holds "aaaa" from column
    // 40 and row 7 "bb" from column 42 (see above), the box spans rows 5..8.
    open("dump\nkey Enter\n", file_with_page1("aaaa\rbb"));
    ::testing::internal::CaptureStdout();
    bool returned = mtest::returns([] { GY_HELP0(1); });
    std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(returned);
    std::vector<std::string> rows;
    for (size_t p = 0, q; (q = out.find('\n', p)) != std::string::npos; p = q + 1)
        rows.push_back(out.substr(p, q - p));
    ASSERT_GE(rows.size(), 8u) << out;
    // Column (1-based, in characters) of a text in a dumped row.
    auto column_of = [](const std::string& row, const std::string& what) {
        size_t at = row.find(what);
        if (at == std::string::npos) return -1;
        int column = 1;
        for (size_t i = 0; i < at; ++i)
            if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++column;
        return column;
    };
    EXPECT_EQ(column_of(rows[5], "aaaa"), 40) << rows[5];
    EXPECT_EQ(column_of(rows[6], "bb"), 42) << rows[6];
    EXPECT_LT(column_of(rows[7], "bb"), 0) << rows[7];
}

TEST_F(HelpBox, ARightClickAnywhereClosesIt) {
    open("rclick 20 5\n", file_with_page1("Hello"));
    EXPECT_TRUE(mtest::returns([] { GY_HELP0(1); }));
}

TEST_F(HelpBox, ALeftClickOutsideTheBoxIsIgnoredAndOneOnItClosesIt) {
    // The box covers rows 5..7, its click area rows 5..8 and columns 16..68.
    open("click 20 5\nexpect 6 Hello\nclick 6 30\n", file_with_page1("Hello"));
    EXPECT_TRUE(mtest::returns([] { GY_HELP0(1); }));
    EXPECT_TRUE(mtest::script_ok());
}

TEST_F(HelpBox, OtherKeysAreIgnored) {
    open("key x\nkey Down\nexpect 6 Hello\nkey Esc\n", file_with_page1("Hello"));
    EXPECT_TRUE(mtest::returns([] { GY_HELP0(1); }));
    EXPECT_TRUE(mtest::script_ok());
}

TEST_F(HelpBox, TheGeneratedPage1IsShown) {
    ASSERT_FALSE(hlp().empty());
    open("expect 6 Glypher puts any icon\nkey Enter\n", hlp());
    EXPECT_TRUE(mtest::returns([] { GY_HELP0(1); }));
    EXPECT_TRUE(mtest::script_ok());
}

TEST_F(HelpBox, WithoutMemoryForItsSaveBufferTheBoxReportsAndShowsNothing) {
    // ERR_ALLOC's message box (row 15) is confirmed with Enter; the page never appears.
    open("expect 15 GY_HELP0: Error     8 allocating memory!\nwait 10\nkey Enter\n",
         file_with_page1("Hello"));
    std::vector<uint8_t> before = mtest::picture();
    plat::options.fail_alloc = 1; // the first image allocation from here on
    EXPECT_TRUE(mtest::returns([] { GY_HELP0(1); }));
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(mtest::text_at(6, 41, 5), "     ");
}
