// Reading the screen back as text, in the graphics modes and in text mode.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp437.h"
#include "platform/font.h"
#include "platform/framebuffer.h"
#include "platform/options.h"
#include "platform/platform.h"

namespace {

using namespace plat;

const std::string fffd = "\xEF\xBF\xBD";

// The Unicode characters of a UTF-8 line, one string each.
std::vector<std::string> chars(const std::string& line) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < line.size();) {
        auto b = static_cast<unsigned char>(line[i]);
        std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        out.push_back(line.substr(i, n));
        i += n;
    }
    return out;
}

std::string expected(int code) {
    if (code == 0 || code == 32 || code == 255 || code == 219) return " "; // 219: a uniform cell
    return cp437::utf8(cp437::to_unicode[code]);
}

// True when the glyph of b is the glyph of a with every pixel flipped.
bool inverse(int a, int b, int height) {
    for (int r = 0; r < height; ++r) {
        int ga = height == 16 ? font::glyphs_8x16[a][r] : font::glyphs_8x8[a][r];
        int gb = height == 16 ? font::glyphs_8x16[b][r] : font::glyphs_8x8[b][r];
        if ((ga ^ 0xFF) != gb) return false;
    }
    return true;
}

class ScreenTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        options = Options{};
        fb::reset();
    }
    void TearDown() override { fb::reset(); }
    static void put(int row, int column, int color, std::string_view text) {
        set_text_color(static_cast<int16>(color));
        set_text_position(static_cast<int16>(row), static_cast<int16>(column));
        out_text(text);
    }
};

TEST_F(ScreenTextTest, ReadsBackDrawnTextRowByRow) {
    ASSERT_TRUE(set_video_mode(mode_vga_640x480));
    set_color(8);
    rectangle(true, 0, 0, 639, 479);
    put(2, 3, 10, "Hello, W\x94rld \x10"); // ö and ►
    put(30, 71, 14, "0123456789");
    auto lines = fb::screen_text();
    ASSERT_EQ(lines.size(), 30u);
    for (const auto& l : lines) EXPECT_EQ(chars(l).size(), 80u);
    EXPECT_EQ(lines[1], "  Hello, Wörld ►" + std::string(64, ' '));
    EXPECT_EQ(lines[29], std::string(70, ' ') + "0123456789");
    EXPECT_EQ(lines[0], std::string(80, ' ')); // uniform grey cells
}

// Every code drawn in one colour on another reads back as itself, in both cell sizes, whatever
// the colours (also glyph and background swapped, as for inverse glyph pairs like ▀ and ▄).
TEST_F(ScreenTextTest, EveryCodeReadsBackAsItself) {
    for (int16 mode : {mode_vga_640x480, mode_vga_640x200}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(set_video_mode(mode));
        std::string all;
        for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
        put(1, 1, 15, all); // rows 1..4, on palette index 0
        auto lines = fb::screen_text();
        for (int c = 0; c < 256; ++c)
            EXPECT_EQ(chars(lines[c / 80])[c % 80], expected(c)) << "code " << c;

        // Glyph in 0 on 9: the same cells with the colours swapped through a captured image.
        std::vector<uint8> img(static_cast<std::size_t>(image_size(0, 0, 639, 63)));
        get_image(0, 0, 639, 63, img.data());
        for (std::size_t i = 4; i < img.size(); ++i) img[i] = img[i] ? 0 : 9;
        put_image(0, 64, img.data(), put_copy);
        lines = fb::screen_text();
        const int first_row = mode == mode_vga_640x480 ? 4 : 8;
        for (int c = 0; c < 256; ++c) {
            // A glyph whose inverse is another glyph (▀ and ▄) reads as that one: text output
            // paints its cells' background in palette index 0, so that reading wins.
            int want = c;
            for (int d = 0; d < 256; ++d)
                if (inverse(c, d, mode == mode_vga_640x480 ? 16 : 8)) want = d;
            EXPECT_EQ(chars(lines[first_row + c / 80])[c % 80], expected(want))
                << "swapped code " << c;
        }
    }
}

TEST_F(ScreenTextTest, MixedCellsReadAsReplacementCharacters) {
    ASSERT_TRUE(set_video_mode(mode_vga_640x480));
    put(5, 1, 10, "AAB");
    // The top half of the first A in another colour: a glyph in two colours.
    for (int y = 64; y < 72; ++y)
        for (int x = 0; x < 8; ++x)
            if (fb::pixels()[y * 640 + x] == 10) {
                set_color(11);
                rectangle(true, static_cast<int16>(x), static_cast<int16>(y), static_cast<int16>(x),
                          static_cast<int16>(y));
            }
    // One stray pixel in the second A: two colours, but no glyph.
    set_color(10);
    rectangle(true, 8, 64, 8, 64);
    // The third cell keeps its B; the fourth becomes a uniform block of another colour.
    set_color(12);
    rectangle(true, 24, 64, 31, 79);
    auto c = chars(fb::screen_text()[4]);
    EXPECT_EQ(c[0], fffd);
    EXPECT_EQ(c[1], fffd);
    EXPECT_EQ(c[2], "B");
    EXPECT_EQ(c[3], " ");
}

