// The video services: modes, drawing primitives, text output, images, palette, allocation and
// screenshots, checked pixel by pixel on the framebuffer.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/framebuffer.h"
#include "platform/options.h"
#include "platform/platform.h"

namespace {

using namespace plat;

// Each test starts from default options, a reset framebuffer and 640x480, and judges drawing calls
// by reading the framebuffer back. The helpers take the width and cell height from the current
// frame, so they stay right after a test changes the mode.
class VideoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The options must be back at their defaults before the mode is set, because some of them
        // make set_video_mode refuse. A failed assertion here skips the test body.
        options = Options{};
        fb::reset();
        ASSERT_TRUE(set_video_mode(mode_vga_640x480));
    }
    void TearDown() override {
        // options is shared by all tests in the process, so a limit left set here would reach
        // later ones.
        options = Options{};
        fb::reset();
    }
    // One byte per pixel, row by row: at width 640, (3, 2) is byte 2 * 640 + 3 = 1283. There is no
    // range check, so callers must stay inside the frame.
    static int px(int x, int y) { return fb::pixels()[y * fb::frame().width + x]; }
    // Number of pixels of colour c in the inclusive rectangle.
    static int count(int c, int x1 = 0, int y1 = 0, int x2 = -1, int y2 = -1) {
        // A negative right or bottom edge means the last column or row. It is resolved here and
        // not in the default argument because the frame size depends on the mode.
        if (x2 < 0) x2 = fb::frame().width - 1;
        if (y2 < 0) y2 = fb::frame().height - 1;
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += px(x, y) == c;
        return n;
    }
    // The pattern of colour c in a rectangle as text rows, '#' for c and '.' otherwise.
    static std::vector<std::string> pattern(int c, int x1, int y1, int x2, int y2) {
        std::vector<std::string> rows;
        for (int y = y1; y <= y2; ++y) {
            std::string r;
            for (int x = x1; x <= x2; ++x) r += px(x, y) == c ? '#' : '.';
            rows.push_back(r);
        }
        return rows;
    }
    // Checks that the cell at 1-based (row, column) shows code in fg on bg.
    static void expect_cell(int row, int column, int code, int fg, int bg) {
        const auto& f = fb::frame();
        // The glyph table follows the cell height, one byte per pixel row; code indexes it
        // directly and must be a valid character code.
        const std::uint8_t* g =
            f.cell_height == 8 ? font::glyphs_8x8[code] : font::glyphs_8x16[code];
        for (int r = 0; r < f.cell_height; ++r)
            for (int b = 0; b < 8; ++b) {
                // Bit 0x80 is the leftmost pixel, so a row byte of 0x18 gives foreground at b = 3
                // and b = 4 only.
                int want = (g[r] & (0x80 >> b)) ? fg : bg;
                // The assertion stops at the first wrong pixel, so a bad cell gives one message
                // and not up to 128. It leaves only this helper; the calling test goes on.
                ASSERT_EQ(px((column - 1) * 8 + b, (row - 1) * f.cell_height + r), want)
                    << "cell " << row << "," << column << " pixel row " << r << " bit " << b;
            }
    }
};

// ---------------------------------------------------------------- modes and configuration

TEST_F(VideoTest, StartsInTextModeAndSetsTheGraphicsModes) {
    // Undoes the graphics mode set in SetUp, so that the state after a bare reset can be seen.
    fb::reset();
    EXPECT_TRUE(fb::frame().text_mode);
    EXPECT_EQ(fb::frame().width, 640);
    EXPECT_EQ(fb::frame().height, 400);
    VideoConfig c = get_video_config();
    EXPECT_EQ(c.mode, mode_text80);
    EXPECT_EQ(c.text_columns, 80);
    EXPECT_EQ(c.text_rows, 25);
    // In text mode the configuration reports no pixel width, although the framebuffer holds a 640
    // x 400 picture.
    EXPECT_EQ(c.x_pixels, 0);

    ASSERT_TRUE(set_video_mode(mode_vga_640x480));
    c = get_video_config();
    EXPECT_EQ(c.x_pixels, 640);
    EXPECT_EQ(c.y_pixels, 480);
    EXPECT_EQ(c.text_columns, 80);
    // 480 lines / 16 per cell = 30 rows; the 200-line mode below has 8-line cells and so 25 rows.
    EXPECT_EQ(c.text_rows, 30);
    EXPECT_EQ(c.colors, 16);
    EXPECT_EQ(c.adapter, adapter_vga);
    EXPECT_EQ(fb::frame().cell_height, 16);

    ASSERT_TRUE(set_video_mode(mode_vga_640x200));
    c = get_video_config();
    EXPECT_EQ(c.y_pixels, 200);
    EXPECT_EQ(c.text_rows, 25);
    EXPECT_EQ(fb::frame().cell_height, 8);

    EXPECT_FALSE(set_video_mode(13));
    EXPECT_EQ(get_video_config().mode, mode_vga_640x200); // unchanged

    ASSERT_TRUE(set_video_mode(mode_startup));
    EXPECT_TRUE(fb::frame().text_mode);
    EXPECT_EQ(get_video_config().mode, mode_text80);
}

