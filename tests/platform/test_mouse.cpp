// The mouse driver model: press and release counters that reading resets, the positions of the
// last press and release, the movement range, the hide counter.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "platform/runtime.h"

namespace {

using namespace plat;

struct Info {
    int16 buttons = -1, count = -1, x = -1, y = -1;
};

Info presses(int16 button) {
    Info i;
    mouse_press_info(button, i.buttons, i.count, i.x, i.y);
    return i;
}
Info releases(int16 button) {
    Info i;
    mouse_release_info(button, i.buttons, i.count, i.x, i.y);
    return i;
}
Info status() {
    Info i;
    mouse_status(i.buttons, i.x, i.y);
    return i;
}

class Mouse : public ::testing::Test {
  protected:
    void SetUp() override {
        options = Options{};
        fb::reset();
        rt::testing::reset();
        ASSERT_TRUE(set_video_mode(mode_vga_640x480));
        int16 buttons = 0;
        ASSERT_EQ(mouse_reset(buttons), -1);
        EXPECT_EQ(buttons, 2);
    }
    void TearDown() override {
        rt::testing::reset();
        fb::reset();
    }
};

TEST_F(Mouse, ResetHidesTheCursorInTheMiddle) {
    const Info s = status();
    EXPECT_EQ(s.x, 320);
    EXPECT_EQ(s.y, 240);
    EXPECT_EQ(s.buttons, 0);
    EXPECT_FALSE(rt::cursor().visible);
    mouse_show();
    EXPECT_TRUE(rt::cursor().visible);
    EXPECT_EQ(rt::cursor().x, 320);
}

TEST_F(Mouse, AClickBetweenTwoPollsCountsOnePressAndOneRelease) {
    input_mouse_move(100, 50);
    input_mouse_button(mouse_left, true);
    input_mouse_move(110, 60);
    input_mouse_button(mouse_left, false);
    input_mouse_move(200, 70);

    Info p = presses(mouse_left);
    EXPECT_EQ(p.count, 1);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 50);
    EXPECT_EQ(p.buttons, 0);
    Info r = releases(mouse_left);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.x, 110);
    EXPECT_EQ(r.y, 60);
    // Reading reset the counters; the positions stay.
    EXPECT_EQ(presses(mouse_left).count, 0);
    r = releases(mouse_left);
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.x, 110);
    // The other button saw nothing.
    EXPECT_EQ(presses(mouse_right).count, 0);
    EXPECT_EQ(releases(mouse_right).count, 0);
}

TEST_F(Mouse, HoldingAButtonShowsInTheBitsAndCountsOnce) {
    input_mouse_move(30, 40);
    input_mouse_button(mouse_right, true);
    input_mouse_button(mouse_right, true); // no second press without a release
    input_mouse_move(35, 45);
    Info s = status();
    EXPECT_EQ(s.buttons, 2);
    EXPECT_EQ(s.x, 35);
    EXPECT_EQ(s.y, 45);
    Info p = presses(mouse_right);
    EXPECT_EQ(p.count, 1);
    EXPECT_EQ(p.buttons, 2);
    input_mouse_button(mouse_left, true);
    EXPECT_EQ(status().buttons, 3);
    // Several clicks add up.
    input_mouse_button(mouse_left, false);
    input_mouse_button(mouse_left, true);
    input_mouse_button(mouse_left, false);
    EXPECT_EQ(presses(mouse_left).count, 2);
    EXPECT_EQ(releases(mouse_left).count, 2);
    // Buttons other than left and right are ignored.
    input_mouse_button(2, true);
    EXPECT_EQ(status().buttons, 2);
    EXPECT_EQ(presses(5).count, 0);
}

TEST_F(Mouse, TheRangeClampsMovesAndPositions) {
    // The range a program sets to keep the cursor off the last pixels of the screen.
    mouse_x_range(0, 637);
    mouse_y_range(0, 475);
    input_mouse_move(639, 479);
    Info s = status();
    EXPECT_EQ(s.x, 637);
    EXPECT_EQ(s.y, 475);
    mouse_set_position(-5, 1000);
    s = status();
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.y, 475);
    // Minimum and maximum given the wrong way round; the position moves into the new range.
    mouse_x_range(300, 100);
    s = status();
    EXPECT_EQ(s.x, 100);
    input_mouse_move(400, 10);
    EXPECT_EQ(status().x, 300);
    // Reset gives the whole screen back.
    int16 buttons;
    mouse_reset(buttons);
    input_mouse_move(639, 479);
    s = status();
    EXPECT_EQ(s.x, 639);
    EXPECT_EQ(s.y, 479);
}

TEST_F(Mouse, ResetClearsTheCountersAndFollowsTheMode) {
    input_mouse_button(mouse_left, true);
    input_mouse_button(mouse_left, false);
    ASSERT_TRUE(set_video_mode(mode_vga_640x200));
    int16 buttons;
    mouse_reset(buttons);
    EXPECT_EQ(presses(mouse_left).count, 0);
    EXPECT_EQ(releases(mouse_left).count, 0);
    EXPECT_EQ(status().y, 100);
    input_mouse_move(0, 300);
    EXPECT_EQ(status().y, 199);
}

TEST_F(Mouse, TheHideCounterShowsTheCursorOnlyAtZero) {
    mouse_show();
    EXPECT_TRUE(rt::cursor().visible);
    mouse_show(); // never above zero
    mouse_hide();
    EXPECT_FALSE(rt::cursor().visible);
    mouse_hide();
    mouse_show();
    EXPECT_FALSE(rt::cursor().visible); // two hides need two shows
    mouse_show();
    EXPECT_TRUE(rt::cursor().visible);
    mouse_set_position(12, 34);
    EXPECT_EQ(rt::cursor().x, 12);
    EXPECT_EQ(rt::cursor().y, 34);
}

} // namespace
