// The menus: the menu bar and its pull-down menus.
#include "ui/menus.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// A one-pixel line in a colour (the caller hides the mouse).
void line(int16 x1, int16 y1, int16 x2, int16 y2, int16 color) {
    plat::set_color(color);
    plat::move_to(x1, y1);
    plat::line_to(x2, y2);
}

// PD_OPEN passes this offset to DRW_BOX and PD_CLOSE passes the same one to FILL_BOX, so the
// cleared area matches the drawn one. It counts the highlight's offset and width on top of the
// border's own offset.
int16 frame_offset() {
    return scr.menu_border_offset + scr.menu_text_highlight_offset + scr.menu_text_highlight_width;
}

// Maps a number outside 1..menu_count back into that range. The remainder of a negative number is
// negative in C++, hence the added count: with 5 menus, 0 gives (-1 + 5) % 5 + 1 = 5, and 6 gives
// 0 + 1 = 1. Without menus the answer is 1.
int16 wrap_menu(int v) {
    int count = menu.menu_count;
    if (count < 1) return 1;
    return static_cast<int16>(((v - 1) % count + count) % count + 1);
}

// The title under a text column on row 1, or -1.
int16 title_at(int16 column) {
    // The range is half open: a title at column 12 with length 4 covers columns 12 to 15. Blanks
    // between titles belong to no title and give -1.
    for (int m = 1; m <= menu.menu_count; ++m)
        if (scr.title_start[m] <= column && column < scr.title_start[m] + scr.title_length[m])
            return static_cast<int16>(m);
    return -1;
}

// The name is written from column 2, so a name of 8 characters covers columns 2 to 9. With a blank
// name the upper bound is 1 and no column matches.
bool on_program_name(int16 column) {
    return column >= 2 && column <= static_cast<int16>(mtext.program_name.trimmed()) + 1;
}

// The bounds are tested before the table is read, so callers may pass item 0, which stands for "no
// current item", or a row computed from a mouse position.
bool item_enabled(int m, int i) {
    return m >= 1 && m <= max_menus && i >= 1 && i <= max_items && ui.item_enabled[m][i];
}

// The pull-down's rows and columns have been stored by PD_OPEN.
bool pulldown_placed() {
    // Fails when nothing was laid out, and also for a menu without items: PD_OPEN then stores a
    // last row one above the first, and PD_CLOSE has nothing to fill.
    return menu.pulldown_first_row >= 1 && menu.pulldown_last_row >= menu.pulldown_first_row &&
           menu.pulldown_first_column >= 1 &&
           menu.pulldown_last_column >= menu.pulldown_first_column;
}

} // namespace

bool is_function_key(int16 code) {
    const KeyTable& k = menu.keys;
    for (int i = 1; i <= 12; ++i)
        if (code == k.f[i] || code == k.shift_f[i] || code == k.ctrl_f[i] || code == k.alt_f[i])
            return true;
    return false;
}