TEST_F(VideoTest, TestOptionsRefuseModesAndReportAnotherAdapter) {
    // The limit refuses the 480-line mode but still lets the 200-line mode through.
    options.video_lines = 200;
    EXPECT_FALSE(set_video_mode(mode_vga_640x480));
    EXPECT_TRUE(set_video_mode(mode_vga_640x200));

    options = Options{};
    options.no_vga16 = true;
    // The 640x200 mode set above is still active; without this reset the text_mode check below
    // would see that graphics frame.
    fb::reset();
    EXPECT_FALSE(set_video_mode(mode_vga_640x480));
    EXPECT_FALSE(set_video_mode(mode_vga_640x200));
    EXPECT_TRUE(fb::frame().text_mode);
    EXPECT_TRUE(set_video_mode(mode_startup));

    options = Options{};
    // No mode set follows: the adapter option takes effect at the next query.
    options.adapter_ega = true;
    EXPECT_EQ(get_video_config().adapter, adapter_ega);
}

TEST_F(VideoTest, ColourSettersReturnThePreviousValue) {
    // The first value returned by each setter is the default after a mode set: 15 for drawing and
    // text, 0 for the background.
    EXPECT_EQ(set_color(5), 15);
    EXPECT_EQ(set_color(9), 5);
    EXPECT_EQ(get_color(), 9);
    EXPECT_EQ(set_text_color(3), 15);
    EXPECT_EQ(set_text_color(11), 3);
    EXPECT_EQ(get_text_color(), 11);
    EXPECT_EQ(set_bk_color(4), 0);
    EXPECT_EQ(set_bk_color(0), 4);
}

TEST_F(VideoTest, GenerationGrowsWithEveryChange) {
    // Queries must leave the counter alone, while drawing, palette and mode changes must raise it.
    // The checks ask only for a larger value, since the size of the step is not part of the
    // contract.
    auto g = fb::generation();
    int16 r, c;
    get_text_position(r, c);
    (void)get_video_config();
    EXPECT_EQ(fb::generation(), g);
    rectangle(true, 0, 0, 3, 3);
    EXPECT_GT(fb::generation(), g);
    g = fb::generation();
    ASSERT_TRUE(remap_palette(3, 0x010203));
    EXPECT_GT(fb::generation(), g);
    g = fb::generation();
    ASSERT_TRUE(set_video_mode(mode_startup));
    EXPECT_GT(fb::generation(), g);
}

// ---------------------------------------------------------------- lines, rectangles, ellipses

TEST_F(VideoTest, LinesIncludeBothEndPoints) {
    // The cases cover a single point, horizontal lines in both directions, a vertical, a shallow
    // slope both ways, a steep rising line and an exact diagonal.
    struct Case {
        int x1, y1, x2, y2;
    } cases[] = {
        {10, 10, 10, 10}, {10, 10, 20, 10}, {20, 10, 10, 10}, {10, 10, 10, 30},
        {10, 10, 30, 20}, {30, 20, 10, 10}, {10, 30, 20, 10}, {5, 5, 25, 25},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x1 << "," << k.y1 << " - " << k.x2 << "," << k.y2);
        fb::reset();
        ASSERT_TRUE(set_video_mode(mode_vga_640x480));
        set_color(12);
        move_to(static_cast<int16>(k.x1), static_cast<int16>(k.y1));
        line_to(static_cast<int16>(k.x2), static_cast<int16>(k.y2));
        EXPECT_EQ(px(k.x1, k.y1), 12);
        EXPECT_EQ(px(k.x2, k.y2), 12);
        // For 10,30 to 20,10 this is max(10, 20) + 1 = 21. The same number is expected on the
        // whole screen and within the bounding box, so no pixel may fall outside the box.
        int steps = std::max(std::abs(k.x2 - k.x1), std::abs(k.y2 - k.y1)) + 1;
        EXPECT_EQ(count(12), steps); // one pixel per step along the major axis
        EXPECT_EQ(count(12, std::min(k.x1, k.x2), std::min(k.y1, k.y2), std::max(k.x1, k.x2),
                        std::max(k.y1, k.y2)),
                  steps);
    }
}

