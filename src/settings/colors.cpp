// Palette programming, the default colour levels and the colour dialog.
#include "settings/colors.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/records.h"
#include "settings/menutext.h"
#include "ui/boxes.h"
#include "ui/helpfile.h"
#include "ui/optdlg.h"
#include "ui/toolkit.h"

const int16 default_levels[17][3] = {
    {0, 0, 0},    {44, 46, 41}, {44, 46, 41}, {13, 13, 13}, {63, 63, 63}, {31, 31, 31},
    {61, 61, 56}, {21, 21, 21}, {45, 10, 21}, {63, 63, 63}, {45, 10, 63}, {63, 63, 21},
    {58, 58, 21}, {0, 31, 55},  {0, 28, 32},  {48, 0, 0},   {63, 63, 63},
};

void RGB_SET(int16 index, int16 red, int16 green, int16 blue, int16& status) {
    if (index < 0) {
        status = -222;
        return;
    }
    if (index > 15) {
        status = -111;
        return;
    }
    status = 0;
    auto level = [](int16 v) { return static_cast<int32>(std::clamp<int16>(v, 0, 63) & 63); };
    int32 value = level(blue) * 65536 + level(green) * 256 + level(red);
    if (!plat::remap_palette(index, value)) status = 123;
}

void RGB_HEAD(int16 component, int16 column, int16 bottom_row, int16 language) {
    mtext.work_line =
        language == lang_german ? "  Rot    Gr\x81n   Blau " : "  Red   Green   Blue ";
    const std::string header(mtext.work_line.view().substr(0, 21));
    const int16 row = static_cast<int16>(bottom_row - 3);
    PUTTEXT(row, column, scr.text_foreground_color, mtext.work_line.trim());
    const int16 a = static_cast<int16>(7 * (component - 1) + 2);
    if (a < 1 || a + 4 > 21) return;
    TEXT3D(row, static_cast<int16>(column + a - 1), scr.bottom_right_line_color,
           scr.top_left_line_color, 0, 0, std::string_view(header).substr(a - 1, 5));
}

namespace {

constexpr int16 red = 0, green = 1, blue = 2;

// The three levels right-aligned in 5, 7 and 7 columns, each with at least two digits.
std::string levels_text(const int16 (&levels)[3]) {
    char line[40];
    std::snprintf(line, sizeof line, "%5.2d%7.2d%7.2d", levels[red], levels[green], levels[blue]);
    return line;
}

bool tables_differ(const int16 (&a)[17][3], const int16 (&b)[17][3]) {
    for (int k = 1; k <= 16; ++k)
        for (int c = 0; c < 3; ++c)
            if (a[k][c] != b[k][c]) return true;
    return false;
}

// Whether a question box could be shown at this row: its save area is at most the full-width
// band of three rows around it.
bool question_box_possible(int16 row) {
    int16 x1, y1, x2, y2;
    CELL2PIX(static_cast<int16>(row - 1), static_cast<int16>(row + 3), 1, scr.text_columns, 8, y1,
             y2, x1, x2);
    int16 status = 0;
    plat::ImageBuffer probe = plat::alloc_image(plat::image_size(x1, y1, x2, y2), status);
    return static_cast<bool>(probe);
}

} // namespace

