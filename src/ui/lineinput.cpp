// Line input and timed line display.
#include "ui/lineinput.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/fixed_text.h"

namespace {

// The saved pixels of the cursor's cell area (the cell below the character, grown by 1 pixel:
// 10 x 18 pixels at 640 x 480).
constexpr int cursor_save_capacity = 2048;
// There is one buffer, so one cursor mark can be restored at a time. scr.cursor_save_size tells
// how many bytes are valid; 0 means nothing was saved.
uint8 cursor_save[cursor_save_capacity];

// Reports the failed allocation and then ends the program, so callers use their image buffer
// afterwards without another check.
[[noreturn]] void fatal(std::string_view tag, std::string_view line, int16 status) {
    ERR_ALLOC(tag, status);
    stop_with_lines(&line, 1);
}

// The pixel rectangle of the cursor's cell area.
void cursor_cell(int16 row, int16 column, int16 position, int16& y1, int16& y2, int16& x1,
                 int16& x2) {
    // Positions count from 1, so position 1 is the cell at column itself.
    int16 c = static_cast<int16>(column + position - 1);
    CELL2PIX(static_cast<int16>(row + 1), static_cast<int16>(row + 1), c, c, 1, y1, y2, x1, x2);
}

} // namespace

// ---------------------------------------------------------------------------- cursor
void CURSKILL(int16 row, int16 column, int16 position) {
    // Drops the mark without touching the screen. EDITLINE depends on this for its first CURSOR
    // call, since a mark left behind by an Esc exit may belong to another field.
    if (position < 1) {
        ui.cursor_shown = false;
        return;
    }
    if (!ui.cursor_shown) return;
    if (scr.cursor_save_size > 0 && scr.cursor_save_size <= cursor_save_capacity) {
        int16 status = 0;
        // put_image gets its pixels from an image buffer, so the saved bytes are copied into a
        // temporary one first.
        plat::ImageBuffer image = plat::alloc_image(scr.cursor_save_size, status);
        if (!image) fatal("CURSKILL", " CURSKILL", status);
        std::memcpy(image.data(), cursor_save, static_cast<size_t>(scr.cursor_save_size));
        int16 y1, y2, x1, x2;
        cursor_cell(row, column, position, y1, y2, x1, x2);
        MOUSE_HIDE();
        plat::put_image(x1, y1, image.data(), plat::put_copy);
        MOUSE_SHOW();
    }
    ui.cursor_shown = false;
}

void CURSOR(int16 row, int16 column, int16 new_position, int16 old_position) {
    // The old mark must go before the new area is saved. The areas of neighbouring cells overlap
    // by their one-pixel margin, so the save could otherwise pick up part of the old mark.
    CURSKILL(row, column, old_position);
    if (new_position < 1) return;

    // Save the cell area.
    int16 y1, y2, x1, x2;
    cursor_cell(row, column, new_position, y1, y2, x1, x2);
    int32 size = plat::image_size(x1, y1, x2, y2);
    int16 status = 0;
    plat::ImageBuffer image = plat::alloc_image(size, status);
    if (!image) fatal("CURSOR", " CURSOR", status);
    // The pointer stays hidden until the mark is drawn, which keeps it out of the saved pixels.
    MOUSE_HIDE();
    plat::get_image(x1, y1, x2, y2, image.data());
    if (size <= cursor_save_capacity) {
        std::memcpy(cursor_save, image.data(), static_cast<size_t>(size));
        scr.cursor_save_size = size;
    } else {
        scr.cursor_save_size = 0; // cannot happen with 8 x 16 cells
    }
    // The pixels are in cursor_save now, so the temporary buffer is given up before drawing.
    image = {};
    ui.cursor_shown = true;

    // The mark: one line under the character (overwrite), two in insert mode.
    int16 c = static_cast<int16>(column + new_position - 1);
    int16 previous = plat::get_color();
    // With 16-pixel rows the lines lie at offsets 15 and 16 in insert mode, and at 15 alone in
    // overwrite mode.
    if (ui.insert_mode) {
        UNDERLIN(row, c, c, static_cast<int16>(scr.row_height - 1), 0, scr.insert_cursor_color);
        UNDERLIN(row, c, c, scr.row_height, 0, scr.insert_cursor_color);
    } else {
        UNDERLIN(row, c, c, static_cast<int16>(scr.row_height - 1), 0, scr.cursor_color);
    }
    plat::set_color(previous);
    MOUSE_SHOW();
}

// ---------------------------------------------------------------------------- EDITLINE
namespace {

// The frame colours are shared fields of scr, so both are swapped for this one drawing and then
// put back. EDITLINE also uses this to erase the frame, by drawing it in the background colour.
void frame_in(int16 row, int16 column, int16 length, int16 color) {
    int16 top_left = scr.top_left_line_color;
    int16 bottom_right = scr.bottom_right_line_color;
    scr.top_left_line_color = color;
    scr.bottom_right_line_color = color;
    DRW_FRAM(row, row, column, static_cast<int16>(column + length - 1), 2, 1);
    scr.top_left_line_color = top_left;
    scr.bottom_right_line_color = bottom_right;
}

} // namespace

