// Events: the key code table, the key translation of KEY_READ as a table, GET_EVENT, the
// mouse counters of MOUSE_POLL, PIX2COL / PIX2ROW, MOUSE_INIT and the show/hide discipline.
#include <string>
#include <vector>

#include "toolkit_env.h"

namespace {

using plat::input_mouse_button;
using plat::input_mouse_move;

// The key table in its stored order.
std::vector<int> table_in_order() {
    // Flattens the table into one list, so that a single comparison covers the values and their
    // order: 8 + 12 + 6 + 36 + 24 + 8 = 94 entries.
    const KeyTable& k = menu.keys;
    std::vector<int> v = {k.left, k.right, k.up, k.down, k.esc, k.enter, k.backspace, k.tab};
    // The function key arrays are used from index 1, so that k.f[1] is F1; k.further below starts
    // at 0.
    for (int i = 1; i <= 12; ++i) v.push_back(k.f[i]);
    for (int x : {k.home, k.end, k.del, k.ins, k.pgup, k.pgdn}) v.push_back(x);
    for (int i = 1; i <= 12; ++i) v.push_back(k.shift_f[i]);
    for (int i = 1; i <= 12; ++i) v.push_back(k.ctrl_f[i]);
    for (int i = 1; i <= 12; ++i) v.push_back(k.alt_f[i]);
    for (int x : {k.ctrl_up,  k.ctrl_down, k.ctrl_left, k.ctrl_right, k.up2,       k.down2,
                  k.left2,    k.right2,    k.alt_up,    k.alt_down,   k.alt_left,  k.alt_right,
                  k.ctrl_ins, k.ctrl_del,  k.ctrl_home, k.ctrl_end,   k.ctrl_pgup, k.ctrl_pgdn,
                  k.alt_ins,  k.alt_del,   k.alt_home,  k.alt_end,    k.alt_pgup,  k.alt_pgdn})
        v.push_back(x);
    for (int i = 0; i < 8; ++i) v.push_back(k.further[i]);
    return v;
}

TEST(KeyTable, EntriesInOrder) {
    // Clearing the state first makes sure that the values come from set_key_table and not from an
    // earlier test.
    menu = MenuState{};
    set_key_table();
    const std::vector<int> expected = {
        75,  77,  72,  80,  27,  13,  8,   9,                       // arrows, Esc ...
        59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  133, 134, // F1 .. F12
        71,  79,  83,  82,  73,  81,                                // Home .. PgDn
        84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  135, 136, // Shift+F
        94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 137, 138, // Ctrl+F
        104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 139, 140, // Alt+F
        141, 145, 115, 116,                                         // Ctrl+arrows
        72,  80,  75,  77,                                          // second group
        152, 160, 155, 157,                                         // Alt+arrows
        146, 147, 119, 117, 132, 118,                               // Ctrl+Ins ..
        162, 163, 151, 159, 153, 161,                               // Alt+Ins ..
        82,  162, 146, 147, 119, 117, 132, 118,                     // further eight
    };
    EXPECT_EQ(table_in_order(), expected);
    // Checks the expected list itself, so a line dropped from both sides would still be noticed.
    EXPECT_EQ(expected.size(), 94u);
}

struct Events : tk::Screen {};

// Every entry of the key table is what KEY_READ gives for that key of the keyboard, with kind 1.
TEST_F(Events, KeyTableMatchesTheKeyboard) {
    using namespace plat;
    // The test reads the table without filling it, so the table must already be set before the
    // body runs.
    const KeyTable& k = menu.keys;
    // One key press as the host reports it, and the table entry KEY_READ must return for it.
    struct Case {
        int host_key, modifiers;
        int entry;
        const char* name;
    };
    std::vector<Case> cases = {
        {key_left, 0, k.left, "Left"},
        {key_right, 0, k.right, "Right"},
        {key_up, 0, k.up, "Up"},
        {key_down, 0, k.down, "Down"},
        {key_escape, 0, k.esc, "Esc"},
        {key_enter, 0, k.enter, "Enter"},
        {key_backspace, 0, k.backspace, "Backspace"},
        {key_tab, 0, k.tab, "Tab"},
        {key_home, 0, k.home, "Home"},
        {key_end, 0, k.end, "End"},
        {key_delete, 0, k.del, "Del"},
        {key_insert, 0, k.ins, "Ins"},
        {key_page_up, 0, k.pgup, "PgUp"},
        {key_page_down, 0, k.pgdn, "PgDn"},
        {key_up, mod_ctrl, k.ctrl_up, "Ctrl+Up"},
        {key_down, mod_ctrl, k.ctrl_down, "Ctrl+Down"},
        {key_left, mod_ctrl, k.ctrl_left, "Ctrl+Left"},
        {key_right, mod_ctrl, k.ctrl_right, "Ctrl+Right"},
        {key_up, mod_alt, k.alt_up, "Alt+Up"},
        {key_down, mod_alt, k.alt_down, "Alt+Down"},
        {key_left, mod_alt, k.alt_left, "Alt+Left"},
        {key_right, mod_alt, k.alt_right, "Alt+Right"},
        {key_insert, mod_ctrl, k.ctrl_ins, "Ctrl+Ins"},
        {key_delete, mod_ctrl, k.ctrl_del, "Ctrl+Del"},
        {key_home, mod_ctrl, k.ctrl_home, "Ctrl+Home"},
        {key_end, mod_ctrl, k.ctrl_end, "Ctrl+End"},
        {key_page_up, mod_ctrl, k.ctrl_pgup, "Ctrl+PgUp"},
        {key_page_down, mod_ctrl, k.ctrl_pgdn, "Ctrl+PgDn"},
        {key_insert, mod_alt, k.alt_ins, "Alt+Ins"},
        {key_delete, mod_alt, k.alt_del, "Alt+Del"},
        {key_home, mod_alt, k.alt_home, "Alt+Home"},
        {key_end, mod_alt, k.alt_end, "Alt+End"},
        {key_page_up, mod_alt, k.alt_pgup, "Alt+PgUp"},
        {key_page_down, mod_alt, k.alt_pgdn, "Alt+PgDn"},
    };
    // The host codes of F1 to F12 are consecutive, so i = 12 gives key_f1 + 11. Each key is tried
    // plain and with the three modifiers, 48 cases in all.
    for (int i = 1; i <= 12; ++i) {
        const int key = key_f1 + i - 1;
        cases.push_back({key, 0, k.f[i], "F"});
        cases.push_back({key, mod_shift, k.shift_f[i], "Shift+F"});
        cases.push_back({key, mod_ctrl, k.ctrl_f[i], "Ctrl+F"});
        cases.push_back({key, mod_alt, k.alt_f[i], "Alt+F"});
    }
    for (const Case& c : cases) {
        plat::input_key(c.host_key, c.modifiers);
        // Neither -5 is a possible result in this table, so an output that KEY_READ leaves unset
        // fails the checks.
        int16 code = -5, kind = -5;
        KEY_READ(code, kind);
        EXPECT_EQ(code, c.entry) << c.name;
        EXPECT_EQ(kind, 1) << c.name;
        // One key press must be used up by one KEY_READ. Anything left in the queue would be read
        // as the key of the next case and shift all results after it.
        EXPECT_FALSE(plat::char_ready()) << c.name;
    }
}

// Bytes of the console (a character, or 0x100 + scan code for an extended key) and what
// KEY_READ makes of them.
TEST_F(Events, KeyReadTranslation) {
    struct Case {
        int value;
        int16 code, kind;
    };
    // Kind tells keys from characters that share a code. Values below 32 give kind 1, 32 to 255
    // give kind 0, and values from 0x100 up give kind 1 with the 0x100 taken off: 0x100 + 72
    // becomes 72, 1, while "H" becomes 72, 0.
    const Case cases[] = {
        {0x100 + 59, 59, 1}, // F1
        {';', 59, 0},        // the character ";" has the same code, kind 0
        {0x100 + 72, 72, 1}, // Up
        {'H', 72, 0},
        {13, 13, 1}, // Enter
        {27, 27, 1}, // Esc
        {8, 8, 1},   // Backspace
        {9, 9, 1},   // Tab
        {1, 1, 1},   // Ctrl+A
        {3, 3, 1},   // Ctrl+C
        {31, 31, 1},
        {32, 32, 0},
        {'a', 97, 0},
        {127, 127, 0},
        {128, 128, 0},
        {130, 130, 0}, // not -126
        {225, 225, 0}, // sharp s
        {255, 255, 0},
        {0x100 + 134, 134, 1}, // F12
        {0x100 + 163, 163, 1}, // Alt+Del
        {0x100 + 3, 3, 1},     // an extended key with a small scan code
    };
    for (const Case& c : cases) {
        // Puts the console value straight into the queue, so this test depends only on KEY_READ
        // and not on the translation of host keys.
        plat::rt::push_key(c.value);
        int16 code = -5, kind = -5;
        KEY_READ(code, kind);
        EXPECT_EQ(code, c.code) << c.value;
        EXPECT_EQ(kind, c.kind) << c.value;
    }
}

TEST_F(Events, KeyPoll) {
    int16 code = 0, kind = 0;
    // KEY_POLL does not wait: an empty queue gives -1 for both outputs, which no real key does.
    KEY_POLL(code, kind);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(kind, -1);
    // Two keys are queued at once to show that each poll takes one, in the order they arrived.
    plat::rt::push_key(0x100 + 80);
    plat::rt::push_key('x');
    KEY_POLL(code, kind);
    EXPECT_EQ(code, 80);
    EXPECT_EQ(kind, 1);
    KEY_POLL(code, kind);
    EXPECT_EQ(code, 'x');
    EXPECT_EQ(kind, 0);
    KEY_POLL(code, kind);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(kind, -1);
}

TEST_F(Events, GetEventWithoutAKeyStillRefreshesTheMouse) {
    ui.USE_MAUS = true;
    // The arguments are row and column counted from 1, in text cells and not in pixels.
    MOUSE_INIT(5, 5);
    input_mouse_move(100, 50);
    // Press and release both happen before the poll. The button is up again when GET_EVENT looks,
    // so only the counters can show that there was a click.
    input_mouse_button(plat::mouse_left, true);
    input_mouse_button(plat::mouse_left, false);
    int16 code = 0, kind = 0;
    GET_EVENT(code, kind);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(scr.left_releases, 1);
    EXPECT_EQ(scr.left_x, 100);
    EXPECT_EQ(scr.left_y, 50);

    plat::rt::push_key(13);
    // The release count covers only the time since the last call, so a key that arrives later does
    // not report the old click again.
    GET_EVENT(code, kind);
    EXPECT_EQ(code, 13);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(scr.left_releases, 0);
}

TEST_F(Events, GetEventWithoutMouseLeavesTheMouseFields) {
    ui.USE_MAUS = false;
    // These marks must survive GET_EVENT. With USE_MAUS off the mouse is not polled, although a
    // complete click is waiting.
    scr.left_releases = 7;
    scr.left_x = 3;
    input_mouse_move(100, 50);
    input_mouse_button(plat::mouse_left, true);
    input_mouse_button(plat::mouse_left, false);
    int16 code, kind;
    GET_EVENT(code, kind);
    EXPECT_EQ(scr.left_releases, 7);
    EXPECT_EQ(scr.left_x, 3);
}

TEST_F(Events, ClickBetweenTwoPolls) {
    ui.USE_MAUS = true;
    MOUSE_INIT(5, 5);
    // Starts a fresh interval, so that the counts below belong to the one click that follows.
    MOUSE_POLL();
    input_mouse_move(100, 50);
    // The mouse moves between press and release so that the two positions differ. With the button
    // up at the poll, the release position is the one that counts.
    input_mouse_button(plat::mouse_left, true);
    input_mouse_move(120, 60);
    input_mouse_button(plat::mouse_left, false);
    MOUSE_POLL();
    EXPECT_EQ(scr.left_presses, 1);
    EXPECT_EQ(scr.left_releases, 1);
    EXPECT_FALSE(ui.left_down);
    EXPECT_EQ(scr.left_x, 120); // the position of the release
    EXPECT_EQ(scr.left_y, 60);
    EXPECT_EQ(scr.left_column, 16); // (120 + 8) / 8
    EXPECT_EQ(scr.left_row, 4);     // (60 + 16) / 16
    EXPECT_EQ(scr.right_presses, 0);
    EXPECT_EQ(scr.right_releases, 0);
    MOUSE_POLL(); // reading resets the driver's counters
    EXPECT_EQ(scr.left_presses, 0);
    EXPECT_EQ(scr.left_releases, 0);
    EXPECT_EQ(scr.left_x, 120);
}

TEST_F(Events, HoldingTheButton) {
    ui.USE_MAUS = true;
    MOUSE_INIT(5, 5);
    // A complete click first, so that left_releases holds 1 before the button is held down.
    input_mouse_move(40, 40);
    input_mouse_button(plat::mouse_left, true);
    input_mouse_button(plat::mouse_left, false);
    MOUSE_POLL();
    ASSERT_EQ(scr.left_releases, 1);

    input_mouse_move(200, 100);
    input_mouse_button(plat::mouse_left, true);
    MOUSE_POLL();
    EXPECT_TRUE(ui.left_down);
    EXPECT_EQ(scr.left_presses, 1);
    EXPECT_EQ(scr.left_x, 200); // the current position
    EXPECT_EQ(scr.left_y, 100);
    // While the button is down the release count is not refreshed. A caller must look at
    // ui.left_down first, or it takes this old 1 for a new click.
    EXPECT_EQ(scr.left_releases, 1); // kept from the last poll with the button up

    // Dragging: the press was counted in the last poll and is now 0, but the position follows the
    // mouse. Column (210 + 8) / 8 = 27 and row (110 + 16) / 16 = 7, both rounded down.
    input_mouse_move(210, 110);
    MOUSE_POLL();
    EXPECT_TRUE(ui.left_down);
    EXPECT_EQ(scr.left_presses, 0);
    EXPECT_EQ(scr.left_x, 210);
    EXPECT_EQ(scr.left_y, 110);
    EXPECT_EQ(scr.left_column, 27);
    EXPECT_EQ(scr.left_row, 7);
    EXPECT_EQ(scr.left_releases, 1);

    input_mouse_move(300, 300);
    input_mouse_button(plat::mouse_left, false);
    MOUSE_POLL();
    EXPECT_FALSE(ui.left_down);
    EXPECT_EQ(scr.left_releases, 1);
    EXPECT_EQ(scr.left_x, 300);
    // The 1 above could also be the old value that was kept. The 0 after one more poll shows that
    // the count is refreshed again once the button is up.
    MOUSE_POLL();
    EXPECT_EQ(scr.left_releases, 0);
}

TEST_F(Events, RightButton) {
    ui.USE_MAUS = true;
    MOUSE_INIT(5, 5);
    input_mouse_move(400, 300);
    input_mouse_button(plat::mouse_right, true);
    MOUSE_POLL();
    EXPECT_TRUE(ui.right_down);
    EXPECT_FALSE(ui.left_down);
    EXPECT_EQ(scr.right_presses, 1);
    EXPECT_EQ(scr.right_x, 400);
    // Exactly one cell further right and down. The release gives column (408 + 8) / 8 = 52 and row
    // (316 + 16) / 16 = 20.
    input_mouse_move(408, 316);
    input_mouse_button(plat::mouse_right, false);
    MOUSE_POLL();
    EXPECT_FALSE(ui.right_down);
    EXPECT_EQ(scr.right_releases, 1);
    EXPECT_EQ(scr.right_column, 52);
    EXPECT_EQ(scr.right_row, 20);
    // The buttons are counted apart: a right click must not look like a left one.
    EXPECT_EQ(scr.left_releases, 0);
}

TEST_F(Events, PixelsToCells) {
    // Cells are 8 by 16 pixels and count from 1. The pairs 7 and 8, and 15 and 16, lie on both
    // sides of a cell border; 639 and 479 are the last pixels of the screen.
    const int cols[][2] = {{0, 1}, {7, 1}, {8, 2}, {15, 2}, {639, 80}};
    for (const auto& c : cols) EXPECT_EQ(PIX2COL(static_cast<int16>(c[0])), c[1]) << c[0];
    const int rows[][2] = {{0, 1}, {15, 1}, {16, 2}, {479, 30}};
    for (const auto& r : rows) EXPECT_EQ(PIX2ROW(static_cast<int16>(r[0])), r[1]) << r[0];
}

TEST_F(Events, MouseInit) {
    ui.USE_MAUS = true;
    MOUSE_INIT(7, 40);
    EXPECT_TRUE(ui.mouse_shown);
    EXPECT_TRUE(plat::rt::cursor().visible);
    // The cursor is placed in the middle of its cell: column 40 starts at pixel 312 and row 7 at
    // pixel 96, which gives 316 and 104.
    EXPECT_EQ(plat::rt::cursor().x, 39 * 8 + 4);
    EXPECT_EQ(plat::rt::cursor().y, 6 * 16 + 8);
    // The last column_width / 4 and row_height / 4 pixels cannot be reached.
    input_mouse_move(1000, 1000);
    EXPECT_EQ(plat::rt::cursor().x, 639 - 2);
    EXPECT_EQ(plat::rt::cursor().y, 479 - 4);
    // Row and column are limited to the screen.
    MOUSE_INIT(99, -4);
    EXPECT_EQ(plat::rt::cursor().x, 4);
    EXPECT_EQ(plat::rt::cursor().y, 29 * 16 + 8);
}

TEST_F(Events, HideAndShowDoNotNest) {
    ui.USE_MAUS = true;
    MOUSE_INIT(5, 5);
    MOUSE_HIDE();
    // A second hide changes nothing, so a single show is enough to bring the cursor back. Callers
    // need not balance their calls.
    MOUSE_HIDE();
    EXPECT_FALSE(plat::rt::cursor().visible);
    EXPECT_FALSE(ui.mouse_shown);
    MOUSE_SHOW();
    EXPECT_TRUE(plat::rt::cursor().visible);
    EXPECT_TRUE(ui.mouse_shown);
    // The same in the other direction: after two shows, one hide is enough.
    MOUSE_SHOW();
    MOUSE_HIDE();
    EXPECT_FALSE(plat::rt::cursor().visible);
}

TEST_F(Events, WithoutAMouseHideAndShowDoNothing) {
    ui.USE_MAUS = true;
    MOUSE_INIT(5, 5);
    // Only the flag is switched off; the cursor of the driver stays on the screen.
    ui.USE_MAUS = false;
    MOUSE_HIDE();
    EXPECT_TRUE(plat::rt::cursor().visible);
    // MOUSE_HIDE still records the hidden state when USE_MAUS is off, although the cursor was not
    // touched. From here on the recorded state and the real one differ.
    EXPECT_FALSE(ui.mouse_shown);
    ui.USE_MAUS = true;
    MOUSE_HIDE(); // the program believes it hidden already: the driver is not called
    EXPECT_TRUE(plat::rt::cursor().visible);
}

} // namespace
