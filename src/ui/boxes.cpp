// Message boxes, question boxes and choice boxes.
#include "ui/boxes.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/fixed_text.h"
#include "ui/savedarea.h"

namespace {

// The distance from a message box's text rectangle to its border. The same value goes to DRW_BOX
// and, with the border width added, into the extent that save_msgbox_area saves, so the two must
// change together or a strip of the frame is left on the screen. draw_grid works out its own,
// larger offset.
int16 box_frame_offset() {
    return scr.menu_border_offset + scr.menu_text_highlight_offset + scr.menu_text_highlight_width;
}

// Reads the state left by the latest event. left_down says the button is held, the two release
// fields are counts, so a quick click still shows after the button is up.
bool mouse_activity() {
    return ui.left_down || scr.left_releases >= 1 || scr.right_releases >= 1;
}

// Rows of a box of `rows_below` rows after `n` lines, placed as the OK box is: at least at
// work_first_row, moved up when it passes work_last_row; when it still does not fit, n is
// reduced so that the last line is at work_last_row. n only ever shrinks: the caller's array
// has no more lines than it said.
void place_rows(int16 row, int16 rows_below, int16& n, int16& top, int16& bottom) {
    // The box takes n + rows_below + 1 rows, because bottom is itself a row of the box. With work
    // rows 2 to 24, row 20, n = 6 and rows_below = 1, bottom is 27, three too far, so top becomes
    // 17 and bottom 24.
    top = std::max(row, scr.work_first_row);
    bottom = static_cast<int16>(top + n + rows_below);
    if (bottom > scr.work_last_row) {
        top = static_cast<int16>(
            std::max<int>(top - (bottom - scr.work_last_row), scr.work_first_row));
        bottom = static_cast<int16>(top + n + rows_below);
        if (bottom > scr.work_last_row && n > 0) {
            n = static_cast<int16>(std::clamp<int>(scr.work_last_row - top + 1, 0, n));
            bottom = static_cast<int16>(top + n + rows_below);
        }
    }
}

// Columns of a box of width w from the given left column, shifted into the work area.
void place_columns(int16 column, int16 w, int16& left, int16& right) {
    // With work columns 1 to 80, column 70 and w = 20, right would be 89, so the box moves nine
    // columns left to 61..80.
    left = column;
    right = static_cast<int16>(left + w - 1);
    if (right > scr.work_last_column) {
        left = static_cast<int16>(left - (right - scr.work_last_column));
        right = scr.work_last_column;
    }
    // Reached by a box wider than the work area, or one asked for too far left. Width is kept here
    // by moving right along with left; the min at the end then cuts off what still passes the last
    // column.
    if (left < scr.work_first_column) {
        right = static_cast<int16>(right + (scr.work_first_column - left));
        left = scr.work_first_column;
    }
    right = std::min(right, scr.work_last_column);
}

// Saves the covered area of a message box: its text rectangle grown by the frame, into a buffer
// of exactly its image size, and notes the rectangle in the screen record. Returns false (status
// set) when the buffer cannot be had.
bool save_msgbox_area(int16 top, int16 bottom, int16 left, int16 right, SavedArea& area,
                      int16& status) {
    // The border lies outside the frame offset, so its width has to be part of the saved extent.
    const int16 extent = static_cast<int16>(box_frame_offset() + scr.menu_border_width);
    const bool saved = save_area(top, bottom, left, right, extent, area, status);
    scr.msgbox_x1 = area.x1;
    scr.msgbox_y1 = area.y1;
    scr.msgbox_x2 = area.x2;
    scr.msgbox_y2 = area.y2;
    const int32 size = plat::image_size(area.x1, area.y1, area.x2, area.y2);
    scr.msgbox_size = size;
    // A high-water mark: it only grows here, while msgbox_size goes back to 0 when the box is
    // removed.
    scr.msgbox_largest = std::max(scr.msgbox_largest, size);
    return saved;
}

// A message box leaves the screen as it found it; without a saved area the screen stays as
// the box left it.
void restore_msgbox_area(SavedArea& area) {
    restore_area(area, false);
    scr.msgbox_size = 0;
}

} // namespace

