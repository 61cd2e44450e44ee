// The line input: the line editor, its cursor and the timed line, on the headless screen.
#include "ui/lineinput.h"

#include <string>
#include <vector>

#include "ui/menus.h"
#include "ui/menus_test_env.h"

using namespace mtest;

namespace {

// Holds the arguments of EDITLINE as fields, so a test can change an input before run() and check
// what was written back afterwards. The default field covers columns 20 to 29 of row 10. The -5 in
// exit_key shows whether the call set a key at all.
struct Edit {
    int16 length = 10, row = 10, column = 20, frame_color = 7;
    int16 exit_key = -5, mode = 0, text_length = 0;
    Text<80> text;
    bool returned = false;

    explicit Edit(const char* initial = "") {
        text.assign(initial);
        // Taken from the initial text only; a test that changes text afterwards keeps the old
        // length unless it sets text_length too.
        text_length = static_cast<int16>(text.trimmed());
    }
    std::string run() {
        returned = returns(
            [&] { EDITLINE(length, row, column, frame_color, exit_key, mode, text_length, text); });
        return text.str();
    }
};

struct LineInput : Scripted {};

} // namespace

// ---------------------------------------------------------------------------- editing
TEST_F(LineInput, OverwriteReplacesTheCharacterAtTheCursor) {
    // The cursor starts at position 1, so Right puts it on Q and X replaces that character; the
    // length stays 3.
    start("key Right\ntype X\nkey Enter\n");
    Edit e("PQR");
    EXPECT_EQ(e.run(), "PXR");
    ASSERT_TRUE(e.returned);
    EXPECT_EQ(e.exit_key, menu.keys.enter);
    EXPECT_EQ(e.text_length, 3);
    EXPECT_EQ(e.mode, 0);
}

TEST_F(LineInput, InsertModeMovesTheRestRight) {
    start("key Ins\nkey Right\ntype X\nkey Enter\n");
    Edit e("PQR");
    EXPECT_EQ(e.run(), "PXQR");
    EXPECT_TRUE(ui.insert_mode);
    EXPECT_EQ(e.text_length, 4);
}

TEST_F(LineInput, InsertModePersistsAcrossCalls) {
    start("key Right\ntype X\nkey Enter\n");
    // The insert flag lives in ui and not in the arguments, so EDITLINE starts with whatever an
    // earlier call left there. No Ins key is needed here.
    ui.insert_mode = true;
    Edit e("PQR");
    EXPECT_EQ(e.run(), "PXQR");
}

TEST_F(LineInput, InsertingIntoAFullFieldLosesTheLastCharacter) {
    start("key Ins\ntype X\nkey Enter\n");
    // Ten characters fill the default length of 10, so inserting X at position 1 pushes J out at
    // the right.
    Edit e("ABCDEFGHIJ");
    EXPECT_EQ(e.run(), "XABCDEFGHI");
}

TEST_F(LineInput, AFullFieldWithTheCursorAfterItIgnoresCharacters) {
    start("type Z\nkey Enter\n");
    Edit e("ABCDEFGHIJ");
    // Position 11 lies outside the field of 10, so Z has nowhere to go and must not replace J.
    e.mode = 2; // start after the text
    EXPECT_EQ(e.run(), "ABCDEFGHIJ");
    EXPECT_EQ(e.text_length, 10);
}

TEST_F(LineInput, StartModeTwoPutsTheCursorAfterTheText) {
    start("type D\nkey Enter\n");
    Edit e("ABC");
    e.mode = 2;
    EXPECT_EQ(e.run(), "ABCD");
}

TEST_F(LineInput, StartModeAboveTheTextLengthStartsAtTheFirstCharacter) {
    start("type D\nkey Enter\n");
    Edit e("ABC");
    // Mode 4 is greater than the text length 3, so the cursor goes to position 1 and D replaces A.
    e.mode = 4;
    EXPECT_EQ(e.run(), "DBC");
}

TEST_F(LineInput, BackspaceAtPosition1DoesNothing) {
    start("key Backspace\nkey Enter\n");
    Edit e("ABC");
    EXPECT_EQ(e.run(), "ABC");
}

