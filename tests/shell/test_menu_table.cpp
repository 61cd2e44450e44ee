// The menus' table: the texts of both languages, the language switch that takes them, the
// enables and the item that ends the program.
#include "shell/menu_table.h"

#include <set>
#include <utility>

#include "settings/fixture.h"

namespace {

class ProgramState : public fixture::ProgramState {
  protected:
    ProgramState() : fixture::ProgramState(menu_word) {}
};

std::string utf8(const Text<32>& t) {
    return cp437::to_utf8(t.trim());
}

TEST_F(ProgramState, MenuTextsOfBothLanguagesInCodePage437) {
    struct Case {
        int menu_number, entry;
        const char *english, *german;
    } cases[] = {
        {1, 0, "Path/Drive", "Pfad/Laufwerk"},
        {1, 1, "Change Path", "Pfad Ändern"},
        {1, 3, "Exit GLYPHER", "Exit GLYPHER"},
        {2, 4, "Folder/File Type Options", "Datei-Typ-Optionen"},
        {3, 1, "Select an Icon", "Icon Auswählen"},
        {3, 2, "Change Icon in File(s)", "Icon in Datei(en) ändern"},
        {3, 6, "Rename Icon in Token Database", "Icon in TokenDatabase umbenennen"},
        {4, 1, "Deutsch benutzen", "Use English"},
        {4, 6, "Change Glypher's Colors", "Ändere Glypher's Farben"},
        {4, 7, "Save these parameters as Default", "Parameter Speichern"},
        // Blank entries.
        {1, 4, "", ""},
        {2, 6, "", ""},
        {3, 9, "", ""},
        {4, 8, "", ""},
        {5, 0, "", ""},
        {10, 25, "", ""},
    };
    for (int language : {1, 2}) {
        nums.language = static_cast<int16>(language);
        MENUTXT(menu_word);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "language " << language << " menu " << c.menu_number
                                            << " entry " << c.entry);
            EXPECT_EQ(utf8(menu_text(mtext, c.menu_number, c.entry)),
                      language == 1 ? c.english : c.german);
        }
    }
    // The umlauts are single code page 437 bytes.
    EXPECT_EQ(menu_text(mtext, 1, 1).str(), "Pfad \x8E"
                                            "ndern");
    EXPECT_EQ(menu_text(mtext, 3, 1).str(), "Icon Ausw\x84"
                                            "hlen");
    // Every text fits its 32 characters, and each menu's items run without gaps.
    for (int language : {1, 2})
        for (int m = 1; m <= 4; ++m) {
            bool gap = false;
            for (int i = 1; i <= max_items; ++i) {
                auto text = menu_word(language, m, i);
                EXPECT_LE(text.size(), 32u);
                if (text.empty())
                    gap = true;
                else
                    EXPECT_FALSE(gap) << "menu " << m << " item " << i;
            }
        }
}

TEST_F(ProgramState, LanguageSwitchThereAndBack) {
    opt.settings_changed = false;
    LANGSWAP(menu_word);
    EXPECT_EQ(nums.language, 2);
    EXPECT_EQ(nums.saved_language, 2);
    EXPECT_TRUE(opt.settings_changed);
    EXPECT_EQ(mtext.yes_word.str(), "Ja");
    EXPECT_EQ(mtext.no_word.str(), "Nein");
    EXPECT_EQ(menu_text(mtext, 4, 1).str(), "Use English");
    // The titles are laid out again behind the first title column, every menu on item 1.
    const int16 lengths[5] = {0, 13, 7, 5, 14}; // Pfad/Laufwerk, Dateien, Icons, Voreinstellung
    int16 x = 18;
    for (int m = 1; m <= 4; ++m) {
        EXPECT_EQ(scr.title_start[m], x);
        EXPECT_EQ(scr.title_length[m], lengths[m]);
        EXPECT_EQ(scr.current_item[m], 1);
        x = static_cast<int16>(x + lengths[m] + 1);
    }
    // Menu widths: the longest item, at least 10; menus without a title keep the minimum.
    EXPECT_EQ(menu.menu_width[1], 15); // Laufwerk Ändern
    EXPECT_EQ(menu.menu_width[3], 32); // Icon in TokenDatabase umbenennen
    EXPECT_EQ(menu.menu_width[4], 27); // TokenDatabase/Icon-Optionen
    EXPECT_EQ(menu.menu_width[7], 10);

    opt.settings_changed = false;
    LANGSWAP(menu_word);
    EXPECT_EQ(nums.language, 1);
    EXPECT_EQ(nums.saved_language, 1);
    EXPECT_TRUE(opt.settings_changed);
    EXPECT_EQ(menu_text(mtext, 4, 1).str(), "Deutsch benutzen");
    EXPECT_EQ(menu.menu_width[1], 12); // Exit GLYPHER, Change Drive
    // Back in English, but the words are no longer the upper-case ones of the start.
    EXPECT_EQ(mtext.yes_word.str(), "Yes");
    EXPECT_EQ(mtext.no_word.str(), "No");
}

