// The list box as a widget: whatever list it shows, its entries, Enter, F2 and F10 do what the
// list's source says (the sources of the real lists are tested with their layers).
#include "ui/listbox.h"

#include <string>
#include <vector>

#include "ui/menus_test_env.h"

using namespace mtest;

namespace {

// A list in memory: "ITEM01" .. ; Enter, F2 and F10 answer as the test sets them.
struct Fake : ListSource {
    std::vector<std::string> items;
    std::vector<int16> entered; // the entries Enter was given
    Entered on_enter{};
    bool f2 = false;
    int16 marked = 0;
    int16 grow_by = 0; // F10 adds this many entries and asks for the list to be laid out again
    Text<76> search{};

    explicit Fake(int n) {
        for (int k = 1; k <= n; ++k) add();
    }
    void add() {
        const int k = static_cast<int>(items.size()) + 1;
        items.push_back(std::string("ITEM") + (k < 10 ? "0" : "") + std::to_string(k));
    }
    int16 count() override { return static_cast<int16>(items.size()); }
    int16 width() override { return 8; }
    bool entry(int16 n, ListEntry& e) override {
        e.text.blank();
        e.text.put(1, items.at(static_cast<std::size_t>(n - 1)));
        e.marked = n == marked;
        return true;
    }
    bool search_text(int16 n, SearchText& t) override {
        const std::string& item = items.at(static_cast<std::size_t>(n - 1));
        item.copy(t.room, item.size());
        t.size = 8;
        return true;
    }
    int16 search_width() override { return 8; }
    Text<76>& last_search() override { return search; }
    Entered enter(int16 n) override {
        entered.push_back(n);
        return on_enter;
    }
    bool back_on_f2() override { return f2; }
    Made make(int16) override {
        if (grow_by == 0) return Made::nothing;
        for (int k = 0; k < grow_by; ++k) add();
        return Made::relisted;
    }
};

struct ListBoxWidget : Scripted {
    void start(const std::string& script) {
        Scripted::start(script);
        scr.mark_color = 1;
    }
    // The box's result; -100 when it was still open at the end of the script.
    static int16 box(Fake& source) {
        int16 result = -5;
        if (!returns([&] { SCRL_BOX(source, result); })) return -100;
        return result;
    }
};

} // namespace

TEST_F(ListBoxWidget, EnterDoesWhatTheSourceSays) {
    struct Case {
        const char* script;
        Entered on_enter;
        int16 result;
        std::vector<int16> entered;
    } cases[] = {
        // Marking lists go on to the next entry, wrapping round; the box is left by Esc.
        {"key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Esc\n",
         {false, true, 0},
         -1,
         {1, 2, 3, 1}},
        // A list that marks in place keeps the cursor on the entry.
        {"key Right\nkey Enter\nkey Enter\nkey Esc\n", {false, false, 1}, -1, {2, 2}},
        // A list to choose from is left with the entry.
        {"key Right\nkey Right\nkey Enter\n", {true, false, 0}, 3, {3}},
    };
    for (const Case& c : cases) {
        start(c.script);
        Fake source(3);
        source.on_enter = c.on_enter;
        EXPECT_EQ(box(source), c.result) << c.script;
        EXPECT_EQ(source.entered, c.entered) << c.script;
        EXPECT_TRUE(script_ok()) << c.script;
    }
}

TEST_F(ListBoxWidget, F2AndF10WhereTheSourceOffersThem) {
    // F2 leaves only where the source goes back with it.
    start("key F2\nkey Esc\n");
    Fake plain(3);
    EXPECT_EQ(box(plain), -1);
    start("key F2\n");
    Fake back(3);
    back.f2 = true;
    EXPECT_EQ(box(back), listbox::back_to_start);

    // F10 that lists anew: the box is laid out for the new count, title and entries.
    start("expect 3 3 found\nkey F10\nexpect 3 5 found\nkey End\nkey Enter\n");
    Fake growing(3);
    growing.grow_by = 2;
    growing.on_enter = {true, false, 0};
    EXPECT_EQ(box(growing), 5);
    EXPECT_TRUE(script_ok());
}

TEST_F(ListBoxWidget, MarkedEntriesInTheMarkColour) {
    start("move 20 20\n");
    Fake source(3);
    source.marked = 2;
    EXPECT_EQ(box(source), -100);
    const int r = scr.work_first_row + 2;
    const std::string row = text_at(r, 1, scr.text_columns);
    const int two = static_cast<int>(row.find("ITEM02")) + 1,
              three = static_cast<int>(row.find("ITEM03")) + 1;
    ASSERT_GT(two, 0) << row;
    ASSERT_GT(three, 0) << row;
    EXPECT_TRUE(reads(r, two, "ITEM02", scr.mark_color));
    EXPECT_TRUE(reads(r, three, "ITEM03", scr.text_foreground_color));
}
