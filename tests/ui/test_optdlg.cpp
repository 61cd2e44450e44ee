// The option dialog, driven by keys queued before it runs and by mouse clicks.
#include "ui/optdlg.h"

#include <string>
#include <string_view>

#include "menus_test_env.h"
#include "platform/framebuffer.h"

namespace {

// Keys as the console delivers them.
void key(int byte) {
    plat::rt::push_key(byte);
}
void enter() {
    key(13);
}
void esc() {
    key(27);
}
void up() {
    key(0x100 + 72);
}
void down() {
    key(0x100 + 80);
}

class OptionDialog : public ::testing::Test {
  protected:
    std::string_view texts[5] = {"First choice", "Second choice", "Third choice", "Fourth choice",
                                 "Fifth choice"};
    // The keys are queued before the dialog runs; the script only keeps the run going.
    void SetUp() override { mtest::start_screen("wait 8640000\n"); }
    void TearDown() override { mtest::finish_screen(); }
    // A key that must still be waiting when the dialog has returned.
    static void sentinel() { key('x'); }
    static int pending() { return plat::rt::key_bytes_pending(); }
    // The screen's text rows (UTF-8), 1-based.
    static std::string screen_row(int row) { return plat::fb::screen_text().at(row - 1); }
};

} // namespace

TEST_F(OptionDialog, RadioClosesAfterAChangedChoiceOnly) {
    uint8 flags[3] = {0, 1, 0};
    // Enter on the choice already set changes nothing and the dialog stays; Down and Enter pick
    // the third choice, and the dialog closes at once (the sentinel is left).
    enter();
    down();
    enter();
    sentinel();
    OPTDLG(optdlg_radio, 8, "Title", scr.message_color, 3, texts, flags);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(flags[2], 1);
    EXPECT_EQ(pending(), 1);
    // The dialog is erased: its rows are empty again.
    for (int row = 8; row <= 12; ++row) EXPECT_EQ(screen_row(row), std::string(80, ' '));
}

TEST_F(OptionDialog, LeavingWithoutAChoiceKeepsTheFlags) {
    for (int leave_key : {27, 3}) {
        uint8 flags[3] = {1, 0, 0};
        down();
        key(leave_key);
        sentinel();
        OPTDLG(optdlg_radio, 8, "Title", scr.message_color, 3, texts, flags);
        EXPECT_EQ(flags[0], 1);
        EXPECT_EQ(flags[1] + flags[2], 0);
        EXPECT_EQ(pending(), 1);
        plat::rt::keyboard_reset();
    }
}

TEST_F(OptionDialog, UpAndDownWrapAround) {
    // Check boxes start on choice 1: Up goes to the last choice, Down from there back to 1.
    uint8 flags[5] = {0, 0, 0, 0, 0};
    up();
    enter(); // toggles 5
    down();
    enter(); // toggles 1
    down();
    enter(); // toggles 2
    esc();
    OPTDLG(optdlg_checkbox, 8, "Title", scr.message_color, 5, texts, flags);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(flags[2], 0);
    EXPECT_EQ(flags[3], 0);
    EXPECT_EQ(flags[4], 1);
}

TEST_F(OptionDialog, RadioStartsOnTheChoiceCurrentAtTheLastCall) {
    uint8 flags[5] = {1, 0, 0, 0, 0};
    down();
    down();
    down();
    esc(); // leaves on choice 4
    OPTDLG(optdlg_radio, 8, "Title", scr.message_color, 5, texts, flags);
    flags[0] = 0;
    enter();
    OPTDLG(optdlg_radio, 8, "Title", scr.message_color, 5, texts, flags);
    EXPECT_EQ(flags[3], 1);
    // With only three choices that position lies outside: the dialog starts on 1.
    uint8 few[3] = {0, 0, 0};
    enter();
    OPTDLG(optdlg_radio, 8, "Title", scr.message_color, 3, texts, few);
    EXPECT_EQ(few[0], 1);
}

TEST_F(OptionDialog, AClickOnAChoiceTakesIt) {
    uint8 flags[3] = {1, 0, 0};
    // Choice i sits on row top + 1 + i; the box is centred (width 26: columns 27..53).
    const int top = 8, row = top + 1 + 2;
    plat::input_mouse_move(30 * 8 + 4, (row - 1) * 16 + 8);
    plat::input_mouse_button(plat::mouse_left, true);
    plat::input_mouse_button(plat::mouse_left, false);
    OPTDLG(optdlg_radio, top, "Title", scr.message_color, 3, texts, flags);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[1], 1);
}