// ---------------------------------------------------------------------------- DRW_MBAR
void DRW_MBAR() {
    MOUSE_HIDE();
    // The program name.
    int16 n = static_cast<int16>(mtext.program_name.trimmed());
    PUTTEXT(1, 2, scr.program_name_color, mtext.program_name.sub(1, n));
    MOUSE_HIDE();

    // Its pixels into a buffer of exactly their image size.
    plat::ImageBuffer name_image;
    int16 y1 = 0, y2 = 0, x1 = 0, x2 = 0;
    // With a blank name there are no pixels to move, so the image step is skipped and the titles
    // start at column 4.
    if (n > 0) {
        CELL2PIX(1, 1, 2, static_cast<int16>(n + 1), 0, y1, y2, x1, x2);
        int16 status = 0;
        name_image = plat::alloc_image(plat::image_size(x1, y1, x2, y2), status);
        // Without the buffer the drawing stops after the plain name. The title positions below are
        // not computed, so title_start and title_length keep their former values.
        if (!name_image) {
            ERR_ALLOC("DRW_MBAR", status);
            MOUSE_SHOW();
            return;
        }
        MOUSE_HIDE();
        // The pixels must be read before the blanks are written over them, because this buffer is
        // then the source for the shifted name.
        plat::get_image(x1, y1, x2, y2, name_image.data());
        // Blank the columns and put the name back 1 pixel right and 3 pixels down.
        PUTTEXT(1, 2, scr.program_name_color, std::string(static_cast<size_t>(n), ' '));
        MOUSE_HIDE();
        plat::put_image(static_cast<int16>(x1 + 1), static_cast<int16>(y1 + 3), name_image.data(),
                        plat::put_copy);
    }
    // The name's frame.
    DRW_FRAM(1, 1, 2, static_cast<int16>(n + 1), 4, 2);

    // The titles behind the name.
    menu.first_title_column = static_cast<int8_t>(n + 4);
    mtext.work_line.blank();
    // A name of 8 characters ends in column 9, the frame of the titles begins in column 11 and the
    // first title in column 12.
    int16 column = static_cast<int16>(n + 4);
    // The titles are gathered in work_line at their screen columns and drawn with one PUTTEXT. The
    // positions stored on the way are what title_at, title_box and PD_OPEN work from.
    for (int m = 1; m <= menu.menu_count; ++m) {
        const Text<32>& title = menu_text(mtext, m, 0);
        scr.title_start[m] = column;
        scr.title_length[m] = static_cast<int16>(title.trimmed());
        mtext.work_line.put(static_cast<size_t>(column), title.sub(1, scr.title_length[m]));
        column = static_cast<int16>(column + scr.title_length[m] + 2);
    }
    int16 first = static_cast<int16>(n + 4);
    // The column has already moved past the last title and its two blanks. A single title of
    // length 4 at column 12 leaves it at 18, and 18 - 3 = 15 is the title's last column. Without
    // menus the result lies before the first column and no text is drawn.
    int16 last = static_cast<int16>(column - 3); // last column of the last title
    if (menu.menu_count >= 1 && last >= first)
        PUTTEXT(
            1, first, scr.text_foreground_color,
            mtext.work_line.sub(static_cast<size_t>(first), static_cast<size_t>(last - first + 1)));

    // The frame around the titles, up to one column after the last title.
    DRW_FRAM(1, 1, static_cast<int16>(n + 3), static_cast<int16>(std::max<int>(last + 1, n + 3)), 0,
             1);

    // Date, clock, current title.
    PUT_DATE();
    CLOCK();
    // Comes after the frame, because the highlight box draws over part of the frame's lines, and
    // after the loop that stored the title's position and length.
    TITLE_ON();
    MOUSE_SHOW();
    // The temporary buffer is freed here.
}

// ---------------------------------------------------------------------------- titles
namespace {

struct TitleBox {
    int16 x1, y1, x2, y2;
};

// The box reaches 3 pixels beyond the text on either side and is clipped to the screen. With
// 8-pixel columns, a title at column 12 of length 4 has its text at pixels 88 to 119 and its box
// from 85 to 122.
TitleBox title_box(int m) {
    TitleBox b;
    b.x1 = static_cast<int16>((scr.title_start[m] - 1) * scr.column_width - 3);
    b.x2 =
        static_cast<int16>((scr.title_start[m] + scr.title_length[m] - 1) * scr.column_width + 2);
    b.y1 = 0;
    b.y2 = scr.row_height;
    b.x1 = std::max<int16>(b.x1, 0);
    b.x2 = std::min<int16>(b.x2, scr.max_x);
    b.y2 = std::min<int16>(b.y2, scr.max_y);
    return b;
}

void write_title(int m, int16 color) {
    PUTTEXT(1, scr.title_start[m], color,
            menu_text(mtext, m, 0).sub(1, static_cast<size_t>(scr.title_length[m])));
}

} // namespace