TEST_F(VideoTest, LineToMovesTheCurrentPointAndClipsAtTheEdges) {
    set_color(7);
    // The line starts off the screen; only x = 0 to 9 is visible, which makes 10 pixels.
    move_to(-50, 100);
    line_to(9, 100);
    line_to(9, 120); // starts where the previous line ended
    EXPECT_EQ(count(7, 0, 100, 9, 100), 10);
    EXPECT_EQ(count(7, 9, 100, 9, 120), 21);
    // The lines have 10 and 21 visible pixels but share the corner (9, 100), hence 30 in total.
    EXPECT_EQ(count(7), 10 + 20);
    move_to(630, 470);
    // At 45 degrees the line reaches (639, 479) after 9 steps, so clipping must not shift its
    // path.
    line_to(700, 540); // runs off the bottom right corner
    EXPECT_EQ(px(639, 479), 7);
}

TEST_F(VideoTest, RectanglesFilledOrBorderWithCornersInAnyOrder) {
    set_color(4);
    // The corners come in reverse order; both edges are included, so x 10 to 20 and y 10 to 15
    // give 11 * 6 pixels.
    rectangle(true, 20, 15, 10, 10);
    EXPECT_EQ(count(4), 11 * 6);
    EXPECT_EQ(count(4, 10, 10, 20, 15), 11 * 6);
    set_color(6);
    rectangle(false, 100, 100, 104, 103);
    EXPECT_EQ(pattern(6, 100, 100, 104, 103),
              (std::vector<std::string>{"#####", "#...#", "#...#", "#####"}));
    set_color(2);
    rectangle(true, -100, -100, 2, 1); // clipped
    EXPECT_EQ(count(2), 3 * 2);
    // Ten pixels of the top side and ten of the left side are visible, and they share the corner
    // (630, 470): 10 + 9.
    rectangle(false, 630, 470, 700, 500); // only the top and left sides are on the screen
    EXPECT_EQ(count(2, 630, 470, 639, 479), 10 + 9);
}

