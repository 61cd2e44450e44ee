// The line input: the line editor, its cursor and the timed line, on the headless screen.
#include "ui/lineinput.h"

#include <string>
#include <vector>

#include "ui/menus.h"
#include "ui/menus_test_env.h"

using namespace mtest;

namespace {

// Holds the arguments of one EDITLINE call as members, because the editor writes its results back
// into them and the tests read them after run(). The exit key starts at -5 so that a call that
// sets no exit code can be told from one that does; exit_code() returns the same number for
// Exit::untouched, so change both together.
struct Edit {
    // The default field covers columns 20..29 of row 10. The click scripts count on this: column
    // 21 is the second character, column 60 is outside.
    int16 length = 10, row = 10, column = 20, frame_color = 7;
    int16 exit_key = -5, mode = 0, text_length = 0;
    Text<80> text;
    bool returned = false;

    explicit Edit(std::string_view initial = "") {
        text.assign(initial);
        // The text length starts as the trimmed length, 3 for "ABC" and 0 for the empty default. A
        // test that wants another value has to set it after construction.
        text_length = static_cast<int16>(text.trimmed());
    }
    // Plays the editor against the script that start() was given, so start() has to come first.
    // The text comes back without its padding, which lets a case compare it with a short literal.
    std::string run() {
        // The result is false when the script ran out with the editor still open; without this
        // check a missing exit key could pass as a correct text.
        returned = returns(
            [&] { EDITLINE(length, row, column, frame_color, exit_key, mode, text_length, text); });
        return text.str();
    }
};

// Adds nothing to Scripted; it only gives these tests a suite name of their own.
struct LineInput : Scripted {};

// What ended the editor: a key of the key table, or the editor's own codes.
enum class Exit { unchecked, enter, esc, tab, f2, click_outside, untouched };

// Turns the expected exit into the number EDITLINE reports. The key codes are read from the key
// table when a case is checked, after start(), and not when the static case table is built.
int16 exit_code(Exit e) {
    switch (e) {
    case Exit::enter: return menu.keys.enter;
    case Exit::esc: return menu.keys.esc;
    case Exit::tab: return menu.keys.tab;
    case Exit::f2: return menu.keys.f[2];
    case Exit::click_outside: return -1;
    default: return -5; // the value the caller passed in
    }
}

// Has two uses: in an expected value it means "do not compare", and in the text length passed in
// it means "keep the length Edit worked out". It must stay a number that no case expects or
// passes.
constexpr int16 unchecked = -99;

// One run of the editor: the script played while it edits, the text and field it is given,
// and what it leaves.
struct EditCase {
    const char* what;
    const char* script;
    std::string_view initial;
    std::string_view expected;
    Exit exit = Exit::unchecked;
    // Left at their defaults these are not compared, so a case names only the results it is about.
    int16 text_length_out = unchecked, mode_out = unchecked;
    // The call.
    int16 mode = 0, text_length = unchecked, length = 10, column = 20;
    bool insert = false, menu_bar = false;
    // Afterwards.
    int16 length_out = unchecked;
    // These two are compared in every case, unlike the optional results above. A case that leaves
    // insert mode on must therefore say so, even if it tests something else.
    bool insert_after = false, menu_clicked = false;
};

// The designated initialisers must follow the member order of EditCase, so a new member's place
// matters. The exit code alone does not tell whether the text was changed: Esc and a click on a
// menu title give back the initial text, while a right click also reports Esc but keeps what was
// typed. Example of a script, "Home and End": D after the end makes ABCD, X at the start makes
// XBCD and moves on to B, Left goes back, and Y makes YBCD.
const EditCase edit_cases[] = {
    // Typing, overwrite and insert.
    {.what = "overwrite replaces the character at the cursor",
     .script = "key Right\ntype X\nkey Enter\n",
     .initial = "PQR",
     .expected = "PXR",
     .exit = Exit::enter,
     .text_length_out = 3,
     .mode_out = 0},
    {.what = "insert mode moves the rest right",
     .script = "key Ins\nkey Right\ntype X\nkey Enter\n",
     .initial = "PQR",
     .expected = "PXQR",
     .text_length_out = 4,
     .insert_after = true},
    {.what = "insert mode persists across calls",
     .script = "key Right\ntype X\nkey Enter\n",
     .initial = "PQR",
     .expected = "PXQR",
     .insert = true,
     .insert_after = true},
    {.what = "inserting into a full field loses the last character",
     .script = "key Ins\ntype X\nkey Enter\n",
     .initial = "ABCDEFGHIJ",
     .expected = "XABCDEFGHI",
     .insert_after = true},
    {.what = "a full field with the cursor after it ignores characters",
     .script = "type Z\nkey Enter\n",
     .initial = "ABCDEFGHIJ",
     .expected = "ABCDEFGHIJ",
     .text_length_out = 10,
     .mode = 2},
    {.what = "start mode 2 puts the cursor after the text",
     .script = "type D\nkey Enter\n",
     .initial = "ABC",
     .expected = "ABCD",
     .mode = 2},
    {.what = "a start mode above the text length starts at the first character",
     .script = "type D\nkey Enter\n",
     .initial = "ABC",
     .expected = "DBC",
     .mode = 4},
    {.what = "NUL characters become blanks",
     .script = "key Enter\n",
     .initial = std::string_view("A\0C", 3),
     .expected = "A C",
     .text_length = 1},
    // Deleting and moving.
    {.what = "Backspace at position 1 does nothing",
     .script = "key Backspace\nkey Enter\n",
     .initial = "ABC",
     .expected = "ABC"},
    {.what = "Backspace removes the character before the cursor",
     .script = "key Right\nkey Right\nkey Backspace\nkey Enter\n",
     .initial = "ABC",
     .expected = "AC",
     .text_length_out = 2},
    {.what = "Del at the end of the text does nothing visible",
     .script = "key Del\nkey Enter\n",
     .initial = "ABC",
     .expected = "ABC",
     .mode = 2},
    {.what = "Del removes the character at the cursor",
     .script = "key Right\nkey Del\nkey Enter\n",
     .initial = "ABC",
     .expected = "AC"},
    {.what = "Right stops one place after the text",
     .script = "key Right\nkey Right\nkey Right\nkey Right\nkey Right\ntype D\nkey Enter\n",
     .initial = "ABC",
     .expected = "ABCD"},
    {.what = "Home and End",
     .script = "key End\ntype D\nkey Home\ntype X\nkey Left\ntype Y\nkey Enter\n",
     .initial = "ABC",
     .expected = "YBCD"},
    // The keys that end the editor.
    {.what = "Tab returns the edited text",
     .script = "type X\nkey Tab\n",
     .initial = "ABC",
     .expected = "XBC",
     .exit = Exit::tab},
    {.what = "Up ends it", .script = "type X\nkey Up\n", .initial = "ABC", .expected = "XBC"},
    {.what = "Down ends it", .script = "type X\nkey Down\n", .initial = "ABC", .expected = "XBC"},
    {.what = "PgUp ends it", .script = "type X\nkey PgUp\n", .initial = "ABC", .expected = "XBC"},
    {.what = "PgDn ends it", .script = "type X\nkey PgDn\n", .initial = "ABC", .expected = "XBC"},
    {.what = "Ctrl+C ends it",
     .script = "type X\nkey Ctrl+C\n",
     .initial = "ABC",
     .expected = "XBC"},
    {.what = "F1 ends it", .script = "type X\nkey F1\n", .initial = "ABC", .expected = "XBC"},
    {.what = "F10 ends it", .script = "type X\nkey F10\n", .initial = "ABC", .expected = "XBC"},
    {.what = "F12 ends it", .script = "type X\nkey F12\n", .initial = "ABC", .expected = "XBC"},
    {.what = "F2 ends it too (F1..F12 are exit keys)",
     .script = "key F2\nkey Alt+F1\nkey Shift+Tab\nkey Enter\n",
     .initial = "ABC",
     .expected = "ABC",
     .exit = Exit::f2},
    {.what = "other special keys are ignored",
     .script = "key Alt+F1\nkey Shift+Tab\nkey Ctrl+Left\ntype X\nkey Enter\n",
     .initial = "ABC",
     .expected = "XBC",
     .exit = Exit::enter},
    {.what = "Esc returns the caller's text unchanged",
     .script = "type XY\nkey Esc\n",
     .initial = "ABC",
     .expected = "ABC",
     .exit = Exit::esc,
     .text_length_out = 3,
     .mode_out = 0,
     .text_length = 3},
    // The field.
    {.what = "a field length above 80 becomes 80",
     .script = "key Enter\n",
     .initial = "ABC",
     .expected = "ABC",
     .length = 100,
     .column = 1,
     .length_out = 80},
    {.what = "a field length of 0 returns at once",
     .script = "",
     .initial = "ABC",
     .expected = "ABC",
     .exit = Exit::untouched,
     .length = 0},
    // The mouse.
    {.what = "a click beyond the text inside the field puts the cursor after the text",
     .script = "click 10 26\ntype D\nkey Enter\n",
     .initial = "ABC",
     .expected = "ABCD",
     // the click range is the first column + the length passed in
     .text_length = 8},
    {.what = "a click on the text moves the cursor",
     .script = "click 10 21\ntype X\nkey Enter\n",
     .initial = "ABC",
     .expected = "AXC"},
    {.what = "a click outside the field finishes with -1",
     .script = "type X\nclick 20 60\n",
     .initial = "ABC",
     .expected = "XBC",
     .exit = Exit::click_outside,
     .mode_out = 1},
    {.what = "a right click finishes with Esc and returns the text",
     .script = "type X\nrclick 20 60\n",
     .initial = "ABC",
     .expected = "XBC",
     .exit = Exit::esc,
     .mode_out = 1},
    {.what = "a click on a menu title returns as Esc",
     .script = "type X\nclick 1 30\n",
     .initial = "ABC",
     .expected = "ABC",
     .exit = Exit::esc,
     .menu_bar = true,
     .menu_clicked = true},
};

} // namespace

