// The menu vocabulary in both languages and the language switch.
#include "fixture.h"

namespace {

using fixture::ProgramState;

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
        MENUTXT();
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
                auto text = menu_vocabulary(language, m, i);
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
    LANGSWAP();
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
    LANGSWAP();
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
    LANGSWAP();
    EXPECT_EQ(nums.language, 2);
    EXPECT_EQ(menu_text(mtext, 2, 0).str(), "Dateien");
}

} // namespace
