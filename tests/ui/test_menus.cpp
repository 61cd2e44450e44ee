// The menus: the menu bar and its pull-down menus, driven by keys and mouse on the headless
// screen.
#include "ui/menus.h"

#include <string>
#include <vector>

#include "ui/menus_test_env.h"

using namespace mtest;

namespace {

// With the program name "Glypher v4.10" (13 characters) DRW_MBAR puts the titles at
// 17 Path/Drive, 29 Folders/Files, 44 Icons, 51 Setup.
constexpr int col_path = 17, col_files = 29, col_icons = 44, col_setup = 51;

// The buffer takes the pixels under the highlighted item. Its size is the capacity at the time of
// the call, so lowering scr.highlight_capacity later does not shrink it.
std::vector<uint8> save_buffer() {
    return std::vector<uint8>(static_cast<size_t>(scr.highlight_capacity));
}

// Holds the arguments of MAINMNU. The requested values are read and also written back, either
// limited or as -987; the -5 in the chosen values shows whether they were set.
struct MenuCall {
    int16 requested_menu = 1, requested_item = 1;
    int16 chosen_menu = -5, chosen_item = -5, code = 0, kind = 0, row = 0, column = 0;
    std::vector<uint8> save;
    bool returned = false;

    void run() {
        // The buffer is a field because a pull-down can still be open when MAINMNU returns, and
        // the pixels under its highlight are then still needed.
        if (save.empty()) save = save_buffer();
        returned = returns([&] {
            MAINMNU(requested_menu, requested_item, chosen_menu, chosen_item, code, kind, row,
                    column, save.data());
        });
    }
};

// Moves the bar to menu m without opening anything.
void select_menu(int m) {
    // TITLE_OFF works on the current title, so it has to run before current_menu changes, and
    // TITLE_ON after it; otherwise the old title would stay highlighted.
    TITLE_OFF();
    menu.current_menu = static_cast<int8_t>(m);
    TITLE_ON();
}

struct Menus : Scripted {
    // Draws the bar on the fresh screen. Tests that need other menu texts call start() and set the
    // texts before DRW_MBAR themselves.
    void start_bar(const std::string& script) {
        start(script);
        DRW_MBAR();
    }
};

} // namespace

// ---------------------------------------------------------------------------- the bar
TEST_F(Menus, BarLaysTitlesOutBehindTheProgramName) {
    start_bar("");
    // Two blanks separate the titles: 17 + 10 + 2 = 29, 29 + 13 + 2 = 44 and 44 + 5 + 2 = 51.
    EXPECT_EQ(menu.first_title_column, col_path);
    EXPECT_EQ(scr.title_start[1], col_path);
    EXPECT_EQ(scr.title_start[2], col_files);
    EXPECT_EQ(scr.title_start[3], col_icons);
    EXPECT_EQ(scr.title_start[4], col_setup);
    EXPECT_EQ(scr.title_length[2], 13);
    EXPECT_TRUE(reads(1, col_path, "Path/Drive", scr.text_highlight_color));
    EXPECT_TRUE(reads(1, col_files, "Folders/Files  Icons  Setup", scr.text_foreground_color));
    // The current title is highlighted, the others are not.
    EXPECT_TRUE(cell_has(1, col_path, scr.text_highlight_color));
    EXPECT_FALSE(cell_has(1, col_files, scr.text_highlight_color));
    EXPECT_TRUE(cell_has(1, col_files, scr.text_foreground_color));
    // The program name is drawn in its colour (lowered inside its frame).
    EXPECT_TRUE(cell_has(1, 3, scr.program_name_color) || cell_has(2, 3, scr.program_name_color));
}

TEST_F(Menus, TitleOffRestoresTheBarFrame) {
    start_bar("");
    // The first TITLE_OFF paints the cell background (palette index 0) beside the title in the
    // background colour, which looks the same; from then on the bar returns exactly.
    select_menu(2);
    select_menu(1);
    std::vector<uint8> before = picture();
    // A second TITLE_ON must not draw over the title again, or the later comparison of whole
    // pictures would fail.
    TITLE_ON(); // already on: nothing changes
    EXPECT_EQ(picture(), before);
    select_menu(2);
    EXPECT_TRUE(reads(1, col_files, "Folders/Files", scr.text_highlight_color));
    EXPECT_TRUE(reads(1, col_path, "Path/Drive", scr.text_foreground_color));
    select_menu(1);
    EXPECT_EQ(picture(), before);
}