void TITLE_ON() {
    int m = menu.current_menu;
    // A current menu outside 1..menu_count has no stored position, so nothing is drawn.
    if (m < 1 || m > menu.menu_count) return;
    write_title(m, scr.text_highlight_color);
    TitleBox b = title_box(m);
    MOUSE_HIDE();
    // The line helper changes the drawing colour, so the caller's colour is kept here and set
    // again at the end.
    int16 previous = plat::get_color();
    line(b.x1, b.y1, b.x1, b.y2, scr.top_left_line_color);
    line(b.x1, b.y1, b.x2, b.y1, scr.top_left_line_color);
    line(b.x2, b.y1, b.x2, b.y2, scr.bottom_right_line_color);
    line(b.x1, b.y2, b.x2, b.y2, scr.bottom_right_line_color);
    // TITLE_OFF draws the bar's lower frame line one pixel above the bottom of the box. Here that
    // stretch is painted in the background colour, so the frame is open under the highlighted
    // title. The side lines are left out, which needs a box at least three pixels wide.
    if (b.x2 - b.x1 >= 2)
        line(static_cast<int16>(b.x1 + 1), static_cast<int16>(b.y2 - 1),
             static_cast<int16>(b.x2 - 1), static_cast<int16>(b.y2 - 1), scr.text_background_color);
    plat::set_color(previous);
    MOUSE_SHOW();
}

// Works on current_menu, so it has to run before that changes; otherwise the old title would stay
// highlighted.
void TITLE_OFF() {
    int m = menu.current_menu;
    if (m < 1 || m > menu.menu_count) return;
    write_title(m, scr.text_foreground_color);
    TitleBox b = title_box(m);
    MOUSE_HIDE();
    int16 previous = plat::get_color();
    line(b.x1, b.y1, b.x1, b.y2, scr.text_background_color);
    line(b.x2, b.y1, b.x2, b.y2, scr.text_background_color);
    line(b.x1, b.y2, b.x2, b.y2, scr.text_background_color);
    // The bar's own frame lines come after the background lines, because those also wipe the
    // points where the box's sides cross the frame.
    line(b.x1, static_cast<int16>(b.y2 - 1), b.x2, static_cast<int16>(b.y2 - 1),
         scr.bottom_right_line_color);
    line(b.x1, b.y1, b.x2, b.y1, scr.top_left_line_color);
    plat::set_color(previous);
    MOUSE_SHOW();
}

// ---------------------------------------------------------------------------- pull-downs
void PD_OPEN(int16& highlight_row, int16& pulldown_column, uint8* save) {
    int m = menu.current_menu;
    if (m < 1) m = 1;
    int n = scr.item_count[m];
    int w = menu.menu_width[m];

    // Rows.
    int top = menu.pulldown_top;
    // A long list is cut so that it ends one row above the limit: top 3, 20 items and limit 20
    // give 20 - 3 = 17 items, in rows 3 to 19. Items past the cut are not drawn.
    if (top + n > menu.pulldown_bottom_limit) n -= top + n - menu.pulldown_bottom_limit;
    int bottom = top + n - 1;

    // Columns under the title.
    int left = scr.title_start[m];
    // A positive setting lines up the right edges, zero centres the pull-down and a negative one
    // keeps the left edges together. For a title in columns 20 to 23 and width 10, right alignment
    // gives columns 14 to 23.
    if (menu.menu_justification > 0) left = scr.title_start[m] + scr.title_length[m] - w;
    int right = left + w - 1;
    if (menu.menu_justification == 0) {
        // Starting from left alignment, the box moves by the difference of the half widths. With
        // title length 4 and width 10 the shift is 2 - 5 = -3, so columns 20 to 29 become 17 to
        // 26.
        int shift = scr.title_length[m] / 2 - w / 2;
        left += shift;
        right += shift;
    }
    // Into the work area.
    if (left < scr.work_first_column) {
        // Both edges move by the same amount, which keeps the width. The left edge lands on the
        // first title's column, not on the first column of the work area.
        int shift = menu.first_title_column - left;
        left += shift;
        right += shift;
    }
    if (right > scr.work_last_column) {
        // Tested after the left edge, so this limit wins if both apply. The test uses
        // work_last_column, while the right edge is moved to last_column_limit.
        int shift = right - menu.last_column_limit;
        left -= shift;
        right -= shift;
    }
    // The rectangle.
    menu.pulldown_first_row = static_cast<int8_t>(top);
    // These bounds outlive the call: PD_CLOSE clears by them, and MAINMNU uses them to tell
    // whether the mouse is on an item.
    menu.pulldown_last_row = static_cast<int8_t>(bottom);
    menu.pulldown_first_column = static_cast<int8_t>(left);
    menu.pulldown_last_column = static_cast<int8_t>(right);

    // A disabled current item gives way to the first enabled one (0 when none is).
    if (!item_enabled(m, scr.current_item[m])) {
        int16 found = 0;
        for (int i = 1; i <= scr.item_count[m]; ++i)
            if (item_enabled(m, i)) {
                found = static_cast<int16>(i);
                break;
            }
        scr.current_item[m] = found;
    }

    // A menu without items has count 0 and width -1 from analyse_menus; no box is drawn for it,
    // though the pull-down still counts as open below.
    if (n >= 1 && w >= 1) {
        // The box.
        DRW_BOX(static_cast<int16>(top), static_cast<int16>(bottom), static_cast<int16>(left),
                static_cast<int16>(right), frame_offset(), scr.menu_border_width);
        // The items.
        for (int i = 1; i <= n; ++i)
            PUTTEXT(static_cast<int16>(top + i - 1), static_cast<int16>(left),
                    item_enabled(m, i) ? scr.text_foreground_color : scr.disabled_item_color,
                    menu_text(mtext, m, i).sub(1, static_cast<size_t>(w)));
    }

    // Layout outputs, the flag and the highlight.
    menu.highlight_row = static_cast<int8_t>(menu.pulldown_top + scr.current_item[m] - 1);
    // Must be set before HLTMTEXT, which takes the item's first column from here.
    menu.pulldown_text_column = static_cast<int8_t>(left);
    highlight_row = menu.highlight_row;
    pulldown_column = menu.pulldown_text_column;
    ui.pulldown_open = true;
    // Comes last because it saves the pixels of the item as just drawn; saved earlier, they would
    // not contain the normal text to put back.
    HLTMTEXT(save);
}

