// Palette programming and the colour dialog (driven by scripts).
#include "fixture.h"

namespace {

using namespace fixture;

using Levels = std::vector<int>;

Levels table(int k) {
    return {scr.color_table[k][0], scr.color_table[k][1], scr.color_table[k][2]};
}

class Colors : public ProgramState {
  protected:
    // Plays the script through the dialog; the end of the script asks the program to end, so
    // a dialog that polls for more input than the script gives fails the test.
    int16 run_dialog(const std::string& script) {
        std::string error;
        EXPECT_TRUE(plat::rt::testing::load_script(script, error)) << error;
        int16 result = -1;
        EXPECT_NO_THROW(COLORDLG(result));
        return result;
    }
    // The list: entry k on row work_first_row + 3 + k (top row 5 with the work area at row 3).
    static std::string choose(int k) { return "click " + std::to_string(6 + k) + " 30\n"; }
};

TEST_F(Colors, RgbSetLimitsLevelsAndChecksTheIndex) {
    struct Case {
        int16 index, r, g, b, status;
        Levels programmed;
    } cases[] = {
        {3, 10, 20, 30, 0, {10, 20, 30}},
        {3, 70, -5, 63, 0, {63, 0, 63}},
        {16, 1, 2, 3, -111, {63, 0, 63}},
        {-1, 1, 2, 3, -222, {63, 0, 63}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        int16 st = 99;
        RGB_SET(c.index, c.r, c.g, c.b, st);
        EXPECT_EQ(st, c.status);
        EXPECT_EQ(palette(3), c.programmed);
    }
}

TEST_F(Colors, EscInTheListReturnsAtOnce) {
    EXPECT_EQ(run_dialog("key Esc\n"), 0);
    EXPECT_EQ(table(1), (Levels{44, 46, 41}));
}

TEST_F(Colors, TheBackgroundEntriesChangeTogether) {
    // Entry 1: red up by key, then a click on the up arrow of blue (third pair).
    const int16 result = run_dialog(choose(1) + "key Up\nclickxy 357 100\nkey Esc\nkey Y\n");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(table(1), (Levels{45, 46, 42}));
    EXPECT_EQ(table(2), (Levels{45, 46, 42}));
    EXPECT_EQ(palette(8), (Levels{45, 46, 42}));
    EXPECT_EQ(palette(0), (Levels{45, 46, 42}));
    EXPECT_TRUE(scr.arrow_left_x[3] <= 357 && 357 < scr.arrow_right_x[3]);
}

TEST_F(Colors, ChangingAValueAndBackAsksNothing) {
    EXPECT_EQ(run_dialog(choose(3) + "key Up\nkey Down\nkey Esc\n"), 1);
    EXPECT_EQ(table(3), (Levels{13, 13, 13}));
}

TEST_F(Colors, TheBellRingsOncePerRunOfRefusedSteps) {
    // Entry 4 is 63, 63, 63: three refused steps ring once; after an accepted step the next
    // refusal rings again. Green at 0 after 63 downs is not needed: red alone shows it.
    const int before = plat::rt::bell_count();
    run_dialog(choose(4) + "key Up\nkey Up\nkey Up\nkey Down\nkey Up\nkey Up\nkey Esc\n");
    EXPECT_EQ(plat::rt::bell_count() - before, 2);
    EXPECT_EQ(table(4), (Levels{63, 63, 63}));
}

TEST_F(Colors, UndoRestoresEveryPreviewedEntry) {
    const int16 result = run_dialog(choose(5) + "key Up\nkey Enter\n" + choose(8) +
                                    "key Right\nkey Up\nkey F8\nkey Esc\n");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(table(5), (Levels{31, 31, 31}));
    EXPECT_EQ(palette(12), (Levels{31, 31, 31}));
    EXPECT_EQ(palette(2), (Levels{45, 10, 21}));
}

TEST_F(Colors, AnsweringNoRestoresExactlyThePreviewedEntries) {
    int16 st;
    RGB_SET(3, 1, 2, 3, st); // not previewed: left alone
    run_dialog(choose(14) + "key Down\nkey Esc\nkey N\n");
    EXPECT_EQ(table(14), (Levels{0, 28, 32}));
    EXPECT_EQ(palette(7), (Levels{0, 28, 32}));
    EXPECT_EQ(palette(3), (Levels{1, 2, 3}));
}

TEST_F(Colors, AnEmptyQuestionIsAskedAgain) {
    // Esc on the question repeats it; Y then keeps the colours.
    run_dialog(choose(13) + "key Up\nkey Esc\nkey Esc\nkey Y\n");
    EXPECT_EQ(table(13), (Levels{1, 31, 55}));
}

TEST_F(Colors, TheListReopensOnTheEntryChosenLast) {
    run_dialog(choose(6) + "key Esc\n");
    run_dialog("key Enter\nkey Up\nkey Esc\nkey Y\n");
    EXPECT_EQ(table(6), (Levels{62, 61, 56}));
}

} // namespace
