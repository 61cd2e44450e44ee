// The OK box, the Yes/No box and the choice box (with its grid box), on the headless screen.
#include "ui/boxes.h"

#include <memory>
#include <string>
#include <vector>

#include "ui/menus.h"
#include "ui/menus_test_env.h"

using namespace mtest;

namespace {

// Polls after an operation returned: the code of a key the script still delivers (the
// operation ended before it got that far), or -1 when the script had nothing left.
int16 leftover_key() {
    // The end of the script arrives as a QuitRequest and simply falls through to -1. The limit of
    // eight polls keeps the loop finite if neither a key nor the end turns up.
    try {
        for (int i = 0; i < 8; ++i) {
            int16 code, kind;
            KEY_POLL(code, kind);
            if (code >= 0) return code;
        }
    } catch (const plat::QuitRequest&) {
    }
    return -1;
}

std::vector<Text<132>> box_lines(std::initializer_list<const char*> texts) {
    std::vector<Text<132>> lines;
    for (const char* t : texts) lines.push_back(make_text<132>(t));
    return lines;
}

// The OK box's scripts start with a harmless event for the poll it throws away.
const std::string first = "move 20 70\n";

// SetUp does nothing here, so each test calls start() itself before it touches the screen. Tests
// that play several scripts call finish_screen() and start() again between them.
struct Boxes : Scripted {};

// False means that the box was still waiting when the script ran out.
bool ok_box(int16 row, int16 column, const std::vector<Text<132>>& lines, int16 beep = 0) {
    return returns(
        [&] { OKBOX(row, column, static_cast<int16>(lines.size()), lines.data(), beep); });
}

int16 yes_no(int16 row = 10, int16 column = 20, const char* question = "Really?") {
    // The two odd values tell failures from the real answers -1, 0 and 1: -5 remains when YNBOX
    // returns without setting an answer, and -100 stands for a box that never returned.
    int16 answer = -5;
    bool returned = returns([&] {
        YNBOX(row, column, scr.text_foreground_color, scr.text_background_color, question, 0,
              answer);
    });
    return returned ? answer : static_cast<int16>(-100);
}

std::vector<Text<3>> grid_entries(int n) {
    std::vector<Text<3>> entries(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        char name[16];
        // Two padded digits keep each name at the three characters a Text<3> holds, for up to 99
        // entries.
        std::snprintf(name, sizeof name, "E%02d", i + 1);
        entries[static_cast<size_t>(i)].assign(name);
    }
    return entries;
}

struct Choice {
    int16 top_row = 3, column = 10, anchoring = -1, entry_width = 0, remove = 0;
    // Goes in as the preselected entry and comes out as the result. With 0 the focus starts on
    // entry 1.
    int16 selection = 0;
    int n = 30;
    std::vector<Text<3>> entries;
    // Holds the screen under the box. With remove at 0 the box stays up after run(), so the test
    // passes this same array to CLR_TBOX and the Choice must live until then.
    std::vector<uint8> save;
    bool returned = false;

    int16 run() {
        if (entries.empty()) entries = grid_entries(n);
        // The capacity is worked out by start(), so run() must come after it.
        save.assign(static_cast<size_t>(scr.textbox_capacity), 0);
        returned = returns([&] {
            CHOOSE(top_row, column, anchoring, scr.text_foreground_color, scr.text_background_color,
                   scr.text_highlight_color, scr.message_color, "Choose", static_cast<int16>(n),
                   entry_width, entries.data(), remove, selection, save.data());
        });
        return returned ? selection : static_cast<int16>(-100);
    }
};

} // namespace