// ---------------------------------------------------------------------------- OKBOX
void OKBOX(int16 row, int16 column, int16 n, const Text<132>* lines, int16 beep) {
    // The upper limit also protects the report array below, which has room for max_box_lines texts
    // and one heading.
    if (n < 0) n = 0;
    if (n > max_box_lines) n = max_box_lines;
    // Kept before place_rows can shrink n, so that the error report lists the lines that would not
    // have fitted on the screen too.
    const int16 all_lines = n;
    // Width.
    int16 w = 0;
    for (int i = 0; i < n; ++i) w = std::max<int16>(w, static_cast<int16>(lines[i].trimmed()));
    // The upper limit comes first and the lower one last, so that a box with no lines or only
    // blank ones still has one column and right is never left of left.
    w = std::min<int16>(w, static_cast<int16>(scr.work_last_column - scr.work_first_column + 1));
    w = std::max<int16>(w, 1);
    // Placement.
    int16 top, bottom, left, right;
    place_rows(row, 1, n, top, bottom);
    place_columns(column, w, left, right);
    // Frame geometry.
    int16 o = box_frame_offset();

    // Save the covered area. A box opened while another is up saves too, so that it never
    //    restores from a buffer that is no longer there.
    SavedArea area;
    int16 status = 0;
    if (!save_msgbox_area(top, bottom, left, right, area, status)) {
        ERR_ALLOC("OKBOX #2", status);
        // The views point into the caller's lines, so nothing is copied. Slot 0 is the heading,
        // which is why line i goes to slot i + 1 and the count passed on is all_lines + 1.
        std::string_view report[max_box_lines + 1];
        report[0] = " Messages were:";
        for (int i = 0; i < all_lines; ++i) {
            std::string_view text = lines[i].trim();
            report[i + 1] = text.substr(0, std::min<size_t>(text.size(), 79));
        }
        stop_with_lines(report, all_lines + 1);
    }

    // The box.
    DRW_BOX(top, bottom, left, right, o, scr.menu_border_width);
    // The lines, centred; a line wider than the box is cut at the box's edge.
    for (int i = 0; i < n; ++i) {
        std::string_view text = lines[i].trim();
        int16 length = static_cast<int16>(text.size());
        // With left = 10, right = 29 and a length of 7, this gives 10 + (19 - 7) / 2 = 16. A line
        // exactly as wide as the box gives -1 / 2, which C++ rounds to 0, so it starts at left.
        int16 c = static_cast<int16>(left + ((right - left) - length) / 2);
        if (length > w) {
            text = text.substr(0, static_cast<size_t>(w));
            c = left;
        }
        if (!text.empty()) PUTTEXT(static_cast<int16>(top + i), c, scr.text_foreground_color, text);
    }
    // The button.
    int16 button_row = static_cast<int16>(top + n + 1);
    int16 button_column = static_cast<int16>(left + (w - 4) / 2);
    ui.msgbox_shown = true;
    if (beep == 1) BEEP();
    BTN_ON(button_row, button_column, 4, " OK ");
    MOUSE_SHOW();

    // Wait for OK.
    const KeyTable& keys = menu.keys;
    int16 code, kind;
    GET_EVENT(code, kind);
    for (;;) {
        GET_EVENT(code, kind);
        // Kind 1 marks the keys that are compared with the key table. Anything else counts only as
        // a mouse event, so typed letters do not close the box.
        if (kind != 1 && (!ui.USE_MAUS || !mouse_activity())) continue;
        if ((kind == 1 && (code == keys.esc || code == keys.enter)) ||
            (ui.USE_MAUS && scr.right_releases >= 1))
            break;
        if (!ui.USE_MAUS) continue;
        if (ui.left_down || scr.left_presses >= 1 || scr.left_releases >= 1) {
            // The menu titles are asked before the button. A click that hits neither leaves the
            // box open and the loop waits on.
            if (MENU_HIT() > 0) break;
            if (scr.left_row == button_row && scr.left_column >= button_column &&
                scr.left_column <= button_column + 3)
                break;
        }
    }

    restore_msgbox_area(area);
    ui.msgbox_shown = false;
}

