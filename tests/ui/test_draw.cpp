// The drawing helpers, pixel by pixel: CELL2PIX clamping, the layers and mitres of the
// 3-D frame and its width reduction, boxes, buttons, knobs, lines in a row, the arrow pairs, the
// progress box (redrawn only on a whole-percent change), PUTTEXT clipping, and drawn text read
// back as screen text.
#include <string>
#include <vector>

#include "toolkit_env.h"

namespace {

using tk::count;
using tk::px;

// The colours of a pixel rectangle as rows of characters: '.' for palette index 0, otherwise
// the index as a hexadecimal digit (8 background, d top-left line, e bottom-right line).
std::vector<std::string> pattern(int x1, int y1, int x2, int y2) {
    std::vector<std::string> rows;
    for (int y = y1; y <= y2; ++y) {
        std::string r;
        for (int x = x1; x <= x2; ++x) r += px(x, y) == 0 ? '.' : "0123456789abcdef"[px(x, y)];
        rows.push_back(r);
    }
    return rows;
}

void clear_to(int16 color) {
    plat::set_color(color);
    plat::rectangle(true, 0, 0, 639, 479);
}

struct Draw : tk::Screen {};

// ---------------------------------------------------------------------------- CELL2PIX
TEST_F(Draw, Cell2PixTable) {
    struct Case {
        int16 r1, r2, c1, c2, offset;
        int16 y1, y2, x1, x2;
    };
    const Case cases[] = {
        {5, 5, 10, 19, 0, 64, 79, 72, 151}, // one row, ten columns
        {5, 6, 10, 19, 1, 63, 96, 71, 152}, // offset grows outward
        {1, 1, 1, 1, 2, 0, 17, 0, 9},       // row 1, column 1, offset 2: clamped to 0, not -2
        {5, 5, 1, 100, 0, 64, 79, 0, 639},  // last column beyond text_columns
        {0, 40, -3, 90, 0, 0, 479, 0, 639}, // everything clamped to the screen
        {30, 30, 80, 80, 10, 454, 479, 622, 639},
        {5, 5, 10, 12, -1, 65, 78, 73, 94}, // a negative offset shrinks
    };
    for (const Case& c : cases) {
        int16 y1, y2, x1, x2;
        CELL2PIX(c.r1, c.r2, c.c1, c.c2, c.offset, y1, y2, x1, x2);
        EXPECT_EQ(y1, c.y1) << c.r1 << "," << c.r2 << "," << c.c1 << "," << c.c2 << "," << c.offset;
        EXPECT_EQ(y2, c.y2) << c.r1 << "," << c.r2 << "," << c.c1 << "," << c.c2 << "," << c.offset;
        EXPECT_EQ(x1, c.x1) << c.r1 << "," << c.r2 << "," << c.c1 << "," << c.c2 << "," << c.offset;
        EXPECT_EQ(x2, c.x2) << c.r1 << "," << c.r2 << "," << c.c1 << "," << c.c2 << "," << c.offset;
    }
}

// ---------------------------------------------------------------------------- DRW_FRAM
// Rows 5..6, columns 10..19, offset 1: the pixel rectangle is x 71..152, y 63..96. Width 3.
TEST_F(Draw, FrameLayersAndMitres) {
    clear_to(0);
    DRW_FRAM(5, 6, 10, 19, 1, 3);
    // Top-left corner: three layers of top-left lines, the mitre from (71,63) to (68,60).
    EXPECT_EQ(pattern(67, 59, 73, 66), (std::vector<std::string>{
                                           ".......",
                                           ".8.....",
                                           "..8dddd",
                                           "..d8ddd",
                                           "..dd8dd",
                                           "..ddd..",
                                           "..ddd..",
                                           "..ddd..",
                                       }));
    // Top-right corner: the right lines (bottom-right colour) are drawn over the top lines; no
    // mitre, since the two line colours differ.
    EXPECT_EQ(pattern(150, 59, 156, 65), (std::vector<std::string>{
                                             ".......",
                                             ".......",
                                             "dddde..",
                                             "dddee..",
                                             "ddeee..",
                                             "..eee..",
                                             "..eee..",
                                         }));
    // Bottom-left corner: the bottom lines over the left lines; no mitre.
    EXPECT_EQ(pattern(67, 94, 73, 99), (std::vector<std::string>{
                                           "..ddd..",
                                           "..ddd..",
                                           "..ddeee",
                                           "..deeee",
                                           "..eeeee",
                                           ".......",
                                       }));
    // Bottom-right corner: the mitre from (152,96) to (155,99).
    EXPECT_EQ(pattern(150, 94, 156, 100), (std::vector<std::string>{
                                              "..eee..",
                                              "..eee..",
                                              "ee8ee..",
                                              "eee8e..",
                                              "eeee8..",
                                              ".....8.",
                                              ".......",
                                          }));
    // The frame lies outside the rectangle: nothing inside it, nothing beyond the outer layer
    // except the mitres' last pixels.
    EXPECT_EQ(count(0, 72, 64, 151, 95), 80 * 32);
    // Layer i is a rectangle of (82 + 2i) x (34 + 2i) pixels: 228 + 236 + 244 line pixels, six
    // of them cut by the mitres.
    EXPECT_EQ(count(13) + count(14), 228 + 236 + 244 - 6);
}

TEST_F(Draw, FrameMitresInAllCornersWhenTheLineColoursAreEqual) {
    clear_to(0);
    scr.bottom_right_line_color = scr.top_left_line_color;
    DRW_FRAM(5, 6, 10, 19, 1, 3);
    EXPECT_EQ(pattern(150, 59, 156, 65), (std::vector<std::string>{
                                             ".......",
                                             ".....8.",
                                             "dddd8..",
                                             "ddd8d..",
                                             "dd8dd..",
                                             "..ddd..",
                                             "..ddd..",
                                         }));
    EXPECT_EQ(pattern(67, 94, 73, 99), (std::vector<std::string>{
                                           "..ddd..",
                                           "..ddd..",
                                           "..dd8dd",
                                           "..d8ddd",
                                           "..8dddd",
                                           ".8.....",
                                       }));
    EXPECT_EQ(px(71, 63), 8);
    EXPECT_EQ(px(152, 96), 8);
}

TEST_F(Draw, FrameOfWidthOneHasNoMitres) {
    clear_to(0);
    DRW_FRAM(5, 6, 10, 19, 1, 1);
    EXPECT_EQ(px(71, 63), 13);
    EXPECT_EQ(px(152, 96), 14);
    EXPECT_EQ(px(152, 63), 14);
    EXPECT_EQ(px(71, 96), 14);
    EXPECT_EQ(count(8), 0);
    EXPECT_EQ(px(70, 80), 0);
    EXPECT_EQ(px(72, 80), 0);
    // A width below 1 counts as 1.
    clear_to(0);
    DRW_FRAM(5, 6, 10, 19, 1, 0);
    EXPECT_EQ(px(71, 80), 13);
    EXPECT_EQ(px(70, 80), 0);
}

// A one-row box in row 5 with offset 1 is 18 pixels high (y 63..80).
TEST_F(Draw, FrameWidthReduction) {
    clear_to(0);
    DRW_FRAM(5, 5, 10, 19, 1, 8); // 2w = 16 <= 18: all eight layers
    EXPECT_EQ(px(71 - 7, 70), 13);
    EXPECT_EQ(px(71 - 8, 70), 0);
    EXPECT_EQ(px(100, 63 - 7), 13);
    EXPECT_EQ(px(100, 63 - 8), 0);
    EXPECT_EQ(px(71 - 8, 63 - 8), 8); // the mitre's end, one beyond the outer layer

    clear_to(0);
    DRW_FRAM(5, 5, 10, 19, 1, 10); // 2w = 20 > 18: the width becomes 10 - 1 = 9
    EXPECT_EQ(px(71 - 8, 70), 13);
    EXPECT_EQ(px(71 - 9, 70), 0);
    EXPECT_EQ(px(152 + 8, 70), 14);
    EXPECT_EQ(px(152 + 9, 70), 0);
    EXPECT_EQ(px(71 - 9, 63 - 9), 8);
    EXPECT_EQ(px(71 - 10, 63 - 10), 0);
}

TEST_F(Draw, FrameAtTheScreenEdgeIsClipped) {
    clear_to(0);
    DRW_FRAM(1, 30, 1, 80, 0, 2);
    EXPECT_EQ(px(0, 240), 13);
    EXPECT_EQ(px(320, 0), 13);
    EXPECT_EQ(px(639, 240), 14);
    EXPECT_EQ(px(320, 479), 14);
    EXPECT_EQ(px(1, 240), 0);
}

// ---------------------------------------------------------------------------- boxes
TEST_F(Draw, BoxIsFilledThenFramed) {
    clear_to(0);
    DRW_BOX(5, 6, 10, 19, 1, 3);
    // Filled over the rectangle grown by offset + width: x 68..155, y 60..99.
    EXPECT_EQ(count(0, 68, 60, 155, 99), 0);
    EXPECT_EQ(px(67, 80), 0);
    EXPECT_EQ(px(156, 80), 0);
    EXPECT_EQ(px(100, 59), 0);
    EXPECT_EQ(px(100, 100), 0);
    EXPECT_EQ(px(68, 80), 8);
    EXPECT_EQ(px(69, 80), 13);
    EXPECT_EQ(px(100, 80), 8);
    EXPECT_EQ(px(154, 80), 14);
    EXPECT_EQ(px(155, 80), 8);
}

TEST_F(Draw, BoxUsesTheReducedWidthForTheFill) {
    clear_to(0);
    DRW_BOX(5, 5, 10, 19, 1, 10); // reduced to 9
    EXPECT_EQ(px(71 - 9, 70), 8); // filled with offset 1 + 9
    EXPECT_EQ(px(71 - 10, 70), 0);
    EXPECT_EQ(px(71 - 8, 70), 13);
}

TEST_F(Draw, FillBoxColours) {
    clear_to(0);
    FILL_BOX(5, 6, 10, 19, 1, 2, 4); // grown by 3: x 69..154, y 61..98
    EXPECT_EQ(count(4), 86 * 38);
    EXPECT_EQ(count(4, 69, 61, 154, 98), 86 * 38);
    clear_to(0);
    FILL_BOX(5, 6, 10, 19, 0, 0, 16); // outside 0..15: the background colour
    EXPECT_EQ(count(8), 80 * 32);
    clear_to(0);
    FILL_BOX(5, 6, 10, 19, 0, 0, -1);
    EXPECT_EQ(count(8), 80 * 32);
}

TEST_F(Draw, ClearedFrameLeavesNoLines) {
    clear_to(0);
    DRW_FRAM(5, 6, 10, 19, 1, 3);
    int mitre_only = px(68, 60);
    CLR_FRAM(5, 6, 10, 19, 1, 3);
    EXPECT_EQ(count(13), 0);
    EXPECT_EQ(count(14), 0);
    EXPECT_EQ(mitre_only, 8);
    // The layers are now background; the inside and the outside are untouched.
    EXPECT_EQ(px(69, 80), 8);
    EXPECT_EQ(px(154, 80), 8);
    EXPECT_EQ(px(100, 80), 0);
    EXPECT_EQ(px(67, 80), 0);
}

TEST_F(Draw, ClearedFrameDrawsNoMitres) {
    clear_to(0);
    CLR_FRAM(5, 6, 10, 19, 1, 3);
    EXPECT_EQ(px(68, 60), 0); // where a mitre would end
    EXPECT_EQ(px(69, 61), 8); // the outer layer's corner
    EXPECT_EQ(px(72, 64), 0); // inside
}

// ---------------------------------------------------------------------------- buttons
TEST_F(Draw, ButtonOnAndOff) {
    plat::set_text_color(5);
    BTN_ON(10, 20, 4, " OK ");
    EXPECT_EQ(plat::get_text_color(), 5); // restored
    EXPECT_EQ(tk::text_at(10, 20, 4), " OK ");
    // The text in the highlight colour, inside its cells (x 152..183, y 144..159).
    EXPECT_GT(count(11, 152, 144, 183, 159), 0);
    EXPECT_EQ(count(11), count(11, 152, 144, 183, 159));
    // The frame: offset 1, width 2 around the cells.
    EXPECT_EQ(px(151, 150), 13);
    EXPECT_EQ(px(150, 150), 13);
    EXPECT_EQ(px(149, 150), 8);
    EXPECT_EQ(px(184, 150), 14);
    EXPECT_EQ(px(185, 150), 14);
    EXPECT_EQ(px(170, 143), 13);
    EXPECT_EQ(px(170, 160), 14);

    BTN_OFF(10, 20, 4, " OK ");
    EXPECT_EQ(tk::text_at(10, 20, 4), " OK ");
    EXPECT_EQ(count(11), 0);
    EXPECT_GT(count(10, 152, 144, 183, 159), 0);
    EXPECT_EQ(count(13), 0);
    EXPECT_EQ(count(14), 0);
}

TEST_F(Draw, ButtonWritesExactlyItsLength) {
    BTN_ON(10, 20, 2, "Yes");
    EXPECT_EQ(tk::text_at(10, 20, 2), "Ye");
    EXPECT_EQ(count(11, 168, 144, 175, 159), 0); // no "s" in column 22
    BTN_ON(12, 20, 5, "No"); // a shorter text is padded with blanks (cell background 0)
    EXPECT_EQ(count(0, 168, 176, 191, 191), 3 * 8 * 16);
}

TEST_F(Draw, ButtonWithoutLengthDrawsNothing) {
    std::vector<std::uint8_t> before = tk::picture();
    BTN_ON(10, 20, 0, " OK ");
    BTN_OFF(10, 20, -1, " OK ");
    EXPECT_EQ(tk::picture(), before);
}

// ---------------------------------------------------------------------------- knob
TEST_F(Draw, KnobIsLitFromTheTopLeft) {
    clear_to(0);
    DRW_KNOB(false, 100, 100, 111, 111);
    EXPECT_EQ(px(107, 100), 13); // top of ellipse A, above ellipse C
    EXPECT_EQ(px(108, 113), 14); // bottom of ellipse B, below ellipse C
    EXPECT_EQ(px(107, 106), 8);  // the middle (ellipse C)
    EXPECT_EQ(px(99, 106), 0);
    DRW_KNOB(true, 100, 100, 111, 111);
    EXPECT_EQ(px(107, 100), 14);
    EXPECT_EQ(px(108, 113), 13);
    EXPECT_EQ(px(107, 106), 8);
}

// ---------------------------------------------------------------------------- lines in a row
TEST_F(Draw, UnderlineAndSeparatorLines) {
    clear_to(0);
    UNDERLIN(10, 5, 8, 15, 1, 4); // y 159, x 33..62
    EXPECT_EQ(count(4), 30);
    EXPECT_EQ(count(4, 33, 159, 62, 159), 30);

    clear_to(0);
    plat::set_color(7);
    SEPLINE(10, 5, 8, 2, 3, -1, 4); // y 143, x 30..66
    EXPECT_EQ(count(4), 37);
    EXPECT_EQ(count(4, 30, 143, 66, 143), 37);
    EXPECT_EQ(plat::get_color(), 7); // the drawing colour is restored

    clear_to(0);
    SEPLINE(1, 1, 80, 5, 5, -3, 4); // clamped: y 0, x 0..639
    EXPECT_EQ(count(4, 0, 0, 639, 0), 640);
    clear_to(0);
    UNDERLIN(1, 1, 80, -3, -2, 4);
    EXPECT_EQ(count(4, 0, 0, 639, 0), 640);
}

// ---------------------------------------------------------------------------- arrows
TEST_F(Draw, ArrowPairs) {
    clear_to(0);
    ui.arrow_up_pressed[2] = true;
    ui.arrow_down_pressed[3] = true;
    ARROWS3(100, 112, 200, 2);
    // Layer 0 extents for the hit tests.
    EXPECT_EQ(scr.arrow_up_top, 200);
    EXPECT_EQ(scr.arrow_up_bottom, 212);
    EXPECT_EQ(scr.arrow_down_top, 232);
    EXPECT_EQ(scr.arrow_down_bottom, 244);
    EXPECT_EQ(scr.arrow_left_x[1], 100);
    EXPECT_EQ(scr.arrow_right_x[1], 112);
    EXPECT_EQ(scr.arrow_left_x[2], 156);
    EXPECT_EQ(scr.arrow_right_x[3], 224);
    // Up arrow 1: base line bottom-right, left side top-left; down arrow 1: base top-left.
    EXPECT_EQ(px(106, 212), 14);
    EXPECT_EQ(px(100, 212), 13); // where the left side ends on the base line
    EXPECT_EQ(px(106, 200), 13);
    EXPECT_EQ(px(106, 232), 13);
    EXPECT_EQ(px(106, 244), 14);
    // Pressed arrows swap the colours.
    EXPECT_EQ(px(162, 212), 13);
    EXPECT_EQ(px(106 + 56, 232), 13);
    EXPECT_EQ(px(106 + 112, 232), 14);
    EXPECT_EQ(px(106 + 112, 212), 14);
    // All six flags are cleared after drawing.
    for (int k = 1; k <= 3; ++k) {
        EXPECT_FALSE(ui.arrow_up_pressed[k]);
        EXPECT_FALSE(ui.arrow_down_pressed[k]);
    }
}

// ---------------------------------------------------------------------------- PROGRESS
// Row 10, bar 40 columns: the box covers rows 10..11, columns 20..59; the bar's cells are
// x 152..471, y 160..175 (320 pixels); its outline is y 164..171, the filled part y 165..170
// from x 153. Total 400: 4 is 1 %.
class Progress : public tk::Screen {
  protected:
    double fraction = 0.0;
    void call(int32 current, int32 total = 400) {
        PROGRESS(10, "Working", 1, 4, 40, current, total, fraction);
    }
    static void dot(int x, int y) {
        plat::set_color(0);
        plat::move_to(static_cast<int16>(x), static_cast<int16>(y));
        plat::line_to(static_cast<int16>(x), static_cast<int16>(y));
    }
};

TEST_F(Progress, DrawsTheBoxTitleAndOutline) {
    call(progress_draw);
    EXPECT_EQ(tk::text_at(10, 36, 7), "Working"); // centred: 20 + (40 - 7) / 2
    EXPECT_GT(count(1, 280, 144, 335, 159), 0);
    EXPECT_EQ(px(152, 164), 10);
    EXPECT_EQ(px(471, 171), 10);
    EXPECT_EQ(px(300, 164), 10);
    EXPECT_EQ(px(300, 163), 8);
    EXPECT_EQ(px(300, 167), 8);
    // The box frame: offset 8, width 2.
    EXPECT_EQ(px(144, 150), 13);
    EXPECT_EQ(px(143, 150), 13);
    EXPECT_EQ(px(142, 150), 8);
    EXPECT_EQ(px(479, 150), 14);
}

TEST_F(Progress, RedrawsOnlyOnAWholePercentChange) {
    call(progress_draw);
    fraction = 0.0;
    call(4); // 1 %: f = int(0.01 * 320 - 1) = 2 pixels
    EXPECT_DOUBLE_EQ(fraction, 0.01);
    EXPECT_EQ(count(4), 2 * 6);
    EXPECT_EQ(count(4, 153, 165, 154, 170), 2 * 6);

    // The same whole percent: nothing is drawn (a pixel painted over stays so).
    dot(153, 167);
    call(5); // 1.25 %
    EXPECT_EQ(px(153, 167), 0);
    EXPECT_DOUBLE_EQ(fraction, 0.0125);

    call(200); // 50 %: f = int(0.5 * 320 - 1) = 159
    EXPECT_EQ(px(153, 167), 4);
    EXPECT_EQ(px(311, 167), 4);
    EXPECT_EQ(px(312, 167), 8);
    EXPECT_EQ(count(4), 159 * 6);
    EXPECT_EQ(px(200, 164), 10); // inside the outline
    EXPECT_EQ(px(200, 171), 10);

    dot(200, 167);
    call(200);
    EXPECT_EQ(px(200, 167), 0);

    call(400); // 100 %: limited to 320 - 2 pixels
    EXPECT_EQ(px(200, 167), 4);
    EXPECT_EQ(px(470, 167), 4);
    EXPECT_EQ(px(471, 167), 10);
    EXPECT_EQ(count(4), 318 * 6);
}

TEST_F(Progress, ZeroPercentAndAZeroTotalDrawNothing) {
    call(progress_draw);
    std::vector<std::uint8_t> before = tk::picture();
    fraction = 0.0;
    call(0);
    call(1, 1000); // 0.1 % rounds to 0
    EXPECT_EQ(tk::picture(), before);
    double kept = fraction;
    call(5, 0);
    EXPECT_EQ(fraction, kept);
    EXPECT_EQ(tk::picture(), before);
    call(600); // 150 %: outside 1..100
    EXPECT_EQ(tk::picture(), before);
}

TEST_F(Progress, ClearAndErase) {
    call(progress_draw);
    fraction = 0.0;
    call(300);
    EXPECT_EQ(px(300, 167), 4);
    call(progress_clear);
    EXPECT_EQ(count(4), 0);
    EXPECT_EQ(px(300, 164), 10);
    EXPECT_EQ(px(300, 167), 8);
    call(progress_erase);
    // The box, its offset and width 2: x 142..481, y 134..185.
    EXPECT_EQ(count(8, 142, 134, 481, 185), 340 * 52);
    EXPECT_EQ(count(8), 640 * 480);
}

TEST_F(Progress, ShowsTheMouseAfterEveryCommand) {
    ui.USE_MAUS = true;
    MOUSE_INIT(5, 5);
    MOUSE_HIDE();
    call(progress_draw);
    EXPECT_TRUE(ui.mouse_shown);
    EXPECT_TRUE(plat::rt::cursor().visible);
    MOUSE_HIDE();
    call(5, 0);
    EXPECT_TRUE(plat::rt::cursor().visible);
}

// ---------------------------------------------------------------------------- text
TEST_F(Draw, PutTextIsClippedAtTheLastColumn) {
    PUTTEXT(5, 75, 10, "ABCDEFGHIJ");
    EXPECT_EQ(tk::row_text(5).substr(74), "ABCDEF");
    EXPECT_EQ(tk::row_text(6), std::string(80, ' '));
    EXPECT_EQ(tk::row_text(5).substr(0, 74), std::string(74, ' '));
}

TEST_F(Draw, PutTextLimitsRowAndColumn) {
    PUTTEXT(0, 0, 10, "top");
    EXPECT_EQ(tk::row_text(1).substr(0, 3), "top");
    PUTTEXT(40, 90, 10, "XY");
    EXPECT_EQ(tk::row_text(30).substr(79), "X");
    PUTTEXT(12, 5, 10, "");
    EXPECT_EQ(tk::row_text(12), std::string(80, ' '));
}

TEST_F(Draw, PutTextRestoresTheTextColourAndTheMouse) {
    ui.USE_MAUS = true;
    MOUSE_INIT(5, 5);
    plat::set_text_color(3);
    PUTTEXT(8, 10, 12, "Hello");
    EXPECT_EQ(plat::get_text_color(), 3);
    EXPECT_TRUE(plat::rt::cursor().visible);
    EXPECT_EQ(count(12, 72, 112, 111, 127), count(12));
    EXPECT_GT(count(12), 0);
}

TEST_F(Draw, PutTxt0DoesNotClip) {
    PUTTXT0(5, 78, 10, "ABCDE"); // the platform wraps to the next row
    EXPECT_EQ(tk::row_text(5).substr(77), "ABC");
    EXPECT_EQ(plat::get_text_color(), 10);
}

TEST_F(Draw, DrawnTextReadsBackAsScreenText) {
    PUTTEXT(3, 10, 10, "Hello, Glypher");
    PUTTEXT(4, 1, 11, "\x84\x94\x81\xe1 \xc9\xcd\xbb"); // code page 437
    BTN_ON(20, 30, 6, " Yes ");
    std::vector<std::string> rows = plat::fb::screen_text();
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[2], std::string(9, ' ') + "Hello, Glypher" + std::string(57, ' '));
    EXPECT_EQ(rows[3].substr(0, 18), "äöüß ╔═╗");
    EXPECT_EQ(tk::text_at(20, 30, 6), " Yes  ");
}

