// MSGBOX0 (the OK box that saves nothing) and ERR_ALLOC, played by scripts on the virtual
// clock. A script's `expect` checks the screen while the box waits; at the end of a
// script the platform makes a quit request, so a box that does not close fails the test.
// `expect R:C` checks where the box puts its lines and its button.
#include <string>
#include <vector>

#include "toolkit_env.h"

namespace {

using tk::count;

struct Box : tk::Screen {
    void SetUp() override {
        tk::Screen::SetUp();
        ui.USE_MAUS = true;
        MOUSE_INIT(5, 5);
    }
    void TearDown() override {
        EXPECT_EQ(plat::rt::script_exit_code(), -1) << "an expect of the script failed";
        tk::Screen::TearDown();
    }
};

std::vector<Text<132>> lines(std::initializer_list<const char*> texts) {
    std::vector<Text<132>> v;
    for (const char* t : texts) v.push_back(make_text<132>(t));
    return v;
}

// "DRW_MBAR: Error     8 allocating memory!" is 40 characters: row 15, columns 20..59; the
// " OK " button is on row 17, columns 38..41.
TEST_F(Box, ErrAllocShowsTheMessageAndClearsTheArea) {
    tk::script("wait 5\n"
               "expect 15:19  DRW_MBAR: Error     8 allocating memory! \n"
               "expect 17:37   OK  \n"
               "key Enter\n");
    int bells = plat::rt::bell_count();
    EXPECT_NO_THROW(ERR_ALLOC("DRW_MBAR", 8));
    EXPECT_EQ(plat::rt::bell_count(), bells + 1);
    EXPECT_FALSE(ui.msgbox_shown);
    EXPECT_EQ(count(8), 640 * 480); // filled with the background colour, nothing restored
    EXPECT_EQ(mtext.work_line.str(), "DRW_MBAR: Error     8 allocating memory!");
}

TEST_F(Box, ErrAllocTrimsTheTagAndRightAlignsTheStatus) {
    tk::script("wait 5\nexpect 15 HLTMTEXT #1: Error  -999 allocating memory!\nkey Esc\n");
    ERR_ALLOC("HLTMTEXT #1   ", -999);
    EXPECT_EQ(mtext.work_line.str(), "HLTMTEXT #1: Error  -999 allocating memory!");
}

TEST_F(Box, ClosesOnAClickOnTheButton) {
    tk::script("wait 5\nclick 17 41\n");
    EXPECT_NO_THROW(ERR_ALLOC("DRW_MBAR", 8));
}

TEST_F(Box, ClosesOnAPressOnTheButton) {
    tk::script("wait 5\npress 17 38\n");
    EXPECT_NO_THROW(ERR_ALLOC("DRW_MBAR", 8));
}

TEST_F(Box, IgnoresClicksElsewhereAndOtherKeys) {
    tk::script("wait 5\n"
               "click 5 5\n"
               "click 17 42\n"
               "key a F1 Up\n"
               "wait 5\n"
               "expect 15 DRW_MBAR: Error\n"
               "rclick 10 10\n");
    EXPECT_NO_THROW(ERR_ALLOC("DRW_MBAR", 8));
}

TEST_F(Box, AClickOnAMenuTitleClosesItForTheMenu) {
    menu.menu_count = 1;
    scr.title_start[1] = 18;
    scr.title_length[1] = 4;
    tk::script("wait 5\nclick 1 17\nwait 5\nexpect 15 DRW_MBAR\nclick 1 21\n");
    EXPECT_NO_THROW(ERR_ALLOC("DRW_MBAR", 8));
    EXPECT_TRUE(ui.menu_clicked);
}

TEST_F(Box, AClickStillCountedFromBeforeTheBoxIsDiscarded) {
    plat::input_mouse_move(39 * 8 + 4, 16 * 16 + 8); // on the button-to-be
    plat::input_mouse_button(plat::mouse_left, true);
    plat::input_mouse_button(plat::mouse_left, false);
    tk::script("wait 5\nexpect 15 DRW_MBAR\nkey Enter\n");
    EXPECT_NO_THROW(ERR_ALLOC("DRW_MBAR", 8));
}

TEST_F(Box, WithoutAMouseOnlyKeysClose) {
    ui.USE_MAUS = false;
    tk::script("wait 5\nclick 17 39\nrclick 17 39\nwait 5\nexpect 15 DRW_MBAR\nkey Esc\n");
    EXPECT_NO_THROW(ERR_ALLOC("DRW_MBAR", 8));
}

// Two lines at row 27, column 10: the box (rows 27..30) moves up into the work area (last row
// 28): lines on rows 25 and 26, the button on row 28; columns 10..22.
TEST_F(Box, LayoutCentredAndKeptInTheWorkArea) {
    tk::script("wait 5\n"
               "expect 25:9     Short       \n"
               "expect 26:9  A longer line \n"
               "expect 28:9       OK        \n"
               "key Enter\n");
    std::vector<Text<132>> v = lines({"Short", "A longer line   "});
    MSGBOX0(27, 10, 2, v.data(), 0);
    EXPECT_EQ(count(8), 640 * 480);
}

TEST_F(Box, ShiftedLeftFromTheRightEdge) {
    tk::script("wait 5\n"
               "expect 10:59  A line of twenty chr \n"
               "key Enter\n");
    std::vector<Text<132>> v = lines({"A line of twenty chr"});
    MSGBOX0(10, 70, 1, v.data(), 0);
}

TEST_F(Box, TooManyLinesAreCut) {
    std::vector<Text<132>> v;
    for (int i = 1; i <= 30; ++i) v.push_back(make_text<132>("line " + std::to_string(i)));
    tk::script("wait 5\nexpect 28 line 26\nexpect 3 line 1\nkey Enter\n");
    MSGBOX0(3, 10, 30, v.data(), 0);
}

TEST_F(Box, FixedTextsOfOtherLengths) {
    Text<78> two[2];
    two[0] = "SORTFILE Error";
    two[1] = "Program aborting!";
    tk::script("wait 5\nexpect 13 SORTFILE Error\nexpect 14 Program aborting!\nkey Enter\n");
    int bells = plat::rt::bell_count();
    MSGBOX0(13, 30, 2, two, 1);
    EXPECT_EQ(plat::rt::bell_count(), bells + 1);
}

TEST(Stop, WritesTheLinesInTextModeAndStops) {
    tk::start();
    std::string_view text[2] = {" Messages were:", "Something failed"};
    EXPECT_THROW(stop_with_lines(text, 2), ProgramStop);
    EXPECT_TRUE(plat::fb::frame().text_mode);
    EXPECT_EQ(tk::text_at(1, 1, 15), " Messages were:");
    EXPECT_EQ(tk::text_at(2, 1, 16), "Something failed");
    try {
        stop_program();
    } catch (const ProgramStop& stop) {
        EXPECT_EQ(stop.exit_code, 1);
    }
    tk::finish();
}

} // namespace
