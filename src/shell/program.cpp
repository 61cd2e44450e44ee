// The program: start-up, the command loop and the orderly shutdown.
#include "shell/program.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/icon_id.h"
#include "common/records.h"
#include "geos/geosfile.h"
#include "ui/statline.h"
#include "lists/lists.h"
#include "platform/platform.h"
#include "platform/program_folder.h"
#include "settings/menutext.h"
#include "settings/optcmds.h"
#include "settings/settings.h"
#include "shell/menu_table.h"
#include "shell/startup.h"
#include "tokens/iconlist_text.h"
#include "tokens/tdb.h"
#include "ui/boxes.h"
#include "ui/drives.h"
#include "ui/helpfile.h"
#include "ui/menus.h"
#include "ui/toolkit.h"

namespace {

// The program folder asked for (--home, or a portable copy's) cannot be written to, and the
// per-user folder is used instead: said in a box as well as on standard error, which a program
// started from the desktop does not show.
void show_program_folder_notice() {
    if (plat::program_folder_notice().empty()) return;
    const bool german = nums.language == lang_german;
    Text<132> lines[2];
    lines[0] = german ? "Programmordner nicht beschreibbar; benutzt wird:"
                      : "The program folder cannot be written to; using:";
    // The host folder (its DOS form may be a spare drive letter, which tells the user nothing),
    // its end kept when it is too long for the box.
    std::string folder = plat::program_host_folder();
    const std::size_t room = static_cast<std::size_t>(std::max(scr.text_columns - 8, 10));
    if (folder.size() > room) folder = "..." + folder.substr(folder.size() - (room - 3));
    lines[1] = folder;
    const int width = static_cast<int>(std::max(lines[0].trimmed(), lines[1].trimmed()));
    OKBOX(static_cast<int16>(scr.text_rows / 2), static_cast<int16>((scr.text_columns - width) / 2),
          2, lines, 1);
}

// The three screen-save buffers of the whole run.
plat::ImageBuffer highlight_save, textbox_save, msgbox_reserve;

struct Switches {
    bool help = false, unattended = false, skip_bye = false, swap_language = false;
};
Switches switches;
bool reopen_pulldown = false;

// Reserves one screen-save buffer for a text rectangle; stops the program when the memory is
// not there.
void reserve(plat::ImageBuffer& buffer, int tag, int16 r1, int16 r2, int16 c1, int16 c2,
             int16 offset, int32& capacity) {
    int16 y1, y2, x1, x2;
    CELL2PIX(r1, r2, c1, c2, offset, y1, y2, x1, x2);
    int32 size = plat::image_size(x1, y1, x2, y2);
    buffer = {};
    int16 status = 0;
    buffer = plat::alloc_image(size, status);
    if (status != 0 || !buffer) {
        TEXTMODE();
        std::fprintf(stderr, " UI_START #%d: Error %d  allocating video memory!\n", tag, status);
        std::fprintf(stderr, " %ld  bytes required.  Program abort!\n", static_cast<long>(size));
        std::fflush(stderr);
        throw ProgramStop{};
    }
    capacity = size;
}

void UI_START() {
    int16 offset = static_cast<int16>(
        2 * (scr.menu_text_highlight_offset + scr.menu_text_highlight_width + 1));
    reserve(highlight_save, 2, 1, 1, 1, 34, offset, scr.highlight_capacity);
    reserve(textbox_save, 3, 2, static_cast<int16>(scr.text_rows - 1), 2,
            static_cast<int16>(scr.text_columns - 1), 0, scr.textbox_capacity);
    reserve(msgbox_reserve, 4, 1, 5, 2, static_cast<int16>(scr.text_columns - 1), 0,
            scr.msgbox_largest);
}

// The four switches, matched by their first characters in this order. An argument that is
// none of them (or beyond the eighth) is named on standard error: the program ignores it.
void scan_arguments(const std::vector<std::string>& args) {
    for (int k = 1; k <= scr.arg_count; ++k) {
        const Text<12>& a = mtext.program_args[k];
        if (a.at1(1) == '?')
            switches.help = true;
        else if (a.sub(1, 2) == "FA")
            switches.unattended = true;
        else if (a.sub(1, 3) == "-FL")
            switches.skip_bye = true;
        else if (a.sub(1, 2) == "LA")
            switches.swap_language = true;
        else if (static_cast<std::size_t>(k) < args.size())
            std::fprintf(stderr,
                         "glypher: ignoring the argument \"%s\" (the switches are ?, FA, -FL and "
                         "LA; see --help)\n",
                         args[static_cast<std::size_t>(k)].c_str());
    }
    for (std::size_t k = static_cast<std::size_t>(scr.arg_count) + 1; k < args.size(); ++k)
        std::fprintf(stderr, "glypher: ignoring the argument \"%s\" (only eight are read)\n",
                     args[k].c_str());
}

// A count right-aligned in 4 columns ("****" when it does not fit, as FMT_I4 gives it).
std::string right4(int32 value) {
    Text<4> digits;
    FMT_I4(value, 0, digits);
    return std::string(4 - digits.trimmed(), ' ') + digits.str();
}

// The status text of every pass: file counts, icon count and the chosen icon.
void show_status() {
    Text<128> status;
    status.blank();
    const bool german = in_german();
    std::size_t column = 1;
    if (nums.file_count > 0) {
        status.put(1, german ? "Dateien:" : "Files:");
        status.append(right4(nums.selected_count));
        status.put(status.trimmed() + 1, "/");
        status.put(status.trimmed() + 1, right4(nums.file_count));
        column = status.trimmed() + 7;
    }
    if (nums.icon_count > 0) {
        std::string part = "Icons:" + right4(nums.icon_count);
        part += german ? " gefunden" : " found";
        // A list from a pattern scan may hold false entries: the line says so.
        if (opt.icons_by_scan) {
            Text<16> marker;
            marker.assign(HLPREC(142).sub(1, 16));
            part += " " + marker.str();
        }
        status.put(column, part);
        if (nums.selected_icon_index > 0) {
            std::string chosen = "(\"";
            chosen += icon_id_text(strs.selected_icon, TokenShown::as_stored);
            chosen += "\" ";
            chosen += german ? "gew\x84hlt" : "selected";
            chosen += ")";
            status.put(status.trimmed() + 3, chosen);
        }
    }
    STATLINE(status.view());
}

// Runs the command of the chosen menu and item.
void dispatch(const MenuCommand& command, int16& chosen_menu, int16& chosen_item,
              int16 highlight_row, int16 pulldown_column) {
    const int16 m = chosen_menu, i = chosen_item;
    // A disabled item never runs, however it was reached.
    if (m < 1 || m > max_menus || i < 1 || i > max_items || !ui.item_enabled[m][i]) return;
    if (!command.run) return;
    MenuCall call{chosen_menu, chosen_item, highlight_row, pulldown_column, textbox_save.data()};
    command.run(call);
    if (call.reopen_pulldown) reopen_pulldown = true;
}

// The menu loop; returns when the user leaves the program.
// Until a key is pressed or a mouse button is used (neither is taken: the menu gets it).
void wait_for_key_or_click() {
    for (;;) {
        CLOCK();
        if (plat::char_ready()) return;
        if (plat::mouse_event_pending()) {
            ui.mouse_event_for_menu = true;
            return;
        }
    }
}

void command_loop(int16 requested_menu, int16 requested_item) {
    // A command's last message ("Cancelled.") stays in the message line until the next key or
    // click; then the status text takes its place.
    bool hold_message = false;
    for (;;) {
        set_item_enables();
        if (reopen_pulldown) {
            int16 row = 0, column = 0;
            PD_CLOSE();
            PD_OPEN(row, column, highlight_save.data());
            reopen_pulldown = false;
        }
        if (hold_message) wait_for_key_or_click();
        hold_message = false;
        kept_message_taken();
        show_status();

        int16 key = 0, kind = 0, highlight_row = 0, pulldown_column = 0;
        MAINMNU(requested_menu, requested_item, nums.chosen_menu, nums.chosen_item, key, kind,
                highlight_row, pulldown_column, highlight_save.data());
        if (requested_menu == status::end_program && requested_item == status::end_program) return;

        // A function key comes back with the highlighted menu and item, which it does not run:
        // no item is bound to one. Only F1 (help) and F12 (the clock style) do something.
        if (kind == 1 && key != menu.keys.enter && is_function_key(key)) {
            if (key == menu.keys.f[1]) {
                GY_HELP0(menu_help_page(nums.chosen_menu, nums.chosen_item));
                // MAINMNU returned the key with the current menu and item: asking for them
                // again brings the user back to the same title and pull-down.
                requested_menu = nums.chosen_menu;
                requested_item = nums.chosen_item;
                int16 hit = MENU_HIT();
                if (hit > 0) requested_menu = hit;
                continue;
            }
            if (key == menu.keys.f[12] && menu.date_column <= scr.right_column) CLOCKDLG();
        } else {
            // A pair that is in no row of the table (0/0 for the mouse form of F12) does nothing.
            const MenuCommand* command = find_menu_command(nums.chosen_menu, nums.chosen_item);
            if (command && !command->run) return; // the item that ends the program
            kept_message_taken();
            if (command)
                dispatch(*command, nums.chosen_menu, nums.chosen_item, highlight_row,
                         pulldown_column);
            hold_message = kept_message();
        }

        int16 hit = MENU_HIT();
        // A click on a menu title opens that menu at once.
        if (hit > 0) hold_message = false;
        if (hit > 0) nums.chosen_menu = hit;
        requested_menu = nums.chosen_menu;
        requested_item = nums.chosen_item;
    }
}

void shutdown(bool unattended) {
    TEXTMODE();
    if (!switches.skip_bye) BYE_SCRN(unattended);
    SET_DRIVE(strs.start_drive);
    int16 status = 0;
    SET_DIR(strs.start_dir, status);
    delete_lists();
    HLPCLOSE();
}

// The state the commands start from: the start-up drive and folder (kept for the end), the
// GEOS tables and the list marker, the drives, the status line, the mouse, and the four lists
// empty with their swap files created.
void start_work_state() {
    strs.start_drive.blank();
    strs.current_drive.blank();
    strs.start_dir.blank();
    strs.current_dir.blank();
    Text<2> drive;
    Text<128> dir;
    drive.blank();
    dir.blank();
    GET_CWD(drive, dir);
    strs.start_drive = drive;
    strs.current_drive = drive;
    strs.start_dir = dir;
    strs.current_dir = dir;
    GEOSINIT();
    strs.list_marker = '\x1A';
    opt.drive_list_done = false;
    LIST_DRIVES(opt.drive_list_done, drive[0], nums.last_drive, nums.drive_count, nums.drive_list,
                strs.cdrom_drive);

    STATLINE("");
    ui.USE_MAUS = true;
    MOUSE_INIT(static_cast<int16>(scr.text_rows / 4), static_cast<int16>(scr.text_columns / 2));

    opt.file_list_built = opt.file_list_sorted = opt.folder_list_valid = false;
    opt.select_all = opt.deselect_all = false;
    for (ListKind kind : list_kinds) {
        opt.swap_open[kind] = false;
        nums.swap_count[kind] = 0;
        int16 status = 0;
        SWAP_IO(kind, swap::op_create, mtext.program_dir.trim(), status);
    }
    nums.icon_count = nums.file_count = nums.selected_count = 0;
    opt.icons_sorted = false;
}

// The options and the language the settings ask for (the LA switch turns the language round);
// the interface always starts in English and switches here. Nothing is unsaved afterwards.
void start_language() {
    if (switches.swap_language)
        nums.saved_language = nums.saved_language == lang_english ? lang_german : lang_english;
    copy_saved_options();
    if (nums.saved_language != nums.language) {
        LANGSWAP(menu_word);
        DRW_MBAR();
    }
    opt.settings_changed = false;
    reopen_pulldown = false;
}

// The icon list of the last run when the settings or FA ask for it, else the token database as
// its menu item reads it. Returns the read's result (1: no token database).
int16 load_start_icon_list() {
    int16 tdb_result = 0;
    if (!opt.iconlist_at_start && !switches.unattended) return tdb_result;
    READ_ICL(switches.unattended);
    if (nums.icon_count >= 1) return tdb_result;
    const MenuPlace read = read_token_database_place();
    const int8_t current_menu = menu.current_menu;
    const int16 current_item = scr.current_item[read.menu_number];
    menu.current_menu = static_cast<int8_t>(read.menu_number);
    scr.current_item[read.menu_number] = read.item;
    TDB_OPS(tdb_result);
    menu.current_menu = current_menu;
    scr.current_item[read.menu_number] = current_item;
    return tdb_result;
}

// Where the first menu call opens: at "GeoWorks Path" when there is no token database or the
// settings load left that item current (the first start), else on the first menu.
void first_request(int16 tdb_result, int16& requested_menu, int16& requested_item) {
    const MenuPlace path = geoworks_path_place();
    requested_menu = requested_item = 0;
    if (tdb_result == 1 || (menu.current_menu == path.menu_number &&
                            scr.current_item[path.menu_number] == path.item)) {
        menu.current_menu = static_cast<int8_t>(path.menu_number);
        scr.current_item[path.menu_number] = path.item;
        requested_menu = path.menu_number;
        requested_item = path.item;
        reopen_pulldown = true;
    }
}

} // namespace