TEST_F(Menus, MenuHitFindsTheTitleUnderALeftRelease) {
    start_bar("");
    // MENU_HIT takes the release count and position from scr, so the test sets them directly and
    // needs no mouse script. Title 2 covers columns 29 to 41, and 29 + 12 is its last one.
    scr.left_releases = 1;
    scr.left_row = 1;
    scr.left_column = static_cast<int16>(col_files + 12);
    EXPECT_EQ(MENU_HIT(), 2);
    EXPECT_TRUE(ui.menu_clicked);
    // Cleared by hand, because the final check has to show that the calls without a hit leave it
    // false.
    ui.menu_clicked = false;
    scr.left_column = static_cast<int16>(col_files + 13); // the blank after the title
    EXPECT_EQ(MENU_HIT(), -1);
    scr.left_column = static_cast<int16>(col_files);
    scr.left_row = 2;
    EXPECT_EQ(MENU_HIT(), -1);
    scr.left_row = 1;
    scr.left_releases = 0;
    EXPECT_EQ(MENU_HIT(), -1);
    EXPECT_FALSE(ui.menu_clicked);
}

// ---------------------------------------------------------------------------- Left / Right
TEST_F(Menus, RightOnTheLastTitleWrapsToTheFirst) {
    // Right goes from menu 4 to 1. F2 has no effect on the bar itself; it makes MAINMNU return, so
    // the state after the step can be checked.
    start_bar("key Right\nkey F2\n");
    select_menu(4);
    MenuCall call;
    call.requested_menu = 4;
    call.run();
    ASSERT_TRUE(call.returned);
    EXPECT_EQ(call.kind, 1);
    EXPECT_EQ(call.code, menu.keys.f[2]);
    EXPECT_EQ(menu.current_menu, 1);
    EXPECT_EQ(call.chosen_menu, 1);
    EXPECT_EQ(call.chosen_item, 1);
    EXPECT_TRUE(cell_has(1, col_path, scr.text_highlight_color));
    EXPECT_FALSE(cell_has(1, col_setup, scr.text_highlight_color));
}

// The opposite wrap: Left on menu 1 goes to menu 4, and the highlight moves with it.
TEST_F(Menus, LeftOnTheFirstTitleWrapsToTheLast) {
    start_bar("key Left\nkey F2\n");
    MenuCall call;
    call.run();
    ASSERT_TRUE(call.returned);
    EXPECT_EQ(menu.current_menu, 4);
    EXPECT_TRUE(cell_has(1, col_setup, scr.text_highlight_color));
    EXPECT_FALSE(cell_has(1, col_path, scr.text_highlight_color));
}

TEST_F(Menus, AMenuWithoutItemsIsSkipped) {
    // Row 0 is a filler because menus count from 1. In each row the first string is the title and
    // the rest are items, so "Empty" has none.
    static const char* const texts[5][9] = {
        {}, {"One", "a"}, {"Two", "b"}, {"Empty"}, {"Four", "d"}};
    start("key Right\nkey Right\nkey Left\nkey F2\n");
    // The texts must be in place before DRW_MBAR, which lays out the titles from them.
    set_menu_texts(texts, 4);
    DRW_MBAR();
    ASSERT_EQ(menu.menu_count, 4);
    ASSERT_EQ(scr.item_count[3], 0);
    // Right: 1 -> 2; Right: 2 -> 4 (3 skipped); Left: 4 -> 2.
    MenuCall call;
    call.run();
    ASSERT_TRUE(call.returned);
    EXPECT_EQ(menu.current_menu, 2);
}