TEST_F(VideoTest, FilledEllipsesFollowTheInsideRule) {
    struct Case {
        int w, h;
        std::vector<std::string> rows;
    } cases[] = {
        {1, 1, {"#"}},
        {3, 3, {"###", "###", "###"}},
        {5, 3, {".###.", "#####", ".###."}},
        {5, 5, {".###.", "#####", "#####", "#####", ".###."}},
        {7, 7, {"..###..", ".#####.", "#######", "#######", "#######", ".#####.", "..###.."}},
        {1, 4, {"#", "#", "#", "#"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.w << "x" << k.h);
        fb::reset();
        ASSERT_TRUE(set_video_mode(mode_vga_640x480));
        set_color(9);
        // The lower right corner is passed first, so each case also checks that the corner order
        // does not matter. For w = 5 the box runs from x = 50 to 54.
        ellipse_fill(static_cast<int16>(50 + k.w - 1), static_cast<int16>(40 + k.h - 1), 50, 40);
        EXPECT_EQ(pattern(9, 50, 40, 50 + k.w - 1, 40 + k.h - 1), k.rows);
        EXPECT_EQ(count(9, 49, 39, 50 + k.w, 40 + k.h), count(9)); // nothing outside the box
    }
}

TEST_F(VideoTest, EllipsesClipAndStayExactForHugeBoxes) {
    set_color(3);
    ellipse_fill(100, 100, 106, 106);
    // The box is 7 pixels wide and high with its middle at (103, 103). The next ellipse has its
    // middle at (0, 0), so its visible part must equal this quarter: rows of 4, 4, 3 and 2 pixels.
    auto whole = pattern(3, 103, 103, 106, 106); // the lower right quarter
    fb::reset();
    ASSERT_TRUE(set_video_mode(mode_vga_640x480));
    set_color(3);
    ellipse_fill(-3, -3, 3, 3);
    EXPECT_EQ(pattern(3, 0, 0, 3, 3), whole);
    EXPECT_EQ(count(3), 4 + 4 + 3 + 2);
    // A box spanning the whole coordinate range covers the screen; 64-bit products overflow here.
    ellipse_fill(-32768, -32768, 32767, 32767);
    EXPECT_EQ(count(3), 640 * 480);
    set_color(5);
    // With even sides the middle lies between pixels. The ellipse must still touch the edges of
    // its box, while the corners keep colour 3 from the fill before.
    ellipse_fill(0, 0, 639, 479);
    EXPECT_EQ(px(0, 240), 5);
    EXPECT_EQ(px(320, 0), 5);
    EXPECT_EQ(px(639, 239), 5);
    EXPECT_EQ(px(0, 0), 3);
    EXPECT_EQ(px(639, 479), 3);
}

TEST_F(VideoTest, ClearScreenUsesTheBackgroundColour) {
    set_color(7);
    rectangle(true, 0, 0, 639, 479);
    set_bk_color(6);
    // Moves the text position away from the origin, so that the check below proves clear_screen
    // puts it back to 1, 1.
    set_text_position(10, 10);
    clear_screen();
    EXPECT_EQ(count(6), 640 * 480);
    int16 r, c;
    get_text_position(r, c);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(c, 1);
    set_bk_color(2);
    // The arguments are top, left, bottom, right: rows 2 to 3 and columns 3 to 4, which is x 16 to
    // 31 and y 16 to 47. Equal counts for the screen and this area show that the clear stayed
    // inside the window.
    set_text_window(2, 3, 3, 4);
    clear_screen(clear_window);
    EXPECT_EQ(count(2), 2 * 8 * 2 * 16);
    EXPECT_EQ(count(2, 16, 16, 31, 47), 2 * 8 * 2 * 16);
}

// ---------------------------------------------------------------- text output in graphics modes

TEST_F(VideoTest, TextCellsShowTheGlyphOnPaletteIndexZeroAndAdvance) {
    // A coloured screen makes the cell background visible: text must paint index 0 there, and the
    // neighbouring cells must keep colour 5.
    set_color(5);
    rectangle(true, 0, 0, 639, 479);
    set_text_color(10);
    set_text_position(3, 7);
    out_text("Ab");
    expect_cell(3, 7, 'A', 10, 0);
    expect_cell(3, 8, 'b', 10, 0);
    // Column 7 starts at x = 48 and row 3 at y = 32, so x = 47 is the last pixel before the text
    // and x = 64 the first after its two cells.
    EXPECT_EQ(px(6 * 8 - 1, 2 * 16), 5); // neighbours untouched
    EXPECT_EQ(px(8 * 8, 2 * 16), 5);
    int16 r, c;
    get_text_position(r, c);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(c, 9);
    // Where char is signed this byte is negative; it has to select glyph 219 all the same.
    out_text("\xDB"); // full block, code 219
    expect_cell(3, 9, 219, 10, 0);
}

TEST_F(VideoTest, TextPositionsAreRelativeToTheWindow) {
    set_text_window(5, 10, 8, 20);
    int16 r1, c1, r2, c2;
    get_text_window(r1, c1, r2, c2);
    EXPECT_EQ(r1, 5);
    EXPECT_EQ(c1, 10);
    EXPECT_EQ(r2, 8);
    EXPECT_EQ(c2, 20);
    set_text_color(14);
    // Window position (2, 3) is screen row 5 + 2 - 1 = 6 and column 10 + 3 - 1 = 12.
    set_text_position(2, 3);
    out_text("X");
    expect_cell(6, 12, 'X', 14, 0);
    set_text_position(100, 100); // limited to the window
    out_text("Y");
    expect_cell(8, 20, 'Y', 14, 0);
    set_text_window(30, 80, 40, 90); // limited to the screen
    get_text_window(r1, c1, r2, c2);
    EXPECT_EQ(r2, 30);
    EXPECT_EQ(c2, 80);
}

TEST_F(VideoTest, WrappingContinuesOnTheNextRowOrCutsTheText) {
    set_text_color(11);
    // The window is five columns wide, so ABCDE fills screen row 2 and FG continues on row 3.
    set_text_window(2, 1, 4, 5);
    // set_wrap returns the previous setting; this result shows that wrapping is on by default.
    EXPECT_TRUE(set_wrap(true));
    out_text("ABCDEFG");
    expect_cell(2, 5, 'E', 11, 0);
    expect_cell(3, 1, 'F', 11, 0);
    expect_cell(3, 2, 'G', 11, 0);

    EXPECT_TRUE(set_wrap(false));
    set_text_position(2, 4);
    out_text("HIJK");
    expect_cell(3, 4, 'H', 11, 0);
    expect_cell(3, 5, 'I', 11, 0);
    EXPECT_EQ(count(11, 0, 48, 639, 63), 0);  // row 4 untouched
    EXPECT_EQ(count(11, 40, 0, 639, 479), 0); // nothing beyond column 5
    EXPECT_FALSE(set_wrap(true));
}

TEST_F(VideoTest, TextEndingInTheLastCellDoesNotScroll) {
    set_text_color(10);
    set_text_position(29, 1);
    out_text("row 29");
    set_text_position(30, 71);
    // Ten characters from column 71 end exactly in column 80 of the last row. The wrap has to wait
    // for the next character, or row 29 would already have moved.
    out_text("0123456789");
    expect_cell(30, 80, '9', 10, 0);
    expect_cell(29, 1, 'r', 10, 0);
    out_text("!"); // the next character wraps and scrolls the screen up
    expect_cell(28, 1, 'r', 10, 0);
    expect_cell(29, 80, '9', 10, 0);
    expect_cell(30, 1, '!', 10, 0);
}

TEST_F(VideoTest, ScrollingMovesTheWindowUpAndFillsWithTheBackground) {
    set_color(7);
    rectangle(true, 0, 0, 639, 479);
    set_text_color(12);
    // Screen rows 3 to 5 and columns 2 to 6, or x 8 to 47 and y 32 to 79. Each row gets its own
    // digit so that the movement can be followed.
    set_text_window(3, 2, 5, 6);
    for (int r = 1; r <= 3; ++r) {
        set_text_position(static_cast<int16>(r), 1);
        out_text(std::string(1, static_cast<char>('0' + r)));
    }
    // Changed only after the text is written, so that the freed row differs from what was there.
    set_bk_color(4);
    scroll_text_window_up();
    expect_cell(3, 2, '2', 12, 0);
    expect_cell(4, 2, '3', 12, 0);
    EXPECT_EQ(count(4, 8, 64, 47, 79), 5 * 8 * 16);  // last window row in the background colour
    EXPECT_EQ(count(7, 0, 0, 639, 31), 640 * 32);    // rows above the window unchanged
    EXPECT_EQ(count(7, 0, 80, 639, 479), 640 * 400); // rows below unchanged
    EXPECT_EQ(count(7, 0, 32, 7, 79), 8 * 48);       // column left of the window unchanged

    // Writing past the last row scrolls as well.
    set_text_position(3, 5);
    out_text("xy");
    expect_cell(3, 2, '3', 12, 0); // moved up again
    expect_cell(4, 6, 'x', 12, 0);
    expect_cell(5, 2, 'y', 12, 0);
}

TEST_F(VideoTest, ScrollingByRowsAtOnceShowsWhatScrollingOneRowAtATimeShows) {
    // A window of five rows: scrolled by 0 to 6 rows at once and row by row, the same picture
    // and the same text under it.
    auto picture_after = [&](int lines, bool at_once) {
        set_color(7);
        rectangle(true, 0, 0, 639, 479);
        set_text_color(12);
        set_bk_color(3);
        set_text_window(3, 2, 7, 9);
        for (int r = 1; r <= 5; ++r) {
            set_text_position(static_cast<int16>(r), 1);
            out_text("row " + std::to_string(r));
        }
        set_bk_color(4);
        if (at_once) {
            scroll_text_window_up(static_cast<int16>(lines));
        } else {
            for (int k = 0; k < lines; ++k) scroll_text_window_up();
        }
        std::vector<std::uint8_t> shown(fb::pixels(), fb::pixels() + 640 * 480);
        for (const std::string& row : fb::drawn_text()) shown.insert(shown.end(), row.begin(), row.end());
        return shown;
    };
    // The range includes no movement (0), exactly the window height (5) and more than the window
    // holds (6).
    for (int lines = 0; lines <= 6; ++lines)
        EXPECT_TRUE(picture_after(lines, true) == picture_after(lines, false)) << lines << " rows";
    picture_after(2, true);
    expect_cell(3, 2, 'r', 12, 0);
    // "row 5" started on screen row 7 and is now on row 5; its digit is the fifth character from
    // column 2, hence column 6.
    expect_cell(5, 6, '5', 12, 0);
    EXPECT_EQ(count(4, 8, 96, 71, 111), 8 * 8 * 16); // the rows that came free
}

TEST_F(VideoTest, TextUsesEightPixelCellsAt640x200) {
    ASSERT_TRUE(set_video_mode(mode_vga_640x200));
    set_text_color(13);
    // The last cell of this mode, pixel rows 192 to 199.
    set_text_position(25, 80);
    out_text("Z");
    expect_cell(25, 80, 'Z', 13, 0);
}

// ---------------------------------------------------------------- images

TEST_F(VideoTest, ImagesCopyAndOrBackWithClipping) {
    // Four bytes come on top of one byte per pixel; both edges count, so x 10 to 13 and y 20 to 22
    // are 4 x 3 pixels. The order of the corners does not matter.
    EXPECT_EQ(image_size(10, 20, 13, 22), 4 + 4 * 3);
    EXPECT_EQ(image_size(13, 22, 10, 20), 4 + 4 * 3);
    EXPECT_EQ(image_size(0, 0, 639, 479), 4 + 640 * 480);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            set_color(static_cast<int16>((x + 4 * y) % 4)); // 0, 1, 2, 3 per column
            // A filled rectangle with equal corners sets a single pixel.
            rectangle(true, static_cast<int16>(10 + x), static_cast<int16>(20 + y),
                      static_cast<int16>(10 + x), static_cast<int16>(20 + y));
        }
    // get_image is given no buffer length, so the caller must size the buffer with image_size for
    // the same rectangle.
    std::vector<uint8> buf(static_cast<std::size_t>(image_size(10, 20, 13, 22)));
    get_image(10, 20, 13, 22, buf.data());

    put_image(100, 100, buf.data(), put_copy);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(px(100 + x, 100 + y), px(10 + x, 20 + y));

    // Colour 4 shares no bits with the image values 0 to 3, so the OR must give 4 to 7 and differs
    // from a plain copy.
    set_color(4);
    rectangle(true, 200, 200, 203, 202);
    put_image(200, 200, buf.data(), put_or);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(px(200 + x, 200 + y), 4 | (x % 4));

    // At the lower right, image columns 0 and 1 land on the screen, and only column 1 replaces
    // zeros, twice. At the upper left, the single pixel of value 3 replaces one more: 2 + 1 fewer
    // zeros.
    int before = count(0);
    put_image(638, 478, buf.data(), put_copy); // only 2 x 2 pixels on the screen
    put_image(-3, -2, buf.data(), put_copy);   // only the last column of the last row
    EXPECT_EQ(px(638, 478), 0);
    EXPECT_EQ(px(639, 478), 1);
    EXPECT_EQ(px(639, 479), 1);
    EXPECT_EQ(px(0, 0), 3);
    EXPECT_EQ(count(0), before - 2 - 1);
}