// ---------------------------------------------------------------------------- mouse discipline
TEST_F(Draw, DrawingHidesAndShowsTheMouse) {
    ui.USE_MAUS = true;
    MOUSE_INIT(5, 5);
    DRW_BOX(5, 6, 10, 19, 1, 3);
    EXPECT_TRUE(plat::rt::cursor().visible);
    FILL_BOX(5, 6, 10, 19, 1, 3, 2);
    DRW_KNOB(false, 10, 10, 20, 20);
    ARROWS3(100, 112, 200, 2);
    BTN_ON(10, 20, 4, " OK ");
    EXPECT_TRUE(plat::rt::cursor().visible);
    EXPECT_TRUE(ui.mouse_shown);
}

// ---------------------------------------------------------------------------- TEXTMODE
TEST_F(Draw, TextModeReturnsToTheStartUpMode) {
    TEXTMODE();
    EXPECT_TRUE(plat::fb::frame().text_mode);
    EXPECT_EQ(plat::get_video_config().mode, plat::mode_text80);
}

} // namespace

// ---------------------------------------------------------------------------- TEXT3D
TEST_F(Draw, EmbossedTextShowsFaceShadowAndTheirOverlap) {
    TEXT3D(10, 10, scr.bottom_right_line_color, scr.top_left_line_color, 0, 0, "HHHH   ");
    int seen[16] = {};
    const uint8_t* px = plat::fb::pixels();
    for (int y = 9 * 16; y < 11 * 16; ++y)
        for (int x = 9 * 8; x < 15 * 8; ++x) ++seen[px[y * 640 + x]];
    EXPECT_GT(seen[13], 0) << "face";
    EXPECT_GT(seen[14], 0) << "shadow";
    EXPECT_GT(seen[15], 0) << "overlap, 13 OR 14";
    // Only the trimmed text is drawn: nothing beyond column 14 (the shadow's extra column).
    for (int y = 9 * 16; y < 10 * 16; ++y)
        for (int x = 15 * 8; x < 20 * 8; ++x) EXPECT_EQ(px[y * 640 + x], 8);
}