void PD_CLOSE() {
    if (pulldown_placed())
        FILL_BOX(menu.pulldown_first_row, menu.pulldown_last_row, menu.pulldown_first_column,
                 menu.pulldown_last_column, frame_offset(), scr.menu_border_width,
                 scr.text_background_color);
    ui.pulldown_open = false;
    // The highlight went with the pull-down: its saved pixels must not be put back later.
    scr.highlight_size = 0;
}

// ---------------------------------------------------------------------------- highlight
void HLTMTEXT(uint8* save) {
    int m = menu.current_menu;
    int i = (m >= 1 && m <= max_menus) ? scr.current_item[m] : 0;
    if (!item_enabled(m, i)) {
        // Size 0 is the mark for "no saved pixels", which makes a later DHLTmTXT do nothing.
        scr.highlight_size = 0;
        return;
    }
    int16 w = menu.menu_width[m];
    int16 row = static_cast<int16>(menu.pulldown_top + i - 1);
    int16 c1 = menu.pulldown_text_column;
    int16 c2 = static_cast<int16>(c1 + w - 1);

    // The save rectangle.
    int16 grow =
        static_cast<int16>(scr.menu_text_highlight_offset + scr.menu_text_highlight_width + 1);
    int16 y1, y2, x1, x2;
    // The rectangle is grown by the highlight's offset and line width plus one, so the saved
    // pixels include the area where the highlight frame is drawn.
    CELL2PIX(row, row, c1, c2, grow, y1, y2, x1, x2);
    scr.highlight_x1 = x1;
    scr.highlight_y1 = y1;
    scr.highlight_x2 = x2;
    scr.highlight_y2 = y2;
    int32 size = plat::image_size(x1, y1, x2, y2);

    // It must fit the caller's buffer.
    scr.highlight_largest = std::max(scr.highlight_largest, size);
    if (size > scr.highlight_capacity || save == nullptr) {
        scr.highlight_size = 0; // nothing saved, so DHLTmTXT copies nothing
        ERR_ALLOC("HLTMTEXT #1", status::special);
        return;
    }

    // Capture through a temporary buffer of exactly that size.
    int16 status = 0;
    plat::ImageBuffer image = plat::alloc_image(size, status);
    if (!image) {
        scr.highlight_size = 0;
        ERR_ALLOC("HLTMTEXT #2", status);
        return;
    }
    MOUSE_HIDE();
    plat::get_image(x1, y1, x2, y2, image.data());
    std::memcpy(save, image.data(), static_cast<size_t>(size));
    // Set after the copy has succeeded. From here on the save buffer and the stored corner belong
    // together, and DHLTmTXT may use them.
    scr.highlight_size = size;
    image = {};

    // The highlighted item.
    FILL_BOX(row, row, c1, c2, scr.menu_text_highlight_offset, 0, scr.text_background_color);
    PUTTEXT(row, c1, scr.text_highlight_color,
            menu_text(mtext, m, i).sub(1, static_cast<size_t>(w)));
    menu.highlight_row = static_cast<int8_t>(row);
    DRW_FRAM(row, row, c1, c2, scr.menu_text_highlight_offset, scr.menu_text_highlight_width);
    MOUSE_SHOW();
}