TEST_F(LineInput, BackspaceRemovesTheCharacterBeforeTheCursor) {
    // Two Rights put the cursor on C at position 3; Backspace removes B and C moves left, which
    // leaves length 2.
    start("key Right\nkey Right\nkey Backspace\nkey Enter\n");
    Edit e("ABC");
    EXPECT_EQ(e.run(), "AC");
    EXPECT_EQ(e.text_length, 2);
}

TEST_F(LineInput, DelAtTheEndOfTheTextDoesNothingVisible) {
    start("key Del\nkey Enter\n");
    Edit e("ABC");
    e.mode = 2;
    EXPECT_EQ(e.run(), "ABC");
}

TEST_F(LineInput, DelRemovesTheCharacterAtTheCursor) {
    start("key Right\nkey Del\nkey Enter\n");
    Edit e("ABC");
    EXPECT_EQ(e.run(), "AC");
}

TEST_F(LineInput, RightStopsOnePlaceAfterTheText) {
    // Five Rights from position 1 would reach 6, but the cursor stops at 4. Without that limit, D
    // would leave a gap after ABC.
    start("key Right\nkey Right\nkey Right\nkey Right\nkey Right\ntype D\nkey Enter\n");
    Edit e("ABC");
    EXPECT_EQ(e.run(), "ABCD");
}

TEST_F(LineInput, HomeAndEnd) {
    // End and D give ABCD, Home and X give XBCD with the cursor on 2, then Left goes back to 1,
    // where Y replaces X.
    start("key End\ntype D\nkey Home\ntype X\nkey Left\ntype Y\nkey Enter\n");
    Edit e("ABC");
    EXPECT_EQ(e.run(), "YBCD");
}

TEST_F(LineInput, TabReturnsTheEditedText) {
    start("type X\nkey Tab\n");
    Edit e("ABC");
    EXPECT_EQ(e.run(), "XBC");
    EXPECT_EQ(e.exit_key, menu.keys.tab);
}

TEST_F(LineInput, OtherExitKeysFinishToo) {
    const char* keys[] = {"Up", "Down", "PgUp", "PgDn", "Ctrl+C", "F1", "F10", "F12"};
    for (const char* k : keys) {
        start(std::string("type X\nkey ") + k + "\n");
        Edit e("ABC");
        EXPECT_EQ(e.run(), "XBC") << k;
        EXPECT_TRUE(e.returned) << k;
        // Each round starts its own screen, so this one has to be finished before the next
        // start().
        finish_screen();
    }
}

TEST_F(LineInput, EscReturnsTheCallersTextUnchanged) {
    // Esc drops the typed XY: text, length and mode keep the values the caller passed in, and only
    // exit_key changes.
    start("type XY\nkey Esc\n");
    Edit e("ABC");
    e.text_length = 3;
    EXPECT_EQ(e.run(), "ABC");
    EXPECT_EQ(e.exit_key, menu.keys.esc);
    EXPECT_EQ(e.text_length, 3);
    EXPECT_EQ(e.mode, 0);
}

TEST_F(LineInput, OtherSpecialKeysAreIgnored) {
    start("key F2\nkey Alt+F1\nkey Shift+Tab\nkey Enter\n");
    Edit e("ABC");
    // F2 finishes (F1..F12 are exit keys).
    EXPECT_EQ(e.run(), "ABC");
    EXPECT_EQ(e.exit_key, menu.keys.f[2]);
    finish_screen();
    // The first run ended at F2 and never reached the keys after it, so this script repeats them
    // without F2. X landing on position 1 shows that Ctrl+Left did not move the cursor either.
    start("key Alt+F1\nkey Shift+Tab\nkey Ctrl+Left\ntype X\nkey Enter\n");
    Edit f("ABC");
    EXPECT_EQ(f.run(), "XBC");
    EXPECT_EQ(f.exit_key, menu.keys.enter);
}

TEST_F(LineInput, AFieldLengthAbove80BecomesEightyAndZeroReturnsAtOnce) {
    start("key Enter\n");
    Edit e("ABC");
    e.length = 100;
    // A field of 80 columns fits on the screen only from column 1.
    e.column = 1;
    e.run();
    EXPECT_EQ(e.length, 80);
    finish_screen();
    // The empty script holds no key: a length of 0 must return before any input is read, which is
    // why exit_key keeps its -5.
    start("");
    Edit z("ABC");
    z.length = 0;
    EXPECT_EQ(z.run(), "ABC");
    EXPECT_TRUE(z.returned);
    EXPECT_EQ(z.exit_key, -5);
}

