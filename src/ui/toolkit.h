// The screen and input toolkit: its shared records and its operations.
//
// The four records below hold all toolkit state; each has one instance with static storage
// (zero at program start, filled by the start-up sequence). Arrays indexed by menu, item, entry
// or argument number are sized one larger and used from index 1, as the screen counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/fixed_text.h"
#include "common/status.h"
#include "platform/platform.h"

constexpr int max_menus = 10;
constexpr int max_items = 25;

// ---------------------------------------------------------------------------- ScreenState
struct ScreenState {
    // Screen geometry, from the video configuration.
    int16 text_rows, text_columns, max_x, max_y, row_height, column_width;
    int16 centre_x, quarter_y;

    // The sixteen colour constants BLACK .. BWHITE: palette slot k (named by ColorConstant k)
    // holds palette index k, set at start-up.
    int16 palette_slot[16];

    // The sixteen colour roles, in colour-table entry order (entry k = role k).
    int16 text_background_color;   // 1
    int16 window_color;            // 2
    int16 text_foreground_color;   // 3
    int16 text_highlight_color;    // 4
    int16 disabled_item_color;     // 5
    int16 top_left_line_color;     // 6
    int16 bottom_right_line_color; // 7
    int16 program_name_color;      // 8
    int16 cursor_color;            // 9
    int16 insert_cursor_color;     // 10
    int16 clock_color;             // 11
    int16 mark_color;              // 12
    int16 emphasis_color;          // 13
    int16 message_color;           // 14
    int16 directory_color;         // 15
    int16 spare_color;             // 16

    // Colour table: red, green, blue (0..63) of entry 1..16.
    int16 color_table[17][3];

    // Frames around highlighted items and buttons, and around pull-downs and message boxes.
    int16 menu_text_highlight_offset, menu_text_highlight_width;
    int16 menu_border_offset, menu_border_width;

    // The work area below the menu bar in which boxes may be placed.
    int16 work_first_row, work_last_row, work_first_column, work_last_column;

    // Per menu 1..10.
    int16 current_item[max_menus + 1];
    int16 item_count[max_menus + 1];
    int16 title_start[max_menus + 1];
    int16 title_length[max_menus + 1];

    // Highlight save area of the menu.
    int32 highlight_size, highlight_largest, highlight_capacity;
    int16 highlight_x1, highlight_y1, highlight_x2, highlight_y2;

    // Message-box save rectangle.
    int16 msgbox_x1, msgbox_y1, msgbox_x2, msgbox_y2;
    int32 msgbox_size, msgbox_largest;

    // Text-box (grid box) save rectangle and the capacity of the caller's save array.
    int16 textbox_x1, textbox_y1, textbox_x2, textbox_y2;
    int32 textbox_size, textbox_largest, textbox_capacity;

    // Text cursor of the line editor: the image size of the saved cell area.
    int32 cursor_save_size;

    // Result of the last mouse poll.
    int16 left_x, left_y, left_column, left_row, left_presses, left_releases;
    int16 right_x, right_y, right_column, right_row, right_presses, right_releases;

    // Arrow pairs of the colour dialog, stored by ARROWS3 for hit tests.
    int16 arrow_up_top, arrow_up_bottom, arrow_down_top, arrow_down_bottom;
    int16 arrow_left_x[4], arrow_right_x[4];

    // Program path and arguments.
    int16 program_dir_length, program_base_length, arg_count;
};

// Colour role k (1..16) of the colour table.
int16& color_role(int k);

// Names of the sixteen palette slots: scr.palette_slot[LCYAN] and so on.
enum ColorConstant : int16 {
    BLACK,
    BLUE,
    GREEN,
    CYAN,
    RED,
    MAGENTA,
    BROWN,
    WHITE,
    GRAY,
    LBLUE,
    LGREEN,
    LCYAN,
    LRED,
    LMAGENTA,
    YELLOW,
    BWHITE,
};

// ---------------------------------------------------------------------------- UiFlags
struct UiFlags {
    bool pulldown_open, menu_clicked, msgbox_shown, textbox_shown, insert_mode, cursor_shown;
    bool item_enabled[max_menus + 1][max_items + 1];
    bool date_shown, clock_on, text_clock, clock_seconds;
    bool left_down, right_down;
    bool USE_MAUS, mouse_shown;
    bool arrow_up_pressed[4], arrow_down_pressed[4];
    // The caller of MAINMNU has seen a mouse press or release that the menu is to handle: the
    // next MAINMNU leaves the counts for its own polls (it clears the flag).
    bool mouse_event_for_menu;
};