void DHLTmTXT(uint8* save) {
    // The saved pixels can be put back once: the size is cleared at the end, so a second call in a
    // row changes nothing.
    if (scr.highlight_size <= 0 || save == nullptr) return;
    int16 status = 0;
    plat::ImageBuffer image = plat::alloc_image(scr.highlight_size, status);
    if (!image) {
        // The size is kept on this path, so the highlight stays on screen and a later call can
        // still remove it.
        ERR_ALLOC("DHLTmTXT", status);
        return;
    }
    std::memcpy(image.data(), save, static_cast<size_t>(scr.highlight_size));
    MOUSE_HIDE();
    plat::put_image(scr.highlight_x1, scr.highlight_y1, image.data(), plat::put_copy);
    MOUSE_SHOW();
    scr.highlight_size = 0;
}

// ---------------------------------------------------------------------------- stepping
void ITEM_STEP(int16 direction, int16& highlight_row, uint8* save) {
    int m = menu.current_menu;
    if (m < 1 || m > max_menus) return;
    // The old highlight goes first, since HLTMTEXT below overwrites both the save buffer and the
    // stored rectangle.
    DHLTmTXT(save);
    int count = scr.item_count[m];
    int current = scr.current_item[m];
    int attempts = 0;
    // Steps one item at a time, wrapping at both ends, until an enabled one is found. With 4
    // items, current item 4 and item 1 blank, a step down goes 4, 1, 2 and stops at 2. Direction 0
    // begins at item 1 and then moves on as +1 does.
    for (;;) {
        ++attempts;
        if (direction < 0)
            current -= 1;
        else if (direction == 0 && attempts == 1)
            current = 1;
        else
            current += 1;
        if (current > count) current = 1;
        if (current < 1) current = count;
        if (item_enabled(m, current) && current <= count) break;
        // One full round has found nothing enabled. With a single enabled item the round ends on
        // that item again, so it simply stays current. Here the highlight is already removed and
        // highlight_row is left as it was.
        if (attempts > count) {
            scr.current_item[m] = 0;
            return;
        }
    }
    scr.current_item[m] = static_cast<int16>(current);
    HLTMTEXT(save);
    menu.highlight_row = static_cast<int8_t>(menu.pulldown_top + current - 1);
    highlight_row = menu.highlight_row;
}

void MENU_STEP(int16 direction, int16& highlight_row, int16& pulldown_column, uint8* save) {
    // The clock first; an open pull-down closes and opens again on the new menu.
    CLOCK();
    bool reopen = false;
    if (ui.pulldown_open) {
        // Closing and TITLE_OFF both come before current_menu changes, because they clear what
        // belongs to the old menu.
        PD_CLOSE();
        reopen = true;
    }
    // The old title loses its highlight.
    TITLE_OFF();
    int count = menu.menu_count;
    if (count < 1) return;
    // The next menu in the direction that has items, wrapping round; a step beyond the
    // number of menus goes to the first or the last.
    int d = direction;
    // Such a jump is clamped, not wrapped: with 5 menus and current menu 2, -999 gives -997 and so
    // menu 1, while 999 gives 1001 and so menu 5. It does not skip a menu without items.
    bool far = std::abs(d) > count;
    int target = menu.current_menu + d;
    if (far) {
        target = target > 0 ? std::min(target, count) : 1;
    } else {
        // From menu 5 of 5, a step of +1 wraps to 1, and if menu 1 has no items the loop goes on
        // to 2. The loop is limited to menu_count steps, so it ends even when no menu has items.
        target = wrap_menu(target);
        if (d != 0) {
            int step = d > 0 ? 1 : -1;
            for (int steps = 0; steps < count && scr.item_count[target] == 0; ++steps)
                target = wrap_menu(target + step);
        }
    }
    menu.current_menu = static_cast<int8_t>(target);
    // The new title highlighted, its pull-down open again when one was open.
    TITLE_ON();
    // Distance 0 leaves the pull-down closed and the title highlighted again, which is how MAINMNU
    // handles Esc in an open pull-down.
    if (reopen && d != 0) PD_OPEN(highlight_row, pulldown_column, save);
}