// ---------------------------------------------------------------------------- editing
TEST_F(LineInput, EditsKeysAndClicks) {
    for (const EditCase& c : edit_cases) {
        // All cases share one test body, so this puts the case's name into a failure message.
        SCOPED_TRACE(c.what);
        start(c.script);
        // Set for each case, on or off, so that insert mode left on by one case cannot reach the
        // next.
        ui.insert_mode = c.insert;
        // The menu title has to be on the screen before the script clicks on it.
        if (c.menu_bar) DRW_MBAR();
        Edit e(c.initial);
        e.mode = c.mode;
        // Comes after the constructor, which has already stored the trimmed length, and replaces
        // it only when the case gives one.
        if (c.text_length != unchecked) e.text_length = c.text_length;
        e.length = c.length;
        e.column = c.column;
        // The call happens inside this check; the checks below read what it left in e and ui, so
        // they cannot be moved above it.
        EXPECT_EQ(e.run(), c.expected);
        EXPECT_TRUE(e.returned);
        if (c.exit != Exit::unchecked) {
            EXPECT_EQ(e.exit_key, exit_code(c.exit));
        }
        if (c.text_length_out != unchecked) {
            EXPECT_EQ(e.text_length, c.text_length_out);
        }
        if (c.mode_out != unchecked) {
            EXPECT_EQ(e.mode, c.mode_out);
        }
        if (c.length_out != unchecked) {
            EXPECT_EQ(e.length, c.length_out);
        }
        EXPECT_EQ(ui.insert_mode, c.insert_after);
        EXPECT_EQ(ui.menu_clicked, c.menu_clicked);
        finish_screen();
    }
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
    EXPECT_NE(pixel(20 * 8, 10 * 16 - 1), scr.cursor_color);
    EXPECT_FALSE(ui.cursor_shown);
}