TEST_F(VideoTest, ImagesCapturedPartlyOffTheScreenGoBackToTheSamePlace) {
    set_color(8);
    rectangle(true, 0, 0, 5, 5);
    // The rectangle is 8 x 8 but only its lower right 4 x 4 is on the screen. The image must keep
    // the off-screen part in its layout, or putting it back at (-4, -4) would shift the picture.
    std::vector<uint8> buf(static_cast<std::size_t>(image_size(-4, -4, 3, 3)));
    get_image(-4, -4, 3, 3, buf.data());
    set_color(0);
    // Wipes the original square, so that any colour 8 found afterwards comes from put_image.
    rectangle(true, 0, 0, 10, 10);
    put_image(-4, -4, buf.data(), put_copy);
    EXPECT_EQ(count(8), 4 * 4);
    EXPECT_EQ(count(8, 0, 0, 3, 3), 16);
}

// ---------------------------------------------------------------- palette

TEST_F(VideoTest, PaletteRemapRefusesLevelsAbove63) {
    const auto* rgb = fb::palette_rgb();
    EXPECT_EQ(rgb[1][2], 170); // default blue: level 42
    EXPECT_EQ(rgb[8][0], 85);  // dark grey: level 21
    EXPECT_EQ(rgb[15][1], 255);
    // The value packs red in the low byte, then green, then blue, with levels 0 to 63: here red 1,
    // green 21, blue 63.
    ASSERT_TRUE(remap_palette(2, 63 << 16 | 21 << 8 | 1));
    rgb = fb::palette_rgb();
    EXPECT_EQ(rgb[2][0], 4); // 1 * 255 / 63 rounded
    EXPECT_EQ(rgb[2][1], 85);
    EXPECT_EQ(rgb[2][2], 255);
    // One level too high in each of the three bytes, then a bit above them, then a negative value.
    for (int32 bad : {64, 64 << 8, 64 << 16, 1 << 24, -1}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(remap_palette(2, bad));
    }
    EXPECT_EQ(fb::palette_rgb()[2][2], 255); // unchanged
    // Palette indices run from 0 to 15; these two lie just outside.
    EXPECT_FALSE(remap_palette(16, 0));
    EXPECT_FALSE(remap_palette(-1, 0));
    ASSERT_TRUE(set_video_mode(mode_vga_640x480)); // a mode set restores the default palette
    EXPECT_EQ(fb::palette_rgb()[2][1], 170);
}