namespace {

// One run of the colour dialog.
struct Session {
    explicit Session(int16& r) : result(r) {}
    int16& result;       // 1 once a step was accepted
    int16 work[17][3];   // the levels being edited; the table stays as it was until Yes
    int16 role[17] = {}; // the palette index of each entry
    Text<36> names[16];
    std::string_view name_views[16];
    bool previewed[17] = {}; // the entries whose palette entry shows the working levels
    bool bell_rung = false;  // a refused step rang the bell; quiet until a step is accepted
    int16 component = 1;     // 1 red, 2 green, 3 blue: what the arrow keys change
};

void program(const Session& s, int k, const int16 (&levels)[3]) {
    int16 st;
    RGB_SET(s.role[k], levels[red], levels[green], levels[blue], st);
}

// The right click that may have opened the dialog must be over (the console is asked too,
// without taking a key, so that input of every source keeps arriving meanwhile).
void wait_for_right_button_up() {
    MOUSE_POLL();
    while (ui.right_down) {
        plat::char_ready();
        MOUSE_POLL();
    }
}

// The list of the sixteen colours: the entry chosen, or 0 when the list was left.
int choose_entry(Session& s) {
    uint8 choice[16] = {};
    mtext.work_line.assign(HLPREC(37).view().substr(0, 132));
    const std::string list_title(mtext.work_line.view());
    OPTDLG2(optdlg_radio, static_cast<int16>(scr.work_first_row + 2), list_title,
            scr.text_foreground_color, 16, s.name_views, choice);
    int k = 0;
    for (int i = 1; i <= 16; ++i)
        if (choice[i - 1]) k = i;
    return k;
}

// ---------------------------------------------------------------------------- the editor

// The editor window of one entry: the embossed name, the arrow pairs, the working and the saved
// levels and a sample text in the entry's colour.
struct Editor {
    int k = 0;
    int16 t = 0, c0 = 0, left = 0, right = 0; // top row, levels column, box columns
    int16 ax1 = 0, ay1 = 0, ax2 = 0, ay2 = 0; // the cells of the arrow pairs
    bool changed = false;                     // a step was accepted since the last preview
};

void show_working(const Session& s, const Editor& e) {
    PUTTEXT(static_cast<int16>(e.t + 7), e.c0, scr.text_highlight_color, levels_text(s.work[e.k]));
}

void show_sample(const Session& s, const Editor& e) {
    Text<21> sample;
    sample.assign(HLPREC(38).view().substr(0, 21));
    PUTTEXT(static_cast<int16>(e.t + 9), static_cast<int16>(e.c0 + 1), s.role[e.k],
            std::string(sample.view()));
}

void draw_arrows(const Editor& e) {
    ARROWS3(e.ax1, e.ax2, e.ay1, 2);
}

void show_component(const Session& s, const Editor& e) {
    RGB_HEAD(s.component, e.c0, static_cast<int16>(e.t + 9), nums.language);
}

void open_editor(const Session& s, Editor& e) {
    e.t = static_cast<int16>(scr.work_first_row + 2);
    e.c0 = static_cast<int16>((scr.text_columns - 22) / 2);
    const std::string_view name = s.names[e.k - 1].trim();
    const int16 n = static_cast<int16>(name.size());
    const int16 w = static_cast<int16>(std::max<int16>(n, 22) + 1);
    e.left = static_cast<int16>((scr.text_columns - w) / 2);
    e.right = static_cast<int16>(e.left + w);
    DRW_BOX(e.t, static_cast<int16>(e.t + 9), e.left, e.right, 2, 2);

    int16 name_column = static_cast<int16>((scr.text_columns - n) / 2);
    if (name_column == e.left) ++name_column;
    TEXT3D(e.t, name_column, scr.bottom_right_line_color, scr.top_left_line_color, 0, 2, name);

    MOUSE_HIDE();
    SEPLINE(static_cast<int16>(e.t + 1), e.left, e.right, 0, 2, 5, scr.bottom_right_line_color);
    SEPLINE(static_cast<int16>(e.t + 1), e.left, e.right, 2, 0, 6, scr.top_left_line_color);
    MOUSE_SHOW();

    show_working(s, e);
    PUTTEXT(static_cast<int16>(e.t + 8), e.c0, scr.text_foreground_color,
            levels_text(scr.color_table[e.k]));
    show_sample(s, e);

    CELL2PIX(static_cast<int16>(e.t + 2), static_cast<int16>(e.t + 2), static_cast<int16>(e.c0 + 2),
             static_cast<int16>(e.c0 + 4), 0, e.ay1, e.ay2, e.ax1, e.ax2);
    for (int c = 0; c < 4; ++c) ui.arrow_up_pressed[c] = ui.arrow_down_pressed[c] = false;
    draw_arrows(e);
    show_component(s, e);
}

// One step of a component; a refused step rings the bell once per run of refusals.
bool step(Session& s, Editor& e, int16 c, int16 delta) {
    const int16 value = static_cast<int16>(s.work[e.k][c - 1] + delta);
    if (value > 63 || value < 0) {
        if (!s.bell_rung) BEEP();
        s.bell_rung = true;
        return false;
    }
    s.work[e.k][c - 1] = value;
    e.changed = true;
    return true;
}

// The help page of the dialog; true when a click on a menu title closed it.
bool help() {
    GY_HELP0(4);
    return MENU_HIT() > 0;
}

// Up and Down step the current component, Left and Right choose it, F8 puts every previewed
// entry back to its saved levels.
void editor_key(Session& s, Editor& e, int16 code) {
    const KeyTable& keys = menu.keys;
    if (code == keys.up || code == keys.down) {
        const bool up = code == keys.up;
        (up ? ui.arrow_up_pressed : ui.arrow_down_pressed)[s.component] = true;
        draw_arrows(e);
        draw_arrows(e);
        step(s, e, s.component, up ? 1 : -1);
    } else if (code == keys.left || code == keys.right) {
        s.component = code == keys.left
                          ? static_cast<int16>(s.component == 1 ? 3 : s.component - 1)
                          : static_cast<int16>(s.component == 3 ? 1 : s.component + 1);
        show_component(s, e);
    } else if (code == keys.f[8]) {
        for (int m = 1; m <= 16; ++m) {
            if (!s.previewed[m]) continue;
            s.previewed[m] = false;
            program(s, m, scr.color_table[m]);
            std::copy(std::begin(scr.color_table[m]), std::end(scr.color_table[m]), s.work[m]);
        }
        show_working(s, e);
    }
}

// A left button on an arrow steps its component, which becomes the current one.
void editor_click(Session& s, Editor& e) {
    const int16 x = scr.left_x, y = scr.left_y;
    for (int16 c = 1; c <= 3; ++c) {
        if (x < scr.arrow_left_x[c] || x >= scr.arrow_right_x[c]) continue;
        int16 delta = 0;
        if (y >= scr.arrow_up_top && y <= scr.arrow_up_bottom)
            delta = 1;
        else if (y >= scr.arrow_down_top && y <= scr.arrow_down_bottom)
            delta = -1;
        if (delta == 0) break;
        if (c != s.component) {
            s.component = c;
            show_component(s, e);
        }
        if (step(s, e, c, delta))
            (delta > 0 ? ui.arrow_up_pressed : ui.arrow_down_pressed)[c] = true;
        break;
    }
}

// An accepted step shows on the screen at once: the entry's palette entry (and that of its
// partner, the two background entries change together) takes the working levels. A held button
// repeats after a short pause.
void preview(Session& s, Editor& e, bool held, bool released) {
    const int k = e.k;
    s.result = 1;
    s.bell_rung = false;
    const int partner = k == 1 ? 2 : k == 2 ? 1 : 0;
    if (partner != 0) std::copy(std::begin(s.work[k]), std::end(s.work[k]), s.work[partner]);
    s.previewed[k] = true;
    program(s, k, s.work[k]);
    if (partner != 0) {
        s.previewed[partner] = true;
        program(s, partner, s.work[partner]);
    }
    show_working(s, e);
    show_sample(s, e);
    e.changed = false;
    if (held || released) {
        draw_arrows(e);
        if (held) {
            int16 st = 0;
            WAIT_FOR(7, 0, st);
            MOUSE_POLL();
        }
    }
}

enum class Next { stay, list, leave };

// One event in the editor: Enter or a right click go back to the list; Esc, Ctrl+C or a menu
// title leave the dialog.
Next editor_event(Session& s, Editor& e) {
    const KeyTable& keys = menu.keys;
    MOUSE_SHOW();
    int16 code, kind;
    GET_EVENT(code, kind);
    const bool held = ui.left_down;
    const bool released = scr.left_releases >= 1;

    if (kind == 1) {
        if (code == keys.enter) return Next::list;
        if (code == keys.esc || code == 3 || MENU_HIT() > 0) return Next::leave;
        if (code == keys.f[1]) return help() ? Next::leave : Next::stay;
        editor_key(s, e, code);
    } else if (scr.right_releases >= 1) {
        return Next::list;
    } else if (!held && !released) {
        return Next::stay;
    } else if (scr.left_row == 1) {
        if (MENU_HIT() > 0) return Next::leave;
        if (released && scr.left_column >= 2 &&
            scr.left_column <= static_cast<int16>(mtext.program_name.trimmed()) + 1 && help())
            return Next::leave;
    } else {
        editor_click(s, e);
    }
    if (e.changed) preview(s, e, held, released);
    if (scr.left_releases >= 1) draw_arrows(e);
    return Next::stay;
}

// ---------------------------------------------------------------------------- leaving

// Changed colours are kept on Yes; on No the previewed entries go back to the table.
void settle(Session& s) {
    mtext.work_line.assign(HLPREC(39).view().substr(0, 132));
    const std::string question(mtext.work_line.trim());
    const int16 row = static_cast<int16>(scr.work_first_row + 2);
    const int16 column =
        static_cast<int16>((scr.text_columns - static_cast<int16>(question.size())) / 2);
    int16 answer = -1;
    for (;;) {
        YNBOX(row, column, scr.text_foreground_color, scr.text_background_color, question, 0,
              answer);
        if (answer != -1) break;
        // A question that cannot be shown at all counts as No: the colours go back to the
        // table, which was never touched.
        if (!question_box_possible(row)) {
            answer = 0;
            break;
        }
    }
    if (answer == 1) {
        std::memcpy(scr.color_table, s.work, sizeof s.work);
    } else {
        for (int m = 1; m <= 16; ++m)
            if (s.previewed[m]) program(s, m, scr.color_table[m]);
    }
}

} // namespace

void COLORDLG(int16& result) {
    wait_for_right_button_up();
    result = 0;
    Session s(result);
    std::memcpy(s.work, scr.color_table, sizeof s.work);
    for (int k = 1; k <= 16; ++k) s.role[k] = color_role(k);
    for (int k = 1; k <= 16; ++k) {
        s.names[k - 1].assign(HLPREC(static_cast<int16>(20 + k)).view().substr(0, 36));
        s.name_views[k - 1] = s.names[k - 1].view();
    }

    Editor e;
    bool from_editor = false;
    for (;;) {
        from_editor = false;
        const int k = choose_entry(s);
        if (k == 0) break;
        from_editor = true;
        e = Editor{};
        e.k = k;
        open_editor(s, e);
        Next next = Next::stay;
        while (next == Next::stay) next = editor_event(s, e);
        if (next == Next::leave) break;
    }

    if (from_editor)
        FILL_BOX(e.t, static_cast<int16>(e.t + 9), e.left, e.right, 2, 2,
                 scr.text_background_color);
    if (!tables_differ(s.work, scr.color_table)) return;
    settle(s);
}