TEST_F(Menus, MenuStepFarMovesGoToTheEnds) {
    start_bar("");
    std::vector<uint8> save = save_buffer();
    int16 row = 0, column = 0;
    select_menu(3);
    // A step of -999 or 999 stops at the first or last menu and does not wrap as the Left and
    // Right keys do. A step of 0 stays on the menu, and with no pull-down open none is opened.
    MENU_STEP(-999, row, column, save.data());
    EXPECT_EQ(menu.current_menu, 1);
    MENU_STEP(999, row, column, save.data());
    EXPECT_EQ(menu.current_menu, 4);
    MENU_STEP(0, row, column, save.data());
    EXPECT_EQ(menu.current_menu, 4);
    EXPECT_FALSE(ui.pulldown_open);
}

// ---------------------------------------------------------------------------- pull-downs
TEST_F(Menus, EnterInThePulldownChoosesTheItemAndLeavesItOpen) {
    // The first Down opens the pull-down on item 1, the second moves to item 2, and Enter chooses
    // it.
    start_bar("key Down\nkey Down\nkey Enter\n");
    MenuCall call;
    call.run();
    ASSERT_TRUE(call.returned);
    EXPECT_EQ(call.chosen_menu, 1);
    EXPECT_EQ(call.chosen_item, 2);
    EXPECT_EQ(call.kind, 1);
    EXPECT_EQ(call.code, menu.keys.enter);
    // MAINMNU leaves the pull-down on the screen for its caller. The position it returns is that
    // of the chosen item: item 1 is on row 3, so item 2 is on row 4.
    EXPECT_TRUE(ui.pulldown_open);
    EXPECT_EQ(call.row, 4);
    EXPECT_EQ(call.column, col_path);
    EXPECT_TRUE(reads(3, col_path, "Change Path ", scr.text_foreground_color));
    EXPECT_TRUE(reads(4, col_path, "Change Drive", scr.text_highlight_color));
    EXPECT_TRUE(reads(5, col_path, "Exit GLYPHER", scr.text_foreground_color));
    EXPECT_TRUE(cell_has(4, col_path, scr.text_highlight_color));
    EXPECT_FALSE(cell_has(3, col_path, scr.text_highlight_color));
}

TEST_F(Menus, EscClosesThePulldownAndKeepsTheTitle) {
    // The expect line is checked while MAINMNU runs, since the pull-down is gone again by the time
    // it returns; script_ok() reports the outcome. Esc only closes the pull-down, so F2 is needed
    // to return.
    start_bar("key Down\nexpect 3 Change Path\nkey Esc\nkey F2\n");
    MenuCall call;
    call.run();
    ASSERT_TRUE(call.returned);
    EXPECT_TRUE(script_ok());
    EXPECT_FALSE(ui.pulldown_open);
    EXPECT_EQ(text_at(3, col_path, 12), std::string(12, ' '));
    EXPECT_EQ(menu.current_menu, 1);
    EXPECT_TRUE(cell_has(1, col_path, scr.text_highlight_color));
}

TEST_F(Menus, RightWithAPulldownOpenOpensTheNeighbours) {
    start_bar("key Down\nkey Right\nkey F2\n");
    MenuCall call;
    call.run();
    ASSERT_TRUE(call.returned);
    EXPECT_EQ(menu.current_menu, 2);
    EXPECT_TRUE(ui.pulldown_open);
    EXPECT_EQ(text_at(3, col_files, 20), "Select Folders/Files");
    // Menu 1's pull-down is gone (its columns left of menu 2's box are blank again).
    EXPECT_EQ(text_at(5, col_path, 10), std::string(10, ' '));
}

TEST_F(Menus, DownOnTheLastEnabledItemWrapsToTheFirst) {
    start_bar("key Down\nkey Down\nkey Down\nkey Down\nkey Enter\n");
    select_menu(2);
    // The indexes are menu and item, both counted from 1. Item 2 is on row 4, where it must appear
    // in the colour for disabled items.
    ui.item_enabled[2][2] = false;
    ui.item_enabled[2][5] = false;
    // Open on 1; Down: 3; Down: 4; Down: 1 (5 is disabled).
    MenuCall call;
    call.requested_menu = 2;
    call.run();
    ASSERT_TRUE(call.returned);
    EXPECT_EQ(call.chosen_menu, 2);
    EXPECT_EQ(call.chosen_item, 1);
    EXPECT_TRUE(cell_has(3, col_files, scr.text_highlight_color));
    EXPECT_TRUE(cell_has(4, col_files, scr.disabled_item_color));
    EXPECT_FALSE(cell_has(4, col_files, scr.text_highlight_color));
}