// ---------------------------------------------------------------- text mode

TEST_F(VideoTest, TextModeCellsWithColoursBlinkAndWindows) {
    ASSERT_TRUE(set_video_mode(mode_startup));
    set_bk_color(1);
    set_text_color(7);
    clear_screen();
    // The added 16 is the blink bit: pictures show colour 15, but get_text_color still returns the
    // full 31.
    set_text_color(15 + 16); // blinking white, shown steady in pictures
    set_text_position(13, 38);
    out_text("\"NO\"");
    expect_cell(13, 38, '"', 15, 1);
    expect_cell(13, 39, 'N', 15, 1);
    expect_cell(1, 1, ' ', 7, 1);
    EXPECT_EQ(get_text_color(), 31);

    // Text-mode backgrounds have three bits, as on a PC in its blink mode: 8 shows as 0.
    set_text_window(2, 2, 4, 10);
    // 8 is binary 1000, so its low three bits are 0. Row 5 below the window keeps background 1.
    set_bk_color(8);
    clear_screen(clear_window);
    expect_cell(2, 2, ' ', 0, 0);
    expect_cell(4, 10, ' ', 0, 0);
    expect_cell(5, 10, ' ', 0, 1);
    set_bk_color(4);
    set_text_color(14);
    out_text("first");
    set_text_position(3, 1);
    out_text("second");
    // "first" leaves the window at the top, the cleared middle row moves to screen row 2, "second"
    // moves from row 4 to 3, and the freed row 4 takes background 4.
    scroll_text_window_up();
    expect_cell(2, 2, ' ', 0, 0);
    expect_cell(3, 2, 's', 14, 4);
    expect_cell(4, 2, ' ', 0, 4);
    expect_cell(13, 39, 'N', 15, 1); // outside the window

    // The lines and rectangles of graphics modes draw nothing here.
    auto before = std::vector<uint8>(fb::pixels(), fb::pixels() + 640 * 400);
    set_color(12);
    rectangle(true, 0, 0, 639, 399);
    ellipse_fill(0, 0, 100, 100);
    EXPECT_EQ(std::memcmp(before.data(), fb::pixels(), before.size()), 0);
}