// ---------------------------------------------------------------------------- cursor
TEST_F(LineInput, TheCursorIsALineUnderTheCharacter) {
    start("");
    std::vector<uint8> before = picture();
    // The third argument is the new position in the field, counted from 1, and the fourth the
    // position whose mark is to be removed, 0 for none. Position 2 from column 20 is column 21.
    CURSOR(10, 20, 2, 0);
    EXPECT_TRUE(ui.cursor_shown);
    // Row 10's last pixel line under column 21.
    const int y = 10 * 16 - 1, x = 20 * 8;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(pixel(x + i, y), scr.cursor_color);
    EXPECT_NE(pixel(x, y + 1), scr.cursor_color);
    CURSOR(10, 20, 3, 2); // moves: the old mark is gone
    // The picture holds one byte per pixel, line after line, 640 to a line. The cell must show its
    // earlier pixel again, not just some other colour.
    EXPECT_EQ(pixel(x, y), before[static_cast<size_t>(y * 640 + x)]);
    EXPECT_EQ(pixel(x + 8, y), scr.cursor_color);
    CURSKILL(10, 20, 3);
    EXPECT_FALSE(ui.cursor_shown);
    // Comparing the whole picture proves that the pixels under the mark were put back and that
    // nothing else was touched.
    EXPECT_EQ(picture(), before);
}