// Edits a private copy of the text: p is the cursor position, t the trimmed length and L the field
// length. Leaving the loop by break stores the copy, removes the mark and erases the frame; the
// return statements inside the loop skip all of that.
void EDITLINE(int16& length, int16 row, int16 column, int16 frame_color, int16& exit_key,
              int16& mode, int16& text_length, char* text, std::size_t text_size) {
    if (length <= 0) return;
    if (length > edit_max_length) length = edit_max_length;
    const int L = length;

    // The internal field.
    Text<edit_field_size> field;
    field.blank();
    // Text shorter than the field leaves blanks behind it, and NULs become blanks so that the
    // trimmed length is right.
    std::memcpy(field.c, text, std::min<std::size_t>(text_size, edit_field_size));
    field.nul_to_blank();
    int t = static_cast<int>(field.trimmed());

    // The cursor position.
    const int16 length_in = text_length;
    // The incoming length is kept because text_length is overwritten at the end. With mode 2 and
    // "HELLO" of length 5 the cursor starts at 6; a mode above that length starts it at 1.
    int p = (mode >= 2 && mode <= length_in) ? t + 1 : 1;
    // L + 1 is the place just behind the field, where the cursor may stand after a full line.
    p = std::min(p, L + 1);
    // From here on mode is the outgoing mouse flag.
    mode = 0;

    // Frame and field.
    frame_in(row, column, length, frame_color);
    auto write_field = [&]() {
        // Writes all L characters, blanks included, so that deleted characters vanish from the
        // screen.
        PUTTEXT(row, column, plat::get_text_color(), field.sub(1, static_cast<size_t>(L)));
    };
    write_field();

    const KeyTable& keys = menu.keys;
    // Position 0 makes the first CURSOR call forget an earlier mark instead of restoring its
    // pixels here.
    int old_p = 0;
    bool redraw_cursor = true;
    for (;;) {
        // The loop keeps polling while nothing happens, so the mark is redrawn only after a
        // change.
        if (redraw_cursor) {
            CURSOR(row, column, static_cast<int16>(p), static_cast<int16>(old_p));
            old_p = p;
            redraw_cursor = false;
        }
        int16 code, kind;
        GET_EVENT(code, kind);

        if (kind == 1) {
            if (code == keys.esc) {
                exit_key = code;
                return; // text, length, frame and cursor mark stay as they are
            }
            // These keys accept the text; the caller learns from exit_key which one it was.
            if (code == keys.enter || code == keys.tab || code == keys.up || code == keys.down ||
                code == 3 || code == keys.pgup || code == keys.pgdn) {
                exit_key = code;
                break;
            }
            bool function_key = false;
            for (int i = 1; i <= 12; ++i)
                if (code == keys.f[i]) function_key = true;
            if (function_key) {
                exit_key = code;
                break;
            }
            bool changed = false;
            int before = p;
            if (code == keys.backspace) {
                if (p >= 2) {
                    // Closes the gap from the left: "ABCD" with the cursor at 3 becomes "ACD" with
                    // the cursor at 2. At L + 1 the loop does not run and only the last character
                    // is blanked.
                    for (int i = p; i <= L; ++i)
                        field.at1(static_cast<size_t>(i - 1)) = field.at1(static_cast<size_t>(i));
                    field.at1(static_cast<size_t>(L)) = ' ';
                    --p;
                    changed = true;
                }
            } else if (code == keys.del) {
                if (p <= L) {
                    // Pulls the rest one place left over the character at the cursor, which itself
                    // stays where it is.
                    for (int i = p; i < L; ++i)
                        field.at1(static_cast<size_t>(i)) = field.at1(static_cast<size_t>(i + 1));
                    field.at1(static_cast<size_t>(L)) = ' ';
                    changed = true;
                }
            } else if (code == keys.home) {
                p = 1;
            } else if (code == keys.end) {
                // The trimmed length covers the whole internal field and can exceed L when longer
                // text was passed in, hence the limit.
                p = std::min(t + 1, L + 1);
            } else if (code == keys.left) {
                if (p >= 2) --p;
            } else if (code == keys.right) {
                if (p <= t) ++p;
            } else if (code == keys.ins) {
                // The cursor does not move, but the mark looks different in the other mode and has
                // to be redrawn.
                ui.insert_mode = !ui.insert_mode;
                redraw_cursor = true;
            }
            if (changed) {
                write_field();
                t = static_cast<int>(field.trimmed());
                redraw_cursor = true;
            }
            if (p != before) redraw_cursor = true;
            continue;
        }

        if (kind == 0 && code >= 0) {
            // Behind the last place a typed character is ignored, in both modes.
            if (p > L) continue;
            // Runs from the right so that each character is copied before it is overwritten; the
            // last one drops out. With L = 5, typing X at 2 turns "ABCDE" into "AXBCD".
            if (ui.insert_mode)
                for (int i = L; i > p; --i)
                    field.at1(static_cast<size_t>(i)) = field.at1(static_cast<size_t>(i - 1));
            field.at1(static_cast<size_t>(p)) = static_cast<char>(code);
            ++p;
            write_field();
            t = static_cast<int>(field.trimmed());
            redraw_cursor = true;
            continue;
        }

        // No key: the mouse.
        if (scr.right_releases >= 1) {
            // Unlike the Esc key, a right click still stores the edited text although exit_key
            // reports Esc; mode 1 tells the two apart.
            mode = 1;
            exit_key = keys.esc;
            break;
        }
        if (!(ui.left_down || scr.left_releases >= 1)) continue;
        // Must come before the field tests, so that a click on a menu title leaves the caller's
        // text alone. The flag in mode stays 0.
        if (MENU_HIT() > 0) {
            exit_key = keys.esc;
            return; // as for the Esc key
        }
        // The range uses the length passed in, while the target stops just behind the present
        // text. With column 10, length 8 and t = 5, a click in column 17 gives min(17, 15) - 10 +
        // 1 = 6.
        if (scr.left_row == row && scr.left_column >= column &&
            scr.left_column <= column + length_in) {
            int np = std::min<int>(scr.left_column, column + t) - column + 1;
            if (np != p) {
                p = np;
                redraw_cursor = true;
            }
            continue;
        }
        // A left click elsewhere accepts the text, and -1 tells the caller that no key was
        // pressed.
        mode = 1;
        exit_key = -1;
        break;
    }

    // Finish.
    t = std::min(t, L);
    std::string_view edited = field.sub(1, static_cast<size_t>(L));
    std::size_t n = std::min(text_size, edited.size());
    std::memcpy(text, edited.data(), n);
    // Whatever lies beyond the field is blanked: a 128-character text edited with L = 80 loses
    // positions 81 to 128.
    if (text_size > n) std::memset(text + n, ' ', text_size - n);
    text_length = static_cast<int16>(t);
    CURSKILL(row, column, static_cast<int16>(old_p)); // where the mark was drawn (= p)
    frame_in(row, column, length, scr.text_background_color);
}

