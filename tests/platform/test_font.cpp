// The generated screen font and its generator.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "platform/font.h"

namespace {

namespace fs = std::filesystem;

// Two groups of tests share these helpers. The first checks the compiled-in glyph tables directly:
// which codes are blank, that the rest are distinct, and that line characters reach the cell
// edges. The second builds small PSF fonts from computed rows, runs the generator on them as a
// separate process and reads its output back as text. Since the rows are computed from code,
// height and salt, the expected table can be worked out again in the test and shows which font
// each glyph came from.
template <int H> bool blank(const std::uint8_t (&g)[H]) {
    for (auto r : g)
        if (r) return false;
    return true;
}

TEST(Font, EveryCodeHasAGlyphExceptTheBlankOnes) {
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        bool want_blank = c == 0 || c == 32 || c == 255;
        // The row count is deduced from the array type, so one helper serves both the 16-row and
        // the 8-row table.
        EXPECT_EQ(blank(font::glyphs_8x16[c]), want_blank);
        EXPECT_EQ(blank(font::glyphs_8x8[c]), want_blank);
    }
}

// The screen is read back cell by cell, so no two codes may look the same.
TEST(Font, NoTwoCodesShareAGlyph) {
    // The key is the full list of rows, the value the first code that used it. The blank codes 0,
    // 32 and 255 are left out below because they would collide with each other.
    std::map<std::vector<std::uint8_t>, int> seen16, seen8;
    for (int c = 1; c < 255; ++c) {
        if (c == 32) continue;
        // On a duplicate, emplace inserts nothing and returns the existing entry, so the failure
        // message can name both codes.
        auto [a, fresh16] = seen16.emplace(
            std::vector<std::uint8_t>(font::glyphs_8x16[c], font::glyphs_8x16[c] + 16), c);
        EXPECT_TRUE(fresh16) << "8x16 codes " << a->second << " and " << c;
        auto [b, fresh8] = seen8.emplace(
            std::vector<std::uint8_t>(font::glyphs_8x8[c], font::glyphs_8x8[c] + 8), c);
        EXPECT_TRUE(fresh8) << "8x8 codes " << b->second << " and " << c;
    }
}

// Frames drawn from line characters only join up when the strokes reach the cell edges.
TEST(Font, LineCharactersReachTheCellEdges) {
    // Any lit pixel in the first and last row is enough; the column is not checked.
    auto check = [](const std::uint8_t* g, int h, int code) {
        SCOPED_TRACE(testing::Message() << "code " << code << " height " << h);
        EXPECT_NE(g[0], 0) << "top";
        EXPECT_NE(g[h - 1], 0) << "bottom";
    };
    for (int c : {179, 180, 186, 195, 197, 204, 206}) {
        check(font::glyphs_8x16[c], 16, c);
        check(font::glyphs_8x8[c], 8, c);
    }
    for (int c : {196, 205, 194, 193, 197}) { // some row runs from the left to the right edge
        bool full16 = false, full8 = false;
        for (auto r : font::glyphs_8x16[c]) full16 |= r == 0xFF;
        for (auto r : font::glyphs_8x8[c]) full8 |= r == 0xFF;
        EXPECT_TRUE(full16) << c;
        EXPECT_TRUE(full8) << c;
    }
    for (auto r : font::glyphs_8x16[219]) EXPECT_EQ(r, 0xFF);
}

// ---------------------------------------------------------------- the generator

std::string mkfont_path() {
    // The generator lies in the build tree's tools folder, beside bin/ of the program.
    return (fs::path(GLYPHER_BIN).parent_path().parent_path() / "tools" / "mkfont").string();
}