// ---------------------------------------------------------------------------- YNBOX
void YNBOX(int16 row, int16 column, int16 text_color, int16 box_color, std::string_view question,
           int16 beep, int16& answer) {
    // The width: the question or the two buttons, whichever is wider, within the work area.
    answer = -1;
    std::string_view q = question;
    q = trim_right(q);
    const std::string_view text1 = mtext.no_word.trim();
    const std::string_view text2 = mtext.yes_word.trim();
    int16 w = std::max<int16>(static_cast<int16>(q.size()),
                              static_cast<int16>(text1.size() + text2.size() + 7));
    w = std::min<int16>(w, static_cast<int16>(scr.work_last_column - scr.work_first_column + 1));
    // Placement: question, an empty row, the buttons.
    int16 lines = 1;
    int16 top, bottom, left, right;
    place_rows(row, 2, lines, top, bottom);
    place_columns(column, w, left, right);
    int16 o = box_frame_offset();

    // Save the covered area.
    SavedArea area;
    int16 status = 0;
    if (!save_msgbox_area(top, bottom, left, right, area, status)) {
        ERR_ALLOC("YNBOX #2", status);
        return;
    }

    // The box in the caller's colour and the question.
    DRW_BOX(top, bottom, left, right, o, scr.menu_border_width, box_color);
    if (!q.empty()) PUTTEXT(top, left, text_color, q.substr(0, static_cast<size_t>(w)));

    // The buttons: " text " each, with a hot-key mark under the first letter.
    const int16 button_row = static_cast<int16>(top + 2);
    std::string label[3];
    label[1] = " " + std::string(text1) + " ";
    label[2] = " " + std::string(text2) + " ";
    int16 length[3] = {0, static_cast<int16>(text1.size() + 2),
                       static_cast<int16>(text2.size() + 2)};
    int16 g = static_cast<int16>((w - (length[1] + length[2] + 3)) / 2);
    int16 start[3];
    start[1] = static_cast<int16>(left + g);
    start[2] = static_cast<int16>(start[1] + length[1] + 3);
    auto mark = [&](int b) {
        MOUSE_HIDE();
        UNDERLIN(static_cast<int16>(button_row + 1), static_cast<int16>(start[b] + 1),
                 static_cast<int16>(start[b] + 1), -2, 0, scr.text_foreground_color);
        MOUSE_SHOW();
    };
    for (int b = 1; b <= 2; ++b) {
        PUTTEXT(button_row, start[b], scr.text_foreground_color, label[b]);
        mark(b);
    }

    // The box is up: the bell when asked for, the focus on the first button.
    ui.msgbox_shown = true;
    if (beep == 1) BEEP();
    int focus = 1;
    int drawn = 0;

    // Keys and clicks until a button is chosen.
    const KeyTable& keys = menu.keys;
    auto move_focus = [&](int to) {
        if (to == focus) return;
        // The button's frame is erased in the box's own colour.
        BTN_OFF(button_row, start[focus], length[focus], label[focus], scr.text_foreground_color,
                box_color);
        mark(focus);
        focus = to;
    };
    for (;;) {
        if (drawn != focus) {
            BTN_ON(button_row, start[focus], length[focus], label[focus]);
            mark(focus);
            drawn = focus;
        }
        int16 code, kind;
        if (ui.USE_MAUS) {
            GET_EVENT(code, kind);
            if (MENU_HIT() > 0) {
                answer = -1;
                break;
            }
        } else {
            KEY_READ(code, kind);
        }
        if (kind == 1 || (ui.USE_MAUS && mouse_activity())) {
            if ((kind == 1 && code == keys.esc) || (ui.USE_MAUS && scr.right_releases >= 1)) {
                answer = -1;
                break;
            }
            if (kind == 1 && code == keys.enter) {
                answer = focus == 2 ? 1 : 0;
                break;
            }
            if (kind == 1 && code == keys.left) {
                move_focus(focus == 1 ? 2 : 1);
                continue;
            }
            if (kind == 1 && (code == keys.right || code == keys.tab)) {
                move_focus(focus == 2 ? 1 : 2);
                continue;
            }
            if (ui.USE_MAUS && (ui.left_down || scr.left_releases >= 1) &&
                scr.left_row == button_row) {
                int hit = 0;
                for (int b = 1; b <= 2; ++b)
                    if (scr.left_column >= start[b] && scr.left_column <= start[b] + length[b] - 1)
                        hit = b;
                if (hit > 0) {
                    move_focus(hit);
                    if (scr.left_releases >= 1) {
                        answer = hit == 2 ? 1 : 0;
                        break;
                    }
                }
            }
            continue;
        }
        if (kind == 0) {
            int16 c = code;
            if (c >= 98 && c <= 122) c = static_cast<int16>(c - 32);
            if (!text1.empty() && c == static_cast<unsigned char>(text1[0])) {
                answer = 0;
                break;
            }
            if (!text2.empty() && c == static_cast<unsigned char>(text2[0])) {
                answer = 1;
                break;
            }
        }
    }

    // Remove the box.
    FILL_BOX(top, bottom, left, right, o, scr.menu_border_width, box_color);
    restore_msgbox_area(area);
    ui.msgbox_shown = false;
}