TEST_F(Menus, UpOnTheFirstItemSkipsADisabledLastItem) {
    start_bar("key Down\nkey Up\nkey Enter\n");
    select_menu(2);
    // Up on item 1 wraps to item 5, which is disabled, so the step goes on in the same direction
    // to item 4 on row 6.
    ui.item_enabled[2][5] = false;
    MenuCall call;
    call.requested_menu = 2;
    call.run();
    ASSERT_TRUE(call.returned);
    EXPECT_EQ(call.chosen_item, 4);
    EXPECT_TRUE(cell_has(6, col_files, scr.text_highlight_color));
    EXPECT_FALSE(cell_has(7, col_files, scr.text_highlight_color));
}

TEST_F(Menus, ADisabledCurrentItemIsNeverHighlighted) {
    start_bar("key Down\nkey Enter\n");
    select_menu(2);
    ui.item_enabled[2][2] = false;
    // Both the stored item and the requested one point to the disabled item 2. Opening the
    // pull-down then goes to item 1 and not on to item 3.
    scr.current_item[2] = 2;
    MenuCall call;
    call.requested_menu = 2;
    call.requested_item = 2;
    call.run();
    ASSERT_TRUE(call.returned);
    EXPECT_EQ(call.chosen_item, 1);
    EXPECT_FALSE(cell_has(4, col_files, scr.text_highlight_color));
    EXPECT_TRUE(cell_has(4, col_files, scr.disabled_item_color));
}

TEST_F(Menus, AMenuWithAllItemsDisabledOpensWithoutAHighlight) {
    start_bar("key Down\nkey Down\nkey Enter\nkey F3\n");
    for (int i = 1; i <= 3; ++i) ui.item_enabled[1][i] = false;
    MenuCall call;
    call.run();
    ASSERT_TRUE(call.returned);
    // Enter on no item chooses nothing; F3 returns with item 0.
    EXPECT_EQ(call.code, menu.keys.f[3]);
    // Item 0 stands for no item. No pixels were saved either, so highlight_size is 0 and there is
    // nothing to put back on closing.
    EXPECT_EQ(scr.current_item[1], 0);
    EXPECT_EQ(scr.highlight_size, 0);
    for (int r = 3; r <= 5; ++r) EXPECT_FALSE(cell_has(r, col_path, scr.text_highlight_color));
}

TEST_F(Menus, APulldownNearTheRightEdgeIsShiftedLeft) {
    start_bar("key Down\nkey F2\n");
    select_menu(4);
    MenuCall call;
    call.requested_menu = 4;
    call.run();
    ASSERT_TRUE(call.returned);
    // Width 32 from column 51 would end at 82; it ends at text_columns - 1 instead.
    EXPECT_EQ(menu.pulldown_last_column, 79);
    EXPECT_EQ(menu.pulldown_first_column, 48);
    EXPECT_EQ(call.column, 48);
    EXPECT_EQ(text_at(3, 48, 16), "Deutsch benutzen");
    EXPECT_EQ(text_at(9, 48, 32), "Save these parameters as Default");
}

TEST_F(Menus, ACentredPulldownSitsUnderTheMiddleOfItsTitle) {
    start_bar("");
    // A justification of 0 centres the pull-down under its title. It must be set before PD_OPEN,
    // which works out the columns.
    menu.menu_justification = 0;
    std::vector<uint8> save = save_buffer();
    int16 row = 0, column = 0;
    PD_OPEN(row, column, save.data());
    // Title 10 wide, items 12 wide: 10 / 2 - 12 / 2 = -1.
    EXPECT_EQ(column, col_path - 1);
    EXPECT_EQ(menu.pulldown_first_row, 3);
    EXPECT_EQ(menu.pulldown_last_row, 5);
    // The row returned by PD_OPEN is that of the current item, here item 1 on the first row of the
    // box.
    EXPECT_EQ(row, 3);
    PD_CLOSE();
    EXPECT_EQ(text_at(3, col_path - 1, 12), std::string(12, ' '));
    EXPECT_FALSE(ui.pulldown_open);
}