// Returns the exit code of the command and puts what it wrote to standard error into err. The
// shell redirects that stream to a temporary file, named by process id so that test processes
// running in parallel don't share it.
int run(const std::string& command, std::string& err) {
    std::string out_file =
        (fs::temp_directory_path() / ("mkfont-err-" + std::to_string(getpid()))).string();
    int rc = std::system((command + " 2>" + out_file).c_str());
    std::ifstream in(out_file);
    std::stringstream ss;
    ss << in.rdbuf();
    err = ss.str();
    fs::remove(out_file);
    // std::system returns a wait status, not the exit code itself. A command ended by a signal has
    // no exit code and gives -1.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Low byte first, as PSF files store their numbers: 0x1234 becomes 34 12.
void put16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void put32(std::string& s, unsigned v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// A PSF1 font (gzread reads files that are not compressed as they are).
void write_psf1(const fs::path& path, int height,
                const std::vector<std::pair<std::vector<std::uint8_t>, std::vector<char32_t>>>& g) {
    std::string s = {0x36, 0x04, 0x02, static_cast<char>(height)};
    // This font kind has a fixed 256 glyphs, so a shorter list is padded with zero rows. The
    // padding glyphs get an empty character list in the next loop, just the 0xFFFF that ends each
    // list.
    for (int i = 0; i < 256; ++i)
        for (int r = 0; r < height; ++r)
            s += static_cast<char>(i < static_cast<int>(g.size()) ? g[i].first[r] : 0);
    for (int i = 0; i < 256; ++i) {
        if (i < static_cast<int>(g.size()))
            for (char32_t ch : g[i].second) put16(s, static_cast<unsigned>(ch));
        put16(s, 0xFFFF);
    }
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // generator is started.
    std::ofstream(path, std::ios::binary) << s;
}

void write_psf2(const fs::path& path, int height,
                const std::vector<std::pair<std::vector<std::uint8_t>, std::vector<char32_t>>>& g) {
    std::string s = "\x72\xb5\x4a\x86";
    // Version, header size, the flag for a character table, and glyph count. The next line adds
    // bytes per glyph, height and width; at 8 pixels wide a row is one byte, so the first two are
    // equal.
    put32(s, 0), put32(s, 32), put32(s, 1), put32(s, static_cast<unsigned>(g.size()));
    put32(s, static_cast<unsigned>(height)), put32(s, static_cast<unsigned>(height)), put32(s, 8);
    for (const auto& [rows, chars] : g)
        for (int r = 0; r < height; ++r) s += static_cast<char>(rows[r]);
    for (const auto& [rows, chars] : g) {
        for (char32_t ch : chars) s += cp437::utf8(ch);
        // Every glyph carries this sequence, so a reader that took its A as a single character
        // would see all of them claim code 65.
        s += "\xFE\x41\xCC\x88"; // a sequence (A + combining diaeresis), which is skipped
        s += '\xFF';
    }
    std::ofstream(path, std::ios::binary) << s;
}

// Setting the lowest bit keeps every row nonzero, so the glyph never counts as blank. Code 65 with
// salt 3 gives 65, 69, 71 and so on; with salt 7 the second row is 73, which tells the fonts
// apart.
std::vector<std::uint8_t> synthetic(int code, int height, int salt) {
    std::vector<std::uint8_t> rows(height);
    for (int r = 0; r < height; ++r)
        rows[r] = static_cast<std::uint8_t>(((code + r * salt) | 1) & 0xFF);
    return rows;
}

// The glyph rows and the source of each code in one table of the generated file.
struct Table {
    std::map<int, std::vector<int>> rows;
    std::map<int, std::string> source;
};
// Table names switch the current table, and matching lines before the first name are ignored. The
// words "8x16 glyph halved" in a source note don't switch it, since the search is for
// "glyphs_8x16".
std::array<Table, 2> parse_generated(const std::string& text) {
    std::array<Table, 2> t;
    std::regex line(
        R"(\{([0-9a-fx,]+)\}, // +(\d+) U\+[0-9A-F]+ .*?, ((?:8x16 glyph halved, )?from .*|blank)$)");
    int which = -1;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (l.find("glyphs_8x16") != std::string::npos) which = 0;
        if (l.find("glyphs_8x8") != std::string::npos) which = 1;
        std::smatch m;
        if (which < 0 || !std::regex_search(l, m, line)) continue;
        int code = std::stoi(m[2]);
        std::vector<int> rows;
        std::stringstream bytes(m[1]);
        for (std::string b; std::getline(bytes, b, ',');) rows.push_back(std::stoi(b, nullptr, 16));
        t[which].rows[code] = rows;
        t[which].source[code] = m[3];
    }
    return t;
}

class MkfontTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(mkfont_path())) GTEST_SKIP() << "no generator at " << mkfont_path();
        dir = fs::temp_directory_path() / ("glypher-mkfont-" + std::to_string(getpid()));
        // Clears leftovers of an earlier process that had the same id.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(MkfontTest, CombinesFontsInPriorityOrderAndDerivesMissing8x8Glyphs) {
    using Glyphs = std::vector<std::pair<std::vector<std::uint8_t>, std::vector<char32_t>>>;
    Glyphs main16, extra16, main8;
    for (int c = 1; c < 255; ++c) {
        if (c == 32) continue;
        char32_t ch = cp437::to_unicode[c];
        // Skipping here also keeps both codes out of the 8 x 8 font.
        if (c == 16 || c == 30) continue; // ► missing; ▲ shares the glyph of ↑ below
        std::vector<char32_t> chars{ch};
        if (c == 24) chars.push_back(cp437::to_unicode[30]);
        main16.push_back({synthetic(c, 16, 3), chars});
        if (c != 158) main8.push_back({synthetic(c, 8, 5), {ch}}); // ₧ missing in 8 x 8
    }
    for (int c : {16, 24, 30}) extra16.push_back({synthetic(c, 16, 7), {cp437::to_unicode[c]}});
    write_psf2(dir / "Uni2-VGA16.psf.gz", 16, main16);
    write_psf1(dir / "FullGreek-VGA16.psf.gz", 16, extra16);
    write_psf1(dir / "Uni2-VGA8.psf.gz", 8, main8);

    std::string err;
    fs::path out = dir / "font_data.cpp";
    ASSERT_EQ(run(mkfont_path() + " " + dir.string() + " " + out.string(), err), 0) << err;
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    auto t = parse_generated(ss.str());
    // One entry per code must exist before the lookups below, because operator[] would quietly add
    // an empty one for a missing code.
    ASSERT_EQ(t[0].rows.size(), 256u);
    ASSERT_EQ(t[1].rows.size(), 256u);

    auto as_ints = [](const std::vector<std::uint8_t>& v) {
        return std::vector<int>(v.begin(), v.end());
    };
    EXPECT_EQ(t[0].rows[65], as_ints(synthetic(65, 16, 3)));
    EXPECT_EQ(t[0].source[65], "from Uni2-VGA16");
    EXPECT_EQ(t[0].rows[16], as_ints(synthetic(16, 16, 7))); // from the second font
    EXPECT_EQ(t[0].source[16], "from FullGreek-VGA16");
    // A glyph lent to two characters is taken for neither from that font.
    EXPECT_EQ(t[0].source[24], "from FullGreek-VGA16");
    EXPECT_EQ(t[0].source[30], "from FullGreek-VGA16");
    EXPECT_EQ(t[0].source[32], "blank");
    EXPECT_EQ(t[0].rows[32], std::vector<int>(16, 0));
    EXPECT_EQ(t[0].rows[255], std::vector<int>(16, 0));

    EXPECT_EQ(t[1].rows[65], as_ints(synthetic(65, 8, 5)));
    // Missing in 8 x 8, or in the Greek block: rows of the 8 x 16 glyph OR-ed in pairs.
    for (int c : {158, 226}) {
        SCOPED_TRACE(c);
        // The 8 x 8 font does hold a glyph for 226, so this also shows that it is passed over in
        // favour of the halved one.
        auto g = synthetic(c, 16, 3);
        std::vector<int> halved;
        // For code 158 the first two rows are 159 and 161, which combine to 191.
        for (int r = 0; r < 8; ++r) halved.push_back(g[2 * r] | g[2 * r + 1]);
        EXPECT_EQ(t[1].rows[c], halved);
        EXPECT_NE(t[1].source[c].find("halved"), std::string::npos);
    }
}

TEST_F(MkfontTest, FailsWithTheCodesItCouldNotFind) {
    using Glyphs = std::vector<std::pair<std::vector<std::uint8_t>, std::vector<char32_t>>>;
    Glyphs some;
    for (int c = 1; c < 255; ++c)
        if (c != 32 && c != 225) some.push_back({synthetic(c, 16, 3), {cp437::to_unicode[c]}});
    for (auto& [rows, chars] : some)
        if (chars[0] == U'A') rows.assign(16, 0); // a blank glyph counts as none
    // The only font in the folder, so nothing else can supply the two codes: 225 is absent and 65
    // is blank.
    write_psf2(dir / "Uni2-VGA16.psf.gz", 16, some);
    std::string err;
    fs::path out = dir / "font_data.cpp";
    EXPECT_EQ(run(mkfont_path() + " " + dir.string() + " " + out.string(), err), 1);
    EXPECT_NE(err.find("65 (U+0041 A)"), std::string::npos) << err;
    EXPECT_NE(err.find("225 (U+00DF ß)"), std::string::npos) << err;
    // SetUp made the folder empty, so a file here could only come from this failed run.
    EXPECT_FALSE(fs::exists(out));
}

} // namespace