TEST_F(LineInput, NulCharactersBecomeBlanks) {
    start("key Enter\n");
    Edit e("A");
    // The index counts from 0, so this is the second character. text_length is still 1 from the
    // constructor, yet the C behind it comes back too.
    e.text[1] = '\0';
    e.text[2] = 'C';
    EXPECT_EQ(e.run(), "A C");
}

TEST_F(LineInput, TheFieldIsShownAndTheFrameRemovedAtTheEnd) {
    // The cursor mark under the cursor's character makes that cell read as no glyph.
    start("expect 10 BC\ntype X\nexpect 10 X\nkey Enter\n");
    Edit e("ABC");
    e.run();
    EXPECT_TRUE(script_ok());
    EXPECT_TRUE(reads(10, 20, "XBC", plat::get_text_color()));
    // The frame (offset 2 around the field, width 1) is erased in the background colour, and
    // the cursor mark is gone.
    for (int x = 19 * 8 - 2; x <= 29 * 8 + 1; ++x) {
        EXPECT_EQ(pixel(x, 9 * 16 - 2), scr.text_background_color);
        EXPECT_EQ(pixel(x, 10 * 16 + 1), scr.text_background_color);
    }
    // After X the cursor stood on position 2, column 21, and its mark was on the last pixel line
    // of row 10.
    EXPECT_NE(pixel(20 * 8, 10 * 16 - 1), scr.cursor_color);
    EXPECT_FALSE(ui.cursor_shown);
}

// ---------------------------------------------------------------------------- mouse
TEST_F(LineInput, AClickBeyondTheTextInsideTheFieldPutsTheCursorAfterTheText) {
    start("click 10 26\ntype D\nkey Enter\n");
    Edit e("ABC");
    // With length 8 the range reaches to column 28 and takes in the click at 26; with the real
    // length 3 it would end at 23 and the click would count as outside.
    e.text_length = 8; // the click range is the first column + the length passed in
    EXPECT_EQ(e.run(), "ABCD");
}

TEST_F(LineInput, AClickOnTheTextMovesTheCursor) {
    start("click 10 21\ntype X\nkey Enter\n");
    Edit e("ABC");
    EXPECT_EQ(e.run(), "AXC");
}

TEST_F(LineInput, AClickOutsideTheFieldFinishesWithMinus1) {
    start("type X\nclick 20 60\n");
    Edit e("ABC");
    EXPECT_EQ(e.run(), "XBC");
    EXPECT_EQ(e.exit_key, -1);
    EXPECT_EQ(e.mode, 1);
}

TEST_F(LineInput, ARightClickFinishesWithEscAndReturnsTheText) {
    // Unlike the Esc key, a right click keeps the typed X. Both report the Esc code, but mode is 1
    // here and 0 after the key.
    start("type X\nrclick 20 60\n");
    Edit e("ABC");
    EXPECT_EQ(e.run(), "XBC");
    EXPECT_EQ(e.exit_key, menu.keys.esc);
    EXPECT_EQ(e.mode, 1);
}

TEST_F(LineInput, AClickOnAMenuTitleReturnsAsEsc) {
    start("type X\nclick 1 30\n");
    // The titles must be on the bar before the click can hit one. Such a click drops the edit like
    // Esc and leaves ui.menu_clicked set, which MAINMNU uses to open the pull-down.
    DRW_MBAR();
    Edit e("ABC");
    EXPECT_EQ(e.run(), "ABC");
    EXPECT_EQ(e.exit_key, menu.keys.esc);
    EXPECT_TRUE(ui.menu_clicked);
}

// ---------------------------------------------------------------------------- cursor
TEST_F(LineInput, TheCursorIsALineUnderTheCharacter) {
    start("");
    std::vector<uint8> before = picture();
    // The third argument is the new position and the fourth the one to leave, with 0 for none.
    // Position 2 of a field at column 20 is screen column 21.
    CURSOR(10, 20, 2, 0);
    EXPECT_TRUE(ui.cursor_shown);
    // Row 10's last pixel line under column 21.
    const int y = 10 * 16 - 1, x = 20 * 8;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(pixel(x + i, y), scr.cursor_color);
    EXPECT_NE(pixel(x, y + 1), scr.cursor_color);
    CURSOR(10, 20, 3, 2); // moves: the old mark is gone
    // The picture holds one byte per pixel in lines of 640, so a pixel is found at y * 640 + x.
    EXPECT_EQ(pixel(x, y), before[static_cast<size_t>(y * 640 + x)]);
    EXPECT_EQ(pixel(x + 8, y), scr.cursor_color);
    CURSKILL(10, 20, 3);
    EXPECT_FALSE(ui.cursor_shown);
    EXPECT_EQ(picture(), before);
}