// ---------------------------------------------------------------------------- grid boxes
void IDX2CELL(int16 index, int16 cell_width, int16 per_row, int16 origin_row, int16 origin_column,
              int16& row, int16& column) {
    // Index 5 with cells of 10 columns, 3 to a row and origin (4, 9) gives row 4 + 4 / 3 + 1 = 6
    // and column (4 % 3) * 10 + 9 + 1 = 20. The limit of 1 prevents a division by zero.
    if (per_row < 1) per_row = 1;
    row = static_cast<int16>(origin_row + (index - 1) / per_row + 1);
    column = static_cast<int16>(((index - 1) % per_row) * cell_width + origin_column + 1);
}

// The inverse of IDX2CELL: (6, 20) in that grid gives 3 + 10 / 10 + 1 = 5. Positions are not
// checked: column 40 in row 6 gives 7, which really lies in row 7, and the gap after an entry
// counts as that entry. Callers must turn the index back into a cell and compare, as CHOOSE does.
int16 CELL2IDX(int16 row, int16 column, int16 cell_width, int16 per_row, int16 origin_row,
               int16 origin_column) {
    if (per_row < 1) per_row = 1;
    if (cell_width < 1) cell_width = 1;
    return static_cast<int16>((row - origin_row - 1) * per_row +
                              (column - origin_column - 1) / cell_width + 1);
}

