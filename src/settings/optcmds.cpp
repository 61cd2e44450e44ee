// The option commands: sort options, token database/icon options, folder/file type options
// and the clock style, each an option dialog over the option flags.
#include "settings/optcmds.h"

#include <algorithm>

#include "common/records.h"
#include "ui/helpfile.h"
#include "ui/menus.h"
#include "ui/optdlg.h"
#include "ui/toolkit.h"

namespace {

// The text of the current item of the current menu: the title of the dialogs opened from it.
std::string_view current_item_text() {
    // Both numbers are checked before they index a table, so a number out of range gives a blank
    // dialog title. Item 0 is let through, as that slot holds the menu's own title.
    int m = menu.current_menu;
    if (m < 1 || m > max_menus) return "";
    int i = scr.current_item[m];
    if (i < 0 || i > max_items) return "";
    return menu_text(mtext, m, i).view();
}

// Takes consecutive help records and cuts each to the N characters a slot holds: a count of 5 from
// record 41 reads 41 to 45.
template <std::size_t N> void load_texts(Text<N>* texts, int count, int16 first_record) {
    for (int k = 0; k < count; ++k)
        texts[k].assign(HLPREC(static_cast<int16>(first_record + k)).view().substr(0, N));
}

// The dialogs take this as the number of texts from the front of the array, so blank records have
// to stand at the end. A blank in the middle would be counted out while the last real option was
// dropped.
template <std::size_t N> int16 non_blank(const Text<N>* texts, int count) {
    int16 n = 0;
    for (int k = 0; k < count; ++k)
        if (!texts[k].is_blank()) ++n;
    return n;
}

} // namespace

void SORTOPTS(int16 mode) {
    Text<32> texts[5];
    load_texts(texts, 5, 41);
    const bool saved = mode == 2;
    // The order is tied to the help records: option k belongs to text k + 1, since text 0 is the
    // choice for no sorting.
    bool* options[4] = {
        saved ? &opt.sort_by_dos_name_saved : &opt.sort_by_dos_name,
        saved ? &opt.sort_by_dos_date_saved : &opt.sort_by_dos_date,
        saved ? &opt.sort_by_geos_name_saved : &opt.sort_by_geos_name,
        saved ? &opt.sort_by_icon_saved : &opt.sort_by_icon,
    };
    uint8 flags[5];
    for (int k = 0; k < 4; ++k) flags[k + 1] = *options[k];
    // The "no sorting" button has no variable of its own and is set when the other four are clear.
    // Sorting by GEOS name alone gives 0, 0, 0, 1, 0.
    flags[0] = !(flags[1] || flags[2] || flags[3] || flags[4]);
    uint8 before[5];
    std::copy(flags, flags + 5, before);

    OPTDLG(optdlg_radio, static_cast<int16>(menu.pulldown_last_row + 3), current_item_text(),
           scr.message_color, non_blank(texts, 5), texts, flags);
    // A menu hit abandons the dialog: the edited flags are dropped and the options stay as they
    // were.
    if (MENU_HIT() >= 1) return;

    // Derived again from the four real options, so that the comparison with the earlier state
    // covers a consistent set.
    flags[0] = !(flags[1] || flags[2] || flags[3] || flags[4]);
    // Only a real change has effects. The saved copies mark the settings as unsaved; the working
    // copies make the present file list count as unsorted.
    if (!std::equal(flags, flags + 5, before)) {
        if (saved)
            opt.settings_changed = true;
        else
            opt.file_list_sorted = false;
        for (int k = 0; k < 4; ++k) *options[k] = flags[k + 1] != 0;
    }
}

