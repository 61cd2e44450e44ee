// The option commands, driven by keys.
#include "settings/optcmds.h"

#include "fixture.h"

namespace {

using namespace fixture;

class OptionCommands : public ProgramState {
  protected:
    // The open pull-down of a menu item (the dialogs place themselves below it).
    void open_item(int m, int item) {
        menu.current_menu = static_cast<int8_t>(m);
        scr.current_item[m] = static_cast<int16>(item);
        menu.pulldown_last_row = 9;
    }
};

TEST_F(OptionCommands, TokenDatabaseBoxToggledTwiceIsNoChange) {
    open_item(4, 4);
    opt.iconlist_at_start_saved = true;
    opt.sort_icons_by_name_saved = true;
    opt.icons_sorted = true;
    opt.settings_changed = false;
    down();
    down();
    enter();
    enter(); // sort by name: off and on again
    esc();
    TDB_OPTS(6);
    EXPECT_FALSE(opt.settings_changed);
    EXPECT_TRUE(opt.icons_sorted);
    EXPECT_TRUE(opt.sort_icons_by_name_saved);
    // From the Setup menu the working copies follow the saved ones.
    EXPECT_TRUE(opt.iconlist_at_start);
    EXPECT_TRUE(opt.sort_icons_by_name);

    // A real change: the shared database on.
    down();
    enter();
    esc();
    TDB_OPTS(6);
    EXPECT_TRUE(opt.settings_changed);
    EXPECT_TRUE(opt.use_shared_tdb_saved && opt.use_shared_tdb);
    EXPECT_TRUE(opt.icons_sorted) << "not a sort key";
}

TEST_F(OptionCommands, TokenDatabaseFromTheIconsMenuChangesTheWorkingCopies) {
    open_item(3, 4);
    opt.icons_sorted = true;
    opt.settings_changed = false;
    down();
    down();
    down();
    enter(); // sort icons by ID on
    esc();
    TDB_OPTS(6);
    EXPECT_TRUE(opt.sort_icons_by_id);
    EXPECT_FALSE(opt.sort_icons_by_id_saved);
    EXPECT_FALSE(opt.settings_changed);
    EXPECT_FALSE(opt.icons_sorted);
}

TEST_F(OptionCommands, SortOptions) {
    // From the Folders/Files menu: the working copies, the list is no longer sorted.
    open_item(2, 3);
    opt.sort_by_geos_name = true;
    opt.sort_by_geos_name_saved = true;
    opt.file_list_sorted = true;
    down(); // from "by GEOS name" to "by icon"
    enter();
    SORTOPTS(1);
    EXPECT_TRUE(opt.sort_by_icon);
    EXPECT_FALSE(opt.sort_by_geos_name);
    EXPECT_FALSE(opt.file_list_sorted);
    EXPECT_FALSE(opt.settings_changed);
    EXPECT_TRUE(opt.sort_by_geos_name_saved);

    // The same choice again changes nothing: Enter keeps the dialog open, Esc leaves it.
    opt.file_list_sorted = true;
    enter();
    esc();
    SORTOPTS(1);
    EXPECT_TRUE(opt.file_list_sorted);
    EXPECT_TRUE(opt.sort_by_icon);

    // From the Setup menu: only the saved copies; the current list keeps its order.
    open_item(4, 5);
    up();
    up();
    up(); // on "no sorting", the first choice
    enter();
    SORTOPTS(2);
    EXPECT_TRUE(opt.settings_changed);
    EXPECT_FALSE(opt.sort_by_dos_name_saved || opt.sort_by_dos_date_saved ||
                 opt.sort_by_geos_name_saved || opt.sort_by_icon_saved);
    EXPECT_TRUE(opt.sort_by_icon);
    EXPECT_TRUE(opt.file_list_sorted);
}

TEST_F(OptionCommands, FileTypeOptions) {
    open_item(2, 4);
    opt.file_list_built = opt.file_list_sorted = true;
    nums.selected_count = 5;
    down();
    enter();
    TYPEOPTS();
    EXPECT_TRUE(opt.file_mode && opt.file_mode_saved);
    EXPECT_TRUE(opt.settings_changed);
    EXPECT_FALSE(opt.file_list_built || opt.file_list_sorted);
    EXPECT_EQ(nums.selected_count, 0);

    // Leaving without a change keeps the list.
    opt.settings_changed = false;
    opt.file_list_built = true;
    nums.selected_count = 2;
    esc();
    TYPEOPTS();
    EXPECT_TRUE(opt.file_mode);
    EXPECT_FALSE(opt.settings_changed);
    EXPECT_TRUE(opt.file_list_built);
    EXPECT_EQ(nums.selected_count, 2);
}

TEST_F(OptionCommands, ClockStyle) {
    struct Case {
        int downs; // from the drawn clock, choice 2
        bool clock_on, text_clock;
        int clock_row;
    } cases[] = {{1, false, false, 1}, {2, true, true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.downs);
        ui.clock_on = true;
        ui.text_clock = false;
        menu.clock_row = 2;
        scr.work_first_row = 3;
        opt.settings_changed = false;
        // The dialog waits for the right button of the mouse form of F12 to be released.
        plat::input_mouse_button(plat::mouse_right, true);
        plat::input_mouse_button(plat::mouse_right, false);
        for (int i = 0; i < c.downs; ++i) down();
        enter();
        CLOCKDLG();
        EXPECT_EQ(ui.clock_on, c.clock_on);
        EXPECT_EQ(ui.text_clock, c.text_clock);
        EXPECT_EQ(menu.clock_row, c.clock_row);
        EXPECT_EQ(scr.work_first_row, c.clock_row + 1);
        EXPECT_TRUE(opt.settings_changed);
    }
    // The text clock shows choice 1 set: Enter on it changes nothing.
    plat::input_mouse_button(plat::mouse_right, true);
    plat::input_mouse_button(plat::mouse_right, false);
    opt.settings_changed = false;
    enter();
    esc();
    CLOCKDLG();
    EXPECT_FALSE(opt.settings_changed);
    EXPECT_EQ(menu.clock_row, 3);
}

} // namespace

namespace {

// The right button of the mouse form of F12 is still held when the dialog starts; its release
// comes in while the dialog waits for it.
TEST_F(OptionCommands, ClockStyleWaitsForTheRightButtonToComeUp) {
    plat::input_mouse_button(plat::mouse_right, true);
    std::string error;
    ASSERT_TRUE(plat::rt::testing::load_script("rrelease 1 75\nkey Up\nkey Enter\n", error))
        << error;
    EXPECT_NO_THROW(CLOCKDLG());
    EXPECT_TRUE(ui.text_clock);
    EXPECT_EQ(menu.clock_row, 3);
}

} // namespace
