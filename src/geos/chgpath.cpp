// The commands "Change Path" and "Change Drive".
#include "geos/chgpath.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/records.h"
#include "geos/dirlist.h"
#include "geos/listsources.h"
#include "ui/listbox.h"
#include "ui/statline.h"
#include "lists/lists.h"
#include "ui/boxes.h"
#include "ui/drives.h"
#include "ui/helpfile.h"
#include "ui/lineinput.h"
#include "ui/toolkit.h"

namespace {

// A number with its thousands grouped, "32,767" (German "32.767").
std::string grouped(int32 value) {
    std::string digits = std::to_string(value), out;
    const char mark = in_german() ? '.' : ',';
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += mark;
        out += digits[i];
    }
    return out;
}

} // namespace

std::string dir_list_cap_message(int32 shown, int32 entries) {
    if (in_german())
        return "Nur die ersten " + grouped(shown) + " von " + grouped(entries) +
               " Eintr\x84gen gezeigt";
    return "First " + grouped(shown) + " of " + grouped(entries) + " entries shown";
}

std::string path_change_message(int16 status, const Text<12>& name, std::string_view shown_name) {
    std::string line;
    if (status == dos_error::path_not_found) {
        line = in_german() ? "Pfad " : "Path ";
        line += '"';
        line.append(shown_name);
        line += '"';
        line += in_german() ? " nicht gefunden" : " not found";
    } else {
        char number[16];
        std::snprintf(number, sizeof number, "%6d", static_cast<int>(status));
        line = in_german() ? "Fehler" : "Error";
        line += number;
        line += in_german() ? " beim wechsel auf " : " changing to ";
        line += '"';
        line.append(name.view());
        line += '"';
    }
    return line;
}

void invalidate_lists() {
    opt.file_list_built = opt.file_list_sorted = opt.folder_list_valid = false;
    nums.file_count = nums.selected_count = 0;
}

void CHGPATH() {
    const Text<384> hint = HLPREC(20);
    STATLINE(hint.sub(1, 132));
    for (;;) {
        // The entries of the current folder; the message line says when the list cannot hold
        // them all.
        DirListing listing;
        DIR_LIST(listing);
        if (listing.cancelled) {
            Text<78> cancelled;
            cancelled.assign(HLPREC(48).view());
            STATLINE(cancelled.view());
            BEEP();
            return;
        }
        int16 choice = DirectoryList::count();
        if (choice < 1) break;
        if (listing.entries > choice) STATLINE(dir_list_cap_message(choice, listing.entries));
        // The user picks an entry, or F2 for the start folder.
        DirectoryListSource source;
        SCRL_BOX(source, choice);
        if (MENU_HIT() > 0 || (choice < 1 && choice != listbox::back_to_start)) break;

        // Into the chosen folder, or back to the start folder.
        int16 status = 0;
        Text<12> name;
        std::string shown;
        if (choice == listbox::back_to_start) {
            SET_DRIVE(strs.start_drive);
            SET_DIR(strs.start_dir, status);
            shown = strs.start_drive.str() + strs.start_dir.str();
            name.assign(shown);
        } else {
            const Read<DirectoryEntry> got = DirectoryList::read(choice);
            status = got.status;
            name = got.entry.name;
            shown = name.str();
            if (status == 0) SET_DIR(name, status);
        }

        // Success: the new folder.
        if (status == 0) {
            invalidate_lists();
            GET_CWD(strs.current_drive, strs.current_dir);
            STATLINE(hint.sub(1, 132));
            continue;
        }
        // Refused: the message two rows above the list, then the unchanged folder again.
        const std::string line = path_change_message(status, name, shown);
        const int16 column =
            static_cast<int16>((scr.text_columns - static_cast<int>(line.size())) / 2);
        DLINE(scr.work_first_row, column, scr.message_color, 4.0, line);
    }
    STATLINE("");
}

void CHGDRIVE(uint8* textbox_save, int16 highlight_row, int16 pulldown_column) {
    // One "X:" per drive of the drive table; the current drive is chosen first.
    Text<2> drives[26];
    const int16 n = std::min<int16>(nums.drive_count, 26);
    int16 selection = 0;
    for (int16 i = 0; i < n; ++i) {
        const char text[2] = {static_cast<char>('A' + nums.drive_list[i]), ':'};
        drives[i].assign(std::string_view(text, 2));
        if (drives[i].view() == strs.current_drive.view()) selection = static_cast<int16>(i + 1);
    }
    if (n < 1) return;

    // The grid below the menu title, its frame just under the highlighted item, titled with
    // the menu item's text.
    std::string title;
    const int m = nums.chosen_menu, item = nums.chosen_item;
    if (m >= 1 && m <= max_menus && item >= 1 && item <= max_items)
        title = menu_text(mtext, m, item).str();
    int16 width = 2;
    CHOOSE(static_cast<int16>(highlight_row + 2), pulldown_column, -1, scr.text_foreground_color,
           scr.window_color, scr.text_highlight_color, scr.message_color, title, n, width, drives,
           1, selection, textbox_save);

    // Nothing chosen, or a click on a menu title: nothing changes.
    if (selection < 1 || MENU_HIT() > 0) return;

    // DOS messages during the change stay inside a window in the middle of the screen.
    int16 r1, c1, r2, c2;
    plat::get_text_window(r1, c1, r2, c2);
    const int16 top = static_cast<int16>(scr.text_rows / 2 - 4);
    plat::set_text_window(top, 1, static_cast<int16>(top + 9), scr.text_columns);
    SET_DRIVE(drives[selection - 1]);
    Text<2> drive;
    Text<128> dir;
    GET_CWD(drive, dir);
    plat::set_text_window(r1, c1, r2, c2);

    // What DOS reports afterwards is the current drive and folder.
    strs.current_drive = drive;
    strs.current_dir = dir;
    STATLINE("");
    invalidate_lists();
}