int run_program(const std::vector<std::string>& args) {
    bool running = false;
    int result = 0;
    try {
        mtext.program_name.blank();
        startup_sequence();
        CMDLINE(args);
        scr.centre_x = static_cast<int16>((scr.max_x + 1) / 2);
        scr.quarter_y = static_cast<int16>((scr.max_y + 1) / 4);
        DRW_MBAR();
        UI_START();

        opt.help_open = false;
        running = true;
        if (!HLPCHECK()) {
            HLPREJECT();
            // The closing screen says "Help File Damaged"; standard error says which file.
            std::string folder = plat::program_host_folder();
            if (!folder.empty() && folder.back() != '/') folder += '/';
            std::fprintf(stderr, "glypher: the help file %sGLYPHER4.HLP is missing or damaged\n",
                         folder.c_str());
            result = 1;
            shutdown(switches.unattended);
            return result;
        }
        scan_arguments(args);
        if (switches.help) {
            GY_HELP0(1);
            shutdown(switches.unattended);
            return 0;
        }

        start_work_state();
        start_language();
        show_program_folder_notice();
        // What the settings load found wrong, now that a box can be read and closed.
        show_settings_message();

        const int16 tdb_result = load_start_icon_list();
        int16 requested_menu = 0, requested_item = 0;
        first_request(tdb_result, requested_menu, requested_item);
        command_loop(requested_menu, requested_item);
        shutdown(switches.unattended);
    } catch (const plat::QuitRequest&) {
        // Window closed, a signal or the end of a script: the same shutdown, without pauses.
        if (running) shutdown(true);
        return result;
    } catch (const ProgramStop&) {
        // A fatal condition has written its lines and left the graphics screen; the swap files
        // still go.
        delete_lists();
        throw;
    }
    return 0;
}