// ---------------------------------------------------------------------------- OKBOX
TEST_F(Boxes, AnOkBoxAtRow1StartsAtTheFirstWorkRow) {
    start(first + "expect 3 Hello\nexpect 5 OK\nkey Enter\n");
    // Taken after start() and before the box opens, as the picture that closing the box must bring
    // back.
    std::vector<uint8> before = picture();
    ASSERT_TRUE(ok_box(1, 10, box_lines({"Hello"})));
    EXPECT_TRUE(script_ok());
    // Saved rectangle: rows 3..5, columns 10..14, grown by 1 + 1 + 2 + 2 pixels.
    EXPECT_EQ(scr.msgbox_y1, 2 * 16 - 6);
    // Column 10 starts at pixel 9 * 8 = 72, and 6 pixels of frame make the left edge 66. The right
    // edge is 14 * 8 + 6 - 1 = 117, the last pixel included.
    EXPECT_EQ(scr.msgbox_x1, 9 * 8 - 6);
    EXPECT_EQ(scr.msgbox_y2, 5 * 16 + 6 - 1);
    EXPECT_EQ(scr.msgbox_x2, 14 * 8 + 6 - 1);
    EXPECT_FALSE(ui.msgbox_shown);
    EXPECT_EQ(picture(), before);
    // Nothing is left over, so it was the box that took the Enter.
    EXPECT_EQ(leftover_key(), -1);
}

TEST_F(Boxes, AnOkBoxNearTheBottomMovesUp) {
    start(first + "expect 24 Line one\nexpect 26 Line three\nexpect 28 OK\nkey Esc\n");
    ASSERT_TRUE(ok_box(28, 10, box_lines({"Line one", "Line two", "Line three"})));
    EXPECT_TRUE(script_ok());
    // Three lines, an empty row and the button need five rows. Row 28 is the last work row, so the
    // box moves from 28 up to rows 24..28.
    EXPECT_EQ(scr.msgbox_y1, 23 * 16 - 6);
}

TEST_F(Boxes, LinesCentredInTheBox) {
    start(first + "expect 10      Hi\nexpect 11 A longer line\nkey Enter\n");
    ASSERT_TRUE(ok_box(10, 30, box_lines({"Hi", "A longer line"})));
    EXPECT_TRUE(script_ok());
    // w = 13: "Hi" at 30 + (12 - 2) / 2 = 35.
}

TEST_F(Boxes, ABoxWithA100CharacterLineIsAsWideAsTheWorkArea) {
    std::string wide(100, 'x');
    start(first + "expect 3 " + std::string(78, 'x') + "\nkey Enter\n");
    ASSERT_TRUE(ok_box(3, 1, box_lines({wide.c_str()})));
    EXPECT_TRUE(script_ok());
    // Asked for at column 1, the box is cut to the 78 columns 2..79 of the work area: pixels 8 - 6
    // = 2 to 632 + 5 = 637, still inside the 640.
    EXPECT_EQ(scr.msgbox_x1, 1 * 8 - 6);
    EXPECT_EQ(scr.msgbox_x2, 79 * 8 + 6 - 1);
}

TEST_F(Boxes, LinesThatDoNotFitAreDroppedFromTheBottom) {
    std::vector<Text<132>> lines;
    for (int i = 1; i <= 30; ++i) lines.push_back(make_text<132>("Line " + std::to_string(i)));
    start(first + "expect 3 Line 1\nexpect 28 Line 26\nkey Enter\n");
    ASSERT_TRUE(ok_box(3, 10, lines));
    EXPECT_TRUE(script_ok());
    EXPECT_EQ(row_text(29).find("Line 27"), std::string::npos);
}

