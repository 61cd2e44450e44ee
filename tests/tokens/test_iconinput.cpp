// Icon IDs typed as text: STR2INT, the entry dialog ICON_INP and "Manual Icon Input".
#include "tokens/iconinput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/records.h"
#include "geos/geos_env.h"

using mtest::picture;
using mtest::returns;
using mtest::script_ok;

namespace {

// Seven Del keys empty the 10-character field from the cursor at its start.
const std::string clear_field = "key Del\nkey Del\nkey Del\nkey Del\nkey Del\nkey Del\nkey Del\n";

struct IconInput : genv::Env {
    void SetUp() override {}
    void start(const std::string& script) {
        setup(script);
        menu_text(mtext, 3, 5).assign("Manual Icon Input");
        strs.selected_icon = IconId{{'W', 'X', 'Y', 'Z'}, 12};
        nums.selected_icon_index = 4;
    }
    // Runs the dialog; status -100 when it was still waiting when the script ended.
    int16 run(Text<10>& text, const char* prompt = "Type an icon") {
        int16 status = -100;
        if (!returns([&] { ICON_INP(prompt, text, status); })) return -100;
        return status;
    }
};

} // namespace

TEST(Str2Int, TheFiveCharacterNumberTexts) {
    struct Case {
        const char* text;
        int16 value;
    } cases[] = {
        {"32767", 32767}, {"32768", 0}, {"1 2", 0},   {" 12", 0},       {"12a", 0},   {"-5", -5},
        {"-", 0},         {"", 0},      {"007  ", 7}, {"-3276", -3276}, {"99999", 0}, {"5-", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(STR2INT(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(IconInput, ABlankSeparatorIsConfirmedAsAComma) {
    // The field starts with the selected icon; the typed text overwrites it from the start.
    // The question names the normalised text; Yes ends the dialog with it.
    start(clear_field + "type ABCD 005\n"
                        "key Enter\nexpect 19 You entered \"ABCD,5\". Is this correct?\ntype y\n");
    Text<10> text;
    EXPECT_EQ(run(text), icon_input::confirmed);
    EXPECT_TRUE(script_ok());
    EXPECT_EQ(text.view(), "ABCD,5    ");
}

TEST_F(IconInput, TheFieldStartsWithTheSelectedIcon) {
    start("expect 16 XYZ,12\nkey Enter\ntype y\n");
    Text<10> text;
    EXPECT_EQ(run(text), icon_input::confirmed);
    EXPECT_TRUE(script_ok());
    EXPECT_EQ(text.view(), "WXYZ,12   ");
}

TEST_F(IconInput, MalformedTextsAreOfferedAgain) {
    // ABCD;5 (wrong separator) and ABCD, (five characters) stay in the field without a
    // question; the Esc that follows abandons the dialog.
    start(clear_field + "type ABCD;5\nkey Enter\nexpect 16 BCD;5\nkey Home\n" + clear_field +
          "type ABCD,\nkey Enter\nexpect 16 BCD,\nkey Esc\n");
    Text<10> text;
    EXPECT_EQ(run(text), icon_input::abandoned);
    EXPECT_TRUE(script_ok());
}

TEST_F(IconInput, NoGoesBackToTheInputWithTheNormalisedText) {
    // ABCD.0070 is asked as ABCD,70; No returns to the field, which holds ABCD,70 now; Enter
    // asks again and Esc in that question leaves the No standing: status 0.
    start(clear_field + "type ABCD.0070\nkey Enter\ntype n\nexpect 16 BCD,70\nkey Enter\n"
                        "expect 19 \"ABCD,70\"\nkey Esc\n");
    Text<10> text;
    EXPECT_EQ(run(text), icon_input::answered_no);
    EXPECT_TRUE(script_ok());
}

TEST_F(IconInput, TheBoxIsErasedAtTheEnd) {
    start("key Esc\n");
    const auto before = picture();
    Text<10> text;
    EXPECT_EQ(run(text), icon_input::abandoned);
    // Only the status rows at the bottom may differ: the box itself is gone.
    const auto after = picture();
    for (int y = 0; y < 27 * 16; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(after[static_cast<std::size_t>(y * 640 + x)],
                      before[static_cast<std::size_t>(y * 640 + x)])
                << x << "," << y;
}

TEST_F(IconInput, ManualInputKeepsTheTokenAsTypedAndChangesOnlyTheSelection) {
    start(clear_field + "type abcd,1\nkey Enter\nexpect 14 Manual Icon Input\ntype y\n");
    nums.icon_count = 3;
    const IconId before = strs.selected_icon;
    ASSERT_TRUE(returns([] { MAN_ICON(); }));
    EXPECT_EQ(std::string(strs.selected_icon.token, 4), "abcd");
    EXPECT_EQ(strs.selected_icon.manufacturer, 1);
    EXPECT_EQ(nums.selected_icon_index, -999);
    EXPECT_EQ(nums.icon_count, 3);

    // Abandoned: nothing changes.
    TearDown();
    start("key Esc\n");
    strs.selected_icon = before;
    ASSERT_TRUE(returns([] { MAN_ICON(); }));
    EXPECT_EQ(std::memcmp(strs.selected_icon.token, before.token, 4), 0);
    EXPECT_EQ(nums.selected_icon_index, 4);
}

TEST_F(IconInput, ManualInputOfATokenTheListNeverShowsIsTakenWithAWarning) {
    start(clear_field + "type ab.d,1\nkey Enter\ntype y\n" +
          "expect 14 \"ab.d,1\" has a character the icon list never shows;\n"
          "expect 15 it is taken as typed, but GEOS may not know it.\nkey Enter\n");
    ASSERT_TRUE(returns([] { MAN_ICON(); }));
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(std::string(strs.selected_icon.token, 4), "ab.d");
    EXPECT_EQ(nums.selected_icon_index, -999);
}

TEST_F(IconInput, ManualInputOfThePresetNullIconIsTheNullIcon) {
    // The null icon shows as four blanks; confirmed as it stands (or typed as blanks), it is
    // the null icon again, without a warning.
    start("key Enter\nexpect 19 You entered \"    ,0\". Is this correct?\ntype y\nwait 5\n");
    strs.selected_icon = IconId{};
    ASSERT_TRUE(returns([] { MAN_ICON(); }));
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(std::memcmp(strs.selected_icon.token, "\0\0\0\0", 4), 0);
    EXPECT_EQ(strs.selected_icon.manufacturer, 0);
    EXPECT_EQ(nums.selected_icon_index, -999);
}

TEST_F(IconInput, TheGermanQuestion) {
    start(clear_field + "type ABCD 5\nkey Enter\n"
                        "expect 19 Du hast \"ABCD,5\" eingegeben. Stimmt es?\ntype j\n");
    nums.language = 2;
    mtext.yes_word.assign("Ja");
    mtext.no_word.assign("Nein");
    Text<10> text;
    EXPECT_EQ(run(text), icon_input::confirmed);
    EXPECT_TRUE(script_ok());
}