namespace {

// A titled grid box as its caller asks for it.
struct GridBox {
    int16 top_row, column, anchoring; // anchoring: see DRW2TBOX
    int16 n, per_row;
    int16 entry_color, box_color, highlight_color, title_color;
    std::string_view title;
    const std::string_view* entries;
    int16 entry_width; // below 1: the longest trimmed entry
    int16 selected;    // drawn highlighted and framed (0: none)
};

// Where the box went: its first row and left column, the entries shown (fewer when the work area
// has too few rows), to a row, and the entry width taken. Drawn is false when the covered area
// could not be saved (nothing is drawn then).
struct GridLayout {
    bool drawn = false;
    int16 top = 0, left = 0, per_row = 1, n = 0, entry_width = 0;
};

GridLayout draw_grid(const GridBox& box, uint8* save) {
    GridLayout g;
    int16 n = std::max<int16>(box.n, 0);
    int16 k = box.per_row;
    if (k < 1 || k > scr.text_columns / 2) k = 1;
    int16 ew = box.entry_width;
    if (ew < 1) {
        int16 longest = 0;
        for (int i = 0; i < n; ++i)
            longest =
                std::max<int16>(longest, static_cast<int16>(trim_right(box.entries[i]).size()));
        ew = longest;
    }
    g.entry_width = ew;
    const std::string_view t = trim_right(box.title);

    // Size and rows.
    int16 w = std::max<int16>(static_cast<int16>(k * (ew + 1)), static_cast<int16>(t.size()));
    int16 top = std::max(box.top_row, scr.work_first_row);
    if (top + n / k + 2 > scr.work_last_row) {
        int excess = top + n / k + 2 - scr.work_last_row;
        top = static_cast<int16>(std::max<int>(top - excess, scr.work_first_row));
        if (top + n / k + 2 > scr.work_last_row)
            n = static_cast<int16>(
                std::clamp<int>((scr.work_last_row - top - 2) * k + k - 1, 0, n));
    }
    int16 bottom = static_cast<int16>(top + (n + k - 1) / k);

    // Horizontal anchoring, then into the work area.
    int16 left;
    if (box.anchoring == 0)
        left = static_cast<int16>(box.column - w / 2);
    else if (box.anchoring < 0)
        left = box.column;
    else
        left = static_cast<int16>(box.column - w + 1); // positive: the column is the right edge
    int16 right;
    place_columns(left, w, left, right);

    // Geometry.
    int16 th = static_cast<int16>(scr.row_height / 3);
    int16 o = static_cast<int16>(th + scr.menu_border_offset + scr.menu_text_highlight_offset +
                                 scr.menu_text_highlight_width + 1);
    int16 extent = static_cast<int16>(o + scr.menu_border_width);

    g.top = top;
    g.left = left;
    g.per_row = k;
    g.n = n;

    // Save the covered area into the caller's array.
    if (!ui.textbox_shown) {
        int16 y1, y2, x1, x2;
        CELL2PIX(top, bottom, left, right, extent, y1, y2, x1, x2);
        int32 size = plat::image_size(x1, y1, x2, y2);
        scr.textbox_largest = std::max(scr.textbox_largest, size);
        if (size > scr.textbox_capacity || save == nullptr) {
            ERR_ALLOC("DRW2TBOX #1", status::special);
            return g;
        }
        int16 status = 0;
        plat::ImageBuffer image = plat::alloc_image(size, status);
        if (!image) {
            ERR_ALLOC("DRW2TBOX #2", status);
            return g;
        }
        MOUSE_HIDE();
        plat::get_image(x1, y1, x2, y2, image.data());
        MOUSE_SHOW();
        std::memcpy(save, image.data(), static_cast<size_t>(size));
        scr.textbox_x1 = x1;
        scr.textbox_y1 = y1;
        scr.textbox_x2 = x2;
        scr.textbox_y2 = y2;
        scr.textbox_size = size;
    }

    // The box in the box colour.
    DRW_BOX(top, bottom, left, right, o, scr.menu_border_width, box.box_color);

    // The title, lifted t + 1 pixels into the frame's upper part.
    if (!t.empty()) {
        PUTTEXT(top, left, box.title_color, t);
        int16 last = std::min<int16>(static_cast<int16>(left + t.size() - 1), scr.text_columns);
        int16 y1, y2, x1, x2;
        CELL2PIX(top, top, left, last, 0, y1, y2, x1, x2);
        int16 status = 0;
        plat::ImageBuffer image = plat::alloc_image(plat::image_size(x1, y1, x2, y2), status);
        if (image) {
            MOUSE_HIDE();
            plat::get_image(x1, y1, x2, y2, image.data());
            PUTTEXT(top, left, box.title_color, std::string(t.size(), ' '));
            MOUSE_HIDE();
            plat::put_image(x1, static_cast<int16>(std::max<int>(y1 - (th + 1), 0)), image.data(),
                            plat::put_copy);
            MOUSE_SHOW();
        }
    }

    // The groove under the title.
    MOUSE_HIDE();
    const int16 hlo = scr.menu_text_highlight_offset;
    SEPLINE(static_cast<int16>(top + 1), left, right, static_cast<int16>(o - hlo),
            static_cast<int16>(o + hlo), static_cast<int16>(2 - (th + 1)), scr.top_left_line_color);
    SEPLINE(static_cast<int16>(top + 1), left, right, static_cast<int16>(o + hlo),
            static_cast<int16>(o - hlo), static_cast<int16>(1 - (th + 1)),
            scr.bottom_right_line_color);
    MOUSE_SHOW();

    // The entries.
    const int16 cell = static_cast<int16>(ew + 1);
    for (int i = 1; i <= n; ++i) {
        int16 r, c;
        IDX2CELL(static_cast<int16>(i), cell, k, top, static_cast<int16>(left - 1), r, c);
        std::string text(box.entries[i - 1].substr(0, static_cast<size_t>(ew)));
        text.resize(static_cast<size_t>(ew), ' ');
        if (ew > 0) PUTTEXT(r, c, i == box.selected ? box.highlight_color : box.entry_color, text);
        if (i == box.selected)
            DRW_FRAM(r, r, c, static_cast<int16>(c + ew), hlo, scr.menu_text_highlight_width);
    }

    ui.textbox_shown = true;
    g.drawn = true;
    return g;
}

} // namespace

void DRW2TBOX(int16 top_row, int16& column, int16 anchoring, int16 n, int16 per_row,
              int16 entry_color, int16 box_color, int16 highlight_color, int16 title_color,
              std::string_view title, const std::string_view* entries, int16& entry_width,
              int16 selected, uint8* save) {
    const GridLayout g =
        draw_grid({top_row, column, anchoring, n, per_row, entry_color, box_color, highlight_color,
                   title_color, title, entries, entry_width, selected},
                  save);
    column = g.left;
    entry_width = g.entry_width;
}

