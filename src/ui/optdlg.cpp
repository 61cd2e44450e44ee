// The option dialog: a framed list of choices with round knobs, in radio or check-box mode.
#include "ui/optdlg.h"

#include <algorithm>

#include "common/records.h"
#include "ui/helpfile.h"
#include "ui/menus.h"
#include "ui/toolkit.h"

namespace {

// The current choice that survives from one call to the next, one per dialog variant.
struct DialogMemory {
    // Zero is outside 1..n, so the first radio call falls back to choice 1. Both modes store a
    // value at the end of the dialog, but only radio mode reads it.
    int16 last_current = 0;
};
DialogMemory optdlg_memory, optdlg2_memory;

enum class Look { plain, embossed };

// The round knob of a choice, in the cell (row, column): a square of one column width, a quarter
// row below the cell's top.
void knob(int16 row, int16 column, bool pressed) {
    // Cells count from 1 and pixels from 0, hence the minus one. With columns 8 and rows 16 pixels
    // wide and high, cell (3, 5) gives x 32..39 and y 36..43.
    int16 x1 = static_cast<int16>((column - 1) * scr.column_width);
    int16 y1 = static_cast<int16>((row - 1) * scr.row_height + scr.row_height / 4);
    DRW_KNOB(pressed, x1, y1, static_cast<int16>(x1 + scr.column_width - 1),
             static_cast<int16>(y1 + scr.column_width - 1));
}

// The name is taken to begin in column 2 of row 1, so a name of 6 characters is hit in columns 2
// to 7.
bool program_name_hit() {
    return scr.left_row == 1 && scr.left_column >= 2 &&
           scr.left_column <= static_cast<int16>(mtext.program_name.trimmed()) + 1;
}

void option_dialog(Look look, DialogMemory& memory, int16 mode, int16 top, std::string_view title,
                   int16 title_color, int16 n, const std::string_view* texts, uint8* flags) {
    if (n <= 0) return;
    // The clamp keeps every index within mark, which has room for choices 1..30.
    if (n > optdlg_max_choices) n = optdlg_max_choices;
    const bool radio = mode == optdlg_radio;
    const KeyTable& keys = menu.keys;

    // mark[i] asks for a repaint of choice i, and entry 0 is unused. All start true so that the
    // first pass of the loop draws the whole list.
    bool mark[optdlg_max_choices + 1];
    std::fill(std::begin(mark), std::end(mark), true);
    bool pending = true, changed = false;

    // The current choice: in radio mode the last choice set, else the one current at the end
    // of the previous call.
    int16 current = 1;
    if (radio) {
        current = 0;
        for (int16 i = 1; i <= n; ++i)
            if (flags[i - 1]) current = i;
        if (current == 0) current = memory.last_current;
        // The remembered choice may come from a longer list: 12 remembered with 5 choices now
        // starts at 1.
        if (current < 1 || current > n) current = 1;
    }
    int16 previous = current;

    // Geometry.
    title = trim_right(title);
    const int16 tl = static_cast<int16>(title.size());
    int16 w = tl;
    for (int16 i = 0; i < n; ++i)
        w = std::max<int16>(w, static_cast<int16>(trim_right(texts[i]).size()));
    // With 80 text columns and a longest text of 30, b is 33, left is 23 and right is 56.
    const int16 b = static_cast<int16>(std::max<int16>(w, 23) + 3);
    const int16 left = static_cast<int16>((scr.text_columns - b) / 2);
    const int16 right = static_cast<int16>(left + b);
    const int16 bottom = static_cast<int16>(top + n + (tl > 0 ? 1 : 0));
    DRW_BOX(top, bottom, left, right, 3, 2);

    // Title, legend and the two lines under the legend.
    const int16 text_color = plat::get_text_color();
    MOUSE_HIDE();
    if (tl > 0) {
        int16 column = static_cast<int16>((scr.text_columns - tl) / 2);
        if (look == Look::embossed)
            TEXT3D(top, column, scr.bottom_right_line_color, scr.top_left_line_color, 0, 0, title);
        else
            PUTTXT0(top, column, title_color, title);
    }
    std::string_view yes = mtext.yes_word.trim(), no = mtext.no_word.trim();
    std::string legend;
    legend.append(yes).append("=").append(8, ' ').append(no).append("=");
    const int16 legend_row = static_cast<int16>(top + 1);
    PUTTXT0(legend_row, static_cast<int16>(left + 2), title_color, legend);
    // Each knob goes two columns after its equals sign. With left 20 and the words Yes and No, the
    // signs stand in columns 25 and 36 and the knobs in 27 and 38.
    const int16 first_equals = static_cast<int16>(left + 2 + yes.size());
    const int16 second_equals = static_cast<int16>(first_equals + 9 + no.size());
    plat::set_text_color(text_color);
    knob(legend_row, static_cast<int16>(first_equals + 2), true);
    knob(legend_row, static_cast<int16>(second_equals + 2), false);
    MOUSE_HIDE();
    const int16 upper =
        look == Look::embossed ? scr.top_left_line_color : scr.bottom_right_line_color;
    const int16 lower =
        look == Look::embossed ? scr.bottom_right_line_color : scr.top_left_line_color;
    UNDERLIN(static_cast<int16>(top + 2), left, right, -2, -1, upper);
    UNDERLIN(static_cast<int16>(top + 2), left, right, -1, -1, lower);
    MOUSE_SHOW();

    // Sets or toggles choice i and makes it current. In radio mode, taking the choice already set
    // leaves changed false, so the dialog stays open; another choice clears the rest and repaints
    // all knobs.
    auto take = [&](int16 i) {
        if (radio) {
            if (!flags[i - 1]) {
                for (int16 j = 1; j <= n; ++j) {
                    flags[j - 1] = j == i;
                    mark[j] = true;
                }
                changed = true;
                pending = true;
            }
        } else {
            flags[i - 1] = !flags[i - 1];
            mark[i] = true;
            changed = true;
            pending = true;
        }
        current = i;
    };
    const int16 help_page = radio ? 5 : 6;

    for (;;) {
        // Painting comes before the radio exit and before the next event, so a choice taken in the
        // last pass is on the screen during the closing wait.
        if (pending) {
            for (int16 i = 1; i <= n; ++i) {
                if (!mark[i]) continue;
                mark[i] = false;
                int16 row = static_cast<int16>(top + 1 + i);
                knob(row, left, flags[i - 1] != 0);
                PUTTEXT(row, static_cast<int16>(left + 2),
                        i == current ? scr.text_highlight_color : scr.text_foreground_color,
                        trim_right(texts[i - 1]));
            }
            pending = false;
        }
        if (radio && changed) {
            // Let the new choice show for a moment before the dialog closes.
            int16 st = 0;
            WAIT_FOR(30, 0, st);
            break;
        }

        int16 code, kind;
        GET_EVENT(code, kind);
        // The mouse is handled before the keyboard, so a key that arrives in the same pass as a
        // left press or release is dropped.
        if (ui.left_down || scr.left_releases >= 1) {
            if (MENU_HIT() > 0) break;
            const int16 row = scr.left_row, column = scr.left_column;
            // Inverts the row formula of the painting loop: with top 4, row 6 is choice 1.
            const int16 i = static_cast<int16>(row - top - 1);
            // The knob is in column left and the text starts at left + 2, so with left 23 and w 30
            // the columns 23 to 54 count as a hit.
            if (column >= left && column <= left + w + 1 && i >= 1 && i <= n) {
                if (scr.left_releases >= 1)
                    take(i);
                else
                    current = i; // the highlight follows the pointer
            } else if (scr.left_releases >= 1 && program_name_hit()) {
                GY_HELP0(help_page);
                // The last left click is tested again after the help, so that one on a menu title
                // closes the dialog as well.
                if (MENU_HIT() >= 1) break;
            }
        } else if (scr.right_releases >= 1) {
            break;
        } else if (kind == 1) {
            // Control characters also arrive with kind 1, so Esc, Enter and code 3 can be tested
            // beside the scan codes of the arrows.
            if (code == keys.esc || code == 3) break;
            if (code == keys.enter) {
                take(current);
            } else if (code == keys.down) {
                // The highlight wraps: down from choice n goes to 1, and up from 1 goes to n.
                current = static_cast<int16>(current >= n ? 1 : current + 1);
            } else if (code == keys.up) {
                current = static_cast<int16>(current <= 1 ? n : current - 1);
            } else if (code == keys.f[1]) {
                GY_HELP0(help_page);
                if (MENU_HIT() >= 1) break;
            }
        }
        // Only the choice losing the highlight and the one gaining it are repainted.
        if (current != previous) {
            mark[current] = mark[previous] = true;
            pending = true;
            previous = current;
        }
    }

    // The rectangle, offset and width must match those of DRW_BOX. The area becomes plain
    // background; what was there before is not put back.
    FILL_BOX(top, bottom, left, right, 3, 2, scr.text_background_color);
    memory.last_current = current;
}

} // namespace

void OPTDLG(int16 mode, int16 top_row, std::string_view title, int16 title_color, int16 n,
            const std::string_view* texts, uint8* flags) {
    option_dialog(Look::plain, optdlg_memory, mode, top_row, title, title_color, n, texts, flags);
}

void OPTDLG2(int16 mode, int16 top_row, std::string_view title, int16 title_color, int16 n,
             const std::string_view* texts, uint8* flags) {
    option_dialog(Look::embossed, optdlg2_memory, mode, top_row, title, title_color, n, texts,
                  flags);
}