// ---------------------------------------------------------------------------- MenuState
// The key code table, in its fixed order. Every loop compares keys against these entries.
struct KeyTable {
    uint8 left, right, up, down, esc, enter, backspace, tab;
    uint8 f[13]; // F1..F12 at 1..12
    uint8 home, end, del, ins, pgup, pgdn;
    uint8 shift_f[13], ctrl_f[13], alt_f[13];
    uint8 ctrl_up, ctrl_down, ctrl_left, ctrl_right;
    uint8 up2, down2, left2, right2; // the second arrow group
    uint8 alt_up, alt_down, alt_left, alt_right;
    uint8 ctrl_ins, ctrl_del, ctrl_home, ctrl_end, ctrl_pgup, ctrl_pgdn;
    uint8 alt_ins, alt_del, alt_home, alt_end, alt_pgup, alt_pgdn;
    uint8 further[8];
};

struct MenuState {
    int8_t pulldown_top, pulldown_bottom_limit, first_title_column, last_column_limit;
    int8_t menu_count, current_menu, menu_justification, minimum_menu_width;
    int8_t highlight_row, pulldown_text_column;
    int8_t pulldown_first_row, pulldown_last_row, pulldown_first_column, pulldown_last_column;
    int8_t menu_width[max_menus + 1];
    KeyTable keys;
    // Date and clock.
    int8_t date_row, date_column;
    uint8 shown_date[3]; // day, month, year (low byte); 255 = nothing drawn
    int8_t clock_row, clock_column, clock_y_offset, clock_x_offset, clock_slant;
    uint8 shown_clock[6]; // hour, minute, second digits; 255 = nothing drawn
};

// ---------------------------------------------------------------------------- MenuText
struct MenuText {
    Text<132> work_line;
    Text<15> program_name;
    // Menu texts: entry 0 is the title of a menu, entries 1..25 its items; stored with the
    // menu number varying fastest.
    Text<32> menu_texts[max_items + 1][max_menus + 1];
    Text<120> program_dir;
    Text<8> program_base;
    Text<5> program_version;
    Text<6> yes_word, no_word;
    Text<8> date_text, time_text;
    Text<12> program_args[9]; // 1..8
};

inline Text<32>& menu_text(MenuText& t, int menu, int entry) {
    return t.menu_texts[entry][menu];
}

extern ScreenState scr;
extern UiFlags ui;
extern MenuState menu;
extern MenuText mtext;

// Fills the key code table.
void set_key_table();

// The start-up values of the toolkit's records, for the program and for every test that needs
// the screen as the program sets it up.
// The text grid and pixel sizes of the current video mode.
void set_screen_geometry();
// Palette index of colour role k (1..16) as set at start-up.
extern const int16 default_role_index[17];
// Palette slot k holds palette index k, and every colour role its default index.
void init_color_roles();
// The frame widths, the menu justification and the clock's place and style, before the settings
// file may change them.
void toolkit_defaults();
// What follows from the video mode (scr.text_rows, scr.text_columns) and the clock row: the
// work area, the pull-down limits, the first title column and the key table.
void lay_out_screen();

// ---------------------------------------------------------------------------- drawing helpers
void CELL2PIX(int16 first_row, int16 last_row, int16 first_column, int16 last_column, int16 offset,
              int16& y1, int16& y2, int16& x1, int16& x2);
void DRW_FRAM(int16 first_row, int16 last_row, int16 first_column, int16 last_column, int16 offset,
              int16 width);
// DRW_BOX fills the box in the background colour (text_background_color unless given) and frames
// it on that background.
void DRW_BOX(int16 first_row, int16 last_row, int16 first_column, int16 last_column, int16 offset,
             int16 width);
void DRW_BOX(int16 first_row, int16 last_row, int16 first_column, int16 last_column, int16 offset,
             int16 width, int16 background);
void FILL_BOX(int16 first_row, int16 last_row, int16 first_column, int16 last_column, int16 offset,
              int16 width, int16 color);
void CLR_FRAM(int16 first_row, int16 last_row, int16 first_column, int16 last_column, int16 offset,
              int16 width);
// A button is its text in a field of `length` characters: BTN_ON writes it in the highlight
// colour (text_highlight_color unless given) and frames it; BTN_OFF writes it in the text colour
// (text_foreground_color unless given) and erases the frame in the background colour
// (text_background_color unless given).
void BTN_ON(int16 row, int16 column, int16 length, std::string_view text);
void BTN_ON(int16 row, int16 column, int16 length, std::string_view text, int16 text_color);
void BTN_OFF(int16 row, int16 column, int16 length, std::string_view text);
void BTN_OFF(int16 row, int16 column, int16 length, std::string_view text, int16 text_color,
             int16 background);
void DRW_KNOB(bool pressed, int16 x1, int16 y1, int16 x2, int16 y2);
void UNDERLIN(int16 row, int16 first_column, int16 last_column, int16 dy, int16 inset, int16 color);
void SEPLINE(int16 row, int16 first_column, int16 last_column, int16 extend_left,
             int16 extend_right, int16 dy, int16 color);
void ARROWS3(int16 left_x, int16 right_x, int16 top_y, int16 width);
// Commands of PROGRESS besides a current count.
constexpr int16 progress_draw = -1111, progress_erase = -2222, progress_clear = -3333;
void PROGRESS(int16 row, std::string_view title, int16 title_color, int16 bar_color,
              int16 bar_width, int32 current, int32 total, double& fraction);