TEST_F(LineInput, TheInsertCursorIsTwoLines) {
    start("");
    std::vector<uint8> before = picture();
    ui.insert_mode = true;
    CURSOR(10, 20, 1, 0);
    const int y = 10 * 16 - 1, x = 19 * 8;
    EXPECT_EQ(pixel(x, y), scr.insert_cursor_color);
    // The second line is already the first pixel line of row 11, so CURSKILL has to restore pixels
    // of the row below as well.
    EXPECT_EQ(pixel(x, y + 1), scr.insert_cursor_color);
    CURSKILL(10, 20, 1);
    EXPECT_EQ(picture(), before);
}

TEST_F(LineInput, CurskillBelowPosition1OnlyForgetsTheMark) {
    start("");
    CURSOR(10, 20, 1, 0);
    std::vector<uint8> marked = picture();
    // Position 0 clears the flag but puts no pixels back, so the mark stays on the screen.
    CURSKILL(10, 20, 0);
    EXPECT_FALSE(ui.cursor_shown);
    EXPECT_EQ(picture(), marked);
}

TEST_F(LineInput, ACursorWithoutMemoryStopsTheProgram) {
    start("move 20 70\nexpect 15 CURSOR: Error\nkey Enter\n");
    // Makes an allocation fail, so CURSOR shows its error box, which the Enter in the script
    // answers, and then stops the program.
    plat::options.fail_alloc = 1;
    EXPECT_THROW(CURSOR(10, 20, 1, 0), ProgramStop);
    EXPECT_TRUE(script_ok());
    EXPECT_NE(row_text(1).find(" CURSOR"), std::string::npos);
}

// ---------------------------------------------------------------------------- DLINE
TEST_F(LineInput, ATimedLineOfZeroSecondsStays) {
    start("");
    DLINE(12, 5, 14, 0.0, "Hello there   ");
    EXPECT_TRUE(reads(12, 5, "Hello there", 14));
    EXPECT_EQ(text_at(12, 5, 11), "Hello there");
}

TEST_F(LineInput, ATimedLineDisappearsAfterItsTime) {
    start("");
    std::vector<uint8> before = picture();
    int32 t0 = time_of_day();
    DLINE(12, 5, 14, 1.5, "Hello");
    int32 t1 = time_of_day();
    // The clock counts hundredths of a second, so 1.5 seconds is 150; the upper limit allows less
    // than a tenth more.
    EXPECT_GE(t1 - t0, 150);
    EXPECT_LT(t1 - t0, 160);
    EXPECT_EQ(picture(), before);
}

TEST_F(LineInput, ATimedLineIsPlacedOnTheScreen) {
    start("");
    DLINE(0, 90, 14, 0.0, "Top"); // row 1, column 2
    EXPECT_TRUE(reads(1, 2, "Top", 14));
    DLINE(5, 70, 14, 0.0, "ABCDEFGHIJKLMNOPQRST"); // cut to 80 - 70 - 1 = 9 characters
    // Reads columns 70 to 80: nine letters end at column 78 and the last two cells must stay
    // blank.
    EXPECT_EQ(text_at(5, 70, 11), "ABCDEFGHI  ");
    // 80 - 79 - 1 gives 0 characters, which is raised to 1, so X alone appears at column 79.
    DLINE(6, 79, 14, 0.0, "XYZ"); // at least 1 character
    EXPECT_EQ(text_at(6, 78, 3), " X ");
}

TEST_F(LineInput, ATimedLineKeepsTheTextColour) {
    start("");
    // The line is drawn in colour 14, and the colour set here must be back afterwards.
    plat::set_text_color(6);
    DLINE(12, 5, 14, 0.0, "Hello");
    EXPECT_EQ(plat::get_text_color(), 6);
}
