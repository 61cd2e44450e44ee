// Colour roles, palette programming, embossed text and the colour dialog.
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

const int16 default_role_index[17] = {0, 8, 0, 10, 11, 12, 13, 14, 2, 3, 5, 6, 1, 4, 7, 9, 15};

const int16 default_levels[17][3] = {
    {0, 0, 0},    {44, 46, 41}, {44, 46, 41}, {13, 13, 13}, {63, 63, 63}, {31, 31, 31},
    {61, 61, 56}, {21, 21, 21}, {45, 10, 21}, {63, 63, 63}, {45, 10, 63}, {63, 63, 21},
    {58, 58, 21}, {0, 31, 55},  {0, 28, 32},  {48, 0, 0},   {63, 63, 63},
};

void init_color_roles() {
    for (int16 k = 0; k < 16; ++k) scr.palette_slot[k] = k;
    for (int k = 1; k <= 16; ++k) color_role(k) = default_role_index[k];
}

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

void COLORDLG(int16& result) {
    const KeyTable& keys = menu.keys;

    // The right click that may have opened the dialog must be over (the console is asked too,
    // without taking a key, so that input of every source keeps arriving meanwhile).
    MOUSE_POLL();
    while (ui.right_down) {
        plat::char_ready();
        MOUSE_POLL();
    }

    result = 0;
    int16 component = 1;
    int16 work[17][3];
    std::memcpy(work, scr.color_table, sizeof work);
    int16 role[17] = {};
    for (int k = 1; k <= 16; ++k) role[k] = color_role(k);
    Text<36> names[16];
    std::string_view name_views[16];
    for (int k = 1; k <= 16; ++k) {
        names[k - 1].assign(HLPREC(static_cast<int16>(20 + k)).view().substr(0, 36));
        name_views[k - 1] = names[k - 1].view();
    }
    bool previewed[17] = {};
    bool bell_rung = false;
    uint8 choice[16];

    bool from_editor = false;
    int16 t = 0, left = 0, right = 0;

    auto program = [&](int k, const int16(&levels)[3]) {
        int16 st;
        RGB_SET(role[k], levels[red], levels[green], levels[blue], st);
    };

    for (;;) {
        // The list of the sixteen colours.
        from_editor = false;
        std::fill(std::begin(choice), std::end(choice), 0);
        mtext.work_line.assign(HLPREC(37).view().substr(0, 132));
        const std::string list_title(mtext.work_line.view());
        OPTDLG2(optdlg_radio, static_cast<int16>(scr.work_first_row + 2), list_title,
                scr.text_foreground_color, 16, name_views, choice);
        int k = 0;
        for (int i = 1; i <= 16; ++i)
            if (choice[i - 1]) k = i;
        if (k == 0) break;

        // The editor for entry k.
        from_editor = true;
        t = static_cast<int16>(scr.work_first_row + 2);
        const int16 c0 = static_cast<int16>((scr.text_columns - 22) / 2);
        const std::string_view name = names[k - 1].trim();
        const int16 n = static_cast<int16>(name.size());
        const int16 w = static_cast<int16>(std::max<int16>(n, 22) + 1);
        left = static_cast<int16>((scr.text_columns - w) / 2);
        right = static_cast<int16>(left + w);
        DRW_BOX(t, static_cast<int16>(t + 9), left, right, 2, 2);

        int16 name_column = static_cast<int16>((scr.text_columns - n) / 2);
        if (name_column == left) ++name_column;
        TEXT3D(t, name_column, scr.bottom_right_line_color, scr.top_left_line_color, 0, 2, name);

        MOUSE_HIDE();
        SEPLINE(static_cast<int16>(t + 1), left, right, 0, 2, 5, scr.bottom_right_line_color);
        SEPLINE(static_cast<int16>(t + 1), left, right, 2, 0, 6, scr.top_left_line_color);
        MOUSE_SHOW();

        auto show_working = [&] {
            PUTTEXT(static_cast<int16>(t + 7), c0, scr.text_highlight_color, levels_text(work[k]));
        };
        auto show_sample = [&] {
            Text<21> sample;
            sample.assign(HLPREC(38).view().substr(0, 21));
            PUTTEXT(static_cast<int16>(t + 9), static_cast<int16>(c0 + 1), role[k],
                    std::string(sample.view()));
        };
        show_working();
        PUTTEXT(static_cast<int16>(t + 8), c0, scr.text_foreground_color,
                levels_text(scr.color_table[k]));
        show_sample();

        int16 ax1, ay1, ax2, ay2;
        CELL2PIX(static_cast<int16>(t + 2), static_cast<int16>(t + 2), static_cast<int16>(c0 + 2),
                 static_cast<int16>(c0 + 4), 0, ay1, ay2, ax1, ax2);
        auto draw_arrows = [&] { ARROWS3(ax1, ax2, ay1, 2); };
        for (int c = 0; c < 4; ++c) ui.arrow_up_pressed[c] = ui.arrow_down_pressed[c] = false;
        draw_arrows();
        RGB_HEAD(component, c0, static_cast<int16>(t + 9), nums.language);
        bool changed = false;

        // One step of a component; a refused step rings the bell once per run of refusals.
        auto step = [&](int16 c, int16 delta) {
            int16 value = static_cast<int16>(work[k][c - 1] + delta);
            if (value > 63 || value < 0) {
                if (!bell_rung) BEEP();
                bell_rung = true;
                return false;
            }
            work[k][c - 1] = value;
            changed = true;
            return true;
        };
        auto help = [&] {
            GY_HELP0(4);
            return MENU_HIT() > 0;
        };

        bool leave = false;
        for (;;) {
            MOUSE_SHOW();
            int16 code, kind;
            GET_EVENT(code, kind);
            const bool held = ui.left_down;
            const bool released = scr.left_releases >= 1;

            if (kind == 1) {
                if (code == keys.enter) break;
                if (code == keys.esc || code == 3 || MENU_HIT() > 0) {
                    leave = true;
                    break;
                }
                if (code == keys.up || code == keys.down) {
                    const bool up = code == keys.up;
                    (up ? ui.arrow_up_pressed : ui.arrow_down_pressed)[component] = true;
                    draw_arrows();
                    draw_arrows();
                    step(component, up ? 1 : -1);
                } else if (code == keys.left || code == keys.right) {
                    component = code == keys.left
                                    ? static_cast<int16>(component == 1 ? 3 : component - 1)
                                    : static_cast<int16>(component == 3 ? 1 : component + 1);
                    RGB_HEAD(component, c0, static_cast<int16>(t + 9), nums.language);
                } else if (code == keys.f[1]) {
                    if (help()) {
                        leave = true;
                        break;
                    }
                    continue;
                } else if (code == keys.f[8]) {
                    for (int m = 1; m <= 16; ++m) {
                        if (!previewed[m]) continue;
                        previewed[m] = false;
                        program(m, scr.color_table[m]);
                        std::copy(std::begin(scr.color_table[m]), std::end(scr.color_table[m]),
                                  work[m]);
                    }
                    show_working();
                }
            } else if (scr.right_releases >= 1) {
                break;
            } else if (!held && !released) {
                continue;
            } else if (scr.left_row == 1) {
                if (MENU_HIT() > 0) {
                    leave = true;
                    break;
                }
                if (released && scr.left_column >= 2 &&
                    scr.left_column <= static_cast<int16>(mtext.program_name.trimmed()) + 1 &&
                    help()) {
                    leave = true;
                    break;
                }
            } else {
                const int16 x = scr.left_x, y = scr.left_y;
                for (int16 c = 1; c <= 3; ++c) {
                    if (x < scr.arrow_left_x[c] || x >= scr.arrow_right_x[c]) continue;
                    int16 delta = 0;
                    if (y >= scr.arrow_up_top && y <= scr.arrow_up_bottom)
                        delta = 1;
                    else if (y >= scr.arrow_down_top && y <= scr.arrow_down_bottom)
                        delta = -1;
                    if (delta == 0) break;
                    if (c != component) {
                        component = c;
                        RGB_HEAD(component, c0, static_cast<int16>(t + 9), nums.language);
                    }
                    if (step(c, delta))
                        (delta > 0 ? ui.arrow_up_pressed : ui.arrow_down_pressed)[c] = true;
                    break;
                }
            }

            // Apply an accepted step: preview it on the screen at once.
            if (changed) {
                result = 1;
                bell_rung = false;
                int partner = k == 1 ? 2 : k == 2 ? 1 : 0;
                if (partner != 0) std::copy(std::begin(work[k]), std::end(work[k]), work[partner]);
                previewed[k] = true;
                program(k, work[k]);
                if (partner != 0) {
                    previewed[partner] = true;
                    program(partner, work[partner]);
                }
                show_working();
                show_sample();
                changed = false;
                if (held || released) {
                    draw_arrows();
                    if (held) {
                        int16 st = 0;
                        WAIT_FOR(7, 0, st);
                        MOUSE_POLL();
                    }
                }
            }
            if (scr.left_releases >= 1) draw_arrows();
        }
        if (leave) break;
    }

    // Leaving.
    if (from_editor)
        FILL_BOX(t, static_cast<int16>(t + 9), left, right, 2, 2, scr.text_background_color);
    if (!tables_differ(work, scr.color_table)) return;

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
        std::memcpy(scr.color_table, work, sizeof work);
    } else {
        for (int m = 1; m <= 16; ++m)
            if (previewed[m]) program(m, scr.color_table[m]);
    }
}