// ---------------------------------------------------------------------------- DLINE
void DLINE(int16 row, int16 column, int16 color, double seconds, std::string_view text) {
    if (row < 1 || row > scr.text_rows) row = 1;
    if (column < 1 || column > scr.text_columns - 1) column = 2;
    // Hundredths of a second, cut to a whole number: 1.5 gives 150, and less than 0.01 gives 0,
    // which leaves the text standing.
    int32 h = static_cast<int32>(seconds * 100);
    std::string_view trimmed = text;
    trimmed = trim_right(trimmed);

    // Save the cells the text covers.
    plat::ImageBuffer image;
    int16 y1 = 0, y2 = 0, x1 = 0, x2 = 0;
    // With 80 columns, 20 characters from column 70 would end at 89, so the save stops at 79.
    int16 last = static_cast<int16>(
        std::min<int>(column + static_cast<int>(trimmed.size()) - 1, scr.text_columns - 1));
    // Blank text puts last before column, so nothing is saved and only the wait remains.
    if (h > 0 && last >= column) {
        CELL2PIX(row, row, column, last, 0, y1, y2, x1, x2);
        int16 status = 0;
        image = plat::alloc_image(plat::image_size(x1, y1, x2, y2), status);
        if (!image) fatal("DLINE", " DLINE ", status);
        MOUSE_HIDE();
        plat::get_image(x1, y1, x2, y2, image.data());
    }

    // The text, kept left of the last two columns.
    if (!trimmed.empty()) {
        int n = static_cast<int>(trimmed.size());
        // In the same example n becomes 80 - 70 - 1 = 9, filling columns 70 to 78, inside the
        // saved area. At least one character is shown.
        if (column + n - 1 > scr.text_columns - 2) n = std::max(scr.text_columns - column - 1, 1);
        MOUSE_HIDE();
        // The message colour is temporary; EDITLINE, for one, writes its field in the current text
        // colour.
        int16 previous = plat::get_text_color();
        PUTTXT0(row, column, color, trimmed.substr(0, static_cast<size_t>(n)));
        plat::set_text_color(previous);
        MOUSE_SHOW();
    }

    // Wait, then put the cells back.
    if (h > 0) {
        int16 status = 0;
        WAIT_FOR(h, 0, status);
        if (image) {
            // The pointer was shown during the wait, so it is hidden again before the pixels go
            // back.
            MOUSE_HIDE();
            plat::put_image(x1, y1, image.data(), plat::put_copy);
            MOUSE_SHOW();
        }
    }
}
