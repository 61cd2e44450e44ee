// The clock: the date on the menu bar and the clock below it, drawn with lines or as text; only the
// digits that changed are redrawn; CLOCKRST erases and redraws.
//
// The drawn clock at (row 2, column 2), kept inside its row (16..31) below the menu bar's frame:
// y_top 21, y_mid 26, y_bottom 31; the digit boxes start at x 12, 24, 38, 50, 64, 76 (6 pixels wide plus the slant of 4), the
// colons at x 36..37 and 62..63.
#include <string>
#include <vector>

#include "toolkit_env.h"

namespace {

using tk::count;
using tk::px;

constexpr int clock_color = 6;
constexpr int digit_x[7] = {0, 12, 24, 38, 50, 64, 76};

// The clock's pixels of digit k (1..6): its box including the slant.
int digit_pixels(int k) {
    return count(clock_color, digit_x[k], 16, digit_x[k] + 10, 40);
}

void set_time(const char* hh_mm_ss) {
    plat::rt::clock_start(true, std::string("2024-03-01T") + hh_mm_ss);
}

struct Clock : tk::Screen {
    void SetUp() override {
        tk::Screen::SetUp();
        ui.clock_on = true;
    }
};

// The poll draws the clock because the clock hooked itself in: without the hook it polls alone.
TEST_F(Clock, APollDrawsTheClockOnlyWhenTheClockIsHookedIn) {
    ui.text_clock = true;
    menu.clock_row = 3;
    set_time("09:05:07");
    set_poll_hook(nullptr);
    int16 code, kind;
    GET_EVENT(code, kind);
    EXPECT_EQ(tk::text_at(3, 2, 8), "        ");
    hook_clock_into_poll();
    GET_EVENT(code, kind);
    EXPECT_EQ(tk::text_at(3, 2, 8), " 9:05:07");
}

TEST_F(Clock, TextClockWithAndWithoutSeconds) {
    ui.text_clock = true;
    menu.clock_row = 3;
    set_time("09:05:07");
    CLOCK();
    EXPECT_EQ(std::string(mtext.time_text.view()), " 9:05:07");
    EXPECT_EQ(tk::text_at(3, 2, 8), " 9:05:07");
    EXPECT_GT(count(clock_color, 8, 32, 71, 47), 0);
    EXPECT_EQ(count(clock_color), count(clock_color, 8, 32, 71, 47));

    CLOCKRST(0);
    ui.clock_seconds = false;
    set_time("19:45:07");
    CLOCKRST(1);
    EXPECT_EQ(std::string(mtext.time_text.view()), "19:45   ");
    // (The erased seconds stay as glyphs in the background colour on palette index 0.)
    EXPECT_EQ(tk::text_at(3, 2, 5), "19:45");
    EXPECT_EQ(count(clock_color, 48, 32, 71, 47), 0);
}

TEST_F(Clock, TextClockRedrawsOnlyWhenADigitChanges) {
    ui.text_clock = true;
    menu.clock_row = 3;
    set_time("09:05:07");
    CLOCK();
    std::vector<std::uint8_t> drawn = tk::picture();
    PUTTXT0(3, 2, 1, "xxxxxxxx"); // paint over it: an unchanged time does not redraw
    CLOCK();
    EXPECT_EQ(tk::text_at(3, 2, 8), "xxxxxxxx");
    set_time("09:05:08");
    CLOCK();
    EXPECT_EQ(tk::text_at(3, 2, 8), " 9:05:08");
}

TEST_F(Clock, DrawnClockLeavesALeadingZeroOut) {
    set_time("09:05:07");
    CLOCK();
    EXPECT_EQ(digit_pixels(1), 0);
    for (int k = 2; k <= 6; ++k) EXPECT_GT(digit_pixels(k), 0) << k;
    // Both colons.
    EXPECT_EQ(px(37, 23), clock_color);
    EXPECT_EQ(px(37, 24), clock_color);
    EXPECT_EQ(px(36, 28), clock_color);
    EXPECT_EQ(px(36, 29), clock_color);
    EXPECT_EQ(px(63, 23), clock_color);
    EXPECT_EQ(px(62, 29), clock_color);
    EXPECT_EQ(std::string(mtext.time_text.view()), " 9:05:07");
}

TEST_F(Clock, DrawnDigitShapes) {
    set_time("18:00:00");
    CLOCK();
    // Digit 2 is an 8 (xl 24, xr 30, slant 4): every segment.
    EXPECT_EQ(px(31, 21), clock_color); // top (28..34, 21)
    EXPECT_EQ(px(29, 26), clock_color); // middle (26..32, 26)
    EXPECT_EQ(px(27, 31), clock_color); // bottom (24..30, 31)
    EXPECT_EQ(px(28, 21), clock_color); // upper left starts at (28, 21)
    EXPECT_EQ(px(24, 31), clock_color); // lower left ends at (24, 31)
    EXPECT_EQ(px(34, 21), clock_color); // upper right starts at (34, 21)
    EXPECT_EQ(px(30, 31), clock_color); // lower right ends at (30, 31)
    // Digit 1 is a 1 (xl 12, xr 18): only the two right segments.
    EXPECT_EQ(px(22, 21), clock_color);
    EXPECT_EQ(px(18, 31), clock_color);
    EXPECT_NE(px(19, 21), clock_color); // no top
    EXPECT_NE(px(16, 26), clock_color); // no middle
    EXPECT_NE(px(15, 31), clock_color); // no bottom
    // A 0 (digit 3, xl 38, xr 44): no middle segment.
    EXPECT_NE(px(43, 26), clock_color);
    EXPECT_EQ(px(45, 21), clock_color);
    EXPECT_EQ(px(41, 31), clock_color);
}

TEST_F(Clock, TheDrawnClockStaysInsideItsRow) {
    // Eights in every place but the first draw every segment: none reaches the first work row
    // (from y 32) or the menu bar's frame (up to y 20).
    set_time("18:58:58");
    CLOCK();
    EXPECT_GT(count(clock_color), 0);
    EXPECT_EQ(count(clock_color, 0, 32, 639, 479), 0);
    EXPECT_EQ(count(clock_color, 0, 0, 639, 20), 0);
    EXPECT_EQ(count(clock_color, 0, 21, 639, 31), count(clock_color));
}

TEST_F(Clock, OnlyChangedDigitsAreRedrawn) {
    set_time("09:59:59");
    CLOCK();
    std::vector<std::uint8_t> before = tk::picture();

    // The same second (the reading moved on by a hundredth): nothing is drawn.
    CLOCK();
    EXPECT_EQ(tk::picture(), before);

    // 09:59:59 -> 10:00:00: all six digits.
    set_time("10:00:00");
    CLOCK();
    std::vector<std::uint8_t> after = tk::picture();
    tk::Box box;
    ASSERT_TRUE(tk::changed_box(before, after, box));
    EXPECT_LE(box.x1, digit_x[1] + 10); // the new hour tens digit
    EXPECT_GE(box.x2, digit_x[6]);
    EXPECT_GT(digit_pixels(1), 0);

    // 10:00:00 -> 10:00:01: only the last digit.
    set_time("10:00:01");
    CLOCK();
    ASSERT_TRUE(tk::changed_box(after, tk::picture(), box));
    EXPECT_GE(box.x1, digit_x[6]);
    EXPECT_LE(box.x2, digit_x[6] + 10);

    // A digit painted over is not repaired while it does not change.
    plat::set_color(0);
    plat::rectangle(true, digit_x[2], 16, digit_x[2] + 10, 40);
    set_time("10:00:02");
    CLOCK();
    EXPECT_EQ(digit_pixels(2), 0);
    EXPECT_GT(digit_pixels(6), 0);
}

TEST_F(Clock, WithoutSecondsFourDigitsAndOneColon) {
    ui.clock_seconds = false;
    set_time("12:34:56");
    CLOCK();
    for (int k = 1; k <= 4; ++k) EXPECT_GT(digit_pixels(k), 0) << k;
    EXPECT_EQ(count(clock_color, 61, 16, 100, 40), 0);
    EXPECT_EQ(px(37, 23), clock_color);
    EXPECT_EQ(std::string(mtext.time_text.view()), "12:34   ");
    // The clock changes once a minute.
    std::vector<std::uint8_t> before = tk::picture();
    set_time("12:34:59");
    CLOCK();
    EXPECT_EQ(tk::picture(), before);
    set_time("12:35:00");
    CLOCK();
    EXPECT_NE(tk::picture(), before);
}

TEST_F(Clock, ResetErasesEveryClockPixel) {
    set_time("08:58:58");
    CLOCK();
    EXPECT_GT(count(clock_color), 0);
    CLOCKRST(0);
    EXPECT_EQ(count(clock_color), 0);
    EXPECT_TRUE(ui.clock_on);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(menu.shown_clock[k], 255);
    // Where the segments were, the background colour.
    EXPECT_EQ(px(31, 21), 8);
    EXPECT_EQ(count(8), 640 * 480);

    CLOCKRST(1);
    EXPECT_GT(digit_pixels(2), 0);
    EXPECT_GT(digit_pixels(6), 0);
}

TEST_F(Clock, ResetErasesTheTextClock) {
    ui.text_clock = true;
    menu.clock_row = 3;
    set_time("18:58:58");
    CLOCK();
    EXPECT_GT(count(clock_color), 0);
    CLOCKRST(0);
    EXPECT_EQ(count(clock_color), 0);
}

TEST_F(Clock, ResetWhileTheClockIsOffTurnsItOn) {
    ui.clock_on = false;
    set_time("18:58:58");
    CLOCK();
    EXPECT_EQ(count(clock_color), 0);
    CLOCKRST(0);
    EXPECT_TRUE(ui.clock_on);
    EXPECT_EQ(count(clock_color), 0);
}

// ---------------------------------------------------------------------------- the date
struct Date : tk::Screen {
    void SetUp() override {
        tk::Screen::SetUp();
        ui.date_shown = true;
    }
};

TEST_F(Date, DrawnShiftedInsideItsFrame) {
    tk::start("2024-03-01T12:00:00");
    ui.date_shown = true;
    // The reference: the same text in the same colour, elsewhere.
    PUTTXT0(10, 72, scr.program_name_color, "01.03.24");
    PUT_DATE();
    EXPECT_EQ(std::string(mtext.date_text.view()), "01.03.24");
    EXPECT_EQ(menu.shown_date[0], 1);
    EXPECT_EQ(menu.shown_date[1], 3);
    EXPECT_EQ(menu.shown_date[2], 2024 & 0xFF);
    // Cells x 568..631, y 0..15, put back 1 pixel left and 3 pixels down.
    for (int y = 0; y < 16; ++y)
        for (int x = 568; x <= 631; ++x)
            ASSERT_EQ(px(x - 1, y + 3), px(x, 144 + y)) << x << "," << y;
    EXPECT_EQ(count(scr.program_name_color, 0, 0, 639, 2), 0);
    // The frame: offset 4, width 1: x 564..635, y 0..19.
    EXPECT_EQ(px(564, 10), 13);
    EXPECT_EQ(px(600, 0), 13);
    EXPECT_EQ(px(635, 10), 14);
    EXPECT_EQ(px(600, 19), 14);
}

TEST_F(Date, SameDayDrawsNothing) {
    PUT_DATE();
    std::vector<std::uint8_t> before = tk::picture();
    plat::set_color(0);
    plat::rectangle(true, 560, 0, 639, 20);
    std::vector<std::uint8_t> blanked = tk::picture();
    PUT_DATE();
    EXPECT_EQ(tk::picture(), blanked);
    EXPECT_NE(before, blanked);
}

TEST_F(Date, NotShownWhenTheBarHasNoRoom) {
    ui.date_shown = false;
    PUT_DATE();
    EXPECT_EQ(std::string(mtext.date_text.view()), "01.03.24");
    EXPECT_EQ(count(8), 640 * 480);
}

TEST_F(Date, ChangesAtMidnightOnTheNextPoll) {
    tk::start("2024-12-31T23:59:59");
    ui.date_shown = true;
    ui.clock_on = true;
    ui.text_clock = true;
    menu.clock_row = 3;
    CLOCK();
    EXPECT_EQ(std::string(mtext.date_text.view()), "31.12.24");
    for (int i = 0; i < 150; ++i) {
        CLOCK();
        int16 y, m, d;
        plat::get_date(y, m, d);
        ASSERT_EQ(menu.shown_date[0], d) << i;
    }
    EXPECT_EQ(std::string(mtext.date_text.view()), "01.01.25");
    EXPECT_EQ(std::string(mtext.time_text.view()), " 0:00:00");
    EXPECT_EQ(tk::text_at(3, 2, 8), " 0:00:00");
}

TEST_F(Date, ClockDrawsTheDateTheFirstTime) {
    ui.clock_on = false;
    CLOCK();
    EXPECT_EQ(menu.shown_date[0], 1);
    EXPECT_GT(count(scr.program_name_color), 0);
}

// The save buffer of the date cannot be allocated: the error box, then text mode and the stop.
TEST_F(Date, NoMemoryStopsTheProgram) {
    plat::options.fail_alloc = 1;
    tk::script("wait 5\nexpect 15 PUT_DATE: Error     8 allocating memory!\nkey Enter\n");
    EXPECT_THROW(PUT_DATE(), ProgramStop);
    EXPECT_TRUE(plat::fb::frame().text_mode);
    EXPECT_EQ(plat::rt::script_exit_code(), -1);
    EXPECT_EQ(tk::text_at(1, 1, 40), "PUT_DATE: Error     8 allocating memory!");
}

} // namespace
