// The menu vocabulary and the language switch.
#include "settings/menutext.h"

#include "common/records.h"
#include "ui/menus.h"
#include "ui/toolkit.h"

namespace {

// Looks up menu texts in a fixed table keyed by menu number and entry, and fills the table the
// menu bar draws from for the language in nums.language. The language switch changes that number
// first, refills the table, recomputes the menu widths and has the titles laid out again. The
// order counts: the refill reads nums.language, and the width loop reads the refilled table. The
// old titles are wiped using their old positions, so that step comes before the new layout.
struct MenuWord {
    int menu_number, entry;
    std::string_view english, german;
};

// Code page 437: 0x84 a-umlaut, 0x8E A-umlaut.
constexpr MenuWord vocabulary[] = {
    {1, 0, "Path/Drive", "Pfad/Laufwerk"},
    {1, 1, "Change Path",
     "Pfad \x8E"
     "ndern"},
    {1, 2, "Change Drive",
     "Laufwerk \x8E"
     "ndern"},
    {1, 3, "Exit GLYPHER", "Exit GLYPHER"},
    {2, 0, "Folders/Files", "Dateien"},
    {2, 1, "Select Folders/Files", "Dateien Selektieren"},
    {2, 2, "Select Options", "Selektier-Optionen"},
    {2, 3, "Sort Options", "Sortier-Optionen"},
    {2, 4, "Folder/File Type Options", "Datei-Typ-Optionen"},
    {2, 5, "Create @DIRNAME.000", "@DIRNAME.000 anlegen"},
    {3, 0, "Icons", "Icons"},
    {3, 1, "Select an Icon",
     "Icon Ausw\x84"
     "hlen"},
    {3, 2, "Change Icon in File(s)",
     "Icon in Datei(en) \x84"
     "ndern"},
    {3, 3, "Read Token Database", "Token Database einlesen"},
    {3, 4, "TokenDatabase/Icon Options", "TokenDatabase/Icon-Optionen"},
    {3, 5, "Manual Icon Input", "Icon per Hand eingeben"},
    {3, 6, "Rename Icon in Token Database", "Icon in TokenDatabase umbenennen"},
    {3, 7, "Dump Icon List to ICONLIST.TXT", "ICONLIST.TXT anlegen"},
    {3, 8, "Create IconPictures", "IconBilder erzeugen"},
    {4, 0, "Setup", "Voreinstellung"},
    {4, 1, "Deutsch benutzen", "Use English"},
    {4, 2, "GeoWorks Path", "GeoWorks-Pfad"},
    {4, 3, "Picture Parameters", "Bilder Parameter"},
    {4, 4, "TokenDatabase/Icon Options", "TokenDatabase/Icon-Optionen"},
    {4, 5, "File Sorting Options", "Datei Sortier-Optionen"},
    {4, 6, "Change Glypher's Colors",
     "\x8E"
     "ndere Glypher's Farben"},
    {4, 7, "Save these parameters as Default", "Parameter Speichern"},
};

} // namespace

// The first row with a matching menu and entry decides. The views point at string literals, so
// they stay valid for the whole run. Entry 4/1 names the language to switch to, which is why its
// English text is in German and the other way round.
std::string_view menu_vocabulary(int language, int menu_number, int entry) {
    for (const MenuWord& w : vocabulary)
        if (w.menu_number == menu_number && w.entry == entry)
            return language == lang_english  ? w.english
                   : language == lang_german ? w.german
                                             : std::string_view("");
    return "";
}

// Walks every slot, not just the rows of the vocabulary, so slots without a text become blank.
// LANGSWAP's width loop relies on that to recognise unused menus.
void MENUTXT() {
    for (int m = 1; m <= max_menus; ++m)
        for (int i = 0; i <= max_items; ++i)
            menu_text(mtext, m, i).assign(menu_vocabulary(nums.language, m, i));
}

void LANGSWAP() {
    opt.settings_changed = true;
    if (in_german()) {
        nums.language = lang_english;
        mtext.no_word = "No";
        mtext.yes_word = "Yes";
    } else {
        nums.language = lang_german;
        mtext.no_word = "Nein";
        mtext.yes_word = "Ja";
    }
    // pack_settings stores saved_language, so the new language reaches the settings file at the
    // next save; nothing is written here.
    nums.saved_language = nums.language;
    MENUTXT();

    // Erase the old titles and redraw the top line of the bar over them.
    int last = menu.menu_count;
    // One column past the end of the last title: a start of 40 and a length of 5 give 46. Without
    // menus it stays 1.
    int16 right = 1;
    if (last >= 1) right = scr.title_start[last] + scr.title_length[last] + 1;
    FILL_BOX(1, 1, 1, right, 0, 1, scr.text_background_color);
    MOUSE_HIDE();
    SEPLINE(1, 1, scr.text_columns, 0, 0, 0, scr.top_left_line_color);
    MOUSE_SHOW();

    // Menu widths of the new texts.
    for (int m = 1; m <= max_menus; ++m) {
        // The longest item sets the width, but never below the minimum; a menu with a blank title
        // keeps the minimum.
        int width = menu.minimum_menu_width;
        if (!menu_text(mtext, m, 0).is_blank())
            for (int i = 1; i <= max_items; ++i)
                width = std::max<int>(width, menu_text(mtext, m, i).trimmed());
        menu.menu_width[m] = static_cast<int8_t>(width);
    }

    // Title layout behind the first title column.
    lay_out_titles();
}
