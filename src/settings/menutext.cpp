// The menu texts of the current language and the language switch.
#include "settings/menutext.h"

#include "common/records.h"
#include "ui/menus.h"
#include "ui/toolkit.h"

void MENUTXT(MenuWords words) {
    for (int m = 1; m <= max_menus; ++m)
        for (int i = 0; i <= max_items; ++i)
            menu_text(mtext, m, i).assign(words ? words(nums.language, m, i) : "");
}

void LANGSWAP(MenuWords words) {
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
    nums.saved_language = nums.language;
    MENUTXT(words);

    // Erase the old titles and redraw the top line of the bar over them.
    int last = menu.menu_count;
    int16 right = 1;
    if (last >= 1) right = scr.title_start[last] + scr.title_length[last] + 1;
    FILL_BOX(1, 1, 1, right, 0, 1, scr.text_background_color);
    MOUSE_HIDE();
    SEPLINE(1, 1, scr.text_columns, 0, 0, 0, scr.top_left_line_color);
    MOUSE_SHOW();

    // Menu widths of the new texts.
    for (int m = 1; m <= max_menus; ++m) {
        int width = menu.minimum_menu_width;
        if (!menu_text(mtext, m, 0).is_blank())
            for (int i = 1; i <= max_items; ++i)
                width = std::max<int>(width, menu_text(mtext, m, i).trimmed());
        menu.menu_width[m] = static_cast<int8_t>(width);
    }

    // Title layout behind the first title column.
    lay_out_titles();
}
