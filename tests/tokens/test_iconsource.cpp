// The icon list in the list box: its entries, the choice of an icon, its search texts.
#include <string>
#include <vector>

#include "geos/geos_env.h"
#include "tokens/iconsource.h"
#include "ui/listbox.h"

using namespace genv;

namespace {

struct IconBox : Env {
    void start(const std::string& script) {
        setup(script);
        // The colour roles of the list box that the screen set-up leaves out.
        scr.mark_color = 1;
        scr.emphasis_color = 4;
        scr.directory_color = 9;
        nums.chosen_menu = 1;
        nums.chosen_item = 1;
    }
    void icons(const std::vector<IconId>& list) {
        int16 n = 0;
        for (const IconId& icon : list) ASSERT_EQ(IconList::write(++n, icon), 0);
        nums.icon_count = n;
    }
    // Runs the box; -100 when it was still open at the end of the script.
    int16 box() {
        IconListSource source;
        int16 result = -5;
        if (!returns([&] { SCRL_BOX(source, result); })) return -100;
        return result;
    }
};

IconId icon(const char* token, int16 manufacturer) {
    IconId id{};
    for (int k = 0; k < 4 && token[k]; ++k) id.token[k] = token[k];
    id.manufacturer = manufacturer;
    return id;
}

} // namespace

TEST_F(IconBox, IconListChoice) {
    // Entries: "ABCD,7", "<NUL>,0" for the null icon, "WXYZ,-3".
    start("expect 5 <NUL>,0    WXYZ,-3\n"
          "key Right\nkey Right\nkey Enter\nkey Esc\n");
    icons({icon("ABCD", 7), icon("", 0), icon("WXYZ", -3)});
    nums.selected_icon_index = -1;
    EXPECT_EQ(box(), -1);
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(nums.selected_icon_index, 3);
    EXPECT_EQ(std::string(strs.selected_icon.token, 4), "WXYZ");
    EXPECT_EQ(strs.selected_icon.manufacturer, -3);

    // Enter on the marked icon takes the mark away, and the message line says so.
    start("key Enter\nkey Enter\nkey Esc\n");
    icons({icon("ABCD", 7), icon("", 0), icon("WXYZ", -3)});
    box();
    EXPECT_EQ(nums.selected_icon_index, -1);
    EXPECT_TRUE(mtest::reads(29, 2, "No icon chosen - Enter or a click on an icon chooses it.",
                             scr.message_color));

    // On another one it moves the mark.
    start("key Enter\nkey Enter\nkey Right\nkey Enter\nkey Esc\n");
    icons({icon("ABCD", 7), icon("", 0), icon("WXYZ", -3)});
    nums.selected_icon_index = -1;
    box();
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(nums.selected_icon_index, 2);
}

TEST_F(IconBox, FindTextPassesAndPositions) {
    icons({icon("ABCD", 7), icon("WXYZ", 0), icon("QQQQ", -5), icon("ABCD", 0)});
    const struct {
        int16 column;
        const char* text;
        int16 from, found;
    } cases[] = {
        {-1, ",0", 0, 2}, // the comma belongs to the search text: manufacturer 0
        {-1, ",0", 2, 4},        {-1, ",0", 4, 2}, // round from the end
        {-1, "QQQQ", 3, 3}, // only the current entry holds it: found after all others
        {-1, ",-5", 0, 3},       {1, "AB", 1, 4},
        {1, "BC", 0, -1}, // at column 1 only
        {-1, "BC", 0, 1},        {-1, "ZZZZ", 0, -1},
        {-1, "ABCD,7   ", 2, 1}, // trailing blanks do not count
    };
    IconListSource source;
    for (const auto& c : cases) {
        int16 entry = c.from;
        const int bells = plat::rt::bell_count();
        FINDTEXT(source, c.column, c.text, entry);
        EXPECT_EQ(entry, c.found) << c.text << " from " << c.from;
        EXPECT_EQ(plat::rt::bell_count() - bells, c.found < 0 ? 1 : 0) << c.text;
    }
}

// The screen while the box is open (the script ends with the box still waiting).
TEST_F(IconBox, OneIconHasNoSearchButton) {
    start("move 20 20\n");
    icons({icon("ABCD", 7)});
    EXPECT_EQ(box(), -100);
    EXPECT_EQ(mtest::text_at(4, 70, 8), "        ");
}