void TDB_OPTS(int16 highlight_row) {
    // Menu 4 is Setup. The dialog then starts from the saved flags, otherwise from the working
    // ones.
    const bool from_setup = menu.current_menu == 4;
    Text<41> texts[5];
    load_texts(texts, 5, 15);
    // Both pointer tables follow the order of help records 15 to 19 and must stay in step, because
    // one index serves the text, the working flag and the saved flag.
    bool* working[5] = {&opt.iconlist_at_start, &opt.use_shared_tdb, &opt.sort_icons_by_name,
                        &opt.sort_icons_by_id, &opt.sort_icons_after_read};
    bool* saved[5] = {&opt.iconlist_at_start_saved, &opt.use_shared_tdb_saved,
                      &opt.sort_icons_by_name_saved, &opt.sort_icons_by_id_saved,
                      &opt.sort_icons_after_read_saved};
    uint8 flags[5], before[5];
    for (int k = 0; k < 5; ++k) before[k] = flags[k] = from_setup ? *saved[k] : *working[k];

    OPTDLG(optdlg_checkbox, static_cast<int16>(highlight_row + 3), current_item_text(),
           scr.message_color, 5, texts, flags);
    if (MENU_HIT() > 0) return;

    for (int k = 0; k < 5; ++k) {
        *working[k] = flags[k] != 0;
        if (from_setup) *saved[k] = flags[k] != 0;
        if (flags[k] != before[k]) {
            if (from_setup) opt.settings_changed = true;
            // Indexes 2 and 3 are sorting by name and by id, the two flags whose change makes the
            // current icon order stale.
            if (k == 2 || k == 3) opt.icons_sorted = false;
        }
    }
}

void TYPEOPTS() {
    Text<32> texts[2];
    load_texts(texts, 2, 59);
    // One boolean is shown as two radio buttons: folders first, files second.
    uint8 flags[2] = {static_cast<uint8>(!opt.file_mode), static_cast<uint8>(opt.file_mode)};
    const uint8 before[2] = {flags[0], flags[1]};

    OPTDLG(optdlg_radio, static_cast<int16>(menu.pulldown_last_row + 3), current_item_text(),
           scr.message_color, non_blank(texts, 2), texts, flags);
    if (MENU_HIT() >= 1) return;

    // The second button alone decides; the first is made its opposite before comparing.
    flags[0] = !flags[1];
    const bool changed = flags[0] != before[0] || flags[1] != before[1];
    if (changed) opt.settings_changed = true;
    opt.file_mode = opt.file_mode_saved = flags[1] != 0;
    if (changed) {
        // The other mode needs a different list, so the list must be built and sorted anew, and
        // the selection count of the old one no longer applies.
        opt.file_list_built = false;
        opt.file_list_sorted = false;
        nums.selected_count = 0;
    }
}

void CLOCKDLG() {
    Text<42> title;
    title.assign(HLPREC(101).view().substr(0, 42));
    Text<36> texts[3];
    load_texts(texts, 3, 102);
    // A clock that is off wins over the text clock flag: with clock_on false and text_clock true
    // the preset is still 3.
    const int16 preset = !ui.clock_on ? 3 : ui.text_clock ? 1 : 2;
    uint8 flags[3] = {preset == 1, preset == 2, preset == 3};

    // The mouse form of F12 holds the right button: wait for its release first. The console is
    // asked too (no key is taken), so that input of every source keeps arriving meanwhile.
    MOUSE_POLL();
    while (scr.right_releases < 1) {
        plat::char_ready();
        MOUSE_POLL();
    }

    OPTDLG(optdlg_radio, static_cast<int16>(scr.text_rows / 2 - 4), title.view(),
           scr.emphasis_color, 3, texts, flags);
    // Starts from the preset, so a dialog that returns with no flag set counts as no change.
    int16 chosen = preset;
    for (int16 k = 1; k <= 3; ++k)
        if (flags[k - 1]) chosen = k;
    if (chosen == preset) return;

    opt.settings_changed = true;
    // The two CLOCKRST calls bracket the change: the first runs while the old style and row are
    // still in place, the second after the new ones and the work area are set.
    CLOCKRST(0);
    switch (chosen) {
    case 1:
        ui.text_clock = true;
        menu.clock_row = 3;
        break;
    case 2:
        ui.text_clock = false;
        menu.clock_row = 2;
        break;
    default:
        menu.clock_row = 1;
        ui.clock_on = false;
        break;
    }
    // The work area starts right below the clock row: row 4 for the text clock, 3 for the drawn
    // clock and 2 without a clock.
    scr.work_first_row = static_cast<int16>(menu.clock_row + 1);
    CLOCKRST(1);
}
