// Start-up: the initial state of the shared records, the screen check and the program title.
#include "shell/startup.h"

#include <cstdio>

#include "common/records.h"
#include "platform/platform.h"
#include "platform/program_folder.h"
#include "settings/menutext.h"
#include "settings/settings.h"
#include "shell/menu_table.h"
#include "ui/menus.h"
#include "ui/toolkit.h"

namespace {

[[noreturn]] void stop_with(const char* message) {
    std::fprintf(stderr, "%s\n", message);
    std::fflush(stderr);
    throw ProgramStop{};
}

} // namespace

void VGA_INIT() {
    if (!plat::set_video_mode(plat::mode_vga_640x480) &&
        !plat::set_video_mode(plat::mode_vga_640x200))
        stop_with("Cannot set to VGA 16-color mode! Aborting.");
    plat::VideoConfig config = plat::get_video_config();
    if (config.adapter != plat::adapter_vga && config.adapter != plat::adapter_mcga &&
        config.adapter != plat::adapter_olivetti_vga) {
        TEXTMODE();
        stop_with("Error: Must have a VGA graphics adapter!");
    }
    set_screen_geometry();
}

void startup_sequence() {
    // Every poll from here on keeps the clock and the date up to date.
    hook_clock_into_poll();
    ui.USE_MAUS = false;
    init_color_roles();
    for (int m = 1; m <= max_menus; ++m)
        for (int i = 0; i <= max_items; ++i) menu_text(mtext, m, i).blank();

    VGA_INIT();
    INI_LOAD();
    MENUTXT(menu_word);
    // The first start (no settings file) leaves Setup -> "GeoWorks Path" current; the layout
    // below starts every menu at its first item, so that state is kept across it.
    const bool opens_at_geoworks_path = menu.current_menu == 4 && scr.current_item[4] == 2;

    menu.minimum_menu_width = 10;
    mtext.work_line.blank();

    analyse_menus();

    plat::set_text_color(scr.text_foreground_color);
    plat::clear_screen(plat::clear_all);
    DRW_BOX(1, scr.text_rows, 1, scr.text_columns, 0, 1);

    lay_out_screen();

    const int x = lay_out_titles();
    if (x + 8 <= scr.work_last_column) {
        ui.date_shown = true;
        menu.date_column = static_cast<int8_t>(scr.work_last_column - 7);
        menu.date_row = 1;
    } else {
        ui.date_shown = false;
    }

    menu.current_menu = 1;
    if (opens_at_geoworks_path) {
        menu.current_menu = 4;
        scr.current_item[4] = 2;
    }
    ui.pulldown_open = ui.menu_clicked = ui.textbox_shown = ui.insert_mode = false;
    mtext.no_word = "NO";
    mtext.yes_word = "YES";
    for (auto& b : menu.shown_date) b = 255;
    for (auto& b : menu.shown_clock) b = 255;
}

void CMDLINE(const std::vector<std::string>& args) {
    int n = static_cast<int>(args.size()) - 1;
    // The program's own path as DOS gives it: the program folder and the executable's name.
    split_program_path(plat::program_path());

    Text<15>& name = mtext.program_name;
    name.append(" v");
    name.append(mtext.program_version.trim());

    scr.arg_count = static_cast<int16>(n > 8 ? 8 : (n < 0 ? 0 : n));
    for (int k = 1; k <= 8; ++k) mtext.program_args[k].blank();
    for (int k = 1; k <= scr.arg_count; ++k) {
        Text<132>& arg = mtext.work_line;
        arg = args[k];
        for (int p = 1; p <= 12; ++p)
            if (arg.at1(p) >= 'a' && arg.at1(p) <= 'z')
                arg.at1(p) = static_cast<char>(arg.at1(p) - 32);
        mtext.program_args[k] = arg.at1(1) == '/' ? arg.sub(2, 12) : arg.sub(1, 12);
    }
}