// A language the program does not know switches to German like English does.
TEST_F(ProgramState, LanguageSwitchFromAnUnknownLanguage) {
    nums.language = 0;
    LANGSWAP(menu_word);
    EXPECT_EQ(nums.language, 2);
    EXPECT_EQ(menu_text(mtext, 2, 0).str(), "Dateien");
}

// One row per item; exactly one item ends the program; every help page is one of the file's.
TEST(MenuTable, EachItemHasOneRowAndOneEndsTheProgram) {
    std::set<std::pair<int, int>> places;
    int ending = 0;
    for (const MenuCommand& c : menu_commands()) {
        SCOPED_TRACE(testing::Message() << "menu " << c.menu_number << " item " << c.item);
        EXPECT_TRUE(places.insert({c.menu_number, c.item}).second) << "a second row";
        EXPECT_GE(c.menu_number, 1);
        EXPECT_LE(c.menu_number, max_menus);
        EXPECT_GE(c.item, 1);
        EXPECT_LE(c.item, max_items);
        EXPECT_GE(c.help_page, 1);
        EXPECT_LE(c.help_page, 10);
        EXPECT_FALSE(c.english.empty());
        EXPECT_FALSE(c.german.empty());
        if (!c.run) ++ending;
    }
    EXPECT_EQ(ending, 1);
    ASSERT_NE(find_menu_command(1, 3), nullptr);
    EXPECT_EQ(find_menu_command(1, 3)->run, nullptr) << "Exit GLYPHER";
    EXPECT_EQ(find_menu_command(1, 4), nullptr);
    EXPECT_EQ(find_menu_command(0, 0), nullptr);
    EXPECT_EQ(menu_help_page(0, 0), 1);
    // The first start (no settings file) opens at Setup, item 2.
    EXPECT_EQ(menu_word(1, 4, 2), "GeoWorks Path");
}

// The enables follow the state each pass; items that say nothing keep what they have.
TEST_F(ProgramState, EnablesFollowTheIconsTheFilesAndTheSettings) {
    struct Case {
        const char* what;
        int16 icons, selected_icon, selected_files;
        bool settings_changed;
        bool select_icon, change_icon, rename_icon, dump, pictures, save;
    } cases[] = {
        {"nothing", 0, 0, 0, false, false, false, false, false, false, false},
        {"icons", 5, 0, 0, false, true, false, false, true, true, false},
        {"icon chosen, no files", 5, 2, 0, false, true, false, true, true, true, false},
        {"icon chosen and files", 5, 2, 3, false, true, true, true, true, true, false},
        {"icon typed in and files", 0, -999, 3, false, false, true, false, false, false, false},
        {"no icon chosen, files", 5, -1, 3, true, true, false, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nums.icon_count = c.icons;
        nums.selected_icon_index = c.selected_icon;
        nums.selected_count = c.selected_files;
        opt.settings_changed = c.settings_changed;
        ui.item_enabled[1][2] = false; // an item without a rule is left alone
        set_item_enables();
        EXPECT_EQ(ui.item_enabled[3][1], c.select_icon);
        EXPECT_EQ(ui.item_enabled[3][2], c.change_icon);
        EXPECT_EQ(ui.item_enabled[3][6], c.rename_icon);
        EXPECT_EQ(ui.item_enabled[3][7], c.dump);
        EXPECT_EQ(ui.item_enabled[3][8], c.pictures);
        EXPECT_EQ(ui.item_enabled[4][7], c.save);
        EXPECT_TRUE(ui.item_enabled[3][3]);
        EXPECT_FALSE(ui.item_enabled[1][2]);
    }
}

} // namespace