// A box whose lines do not fit shows fewer of them, never more than it was given: with the
// clock on row 26 the work area is rows 27..28, and 25 lines fill the default work area but
// for the empty row and the button. The lines live in an array of exactly their number, so
// that a box reading past it is caught.
TEST_F(Boxes, ABoxThatDoesNotFitNeverShowsMoreLinesThanItWasGiven) {
    struct Case {
        const char* what;
        int16 work_first_row;
        int16 row;
        int lines;
        bool saves_nothing; // MSGBOX0
    };
    const Case cases[] = {
        {"clock row 26, one line", 27, 10, 1, false},
        {"clock row 26, one line, MSGBOX0", 27, 10, 1, true},
        {"25 lines in the default work area", 3, 3, 25, false},
        {"25 lines in the default work area, MSGBOX0", 3, 3, 25, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int last_line_row = c.work_first_row + c.lines - 1;
        start(first + "expect " + std::to_string(last_line_row) + " Line " +
              std::to_string(c.lines) + "\nexpect " + std::to_string(last_line_row + 2) +
              " OK\nkey Enter\n");
        scr.work_first_row = c.work_first_row;
        auto lines = std::make_unique<Text<132>[]>(static_cast<size_t>(c.lines));
        for (int i = 0; i < c.lines; ++i)
            lines[i] = make_text<132>("Line " + std::to_string(i + 1));
        const int16 n = static_cast<int16>(c.lines);
        EXPECT_TRUE(returns([&] {
            if (c.saves_nothing)
                MSGBOX0(c.row, 10, n, lines.get(), 0);
            else
                OKBOX(c.row, 10, n, lines.get(), 0);
        }));
        EXPECT_TRUE(script_ok());
        EXPECT_EQ(row_text(last_line_row + 1).find("Line"), std::string::npos);
        finish_screen();
    }
}

TEST_F(Boxes, ARightClickAnywhereClosesAnOkBox) {
    start(first + "rclick 25 70\nkey Enter\n");
    ASSERT_TRUE(ok_box(10, 10, box_lines({"Hello"})));
    // The Enter is still waiting, so the click alone closed the box.
    EXPECT_EQ(leftover_key(), menu.keys.enter);
}

TEST_F(Boxes, AClickOnTheButtonClosesAnOkBoxAndAClickBesideItDoesNot) {
    // Button " OK " at row 12, columns 10..13 for a one-line box at row 10.
    start(first + "click 12 15\nclick 20 40\nexpect 10 Hello\nclick 12 13\nkey Enter\n");
    ASSERT_TRUE(ok_box(10, 10, box_lines({"Hello"})));
    // The expect line runs after the two clicks that miss and finds the box still up. Column 13 is
    // the last one of the button, column 15 lies two beyond it.
    EXPECT_TRUE(script_ok());
    EXPECT_EQ(leftover_key(), menu.keys.enter);
}

TEST_F(Boxes, AClickOnAMenuTitleClosesAnOkBoxForTheMenu) {
    start(first + "click 1 30\nkey Enter\n");
    // start() leaves a cleared screen, so the bar is drawn here before a title is clicked.
    DRW_MBAR();
    ASSERT_TRUE(ok_box(10, 10, box_lines({"Hello"})));
    EXPECT_TRUE(ui.menu_clicked);
    // The click stays available to the caller after the box has gone: menu 2 is "Folders/Files".
    EXPECT_EQ(MENU_HIT(), 2);
    EXPECT_EQ(leftover_key(), menu.keys.enter);
}

TEST_F(Boxes, TheBeepFlagRingsTheBell) {
    start(first + "key Enter\n");
    // Compared as a difference, so that bells rung before the box do not count.
    int bells = plat::rt::bell_count();
    ASSERT_TRUE(ok_box(10, 10, box_lines({"Hello"}), 1));
    EXPECT_EQ(plat::rt::bell_count(), bells + 1);
}

TEST_F(Boxes, ABoxOpenedWhileAnotherIsShownStillRestoresTheScreen) {
    start(first + "key Enter\n");
    // Only the flag is set and no box is really open, so the box must save the screen for itself
    // whatever the flag says.
    ui.msgbox_shown = true;
    std::vector<uint8> before = picture();
    ASSERT_TRUE(ok_box(10, 10, box_lines({"Hello"})));
    EXPECT_EQ(picture(), before);
}

TEST_F(Boxes, AnOkBoxWithoutMemoryStopsAfterListingItsLines) {
    // The error box of ERR_ALLOC waits for Enter; then the lines go to the text screen.
    start(first + "expect 15 OKBOX #2: Error\nkey Enter\n");
    // Set after start(), which puts plat::options back to its defaults.
    plat::options.fail_alloc = 1;
    std::vector<Text<132>> lines = box_lines({"First line", "Second line"});
    // Called without ok_box, so that a script running out shows up as the wrong exception instead
    // of a false result.
    EXPECT_THROW(OKBOX(10, 10, 2, lines.data(), 0), ProgramStop);
    EXPECT_TRUE(script_ok());
    EXPECT_TRUE(plat::fb::frame().text_mode);
    EXPECT_NE(row_text(1).find(" Messages were:"), std::string::npos);
    EXPECT_NE(row_text(2).find("First line"), std::string::npos);
    EXPECT_NE(row_text(3).find("Second line"), std::string::npos);
}

// ---------------------------------------------------------------------------- YNBOX
TEST_F(Boxes, YesNoBoxShowsTheQuestionAndButtons) {
    start("expect 10 Really?\nexpect 12 O\nexpect 12 ES\nkey Esc\n");
    std::vector<uint8> before = picture();
    EXPECT_EQ(yes_no(), -1);
    EXPECT_TRUE(script_ok());
    EXPECT_EQ(picture(), before);
    EXPECT_FALSE(ui.msgbox_shown);
}

TEST_F(Boxes, LowerCaseNAnswersNo) {
    // No throwaway event is needed as with the OK box: the first event of the script already
    // answers.
    start("type n\n");
    EXPECT_EQ(yes_no(), 0);
}

TEST_F(Boxes, LowerCaseYAnswersYes) {
    start("type y\n");
    EXPECT_EQ(yes_no(), 1);
}

TEST_F(Boxes, JAnswersYesWithTheGermanTexts) {
    start("type J\n");
    // The accepted letters follow the words, J from "Ja" here. The words are replaced after
    // start(), which sets the English ones.
    mtext.no_word.assign("Nein");
    mtext.yes_word.assign("Ja");
    EXPECT_EQ(yes_no(), 1);
}

TEST_F(Boxes, OtherLettersAreIgnored) {
    // If x or j closed the box, the N would never be reached and the answer would not be 0.
    start("type x\ntype j\ntype N\n");
    EXPECT_EQ(yes_no(), 0); // English: j means nothing, N is No
}

TEST_F(Boxes, EnterAnswersByTheFocus) {
    start("key Enter\n");
    EXPECT_EQ(yes_no(), 0); // the focus starts on No
}

TEST_F(Boxes, TabMovesTheFocusFromNoToYesAndBack) {
    start("key Tab\nkey Enter\n");
    EXPECT_EQ(yes_no(), 1);
    finish_screen();
    start("key Tab\nkey Tab\nkey Enter\n");
    EXPECT_EQ(yes_no(), 0);
}

TEST_F(Boxes, LeftAndRightWrapBetweenTheButtons) {
    // The focus starts on No, so one step left wraps to Yes. Two steps right go to Yes and back to
    // No.
    start("key Left\nkey Enter\n");
    EXPECT_EQ(yes_no(), 1);
    finish_screen();
    start("key Right\nkey Right\nkey Enter\n");
    EXPECT_EQ(yes_no(), 0);
}

TEST_F(Boxes, EscAndARightClickCancelAYesNoBox) {
    start("key Esc\n");
    EXPECT_EQ(yes_no(), -1);
    finish_screen();
    start("rclick 25 70\n");
    EXPECT_EQ(yes_no(), -1);
}

TEST_F(Boxes, ClicksOnTheButtonsAnswer) {
    // Box at row 10, column 20, width 12: " NO " at 20..23, " YES " at 27..31, on row 12.
    start("click 12 29\n");
    EXPECT_EQ(yes_no(), 1);
    finish_screen();
    start("click 12 21\n");
    EXPECT_EQ(yes_no(), 0);
    finish_screen();
    start("click 12 25\nkey Esc\n"); // between the buttons: nothing
    EXPECT_EQ(yes_no(), -1);
    finish_screen();
    start("press 12 28\nkey Enter\n"); // a press only moves the focus
    // Enter on the starting focus would give 0; the 1 comes from the press having moved it to Yes.
    EXPECT_EQ(yes_no(), 1);
}

TEST_F(Boxes, AClickOnAMenuTitleCancelsAYesNoBox) {
    start("click 1 45\n");
    DRW_MBAR();
    EXPECT_EQ(yes_no(), -1);
    // The answer -1 is the same as for Esc, so this flag is what tells the caller that a menu was
    // clicked.
    EXPECT_TRUE(ui.menu_clicked);
}

TEST_F(Boxes, AYesNoBoxWithoutMemoryIsNotShown) {
    start("move 20 70\nexpect 15 YNBOX #2: Error\nkey Enter\n");
    plat::options.fail_alloc = 1;
    // A box that could not be opened looks like a cancelled one to the caller, so no answer is
    // ever invented.
    EXPECT_EQ(yes_no(), -1);
    EXPECT_TRUE(script_ok());
}

// ---------------------------------------------------------------------------- grids
TEST(Grid, IndexToCellAndBack) {
    // The origin is the cell before the first one: entry 1 sits one row below and one column right
    // of it, at (4, 10).
    int16 row = 0, column = 0;
    // Cells of 4 columns, 2 per row, origin (3, 9).
    IDX2CELL(1, 4, 2, 3, 9, row, column);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(column, 10);
    IDX2CELL(2, 4, 2, 3, 9, row, column);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(column, 14);
    // Entry 5 has four entries before it, two full rows: row 3 + 1 + 2 = 6, and back in the first
    // column, 10.
    IDX2CELL(5, 4, 2, 3, 9, row, column);
    EXPECT_EQ(row, 6);
    EXPECT_EQ(column, 10);
    EXPECT_EQ(CELL2IDX(6, 10, 4, 2, 3, 9), 5);
    // Any column of a cell counts for its entry: 12 lies in the cell 10..13, so it gives 5 just as
    // 10 does, while 14 begins entry 6.
    EXPECT_EQ(CELL2IDX(6, 12, 4, 2, 3, 9), 5);
    EXPECT_EQ(CELL2IDX(6, 14, 4, 2, 3, 9), 6);
    EXPECT_EQ(CELL2IDX(4, 10, 4, 2, 3, 9), 1);
    // A round trip with other sizes, three cells of 7 columns per row, over ten full rows.
    for (int16 i = 1; i <= 30; ++i) {
        IDX2CELL(i, 7, 3, 5, 20, row, column);
        EXPECT_EQ(CELL2IDX(row, column, 7, 3, 5, 20), i);
    }
}

TEST_F(Boxes, ChooseWith30EntriesAtRow3UsesTwoPerRow) {
    start("key Down\nkey Down\nkey Enter\n");
    std::vector<uint8> before = picture();
    Choice c;
    // Down steps by one entry and not by one row: 1, 2, 3. Moving by rows of two would have ended
    // on 5.
    EXPECT_EQ(c.run(), 3);
    EXPECT_EQ(c.entry_width, 3); // the longest entry, written back
    // (3 + 30) / 26 + 1 = 2 per row, cells of 4 columns from column 10.
    EXPECT_TRUE(reads(4, 10, "E01", scr.text_foreground_color));
    EXPECT_TRUE(reads(4, 14, "E02", scr.text_foreground_color));
    EXPECT_TRUE(reads(5, 10, "E03", scr.text_highlight_color));
    EXPECT_TRUE(reads(5, 14, "E04", scr.text_foreground_color));
    // Entry 30 has 29 before it: 29 / 2 = 14 full rows below row 4 is row 18, and the odd
    // remainder puts it in the second column.
    EXPECT_TRUE(reads(18, 14, "E30", scr.text_foreground_color));
    EXPECT_TRUE(ui.textbox_shown);
    // The box: rows 3..18, grown by 16 / 3 + 1 + 1 + 2 + 1 + 2 pixels.
    EXPECT_EQ(scr.textbox_y1, 2 * 16 - 12);
    EXPECT_EQ(scr.textbox_y2, 18 * 16 + 12 - 1);
    // The box is still on the screen because remove is 0. Restoring needs the array that CHOOSE
    // saved into.
    CLR_TBOX(c.save.data());
    EXPECT_FALSE(ui.textbox_shown);
    EXPECT_EQ(picture(), before);
}

TEST_F(Boxes, ChooseKeysWrapAroundTheEntries) {
    // Up from entry 1 wraps to the last, 30.
    start("key Up\nkey Enter\n");
    Choice a;
    EXPECT_EQ(a.run(), 30);
    finish_screen();
    // Right and Tab both step forward and Left steps back: 1, 2, 3, 2.
    start("key Right\nkey Tab\nkey Left\nkey Enter\n");
    Choice b;
    EXPECT_EQ(b.run(), 2);
    finish_screen();
    // Wraps both ways: 1, 30, 1, 2.
    start("key Up\nkey Down\nkey Down\nkey Enter\n");
    Choice d;
    EXPECT_EQ(d.run(), 2);
}

TEST_F(Boxes, ThePreselectedEntryHasTheFocus) {
    start("key Enter\n");
    Choice c;
    c.selection = 7;
    EXPECT_EQ(c.run(), 7);
    // Entry 7 follows three full rows of two, so it is on row 4 + 3 = 7 in the first column.
    EXPECT_TRUE(reads(7, 10, "E07", scr.text_highlight_color));
}

TEST_F(Boxes, EscARightClickOrAMenuClickLeaveChooseWithoutASelection) {
    start("key Esc\n");
    Choice a;
    EXPECT_EQ(a.run(), -1);
    finish_screen();
    start("rclick 25 70\n");
    Choice b;
    EXPECT_EQ(b.run(), -1);
    finish_screen();
    start("click 1 30\n");
    DRW_MBAR();
    Choice d;
    EXPECT_EQ(d.run(), -1);
    // All three ways out return -1; only the menu click sets this flag as well.
    EXPECT_TRUE(ui.menu_clicked);
}

TEST_F(Boxes, AClickOnAnEntryChoosesIt) {
    start("click 6 15\n"); // entry 6: row 6, columns 14..16
    Choice c;
    EXPECT_EQ(c.run(), 6);
}

TEST_F(Boxes, AClickOnTheBlankColumnBetweenEntriesDoesNothing) {
    // Column 13 is the blank fourth column of the first cell, column 18 lies right of the second
    // cell (14..17), and row 2 is above the box. The Enter then chooses the entry with the focus.
    start("click 4 13\nclick 4 18\nclick 2 10\nkey Enter\n");
    Choice c;
    EXPECT_EQ(c.run(), 1);
}

TEST_F(Boxes, TheRemoveFlagPutsTheScreenBack) {
    start("key Enter\n");
    std::vector<uint8> before = picture();
    Choice c;
    // CHOOSE itself restores the screen before it returns, so no CLR_TBOX follows.
    c.remove = 1;
    c.n = 5;
    EXPECT_EQ(c.run(), 1);
    EXPECT_FALSE(ui.textbox_shown);
    EXPECT_EQ(picture(), before);
}

TEST_F(Boxes, AGridBoxIsAnchoredByItsCentreLeftEdgeOrRightEdge) {
    // An empty script is enough, since the boxes are only drawn and removed and nothing waits for
    // input.
    start("");
    std::vector<std::string_view> entries = {"A:", "B:", "C:"};
    std::vector<uint8> save(static_cast<size_t>(scr.textbox_capacity));
    int16 width = 0;
    // In and out: the anchor column goes in and the box's left column comes back, so it is set
    // again before each call.
    int16 column = 40;
    DRW2TBOX(5, column, 0, 3, 3, 10, 8, 11, 14, "Drive", entries.data(), width, 0, save.data());
    // The width 0 passed in is replaced by the length of the longest entry, and later calls reuse
    // the 2.
    EXPECT_EQ(width, 2);
    // Three cells of 2 + 1 columns make 9, so a box centred on column 40 starts at 36.
    EXPECT_EQ(column, 40 - 9 / 2); // w = 3 * 3
    CLR_TBOX(save.data());
    column = 40;
    DRW2TBOX(5, column, -1, 3, 3, 10, 8, 11, 14, "Drive", entries.data(), width, 2, save.data());
    EXPECT_EQ(column, 40);
    // Entry 2 is one cell of three columns to the right of 40, on the row below the title.
    EXPECT_TRUE(reads(6, 43, "B:", 11)); // the selected entry in the highlight colour
    CLR_TBOX(save.data());
    column = 40;
    DRW2TBOX(5, column, 1, 3, 3, 10, 8, 11, 14, "Drive", entries.data(), width, 0, save.data());
    // With the right edge on column 40, nine columns start at 40 - 9 + 1 = 32.
    EXPECT_EQ(column, 32);
    CLR_TBOX(save.data());
    column = 78; // shifted into the work area
    DRW2TBOX(5, column, -1, 3, 3, 10, 8, 11, 14, "Drive", entries.data(), width, 0, save.data());
    // From column 78 the box would reach 86, so it is moved left to end on 79 and starts at 71.
    EXPECT_EQ(column, 79 - 9 + 1);
    CLR_TBOX(save.data());
}

TEST_F(Boxes, AGridBoxLargerThanTheSaveArrayIsReportedAndNotDrawn) {
    start("move 20 70\nexpect 15 DRW2TBOX #1: Error  -999\nkey Enter\n");
    // Lowered after start() has computed it and before run(), so the save array shrinks to 100
    // bytes too and the box cannot fit in it.
    scr.textbox_capacity = 100;
    Choice c;
    // The refusal reaches the caller as the same -1 that Esc gives.
    EXPECT_EQ(c.run(), -1);
    EXPECT_TRUE(script_ok());
    EXPECT_FALSE(ui.textbox_shown);
}

// ---------------------------------------------------------------------------- own colours
namespace {

// The screen as the last poll found it, taken by the poll hook.
std::vector<uint8> screen_at_last_poll;
void take_screen() {
    screen_at_last_poll = picture();
}

int16 pixel_at_last_poll(int x, int y) {
    return screen_at_last_poll[static_cast<std::size_t>(y * 640 + x)];
}

} // namespace

// A box in a colour of its own: the box is filled in it, a button that loses the focus has its
// frame erased in it, and the screen's colour roles are what they were before, during and after.
TEST_F(Boxes, AYesNoBoxAndAChoiceBoxDrawInTheColoursTheyAreGiven) {
    constexpr int16 box_color = 5, entry_color = 14, highlight = 13;
    start("key Right\nkey Esc\n");
    const int16 background = scr.text_background_color, foreground = scr.text_foreground_color,
                lit = scr.text_highlight_color;
    ASSERT_NE(background, box_color);
    set_poll_hook(take_screen);
    int16 answer = -5;
    ASSERT_TRUE(returns([&] { YNBOX(10, 20, entry_color, box_color, "Really?", 0, answer); }));
    EXPECT_EQ(answer, -1);
    // Rows 10..12, columns 20..31; " No " at row 12, columns 20..23, framed 1 pixel outside.
    EXPECT_EQ(pixel_at_last_poll(30 * 8, 10 * 16 + 8), box_color); // inside, row 11
    EXPECT_EQ(pixel_at_last_poll(19 * 8 - 1, 11 * 16 + 8), box_color);  // No's frame, erased
    EXPECT_EQ(pixel_at_last_poll(19 * 8 - 2, 11 * 16 + 8), box_color);
    EXPECT_EQ(scr.text_background_color, background);
    finish_screen();

    start("key Down\nkey Esc\n");
    set_poll_hook(take_screen);
    Choice c;
    c.entries = grid_entries(c.n);
    c.save.assign(static_cast<size_t>(scr.textbox_capacity), 0);
    int16 width = 0, selection = 0;
    ASSERT_TRUE(returns([&] {
        CHOOSE(3, 10, -1, entry_color, box_color, highlight, scr.message_color, "Choose", 30, width,
               c.entries.data(), 1, selection, c.save.data());
    }));
    EXPECT_EQ(selection, -1);
    // Entry 1 at row 4, columns 10..12: its frame erased in the box's colour, its text in the
    // entry colour; entry 2 beside it highlighted.
    EXPECT_EQ(pixel_at_last_poll(9 * 8 - 1, 3 * 16 + 8), box_color);
    EXPECT_EQ(pixel_at_last_poll(9 * 8 - 2, 3 * 16 + 8), box_color);
    auto cell_has = [](int column, int16 color) {
        for (int y = 3 * 16; y < 4 * 16; ++y)
            for (int x = (column - 1) * 8; x < (column + 2) * 8; ++x)
                if (pixel_at_last_poll(x, y) == color) return true;
        return false;
    };
    EXPECT_TRUE(cell_has(10, entry_color));
    EXPECT_FALSE(cell_has(10, highlight));
    EXPECT_TRUE(cell_has(14, highlight));
    EXPECT_EQ(scr.text_background_color, background);
    EXPECT_EQ(scr.text_foreground_color, foreground);
    EXPECT_EQ(scr.text_highlight_color, lit);
}