void CLR_TBOX(uint8* save) {
    // Makes a second call harmless. save must be the array the box was drawn with, since the size
    // and rectangle in the screen record describe its contents.
    if (!ui.textbox_shown) return;
    if (scr.textbox_size > 0 && save != nullptr) {
        int16 status = 0;
        plat::ImageBuffer image = plat::alloc_image(scr.textbox_size, status);
        if (!image) {
            ERR_ALLOC("CLR_TBOX", status);
        } else {
            std::memcpy(image.data(), save, static_cast<size_t>(scr.textbox_size));
            MOUSE_HIDE();
            plat::put_image(scr.textbox_x1, scr.textbox_y1, image.data(), plat::put_copy);
            MOUSE_SHOW();
        }
    }
    // Cleared even when the pixels could not be put back, so that the next grid box saves its own
    // background.
    ui.textbox_shown = false;
}

// ---------------------------------------------------------------------------- CHOOSE
void CHOOSE(int16 top_row, int16 column, int16 anchoring, int16 entry_color, int16 box_color,
            int16 highlight_color, int16 title_color, std::string_view title, int16 n,
            int16& entry_width, const std::string_view* entries, int16 remove, int16& selection,
            uint8* save) {
    // As many entries per row as keep the box within the work area.
    int16 focus = 1;
    int16 per_row = static_cast<int16>(
        (top_row + n) / std::max<int>(scr.work_last_row - scr.work_first_row + 1, 1) + 1);
    const GridLayout g = draw_grid({top_row, column, anchoring, n, per_row, entry_color, box_color,
                                    highlight_color, title_color, title, entries, entry_width, 0},
                                   save);
    entry_width = g.entry_width;
    // The focus starts on the caller's selection, when there is one.
    if (selection >= 1 && selection <= n) focus = selection;
    selection = -1;
    if (!g.drawn) return;
    n = g.n;
    if (focus > n) focus = 1;
    if (n < 1) {
        if (remove) CLR_TBOX(save);
        return;
    }
    const int16 ew = entry_width;
    const int16 cell = static_cast<int16>(ew + 1);
    const int16 origin_row = g.top;
    const int16 origin_column = static_cast<int16>(g.left - 1);
    auto entry_text = [&](int i) {
        std::string text(entries[i - 1].substr(0, static_cast<size_t>(ew)));
        text.resize(static_cast<size_t>(ew), ' ');
        return text;
    };
    auto draw = [&](int i, bool on) {
        int16 r, c;
        IDX2CELL(static_cast<int16>(i), cell, g.per_row, origin_row, origin_column, r, c);
        if (on)
            BTN_ON(r, c, ew, entry_text(i), highlight_color);
        else // the button's frame is erased in the box's own colour
            BTN_OFF(r, c, ew, entry_text(i), entry_color, box_color);
    };

    // Keys and clicks move the focus until an entry is taken or the box is left.
    const KeyTable& keys = menu.keys;
    int16 drawn = 0;
    for (;;) {
        if (drawn != focus) {
            draw(focus, true);
            drawn = focus;
        }
        int16 code, kind;
        GET_EVENT(code, kind);
        auto is_key = [&](uint8 k) { return kind == 1 && code == k; };
        auto move_to = [&](int16 to) {
            if (to == focus) return;
            draw(focus, false);
            focus = to;
        };
        if (is_key(keys.esc) || scr.right_releases >= 1) break;
        if (is_key(keys.enter)) {
            selection = focus;
            break;
        }
        if (is_key(keys.up) || is_key(keys.left)) {
            move_to(static_cast<int16>(focus > 1 ? focus - 1 : n));
            continue;
        }
        if (is_key(keys.down) || is_key(keys.right) || is_key(keys.tab)) {
            move_to(static_cast<int16>(focus < n ? focus + 1 : 1));
            continue;
        }
        if (ui.left_down || scr.left_releases >= 1) {
            if (MENU_HIT() > 0) break;
            int16 index =
                CELL2IDX(scr.left_row, scr.left_column, cell, g.per_row, origin_row, origin_column);
            if (index < 1 || index > n) continue;
            int16 r, c;
            IDX2CELL(index, cell, g.per_row, origin_row, origin_column, r, c);
            if (scr.left_row != r || scr.left_column < c || scr.left_column > c + ew - 1) continue;
            move_to(index);
            if (scr.left_releases >= 1) {
                selection = index;
                break;
            }
        }
    }
    if (remove) CLR_TBOX(save);
}