TEST_F(Menus, TheHighlightPutsThePixelsBack) {
    start_bar("");
    std::vector<uint8> save = save_buffer();
    int16 row = 0, column = 0;
    ui.item_enabled[1][1] = false; // PD_OPEN draws without a highlight on item 1 ...
    scr.current_item[1] = 1;
    // With items 1 and 2 disabled, item 3 on row 5 is the only one the highlight can go to.
    ui.item_enabled[1][2] = false;
    PD_OPEN(row, column, save.data());
    EXPECT_EQ(scr.current_item[1], 3);
    // A step that comes back to the same item must leave it highlighted, with its plain pixels
    // still in the buffer.
    ITEM_STEP(1, row, save.data()); // wraps to the only enabled item again
    EXPECT_EQ(scr.current_item[1], 3);
    EXPECT_EQ(row, 5);
    std::vector<uint8> highlighted = picture();
    // Copies the saved pixels back and sets highlight_size to 0. HLTMTEXT then saves and colours
    // the same item again, so both calls need the same buffer.
    DHLTmTXT(save.data());
    EXPECT_EQ(scr.highlight_size, 0);
    EXPECT_FALSE(cell_has(5, col_path, scr.text_highlight_color));
    EXPECT_TRUE(cell_has(5, col_path, scr.text_foreground_color));
    HLTMTEXT(save.data());
    EXPECT_EQ(picture(), highlighted);
}

// ---------------------------------------------------------------------------- Esc
TEST_F(Menus, EscOnTheBarGoesToTheLastItemOfMenu1) {
    // The first Esc on the bar does not end the program: it goes to menu 1 and its last item,
    // number 3. F2 then returns with that item while the requested values are still free of -987.
    start_bar("key Esc\nkey F2\n");
    select_menu(2);
    MenuCall call;
    call.requested_menu = 2;
    call.run();
    ASSERT_TRUE(call.returned);
    EXPECT_EQ(menu.current_menu, 1);
    EXPECT_EQ(scr.current_item[1], 3);
    EXPECT_NE(call.requested_menu, -987);
    EXPECT_EQ(call.chosen_item, 3);
}

TEST_F(Menus, EscTwiceOnTheBarAsksToEnd) {
    start_bar("key Esc\nkey Esc\n");
    select_menu(2);
    MenuCall call;
    call.requested_menu = 2;
    call.run();
    ASSERT_TRUE(call.returned);
    // The wish to end is reported in the requested values, so a caller has to check them for -987
    // after the call.
    EXPECT_EQ(call.requested_menu, -987);
    EXPECT_EQ(call.requested_item, -987);
}

TEST_F(Menus, ARightClickOnTheBarActsAsEsc) {
    // Two right clicks away from the bar have the same result as two Esc keys.
    start_bar("rclick 20 40\nrclick 20 40\n");
    MenuCall call;
    call.run();
    ASSERT_TRUE(call.returned);
    EXPECT_EQ(call.requested_menu, -987);
}

// ---------------------------------------------------------------------------- entry
TEST_F(Menus, RequestedMenuZeroPutsTheBarOnMenu1WithFirstItems) {
    start_bar("key F2\n");
    select_menu(3);
    // Menus 2 and 3 get other items first, to show that a request of 0 resets the current item of
    // every menu and not just that of menu 1.
    scr.current_item[3] = 4;
    scr.current_item[2] = 2;
    MenuCall call;
    call.requested_menu = 0;
    call.requested_item = 0;
    call.run();
    ASSERT_TRUE(call.returned);
    EXPECT_EQ(menu.current_menu, 1);
    for (int m = 1; m <= 4; ++m) EXPECT_EQ(scr.current_item[m], 1);
    EXPECT_TRUE(cell_has(1, col_path, scr.text_highlight_color));
    EXPECT_FALSE(cell_has(1, col_icons, scr.text_highlight_color));
}

TEST_F(Menus, ARequestedMenuAndItemAreLimitedAndWrittenBack) {
    start_bar("key Down\nkey Enter\n");
    MenuCall call;
    call.requested_menu = 9;
    // Menu 9 is limited to 4 first, and item 20 then to the 7 items of that menu. Down opens the
    // pull-down on item 7, so Enter chooses it without further steps.
    call.requested_item = 20;
    call.run();
    ASSERT_TRUE(call.returned);
    EXPECT_EQ(call.requested_menu, 4);
    EXPECT_EQ(call.requested_item, 7);
    EXPECT_EQ(call.chosen_menu, 4);
    EXPECT_EQ(call.chosen_item, 7);
}

