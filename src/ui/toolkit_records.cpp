// The instances of the toolkit's shared records, their start-up values, and the key code
// table.
#include "ui/toolkit.h"

// Holds the one instance of each shared toolkit record and fills in their start-up values. The
// records are zero until the functions below run, and these write straight into them. The geometry
// and the defaults have to be set before lay_out_screen, which derives its limits from the text
// grid and the clock row. Colour roles are reached by number through color_role, so a table or
// loop can set them.
ScreenState scr;
UiFlags ui;
MenuState menu;
MenuText mtext;

// Returns a reference, so callers assign through it as well as read. Every k outside 1..15, not
// just 16, lands on spare_color.
int16& color_role(int k) {
    switch (k) {
    case 1: return scr.text_background_color;
    case 2: return scr.window_color;
    case 3: return scr.text_foreground_color;
    case 4: return scr.text_highlight_color;
    case 5: return scr.disabled_item_color;
    case 6: return scr.top_left_line_color;
    case 7: return scr.bottom_right_line_color;
    case 8: return scr.program_name_color;
    case 9: return scr.cursor_color;
    case 10: return scr.insert_cursor_color;
    case 11: return scr.clock_color;
    case 12: return scr.mark_color;
    case 13: return scr.emphasis_color;
    case 14: return scr.message_color;
    case 15: return scr.directory_color;
    default: return scr.spare_color;
    }
}

void set_key_table() {
    KeyTable& k = menu.keys;
    k.left = 75;
    k.right = 77;
    k.up = 72;
    k.down = 80;
    k.esc = 27;
    k.enter = 13;
    k.backspace = 8;
    k.tab = 9;
    k.f[0] = k.shift_f[0] = k.ctrl_f[0] = k.alt_f[0] = 0; // unused
    for (int i = 1; i <= 10; ++i) {
        k.f[i] = static_cast<uint8>(58 + i);       // 59 .. 68
        k.shift_f[i] = static_cast<uint8>(83 + i); // 84 .. 93
        k.ctrl_f[i] = static_cast<uint8>(93 + i);  // 94 .. 103
        k.alt_f[i] = static_cast<uint8>(103 + i);  // 104 .. 113
    }
    // F11 and F12 do not continue the run of the loop above (58 + 11 would be 69), so they are set
    // singly, as are their shifted forms.
    k.f[11] = 133;
    k.f[12] = 134;
    k.home = 71;
    k.end = 79;
    k.del = 83;
    k.ins = 82;
    k.pgup = 73;
    k.pgdn = 81;
    k.shift_f[11] = 135;
    k.shift_f[12] = 136;
    k.ctrl_f[11] = 137;
    k.ctrl_f[12] = 138;
    k.alt_f[11] = 139;
    k.alt_f[12] = 140;
    k.ctrl_up = 141;
    k.ctrl_down = 145;
    k.ctrl_left = 115;
    k.ctrl_right = 116;
    // Same codes as the first arrow group, so a comparison by code cannot tell the two groups
    // apart.
    k.up2 = 72;
    k.down2 = 80;
    k.left2 = 75;
    k.right2 = 77;
    k.alt_up = 152;
    k.alt_down = 160;
    k.alt_left = 155;
    k.alt_right = 157;
    k.ctrl_ins = 146;
    k.ctrl_del = 147;
    k.ctrl_home = 119;
    k.ctrl_end = 117;
    k.ctrl_pgup = 132;
    k.ctrl_pgdn = 118;
    k.alt_ins = 162;
    k.alt_del = 163;
    k.alt_home = 151;
    k.alt_end = 159;
    k.alt_pgup = 153;
    k.alt_pgdn = 161;
    // Each of these codes is already held by a named entry above: ins, alt_ins, then ctrl_ins,
    // ctrl_del, ctrl_home, ctrl_end, ctrl_pgup and ctrl_pgdn.
    const uint8 further[8] = {82, 162, 146, 147, 119, 117, 132, 118};
    for (int i = 0; i < 8; ++i) k.further[i] = further[i];
}

void set_screen_geometry() {
    const plat::VideoConfig config = plat::get_video_config();
    scr.text_rows = config.text_rows;
    scr.max_y = static_cast<int16>(config.y_pixels - 1);
    // Whole pixels per text row; a remainder is dropped, so 480 pixels in 25 rows give 19 and
    // leave 5 over. The row count must not be zero.
    scr.row_height = static_cast<int16>(config.y_pixels / config.text_rows);
    scr.text_columns = config.text_columns;
    scr.max_x = static_cast<int16>(config.x_pixels - 1);
    scr.column_width = static_cast<int16>(config.x_pixels / config.text_columns);
}

// Entry 0 only fills the place before role 1. Entries 1..16 use each palette index 0..15 once, so
// no two roles start with the same colour index; role 14, the message colour, gets 7.
const int16 default_role_index[17] = {0, 8, 0, 10, 11, 12, 13, 14, 2, 3, 5, 6, 1, 4, 7, 9, 15};

void init_color_roles() {
    for (int16 k = 0; k < 16; ++k) scr.palette_slot[k] = k;
    for (int k = 1; k <= 16; ++k) color_role(k) = default_role_index[k];
}

void toolkit_defaults() {
    scr.menu_text_highlight_offset = 1;
    scr.menu_text_highlight_width = 2;
    scr.menu_border_offset = 1;
    scr.menu_border_width = 2;
    menu.menu_justification = -1;
    ui.clock_on = true;
    ui.text_clock = false;
    menu.clock_row = 2;
    ui.clock_seconds = true;
    menu.clock_column = 2;
    menu.clock_y_offset = 7;
    menu.clock_slant = 4;
    menu.clock_x_offset = 4;
}

void lay_out_screen() {
    scr.work_first_column = 2;
    scr.work_last_column = static_cast<int16>(scr.text_columns - 1);
    set_key_table();

    menu.pulldown_top = 3;
    menu.pulldown_bottom_limit = static_cast<int8_t>(scr.text_rows - 1);
    menu.first_title_column = 18;
    menu.last_column_limit = static_cast<int8_t>(scr.text_columns - 1);

    scr.work_first_row = menu.pulldown_top;
    // The work area starts below the clock when the clock sits at or under the menu's top row:
    // clock row 2 leaves the start at 3, clock row 5 moves it to 6.
    if (menu.clock_row >= scr.work_first_row)
        scr.work_first_row = static_cast<int16>(menu.clock_row + 1);
    // Stops above the two status rows, text_rows - 1 and text_rows.
    scr.work_last_row = static_cast<int16>(scr.text_rows - 2);
}