// ---------------------------------------------------------------------------- MENU_HIT
int16 MENU_HIT() {
    // A release on row 1 is needed; a button that is merely held down is no hit.
    if (scr.left_releases >= 1 && scr.left_row == 1) {
        int16 m = title_at(scr.left_column);
        if (m >= 1) {
            // The flag stays set until MAINMNU opens the pull-down. A click on a title that ends
            // an OK box is therefore still acted on when the menu loop is entered next.
            ui.menu_clicked = true;
            return m;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------- MAINMNU
namespace {

// Does not return: stop_with_lines prints the text and ends in stop_program, which throws
// ProgramStop.
[[noreturn]] void fatal_no_mouse() {
    std::string_view line[1] = {"MAINMNUm requires \"USE_MAUS\" to be .true.!"};
    stop_with_lines(line, 1);
}

void set_all_current_items(int16 v) {
    for (int m = 1; m <= max_menus; ++m) scr.current_item[m] = v;
}

} // namespace

// First the requested menu and item are brought into range and applied, then a pending title click
// opens its pull-down. After that the loop handles one event at a time, either on the bar or in
// the open pull-down, until something ends the call.
void MAINMNU(int16& requested_menu, int16& requested_item, int16& chosen_menu, int16& chosen_item,
             int16& key_code, int16& key_kind, int16& highlight_row, int16& pulldown_column,
             uint8* save) {
    const KeyTable& keys = menu.keys;
    // Entry 1.
    if (!ui.USE_MAUS) fatal_no_mouse();

    // Entry 2.
    bool close = false;
    if (requested_menu <= 0) {
        if (menu.current_menu != 1) {
            TITLE_OFF();
            menu.current_menu = 1;
            TITLE_ON();
        }
        set_all_current_items(1);
        close = true;
    } else {
        if (requested_menu > menu.menu_count) requested_menu = menu.menu_count;
        if (requested_menu != menu.current_menu) {
            // The item is stored before MENU_STEP, which may open the new pull-down and highlight
            // it at once. It is limited to the menu's item count, or to 1 for a menu without
            // items.
            if (ui.menu_clicked && requested_item >= 1)
                scr.current_item[requested_menu] = std::min<int16>(
                    requested_item, std::max<int16>(scr.item_count[requested_menu], 1));
            MENU_STEP(static_cast<int16>(requested_menu - menu.current_menu), highlight_row,
                      pulldown_column, save);
        } else if (ui.menu_clicked && ui.pulldown_open) {
            PD_CLOSE();
        }
        // MENU_STEP passes over menus without items and may stop at another one. The title is then
        // moved to the menu that was asked for.
        if (menu.current_menu != requested_menu) {
            TITLE_OFF();
            menu.current_menu = static_cast<int8_t>(requested_menu);
            TITLE_ON();
        }
    }

    // Entry 3.
    int cm = menu.current_menu;
    if (requested_item <= 0) {
        set_all_current_items(1);
        close = true;
    } else {
        if (requested_item > scr.item_count[cm]) requested_item = scr.item_count[cm];
        // An item changed by the caller no longer matches the highlight on screen, so an open
        // pull-down is closed. After a title click the item is left alone here, as the pull-down
        // is about to be drawn afresh.
        if (requested_item != scr.current_item[cm] && !ui.menu_clicked) {
            scr.current_item[cm] = requested_item;
            close = true;
        }
    }

    // Entry 4.
    if (ui.menu_clicked) {
        if (ui.pulldown_open) PD_CLOSE();
        PD_OPEN(highlight_row, pulldown_column, save);
        ui.menu_clicked = false;
    } else if (close && ui.pulldown_open) {
        PD_CLOSE();
    }

    // Entry 5. Counts left from before are dropped, unless the caller saw them arrive for the
    // menu.
    chosen_menu = 0;
    chosen_item = 0;
    if (!ui.mouse_event_for_menu) MOUSE_POLL();
    // The flag holds for one call; the next entry drops old counts again unless it is set anew.
    ui.mouse_event_for_menu = false;

    // Used on the exits from the loop, so the caller gets the current highlight row and column and
    // a visible mouse.
    auto finish = [&]() {
        highlight_row = menu.highlight_row;
        pulldown_column = menu.pulldown_text_column;
        MOUSE_SHOW();
    };
    auto choose_current = [&]() {
        chosen_menu = menu.current_menu;
        chosen_item = scr.current_item[menu.current_menu];
    };

    for (;;) {
        MOUSE_SHOW();
        GET_EVENT(key_code, key_kind);
        const bool special = key_kind == 1;
        auto is_key = [&](uint8 k) { return special && key_code == k; };
        // A held button counts as activity, so dragging can move between titles and items.
        // Choosing an item additionally needs a release.
        const bool left_activity = ui.left_down || scr.left_releases >= 1;
        const bool activity = left_activity || scr.right_releases >= 1;
        const bool right_click = scr.right_releases >= 1;

        // Left click on row 1 with the right button held: the mouse form of F12.
        if (ui.right_down && scr.left_releases >= 1 && scr.left_row == 1) {
            key_kind = 1;
            key_code = keys.f[12];
            finish();
            return;
        }
        // Nothing happened.
        if (key_code < 0 && !activity) continue;

        if (!ui.pulldown_open) {
            // On the bar.
            if (!special && !activity) continue;
            if (is_key(keys.esc) || right_click) {
                // Leaving takes two steps: Esc or a right click first goes to the last item of
                // menu 1, and if that is already current, the next one ends the program.
                if (menu.current_menu == 1 && scr.current_item[1] == scr.item_count[1]) {
                    requested_menu = status::end_program;
                    requested_item = status::end_program;
                    finish();
                    return;
                }
                MENU_STEP(-999, highlight_row, pulldown_column, save);
                // Set after the jump to menu 1. The pull-down is closed at this point, so there is
                // no highlight to move.
                scr.current_item[1] = scr.item_count[1];
            } else if (is_key(keys.left)) {
                MENU_STEP(-1, highlight_row, pulldown_column, save);
            } else if (is_key(keys.right)) {
                MENU_STEP(1, highlight_row, pulldown_column, save);
            } else if (is_key(keys.down) || is_key(keys.enter)) {
                PD_OPEN(highlight_row, pulldown_column, save);
            } else if (special && is_function_key(key_code)) {
                choose_current();
                finish();
                return;
            } else if (left_activity && scr.left_row == 1 && title_at(scr.left_column) >= 1) {
                int16 m = title_at(scr.left_column);
                if (m != menu.current_menu)
                    MENU_STEP(static_cast<int16>(m - menu.current_menu), highlight_row,
                              pulldown_column, save);
                PD_OPEN(highlight_row, pulldown_column, save);
            } else if (left_activity && scr.left_row == 1 && on_program_name(scr.left_column)) {
                key_kind = 1;
                key_code = keys.f[1];
                choose_current();
                finish();
                return;
            }
            // The event is used up here. Going on would handle it a second time in the pull-down
            // just opened, and the Enter that opened it would also choose its current item.
            continue;
        }

        // With a pull-down open.
        if (!special && !activity) continue;
        if (is_key(keys.esc) || right_click) {
            MENU_STEP(0, highlight_row, pulldown_column, save);
        } else if (is_key(keys.left)) {
            MENU_STEP(-1, highlight_row, pulldown_column, save);
        } else if (is_key(keys.right)) {
            MENU_STEP(1, highlight_row, pulldown_column, save);
        } else if (is_key(keys.down)) {
            ITEM_STEP(1, highlight_row, save);
        } else if (is_key(keys.up)) {
            ITEM_STEP(-1, highlight_row, save);
        } else if (is_key(keys.enter)) {
            // A disabled item (or none) is never chosen.
            if (item_enabled(menu.current_menu, scr.current_item[menu.current_menu])) {
                choose_current();
                finish();
                return;
            }
        } else if (special && is_function_key(key_code)) {
            choose_current();
            finish();
            return;
        } else if (left_activity && scr.left_row == 1) {
            int16 m = title_at(scr.left_column);
            if (m >= 1 && m != menu.current_menu) {
                // The pull-down follows the mouse along the bar, even with the button still held,
                // because MENU_STEP opens it again on the new menu.
                MENU_STEP(static_cast<int16>(m - menu.current_menu), highlight_row, pulldown_column,
                          save);
            } else if (m < 1 && scr.left_releases >= 1 && on_program_name(scr.left_column)) {
                key_kind = 1;
                key_code = keys.f[1];
                choose_current();
                finish();
                return;
            }
        } else if (left_activity && scr.left_row >= menu.pulldown_first_row &&
                   scr.left_row <= menu.pulldown_last_row &&
                   scr.left_column >= menu.pulldown_first_column &&
                   scr.left_column <= menu.pulldown_last_column) {
            int m = menu.current_menu;
            // With the first item in row 3, a click in row 5 gives item 5 - 3 + 1 = 3. On a
            // disabled item nothing happens and the highlight stays where it is.
            int item = scr.left_row - menu.pulldown_top + 1;
            if (item_enabled(m, item)) {
                // Redraws when the mouse is on another item or no highlight is saved; holding the
                // button on the highlighted item causes no repeated drawing.
                if (scr.left_row != menu.highlight_row || scr.current_item[m] != item ||
                    scr.highlight_size <= 0) {
                    highlight_row = scr.left_row;
                    // The old pixels go back before HLTMTEXT fills the save buffer with those of
                    // the new item.
                    DHLTmTXT(save);
                    scr.current_item[m] = static_cast<int16>(item);
                    HLTMTEXT(save);
                }
                // While the button is still down the highlight just follows the mouse; letting go
                // on an enabled item chooses it.
                if (scr.left_releases >= 1) {
                    choose_current();
                    finish();
                    return;
                }
            }
        }
    }
}

// Titles must fill the menus from 1 without a gap, because other loops run over 1..menu_count. A
// menu with a blank title is not counted and keeps item count 0 and width -1.
void analyse_menus() {
    menu.menu_count = 0;
    for (int m = 1; m <= max_menus; ++m) {
        scr.item_count[m] = 0;
        menu.menu_width[m] = -1;
        for (int i = 1; i <= max_items; ++i) ui.item_enabled[m][i] = false;
        if (menu_text(mtext, m, 0).is_blank()) continue;
        ++menu.menu_count;
        for (int i = 1; i <= max_items; ++i) {
            const int length = static_cast<int>(menu_text(mtext, m, i).trimmed());
            ui.item_enabled[m][i] = length > 0;
            if (length > 0) {
                // Stores the index of the last item with text, not the number of such items: with
                // text in 1, 2 and 4 the count is 4, and item 3 stays disabled as a gap.
                scr.item_count[m] = static_cast<int16>(i);
                menu.menu_width[m] = static_cast<int8_t>(std::max<int>(menu.menu_width[m], length));
            }
        }
    }
}

// Needs first_title_column and the menu_count from analyse_menus. Starting at column 12, titles of
// length 4 and 5 go to columns 12 and 17, and the result is 23.
int16 lay_out_titles() {
    int x = menu.first_title_column;
    for (int m = 1; m <= menu.menu_count; ++m) {
        scr.title_start[m] = static_cast<int16>(x);
        scr.title_length[m] = static_cast<int16>(menu_text(mtext, m, 0).trimmed());
        // Item 1 may be disabled; PD_OPEN then replaces it with the first enabled item.
        scr.current_item[m] = 1;
        x += scr.title_length[m] + 1;
    }
    return static_cast<int16>(x);
}
