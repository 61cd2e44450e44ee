// "Select an Icon": the sort before the list box, the question after a cancelled sort, and the
// choice of the icon.
#include <string>
#include <vector>

#include "geos/geos_env.h"
#include "ui/statline.h"
#include "tokens/iconlist.h"

using namespace genv;

namespace {

struct SelectIcon : Env {
    void start(const std::string& script, int count) {
        setup(script);
        scr.mark_color = 1;
        scr.emphasis_color = 4;
        scr.directory_color = 9;
        nums.chosen_menu = 3;
        nums.chosen_item = 1;
        nums.selected_icon_index = -1;
        // Tokens I000 .. in falling manufacturer order: count, count - 1, ... 1.
        for (int i = 1; i <= count; ++i) {
            const IconId icon{{'I', 'C', 'O', 'N'}, static_cast<int16>(count + 1 - i)};
            ASSERT_EQ(::IconList::write(static_cast<int16>(i), icon), 0);
        }
        nums.icon_count = static_cast<int16>(count);
    }
    int16 manufacturer(int16 n) {
        int16 s = 0;
        const Read<IconId> got = ::IconList::read(n);
        s = got.status;
        EXPECT_EQ(s, 0);
        return got.entry.manufacturer;
    }
};

} // namespace

TEST_F(SelectIcon, SortsFirstThenTheChoice) {
    // Sorted by ID: 1, 2, 3; Right and Enter pick the second.
    start("wait 200\nkey Right\nkey Enter\nkey Esc\n", 3);
    opt.sort_icons_by_id = true;
    ASSERT_TRUE(returns([] { SEL_ICON(); }));
    EXPECT_TRUE(opt.icons_sorted);
    EXPECT_EQ(manufacturer(1), 1);
    EXPECT_EQ(manufacturer(3), 3);
    EXPECT_EQ(nums.selected_icon_index, 2);
    EXPECT_EQ(strs.selected_icon.manufacturer, 2);
    EXPECT_TRUE(mtest::script_ok());
}

TEST_F(SelectIcon, AnOrderedListIsShownAtOnce) {
    // icons_sorted stands: no sort (the old order has no copy behind the list), same order.
    start("wait 200\nkey Enter\nkey Esc\n", 3);
    opt.sort_icons_by_id = true;
    opt.icons_sorted = true;
    ASSERT_TRUE(returns([] { SEL_ICON(); }));
    EXPECT_EQ(nums.swap_count[icon_list], 3);
    EXPECT_EQ(manufacturer(1), 3);
    EXPECT_EQ(nums.selected_icon_index, 1);
    EXPECT_EQ(strs.selected_icon.manufacturer, 3);

    // Without icons the command does nothing.
    nums.icon_count = 0;
    nums.selected_icon_index = -1;
    ASSERT_TRUE(returns([] { SEL_ICON(); }));
    EXPECT_EQ(nums.selected_icon_index, -1);
}

TEST_F(SelectIcon, EscDuringTheSortAsksWhetherToShowTheListUnsorted) {
    // Esc stops the sort; "N" on the question cancels the command.
    const int n = 3000;
    start("key Esc\nwait 100\nkey N\n", n);
    opt.sort_icons_by_id = true;
    const int bells = plat::rt::bell_count();
    ASSERT_TRUE(returns([] { SEL_ICON(); }));
    EXPECT_FALSE(opt.icons_sorted);
    EXPECT_EQ(manufacturer(1), n);
    EXPECT_EQ(plat::rt::bell_count(), bells + 1);
    EXPECT_TRUE(mtest::reads(scr.text_rows - 1, 2, "Cancelled.", scr.message_color));

    // "Y" shows the unsorted list: Enter picks its first entry.
    start("key Esc\nwait 100\nkey Y\nwait 200\nkey Enter\nkey Esc\n", n);
    opt.sort_icons_by_id = true;
    ASSERT_TRUE(returns([] { SEL_ICON(); }));
    EXPECT_FALSE(opt.icons_sorted);
    EXPECT_EQ(nums.selected_icon_index, 1);
    EXPECT_EQ(strs.selected_icon.manufacturer, n);
    EXPECT_TRUE(mtest::script_ok());
}

TEST_F(SelectIcon, LeavingWithoutAChoiceSaysWhyChangeIconStaysGrey) {
    // A second Enter takes the choice back; leaving then says so and the main loop keeps the
    // message. With a choice the message line is left blank.
    start("wait 200\nkey Enter\nkey Enter\nkey Esc\n", 3);
    opt.icons_sorted = true;
    ASSERT_TRUE(returns([] { SEL_ICON(); }));
    EXPECT_EQ(nums.selected_icon_index, -1);
    EXPECT_TRUE(mtest::reads(scr.text_rows - 1, 2,
                             "No icon chosen - \"Change Icon in File(s)\" needs one.",
                             scr.message_color));
    EXPECT_TRUE(kept_message());

    start("wait 200\nkey Enter\nkey Esc\n", 3);
    opt.icons_sorted = true;
    ASSERT_TRUE(returns([] { SEL_ICON(); }));
    EXPECT_EQ(nums.selected_icon_index, 1);
    EXPECT_TRUE(mtest::reads(scr.text_rows - 1, 2, std::string(78, ' '), scr.message_color));
    EXPECT_FALSE(kept_message());
}