// ---------------------------------------------------------------- allocation

TEST_F(VideoTest, AllocationFailsOnTheChosenCallAndOnSillySizes) {
    // Only the third allocation is to fail; the fourth must succeed again.
    options.fail_alloc = 3;
    // Starts at a value that is neither success (0) nor failure (8), so the first check proves
    // that the call wrote it.
    int16 status = -1;
    for (int call = 1; call <= 4; ++call) {
        SCOPED_TRACE(call);
        ImageBuffer b = alloc_image(100, status);
        if (call == 3) {
            EXPECT_EQ(status, 8);
            EXPECT_FALSE(b);
        } else {
            EXPECT_EQ(status, 0);
            ASSERT_TRUE(b);
            EXPECT_EQ(b.size, 100);
            EXPECT_EQ(b.data()[99], 0);
        }
    }
    EXPECT_FALSE(alloc_image(-1, status));
    EXPECT_EQ(status, 8);
    EXPECT_FALSE(alloc_image(INT32_MAX, status));
    EXPECT_EQ(status, 8);
    ImageBuffer whole = alloc_image(image_size(0, 0, 639, 479), status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(whole);
    // A request for zero bytes succeeds and gives a buffer that tests true, so that test says
    // nothing about its size.
    EXPECT_TRUE(alloc_image(0, status));
    EXPECT_EQ(status, 0);
}

// ---------------------------------------------------------------- screenshots

struct Png {
    // The zero size also marks a failed read, which is why the tests assert the dimensions before
    // they look at pixels.
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    // Three bytes per pixel without row padding; x and y must lie inside the picture.
    const std::uint8_t* at(int x, int y) const { return &rgb[(y * width + x) * 3]; }
};

Png read_png(const std::string& path) {
    Png out;
    png_image image;
    // The simplified libpng API needs the structure zeroed and the version set before reading
    // begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
    // Must be set after the header is read and before PNG_IMAGE_SIZE, which depends on it: 640 x
    // 480 in RGB takes 921600 bytes.
    image.format = PNG_FORMAT_RGB;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, as Png::at expects. On failure an empty Png is
    // returned, since out already holds a sized buffer.
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return Png{};
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    return out;
}

TEST_F(VideoTest, ScreenshotsAreRgbPngsOfTheWholePicture) {
    // The process id keeps test runs at the same time from sharing a directory.
    auto dir =
        std::filesystem::temp_directory_path() / ("glypher-video-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string error;

    ASSERT_TRUE(remap_palette(9, 10 << 16 | 20 << 8 | 30));
    set_color(9);
    // A single pixel in the last row and column shows that the picture is written to its very end,
    // with the remapped colour.
    rectangle(true, 639, 479, 639, 479);
    ASSERT_TRUE(fb::write_png((dir / "g.png").string(), error)) << error;
    Png g = read_png((dir / "g.png").string());
    ASSERT_EQ(g.width, 640);
    ASSERT_EQ(g.height, 480);
    // Adding 31 before dividing by 63 rounds to the nearest value: for level 20, 5131 / 63 gives
    // 81, where 5100 / 63 would give 80.
    EXPECT_EQ(g.at(639, 479)[0], (30 * 255 + 31) / 63);
    EXPECT_EQ(g.at(639, 479)[1], (20 * 255 + 31) / 63);
    EXPECT_EQ(g.at(639, 479)[2], (10 * 255 + 31) / 63);
    EXPECT_EQ(g.at(0, 0)[0], 0);

    ASSERT_TRUE(set_video_mode(mode_vga_640x200));
    ASSERT_TRUE(fb::write_png((dir / "l.png").string(), error)) << error;
    // The picture is stored with its 200 lines as they are, not stretched.
    EXPECT_EQ(read_png((dir / "l.png").string()).height, 200);

    ASSERT_TRUE(set_video_mode(mode_startup));
    set_bk_color(4);
    clear_screen();
    ASSERT_TRUE(fb::write_png((dir / "t.png").string(), error)) << error;
    Png t = read_png((dir / "t.png").string());
    ASSERT_EQ(t.width, 640);
    ASSERT_EQ(t.height, 400);
    EXPECT_EQ(t.at(320, 200)[0], 170); // red background, level 42

    // The directory "missing" does not exist and must not be created: the write fails and the
    // message names the file.
    EXPECT_FALSE(fb::write_png((dir / "missing" / "x.png").string(), error));
    EXPECT_NE(error.find("x.png"), std::string::npos);
    std::filesystem::remove_all(dir);
}

} // namespace