TEST_F(ScreenTextTest, TextModeReadsTheCells) {
    ASSERT_TRUE(set_video_mode(mode_startup));
    set_bk_color(1);
    clear_screen();
    put(13, 38, 31, "\"NO\" \xDB\xB0"); // blinking, a full block, a shade
    set_bk_color(5);
    put(14, 1, 5, "hidden"); // text in the background colour shows nothing
    auto lines = fb::screen_text();
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[12], std::string(37, ' ') + "\"NO\"  ░" + std::string(36, ' '));
    EXPECT_EQ(lines[13], std::string(80, ' '));
}

TEST_F(ScreenTextTest, ReadingAFullScreenIsFast) {
    ASSERT_TRUE(set_video_mode(mode_vga_640x480));
    std::string line;
    for (int c = 0; c < 80; ++c) line += static_cast<char>(33 + c);
    for (int r = 1; r <= 30; ++r) put(r, 1, 1 + r % 15, line);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) ASSERT_EQ(fb::screen_text()[7].substr(0, 3), "!\"#");
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count();
    EXPECT_LT(ms, 2000) << "20 dumps took " << ms << " ms";
}

} // namespace

// ------------------------------------------------------------------ the text as drawn

// Where the pixels read as a character, the drawn text has the same one.
void expect_layer_agrees_with_pixels() {
    const std::vector<std::string> pixels = fb::screen_text(), drawn = fb::drawn_text();
    ASSERT_EQ(pixels.size(), drawn.size());
    for (std::size_t r = 0; r < pixels.size(); ++r) {
        const auto p = chars(pixels[r]), d = chars(drawn[r]);
        ASSERT_EQ(p.size(), d.size()) << "row " << r + 1;
        for (std::size_t c = 0; c < p.size(); ++c) {
            if (p[c] == " " || p[c] == fffd) continue;
            EXPECT_EQ(d[c], p[c]) << "row " << r + 1 << ", column " << c + 1;
        }
    }
}

std::vector<std::uint8_t> capture(int x1, int y1, int x2, int y2) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(image_size(
        static_cast<int16>(x1), static_cast<int16>(y1), static_cast<int16>(x2),
        static_cast<int16>(y2))));
    get_image(static_cast<int16>(x1), static_cast<int16>(y1), static_cast<int16>(x2),
              static_cast<int16>(y2), image.data());
    return image;
}

TEST_F(ScreenTextTest, TheDrawnTextSurvivesFramesAndMovesWithImages) {
    ASSERT_TRUE(set_video_mode(mode_vga_640x480));
    struct Case {
        const char* what;
        void (*draw)();
        int row;
        const char* text; // the row as drawn, from column 1 (the rest blank)
    };
    const Case cases[] = {
        {"a frame line under the text crosses its cells", [] {
             put(5, 3, 10, "Reading");
             set_color(13);
             rectangle(true, 0, 5 * 16 - 2, 200, 5 * 16 - 1);
         }, 5, "  Reading"},
        {"a frame line over the text crosses its cells", [] {
             put(5, 3, 10, "Jg|");
             set_color(14);
             rectangle(true, 0, 4 * 16, 200, 4 * 16 + 1);
         }, 5, "  Jg|"},
        {"an image of the text put off the cell grid", [] {
             put(1, 2, 2, "Icons");
             const auto image = capture(8, 0, 47, 15);
             set_color(8);
             rectangle(true, 0, 0, 639, 15);
             put_image(9, 3, image.data(), put_copy);
         }, 1, " Icons"},
        {"a box over the text hides it", [] {
             put(7, 1, 10, "Hidden  Seen");
             set_color(8);
             rectangle(true, 0, 6 * 16, 6 * 8 - 1, 7 * 16 - 1);
         }, 7, "        Seen"},
        {"the area under a box put back through a copy of its image", [] {
             put(9, 1, 10, "Under");
             auto saved = capture(0, 8 * 16, 79, 9 * 16 - 1);
             set_color(8);
             rectangle(true, 0, 8 * 16, 79, 9 * 16 - 1);
             put(9, 2, 11, "Box");
             const std::vector<std::uint8_t> copy = saved;
             saved.assign(saved.size(), 0);
             put_image(0, 8 * 16, copy.data(), put_copy);
         }, 9, "Under"},
        {"a text window scrolled up", [] {
             put(11, 1, 10, "Up");
             put(12, 1, 10, "Last");
             set_text_window(11, 1, 12, 80);
             scroll_text_window_up();
         }, 11, "Last"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_bk_color(0);
        clear_screen(clear_all);
        set_text_window(1, 1, 30, 80);
        c.draw();
        std::string row = c.text;
        row.resize(80, ' ');
        EXPECT_EQ(fb::drawn_text()[static_cast<std::size_t>(c.row - 1)], row);
        expect_layer_agrees_with_pixels();
    }
}