// PUTTEXT: row and column limited to the screen (by value: nothing is written back), the text
// cut at the last column, written with the mouse hidden and the text colour restored.
// PUTTXT0: sets the text colour (not restored), no clipping, no mouse handling.
void PUTTEXT(int16 row, int16 column, int16 color, std::string_view text);
void PUTTXT0(int16 row, int16 column, int16 color, std::string_view text);

// Embossed text at (row, column): the trimmed text in the shadow colour displaced by (dx + 1,
// dy + 1) pixels, and in the face colour displaced by (dx, dy) ORed over it. Draws nothing when
// the two image buffers cannot be had.
void TEXT3D(int16 row, int16 column, int16 shadow_color, int16 face_color, int16 dx, int16 dy,
            std::string_view text);

void FMT_I4(int32 value, int16 zero_fill, Text<4>& out);
void FMT_I5(int32 value, Text<5>& out);
void LEFTNUM5(int16 value, Text<5>& out);
void LEFTNUM4(int32 value, Text<4>& out);
void FMT_DT(int16 hour, int16 minute, int16 second, int16 day, int16 month, int16 year,
            Text<8>& date, Text<8>& time);
void BEEP(); // the platform's bell
// Status on entry: 1011 lets Esc end the pause (then 1011 on return). Out: 0 or 1/2/3 for a
// negative amount, a negative unit or a unit above 5.
constexpr int16 wait_esc = 1011;
void WAIT_FOR(int32 amount, int16 unit, int16& status);
void WAIT_TIL(int32 start, int32 amount, int16 unit, int16& status);
int32 time_of_day(); // hundredths since midnight
void TEXTMODE();     // back to the start-up video mode (80 x 25 text)

// ---------------------------------------------------------------------------- events
// What runs at the start of every poll (and while a progress box is shown), so that it stays
// up to date while the program waits: the clock registers its redraw (hook_clock_into_poll). None
// until something registers; a null hook removes it.
void set_poll_hook(void (*hook)());
void run_poll_hook();
// GET_EVENT: the poll hook (the clock), then KEY_POLL, then MOUSE_POLL when USE_MAUS. A key is
// (code, kind): kind 1 for an extended key (code = scan code) or a control character 0..31, kind 0
// for another character (code 32..255), -1/-1 for none. A quit request surfaces here as
// plat::QuitRequest.
void GET_EVENT(int16& code, int16& kind);
void KEY_POLL(int16& code, int16& kind);
void KEY_READ(int16& code, int16& kind);
void MOUSE_INIT(int16 row, int16 column);
void MOUSE_POLL();
void MOUSE_HIDE();
void MOUSE_SHOW();
int16 PIX2COL(int16 x);
int16 PIX2ROW(int16 y);

// ---------------------------------------------------------------------------- date and clock
// PUT_DATE: draws the date when the day differs from the shown one; no memory for its image is
// fatal (ERR_ALLOC "PUT_DATE", then the stop). CLOCK: redraws the changed clock digits, then the
// date if it changed. CLOCKRST: forgets the shown digits; flag != 0 redraws the clock now,
// flag 0 erases it (drawn in text_background_color) and sets clock_on.
void PUT_DATE();
void CLOCK();
void CLOCKRST(int16 flag);
// Makes CLOCK the poll hook: from then on every GET_EVENT keeps the clock and the date up to
// date. Start-up calls it once the screen is laid out.
void hook_clock_into_poll();

// ---------------------------------------------------------------------------- boxes
void ERR_ALLOC(std::string_view tag, int16 status);
// MSGBOX0: the OK box that saves nothing; afterwards its area is filled with
// text_background_color. At most msgbox0_max_lines lines are taken.
constexpr int msgbox0_max_lines = 64;
void MSGBOX0(int16 row, int16 column, int16 n, const Text<132>* lines, int16 beep);
template <std::size_t N>
void MSGBOX0(int16 row, int16 column, int16 n, const Text<N>* lines, int16 beep) {
    Text<132> copy[msgbox0_max_lines];
    if (n > msgbox0_max_lines) n = msgbox0_max_lines;
    for (int i = 0; i < n; ++i) copy[i].assign(lines[i].view());
    MSGBOX0(row, column, n, copy, beep);
}
// Menu title under the last left click, or -1; sets menu_clicked when there is one.
int16 MENU_HIT();

// A fatal condition: the display returns to text mode (TEXTMODE), plain lines are written to
// the console (the screen, where the program draws them, and standard error) and the program
// stops with exit code 1. stop_program() throws this exception, which unwinds to main (owners
// release their files and buffers on the way).
struct ProgramStop {
    int exit_code = 1;
};
[[noreturn]] void stop_program();
// TEXTMODE, then each line on its own text row from the top of the screen, then stop_program().
[[noreturn]] void stop_with_lines(const std::string_view* lines, int n);