// The second line, y + 1 = 160, already belongs to row 11, so removing this cursor has to restore
// pixels of the row below as well.
TEST_F(LineInput, TheInsertCursorIsTwoLines) {
    start("");
    std::vector<uint8> before = picture();
    // Has to be set before CURSOR, which picks the colour and the height of the mark by it.
    ui.insert_mode = true;
    CURSOR(10, 20, 1, 0);
    const int y = 10 * 16 - 1, x = 19 * 8;
    EXPECT_EQ(pixel(x, y), scr.insert_cursor_color);
    EXPECT_EQ(pixel(x, y + 1), scr.insert_cursor_color);
    CURSKILL(10, 20, 1);
    EXPECT_EQ(picture(), before);
}

TEST_F(LineInput, CurskillBelowPosition1OnlyForgetsTheMark) {
    start("");
    CURSOR(10, 20, 1, 0);
    std::vector<uint8> marked = picture();
    // Position 0 names no character, so no pixels are restored: the mark stays in the picture
    // although the flag says that no cursor is shown.
    CURSKILL(10, 20, 0);
    EXPECT_FALSE(ui.cursor_shown);
    EXPECT_EQ(picture(), marked);
}

TEST_F(LineInput, ACursorWithoutMemoryStopsTheProgram) {
    // The failure first opens an error box, which waits for a key. The script checks its text and
    // closes it with Enter; only then does CURSOR go on to stop the program.
    start("move 20 70\nexpect 15 CURSOR: Error\nkey Enter\n");
    plat::options.fail_alloc = 1;
    EXPECT_THROW(CURSOR(10, 20, 1, 0), ProgramStop);
    EXPECT_TRUE(script_ok());
    EXPECT_NE(row_text(1).find(" CURSOR"), std::string::npos);
}

// ---------------------------------------------------------------------------- DLINE
TEST_F(LineInput, ATimedLineOfZeroSecondsStays) {
    start("");
    // With a time of zero the call returns and leaves the line on the screen, so the checks can
    // read it afterwards.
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
    // The clock counts hundredths of a second, so 1.5 seconds are 150 ticks. The upper limit
    // leaves 10 ticks for the wait to overshoot.
    EXPECT_GE(t1 - t0, 150);
    EXPECT_LT(t1 - t0, 160);
    EXPECT_EQ(picture(), before);
}

TEST_F(LineInput, ATimedLineIsPlacedOnTheScreen) {
    start("");
    DLINE(0, 90, 14, 0.0, "Top"); // row 1, column 2
    EXPECT_TRUE(reads(1, 2, "Top", 14));
    DLINE(5, 70, 14, 0.0, "ABCDEFGHIJKLMNOPQRST"); // cut to 80 - 70 - 1 = 9 characters
    // Reads columns 70..80: nine letters end in column 78, and the last two columns stay blank.
    EXPECT_EQ(text_at(5, 70, 11), "ABCDEFGHI  ");
    DLINE(6, 79, 14, 0.0, "XYZ"); // at least 1 character
    // 80 - 79 - 1 gives 0, which is raised to 1, so only X appears, in column 79 with a blank on
    // either side.
    EXPECT_EQ(text_at(6, 78, 3), " X ");
}

TEST_F(LineInput, ATimedLineKeepsTheTextColour) {
    start("");
    // Uses a colour other than the line's own 14, so that a colour left behind by DLINE would
    // show.
    plat::set_text_color(6);
    DLINE(12, 5, 14, 0.0, "Hello");
    EXPECT_EQ(plat::get_text_color(), 6);
}