TEST_F(Menus, AMenuClickFromADialogOpensThatPulldownAtOnce) {
    start_bar("key F2\n");
    // This is the flag EDITLINE leaves set after a click on a title. MAINMNU clears it and opens
    // the requested pull-down without a Down key; left set, it would open one again at the next
    // call.
    ui.menu_clicked = true;
    MenuCall call;
    call.requested_menu = 3;
    call.requested_item = 1;
    call.run();
    ASSERT_TRUE(call.returned);
    EXPECT_FALSE(ui.menu_clicked);
    EXPECT_EQ(menu.current_menu, 3);
    EXPECT_TRUE(ui.pulldown_open);
    EXPECT_EQ(text_at(3, col_icons, 14), "Select an Icon");
}

TEST_F(Menus, WithoutAMouseTheMenuStopsTheProgram) {
    start_bar("");
    ui.USE_MAUS = false;
    MenuCall call;
    // MAINMNU is called directly here, since the exception itself is checked, so run() is not
    // there to fill the buffer.
    call.save = save_buffer();
    EXPECT_THROW(MAINMNU(call.requested_menu, call.requested_item, call.chosen_menu,
                         call.chosen_item, call.code, call.kind, call.row, call.column,
                         call.save.data()),
                 ProgramStop);
    EXPECT_NE(row_text(1).find("MAINMNUm requires \"USE_MAUS\" to be .true.!"), std::string::npos);
}

// ---------------------------------------------------------------------------- mouse
TEST_F(Menus, AClickOnTheProgramNameReturnsF1) {
    // A click on the name is reported as if F1 had been pressed, with kind 1 and the F1 code; menu
    // and item stay as they were.
    start_bar("click 1 5\n");
    MenuCall call;
    call.run();
    ASSERT_TRUE(call.returned);
    EXPECT_EQ(call.kind, 1);
    EXPECT_EQ(call.code, menu.keys.f[1]);
    EXPECT_EQ(call.chosen_menu, 1);
    EXPECT_EQ(call.chosen_item, 1);
}

TEST_F(Menus, AClickOnTheCurrentTitleWithItsPulldownClosedOpensIt) {
    // Column 18 lies in the title that is already current, so no move is needed and the click just
    // opens its pull-down.
    start_bar("click 1 18\nkey F2\n");
    MenuCall call;
    call.run();
    ASSERT_TRUE(call.returned);
    EXPECT_EQ(menu.current_menu, 1);
    EXPECT_TRUE(ui.pulldown_open);
    EXPECT_EQ(text_at(3, col_path, 11), "Change Path");
}

TEST_F(Menus, AClickOnAnotherTitleOpensItsPulldown) {
    // Column 46 lies in Icons, columns 44 to 48. The one click both moves the bar and opens the
    // pull-down.
    start_bar("click 1 46\nkey F2\n");
    MenuCall call;
    call.run();
    ASSERT_TRUE(call.returned);
    EXPECT_EQ(menu.current_menu, 3);
    EXPECT_TRUE(ui.pulldown_open);
    EXPECT_EQ(text_at(3, col_icons, 14), "Select an Icon");
}

TEST_F(Menus, AClickOnATitleWhileAPulldownIsOpenSwitchesPulldowns) {
    start_bar(
        "key Down\nexpect 3 Change Path\nclick 1 30\nexpect 3 Select Folders/Files\nkey F2\n");
    MenuCall call;
    call.run();
    ASSERT_TRUE(call.returned);
    EXPECT_TRUE(script_ok());
    EXPECT_EQ(menu.current_menu, 2);
    EXPECT_TRUE(ui.pulldown_open);
    // Row 5 of the first pull-down must be blank again, which shows that it was closed before the
    // second was opened.
    EXPECT_EQ(text_at(5, col_path, 11), std::string(11, ' '));
    EXPECT_TRUE(cell_has(1, col_files, scr.text_highlight_color));
    EXPECT_FALSE(cell_has(1, col_path, scr.text_highlight_color));
}

TEST_F(Menus, HoldingTheButtonOverTheItemsMovesTheHighlight) {
    // The button goes down on item 1 and moves to item 2 without a release, so the highlight
    // follows but nothing is chosen; F2 ends the call.
    start_bar("key Down\npress 3 20\nmove 4 20\nkey F2\n");
    MenuCall call;
    call.run();
    ASSERT_TRUE(call.returned);
    EXPECT_EQ(call.code, menu.keys.f[2]);
    EXPECT_EQ(scr.current_item[1], 2);
    EXPECT_EQ(call.row, 4);
    EXPECT_TRUE(cell_has(4, col_path, scr.text_highlight_color));
    EXPECT_FALSE(cell_has(3, col_path, scr.text_highlight_color));
}

TEST_F(Menus, ReleasingOnAnItemChoosesIt) {
    // The item under the release counts and not the one under the press: row 5 is item 3, although
    // the button went down on item 1.
    start_bar("key Down\npress 3 20\nmove 4 20\nmove 5 20\nrelease 5 20\n");
    MenuCall call;
    call.run();
    ASSERT_TRUE(call.returned);
    EXPECT_EQ(call.chosen_menu, 1);
    EXPECT_EQ(call.chosen_item, 3);
}

TEST_F(Menus, ReleasingOutsideChoosesNothing) {
    // Releasing at a place outside the box cancels the choice but keeps the pull-down open, so the
    // call goes on until F2.
    start_bar("key Down\npress 4 20\nrelease 12 60\nkey F2\n");
    MenuCall call;
    call.run();
    ASSERT_TRUE(call.returned);
    EXPECT_EQ(call.code, menu.keys.f[2]);
    EXPECT_TRUE(ui.pulldown_open);
}

TEST_F(Menus, AClickOnADisabledItemDoesNothing) {
    start_bar("key Down\nclick 4 20\nkey F2\n");
    ui.item_enabled[1][2] = false;
    MenuCall call;
    call.run();
    ASSERT_TRUE(call.returned);
    EXPECT_EQ(call.code, menu.keys.f[2]);
    // The highlight must not move to the disabled item even for a moment's choice: item 1, on
    // which the pull-down opened, stays current.
    EXPECT_EQ(scr.current_item[1], 1);
    EXPECT_FALSE(cell_has(4, col_path, scr.text_highlight_color));
}

TEST_F(Menus, ALeftClickOnTheBarWithTheRightButtonHeldIsF12) {
    // Column 40 belongs to Folders/Files, but with the right button held the click counts as F12
    // and opens nothing. Menu and item are returned as 0.
    start_bar("rpress 20 40\nclick 1 40\n");
    MenuCall call;
    call.run();
    ASSERT_TRUE(call.returned);
    EXPECT_EQ(call.kind, 1);
    EXPECT_EQ(call.code, menu.keys.f[12]);
    EXPECT_EQ(call.chosen_menu, 0);
    EXPECT_EQ(call.chosen_item, 0);
}

// ---------------------------------------------------------------------------- failures
TEST_F(Menus, AHighlightLargerThanTheSaveBufferIsReportedAndNotSaved) {
    // The error box of ERR_ALLOC waits for Enter.
    start_bar("move 20 40\nexpect 15 HLTMTEXT #1: Error  -999 allocating memory!\nkey Enter\n");
    std::vector<uint8> save = save_buffer();
    // Only the stated capacity is lowered; the buffer itself keeps its full size. The pixels of an
    // item need more than 16 bytes, so HLTMTEXT reports the error before saving any.
    scr.highlight_capacity = 16;
    int16 row = 0, column = 0;
    // The error is not fatal: PD_OPEN returns after the box is answered, and the pull-down stays
    // open without a highlight.
    ASSERT_TRUE(returns([&] { PD_OPEN(row, column, save.data()); }));
    EXPECT_TRUE(script_ok());
    EXPECT_EQ(scr.highlight_size, 0);
    DHLTmTXT(save.data()); // copies nothing
    EXPECT_TRUE(ui.pulldown_open);
}
