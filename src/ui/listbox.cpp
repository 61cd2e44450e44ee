// The scroll list box, its search input and the search routine, over a list source.
#include "ui/listbox.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/records.h"
#include "ui/drives.h"
#include "ui/helpfile.h"
#include "ui/lineinput.h"
#include "ui/menus.h"
#include "ui/picture.h"
#include "ui/savedarea.h"
#include "ui/toolkit.h"

namespace {

// An entry as the box draws it: blank when it cannot be read. The source starts from a blank
// text in the text colour.
ListEntry read_entry(ListSource& source, int16 n) {
    ListEntry e;
    e.text.blank();
    e.color = scr.text_foreground_color;
    if (!source.entry(n, e)) {
        e = ListEntry();
        e.text.blank();
        e.color = scr.text_foreground_color;
    } else if (e.marked) {
        e.color = scr.mark_color;
    }
    return e;
}

// ---------------------------------------------------------------------------- layout

struct Layout {
    ListSource* source = nullptr;
    int16 count = 0;
    int16 width = 1;             // entry width
    int16 columns = 1, rows = 1; // entries per row, list rows
    int16 page = 1;              // rows x columns
    int16 title_row = 3, button_row = 4, first_row = 5, last_row = 5;
    int16 left = 2; // column of the first entry column
    int16 box_first_column = 2, box_last_column = 79, bar_column = 79;
    int16 frame_offset = 4, frame_width = 2;
    // Scroll bar, pixels.
    int16 bar_x1 = 0, bar_x2 = 0, bar_y1 = 0, bar_y2 = 0, arrow_height = 0;
    int16 track_y1 = 0, track_y2 = 0;
    // Buttons: first column and length (length 0: not shown).
    int16 info_column = 0, info_length = 0, search_column = 0, search_length = 0;
    // A list with pictures: the place of the picture of the entry under the cursor, in pixels,
    // right of the title and above the buttons' row end, between the box frame and the cursor
    // frames of the first list row (picture_width 0: no pictures, or no room for them).
    int16 picture_x = 0, picture_y = 0, picture_width = 0, picture_height = 0;
};

const char* info_word() {
    return in_german() ? "DATEI-INFO" : "FILE INFO";
}
const char* search_word() {
    return in_german() ? "SUCHEN" : "SEARCH";
}

void lay_out(Layout& g, ListSource& source) {
    g.source = &source;
    g.count = std::max<int16>(source.count(), 0);
    g.width = std::clamp<int16>(source.width(), 1, listbox::max_entry_width);
    const int usable = scr.work_last_column - scr.work_first_column - 1;
    g.columns = static_cast<int16>(std::max(usable / (g.width + 1), 1));
    g.title_row = scr.work_first_row;
    g.button_row = static_cast<int16>(scr.work_first_row + 1);
    g.first_row = static_cast<int16>(scr.work_first_row + 2);
    const int max_rows = std::max(scr.work_last_row - 2 - g.first_row + 1, 1);
    const int needed = std::max((g.count + g.columns - 1) / g.columns, 1);
    g.rows = static_cast<int16>(std::min(max_rows, needed));
    g.page = static_cast<int16>(g.rows * g.columns);
    g.last_row = static_cast<int16>(g.first_row + g.rows - 1);
    g.left = static_cast<int16>(scr.work_first_column +
                                std::max(usable - g.columns * (g.width + 1), 0) / 2);
    g.box_first_column = scr.work_first_column;
    g.box_last_column = scr.work_last_column;
    g.bar_column = scr.work_last_column;
    g.frame_offset = static_cast<int16>(scr.menu_border_offset + scr.menu_text_highlight_offset +
                                        scr.menu_text_highlight_width);
    g.frame_width = scr.menu_border_width;

    g.bar_x1 = static_cast<int16>((g.bar_column - 1) * scr.column_width + 1);
    g.bar_x2 = static_cast<int16>(g.bar_column * scr.column_width - 2);
    g.bar_y1 = static_cast<int16>((g.first_row - 1) * scr.row_height);
    g.bar_y2 = static_cast<int16>(g.last_row * scr.row_height - 1);
    const int height = g.bar_y2 - g.bar_y1 + 1;
    g.arrow_height = static_cast<int16>(g.rows >= 3 ? scr.row_height : height / 3);
    g.track_y1 = static_cast<int16>(g.bar_y1 + g.arrow_height);
    g.track_y2 = static_cast<int16>(g.bar_y2 - g.arrow_height);

    g.info_length = g.search_length = 0;
    if (source.offers_info()) {
        g.info_column = static_cast<int16>(g.box_first_column + 1);
        g.info_length = static_cast<int16>(std::strlen(info_word()));
    }
    if (g.count > 1) {
        g.search_length = static_cast<int16>(std::strlen(search_word()));
        g.search_column = static_cast<int16>(g.box_last_column - 1 - g.search_length);
    }

    g.picture_width = 0;
    if (source.has_pictures()) {
        // Free pixel rows: below the box frame, above the cursor frames of the first list row;
        // the picture's own frame takes the first and the last of them.
        const int top = (g.title_row - 1) * scr.row_height - g.frame_offset + 1;
        const int bottom = (g.first_row - 1) * scr.row_height -
                           (scr.menu_text_highlight_offset + scr.menu_text_highlight_width) - 1;
        if (bottom - top - 1 >= picture_place_height) {
            g.picture_width = picture_place_width;
            g.picture_height = picture_place_height;
            g.picture_x = static_cast<int16>((g.box_last_column - 15) * scr.column_width);
            g.picture_y = static_cast<int16>(top + 1 + (bottom - top - 1 - g.picture_height) / 2);
        }
    }
}

// Row and column of entry n on the page that starts with `first`.
void entry_cell(const Layout& g, int16 first, int16 n, int16& row, int16& column) {
    const int p = n - first;
    row = static_cast<int16>(g.first_row + p / g.columns);
    column = static_cast<int16>(g.left + (p % g.columns) * (g.width + 1));
}

// The entry whose text cells hold the text position, or 0.
int16 entry_at(const Layout& g, int16 first, int16 row, int16 column) {
    if (row < g.first_row || row > g.last_row || column < g.left) return 0;
    const int offset = column - g.left;
    const int c = offset / (g.width + 1);
    if (c >= g.columns || offset % (g.width + 1) >= g.width) return 0;
    const int n = first + (row - g.first_row) * g.columns + c;
    return n >= 1 && n <= g.count ? static_cast<int16>(n) : 0;
}

int16 row_start(const Layout& g, int16 n) {
    return static_cast<int16>((n - 1) / g.columns * g.columns + 1);
}

// The first shown entry of the last page.
int16 last_first(const Layout& g) {
    if (g.count < 1) return 1;
    const int last_row_index = (g.count - 1) / g.columns;
    return static_cast<int16>(std::max(last_row_index - g.rows + 1, 0) * g.columns + 1);
}

// ---------------------------------------------------------------------------- drawing

void pixel_line(int x1, int y1, int x2, int y2) {
    plat::move_to(static_cast<int16>(x1), static_cast<int16>(y1));
    plat::line_to(static_cast<int16>(x2), static_cast<int16>(y2));
}

// A button: its text with a one-pixel 3-D frame on the edges of its own row (so that the frame
// stays out of the list rows below).
void draw_button(int16 row, int16 column, int16 length, std::string_view text) {
    if (length < 1) return;
    PUTTEXT(row, column, scr.text_foreground_color, text);
    const int x1 = (column - 1) * scr.column_width - 1;
    const int x2 = (column + length - 1) * scr.column_width;
    const int y1 = (row - 1) * scr.row_height, y2 = row * scr.row_height - 1;
    MOUSE_HIDE();
    int16 previous = plat::set_color(scr.top_left_line_color);
    pixel_line(x1, y1, x2, y1);
    pixel_line(x1, y1, x1, y2);
    plat::set_color(scr.bottom_right_line_color);
    pixel_line(x1, y2, x2, y2);
    pixel_line(x2, y1, x2, y2);
    plat::set_color(previous);
    MOUSE_SHOW();
}

void draw_buttons(const Layout& g) {
    draw_button(g.button_row, g.info_column, g.info_length, info_word());
    draw_button(g.button_row, g.search_column, g.search_length, search_word());
}

// How an entry is drawn: on a cleared page, where the cursor was, or under the cursor.
enum class Look { plain, uncursored, cursor };

// Entry n. The frames of the first list row and of the buttons above it reach into each
// other's row, so the buttons are drawn again after an entry of the first row, before its
// cursor frame.
void draw_entry(const Layout& g, int16 first, int16 n, Look look) {
    if (n < 1 || n > g.count || n < first || n >= first + g.page) return;
    const bool cursor = look == Look::cursor;
    int16 row, column;
    entry_cell(g, first, n, row, column);
    const ListEntry e = read_entry(*g.source, n);
    const std::string_view text = e.text.sub(1, static_cast<std::size_t>(g.width));
    int16 color = e.color;
    if (cursor && !e.marked) color = scr.text_highlight_color;
    PUTTEXT(row, column, color, text);
    if (e.marker && !cursor) PUTTEXT(row, column, scr.directory_color, text.substr(0, 1));
    if (look == Look::plain) return;
    const int16 last = static_cast<int16>(column + g.width - 1);
    if (!cursor)
        CLR_FRAM(row, row, column, last, scr.menu_text_highlight_offset,
                 scr.menu_text_highlight_width);
    if (row == g.first_row) draw_buttons(g);
    if (cursor)
        DRW_FRAM(row, row, column, last, scr.menu_text_highlight_offset,
                 scr.menu_text_highlight_width);
}

void draw_entry(const Layout& g, int16 first, int16 n, bool cursor) {
    draw_entry(g, first, n, cursor ? Look::cursor : Look::uncursored);
}

// The list rows and the cursor. The area cleared takes in the pixels that a cursor frame
// reaches beyond the rows.
void draw_page(const Layout& g, int16 first, int16 cursor) {
    const int16 reach =
        static_cast<int16>(scr.menu_text_highlight_offset + scr.menu_text_highlight_width);
    MOUSE_HIDE();
    int16 previous = plat::set_color(scr.text_background_color);
    plat::rectangle(true, static_cast<int16>((g.box_first_column - 1) * scr.column_width),
                    static_cast<int16>((g.first_row - 1) * scr.row_height - reach),
                    static_cast<int16>((g.bar_column - 1) * scr.column_width - 1),
                    static_cast<int16>(g.last_row * scr.row_height - 1 + reach));
    plat::set_color(previous);
    MOUSE_SHOW();
    for (int n = first; n < first + g.page && n <= g.count; ++n)
        if (n != cursor) draw_entry(g, first, static_cast<int16>(n), Look::plain);
    draw_buttons(g);
    draw_entry(g, first, cursor, Look::cursor);
}

// A small filled triangle pointing up or down, centred in the bar between y1 and y2.
void draw_arrow(const Layout& g, int y1, int y2, bool up) {
    const int centre = g.bar_x1 + (g.bar_x2 - g.bar_x1) / 2;
    const int half = (g.bar_x2 - g.bar_x1 + 1) / 2;
    const int h = std::min(half + 1, std::max((y2 - y1 + 1) - 2, 1));
    const int top = y1 + ((y2 - y1 + 1) - h) / 2;
    for (int k = 0; k < h; ++k) {
        const int y = up ? top + k : top + h - 1 - k;
        pixel_line(std::max<int>(centre - k, g.bar_x1), y, std::min<int>(centre + k, g.bar_x2), y);
    }
}

// The slider's pixel rows for the entries first..last of count.
void slider(const Layout& g, int16 first, int16 last, int& s1, int& s2) {
    const int length = g.track_y2 - g.track_y1 + 1;
    if (g.count < 1 || length < 1) {
        s1 = g.track_y1;
        s2 = g.track_y1 - 1;
        return;
    }
    s1 = g.track_y1 + static_cast<int>(static_cast<double>(first - 1) / g.count * length);
    s2 = g.track_y1 + static_cast<int>(static_cast<double>(last) / g.count * length) - 1;
    s2 = std::min<int>(std::max(s2, s1), g.track_y2);
}

void draw_bar(const Layout& g, int16 first, int16 last) {
    MOUSE_HIDE();
    int16 previous = plat::get_color();
    plat::set_color(scr.text_background_color);
    plat::rectangle(true, g.bar_x1, g.bar_y1, g.bar_x2, g.bar_y2);
    plat::set_color(scr.bottom_right_line_color);
    draw_arrow(g, g.bar_y1, g.bar_y1 + g.arrow_height - 1, true);
    draw_arrow(g, g.bar_y2 - g.arrow_height + 1, g.bar_y2, false);
    if (g.track_y2 >= g.track_y1) {
        plat::rectangle(true, g.bar_x1, g.track_y1, g.bar_x2, g.track_y2);
        int s1, s2;
        slider(g, first, last, s1, s2);
        if (s2 >= s1) {
            plat::set_color(scr.text_background_color);
            plat::rectangle(true, static_cast<int16>(g.bar_x1 + 1), static_cast<int16>(s1),
                            static_cast<int16>(g.bar_x2 - 1), static_cast<int16>(s2));
        }
    }
    plat::set_color(previous);
    MOUSE_SHOW();
}

// The title: the menu item's text, the count in 6 columns and " found".
void draw_title(const Layout& g) {
    std::string title;
    const int m = nums.chosen_menu, i = nums.chosen_item;
    if (m >= 1 && m <= max_menus && i >= 1 && i <= max_items) title = menu_text(mtext, m, i).str();
    char number[16];
    std::snprintf(number, sizeof number, "%6d", static_cast<int>(g.count));
    title += number;
    title += in_german() ? " gefunden" : " found";
    const int room = g.box_last_column - g.box_first_column + 1;
    if (static_cast<int>(title.size()) > room) title.resize(static_cast<std::size_t>(room));
    FILL_BOX(g.title_row, g.title_row, g.box_first_column, g.box_last_column, 0, 0,
             scr.text_background_color);
    const int16 column =
        static_cast<int16>(g.box_first_column + (room - static_cast<int>(title.size())) / 2);
    PUTTEXT(g.title_row, column, scr.message_color, title);
}

void draw_frame(const Layout& g) {
    DRW_BOX(g.title_row, g.last_row, g.box_first_column, g.box_last_column, g.frame_offset,
            g.frame_width);
    draw_title(g);
    draw_buttons(g);
}

// ---------------------------------------------------------------------------- the box state

struct Box {
    Layout g;
    // The picture shown for the entry under the cursor (picture_shown: the frame is drawn).
    bool picture_shown = false;
    const Picture* picture = nullptr;
    int16 first = 1, cursor = 1;
    int16 bar_first = -1, bar_last = -1; // what the scroll bar shows
    char typed[listbox::type_ahead_max];
    int typed_length = 0;
    bool leave = false;
    int16 result = -1;
};

int16 last_shown(const Box& b) {
    return static_cast<int16>(std::min<int>(b.first + b.g.page - 1, b.g.count));
}

void keep_cursor_visible(Box& b) {
    if (b.g.count < 1) return;
    b.cursor = std::clamp<int16>(b.cursor, 1, b.g.count);
    if (b.cursor < b.first) b.first = row_start(b.g, b.cursor);
    if (b.cursor > b.first + b.g.page - 1)
        b.first = static_cast<int16>(row_start(b.g, b.cursor) - (b.g.rows - 1) * b.g.columns);
    b.first = std::clamp<int16>(b.first, 1, last_first(b.g));
    if (b.cursor < b.first) b.first = row_start(b.g, b.cursor);
}

void update_bar(Box& b) {
    const int16 last = last_shown(b);
    if (b.first == b.bar_first && last == b.bar_last) return;
    draw_bar(b.g, b.first, last);
    b.bar_first = b.first;
    b.bar_last = last;
}

// A list with pictures shows the picture of the entry under the cursor, when the screen has
// room; `again` draws it even when it is the one shown.
void show_picture(Box& b, bool again) {
    const Layout& g = b.g;
    if (g.picture_width < 1 || g.count < 1) return;
    const Picture* picture = g.source->picture(b.cursor);
    if (b.picture_shown && picture == b.picture && !again) return;
    DRW_PICT(g.picture_x, g.picture_y, g.picture_width, g.picture_height, picture,
             PictureFrame::full);
    b.picture_shown = true;
    b.picture = picture;
}

// Shows the box after the cursor or the first shown entry changed from (old_first, old_cursor).
void show_moved(Box& b, int16 old_first, int16 old_cursor) {
    keep_cursor_visible(b);
    if (b.first != old_first) {
        draw_page(b.g, b.first, b.cursor);
    } else if (b.cursor != old_cursor) {
        draw_entry(b.g, b.first, old_cursor, false);
        draw_entry(b.g, b.first, b.cursor, true);
    }
    update_bar(b);
    show_picture(b, false);
}

void move_cursor(Box& b, int to) {
    const int16 old_first = b.first, old_cursor = b.cursor;
    b.cursor = static_cast<int16>(std::clamp(to, 1, static_cast<int>(b.g.count)));
    show_moved(b, old_first, old_cursor);
}

// Scrolls the page and the cursor together by `delta` entries (a whole number of rows), both
// limited to the list.
void scroll_by(Box& b, int delta) {
    const int16 old_first = b.first, old_cursor = b.cursor;
    const int first = std::clamp(b.first + delta, 1, static_cast<int>(last_first(b.g)));
    b.first = static_cast<int16>(first);
    b.cursor = static_cast<int16>(std::clamp(b.cursor + delta, 1, static_cast<int>(b.g.count)));
    show_moved(b, old_first, old_cursor);
}

// Redraws the whole box (after the list changed or another window covered it).
void redraw(Box& b) {
    draw_frame(b.g);
    keep_cursor_visible(b);
    draw_page(b.g, b.first, b.cursor);
    b.bar_first = b.bar_last = -1;
    update_bar(b);
    show_picture(b, true);
}

// ---------------------------------------------------------------------------- actions

// Enter on entry n (the cursor entry, or the entry under a mouse release).
void choose(Box& b, int16 n, bool by_mouse) {
    const Entered done = b.g.source->enter(n);
    if (done.leave) {
        b.result = n;
        b.leave = true;
        return;
    }
    if (done.next && !by_mouse) {
        draw_entry(b.g, b.first, n, n == b.cursor);
        move_cursor(b, n < b.g.count ? n + 1 : 1);
        return;
    }
    move_cursor(b, n);
    const int16 other = done.also_changed;
    if (other != n) draw_entry(b.g, b.first, other, other == b.cursor);
    draw_entry(b.g, b.first, n, true);
}

// Another window was shown over the box; a click on a menu title meanwhile ends the box.
bool after_window(Box& b) {
    if (MENU_HIT() > 0) {
        b.leave = true;
        return true;
    }
    return false;
}

void help(Box& b) {
    GY_HELP0(2);
    after_window(b);
}

// F8 (and the button) asks for a new text, F9 searches again for the previous one.
void search(Box& b, bool repeat) {
    int16 entry = b.cursor;
    SEA_INPT(*b.g.source, !repeat, repeat, entry);
    if (after_window(b)) return;
    if (entry >= 1) move_cursor(b, entry);
}

// The file information window is not part of this box; F5 and its button are offered only
// where the source offers them.
void file_info(Box& b) {
    if (!b.g.source->offers_info()) return;
    if (const bool again = b.g.source->info(b.cursor); !after_window(b) && again) redraw(b);
}

// F10: what the source makes of the entry under the cursor; a list it made anew is laid out
// again.
void make(Box& b) {
    const Made made = b.g.source->make(b.cursor);
    if (made == Made::nothing) return;
    if (made == Made::relisted) lay_out(b.g, *b.g.source);
    if (after_window(b)) return;
    redraw(b);
}

void type_ahead(Box& b, int16 code) {
    char c = static_cast<char>(code);
    if (b.g.source->upper_case() && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    const bool had = b.typed_length > 0;
    b.typed[b.typed_length++] = c;
    int16 entry = had ? static_cast<int16>(b.cursor - 1) : b.cursor;
    FINDTEXT(*b.g.source, listbox::type_ahead_column,
             std::string_view(b.typed, static_cast<std::size_t>(b.typed_length)), entry);
    if (entry >= 1) move_cursor(b, entry);
    if (b.typed_length >= listbox::type_ahead_max) b.typed_length = 0;
}

void key(Box& b, int16 code, int16 kind) {
    const KeyTable& k = menu.keys;
    if (kind == 0) {
        if (b.g.count >= 1) type_ahead(b, code);
        return;
    }
    b.typed_length = 0;
    if (code == k.esc || code == 3) {
        b.leave = true;
        return;
    }
    if (code == k.f[2] && b.g.source->back_on_f2()) {
        b.result = listbox::back_to_start;
        b.leave = true;
        return;
    }
    if (b.g.count < 1) return; // an empty list takes only the keys that leave
    const int16 n = b.g.count, cols = b.g.columns;
    if (code == k.enter) {
        choose(b, b.cursor, false);
    } else if (code == k.home) {
        move_cursor(b, 1);
    } else if (code == k.end) {
        move_cursor(b, n);
    } else if (code == k.pgup) {
        scroll_by(b, -b.g.page);
    } else if (code == k.pgdn) {
        scroll_by(b, b.g.page);
    } else if (code == k.left) {
        move_cursor(b, b.cursor > 1 ? b.cursor - 1 : n);
    } else if (code == k.right || code == k.tab) {
        move_cursor(b, b.cursor < n ? b.cursor + 1 : 1);
    } else if (code == k.up) {
        if (b.cursor > cols) move_cursor(b, b.cursor - cols);
    } else if (code == k.down) {
        // Not beyond the last row; from the row above it, at most to the last entry.
        if (row_start(b.g, b.cursor) != row_start(b.g, n))
            move_cursor(b, std::min<int>(b.cursor + cols, n));
    } else if (code == k.f[1]) {
        help(b);
    } else if (code == k.f[5]) {
        file_info(b);
    } else if (code == k.f[8]) {
        search(b, false);
    } else if (code == k.f[9]) {
        search(b, true);
    } else if (code == k.f[10]) {
        make(b);
    }
}

bool on_program_name(int16 row, int16 column) {
    return row == 1 && column >= 2 && column <= static_cast<int>(mtext.program_name.trimmed()) + 1;
}

bool on_button(const Layout& g, int16 column, int16 length, int16 row, int16 c) {
    return length > 0 && row == g.button_row && c >= column && c < column + length;
}

// A left click on the scroll bar (pixels x, y); false when it is not on the bar.
bool bar_click(Box& b, int16 x, int16 y) {
    const Layout& g = b.g;
    const int x1 = (g.bar_column - 1) * scr.column_width, x2 = g.bar_column * scr.column_width - 1;
    if (x < x1 || x > x2 || y < g.bar_y1 || y > g.bar_y2) return false;
    if (g.count < 1) return true;
    if (y < g.bar_y1 + g.arrow_height) {
        scroll_by(b, -g.columns);
    } else if (y > g.bar_y2 - g.arrow_height) {
        scroll_by(b, g.columns);
    } else {
        // Track: pages towards the hit, more pages the farther the hit lies from the slider.
        int s1, s2;
        slider(g, b.first, last_shown(b), s1, s2);
        const int length = g.track_y2 - g.track_y1 + 1;
        const int target =
            1 + static_cast<int>(static_cast<double>(y - g.track_y1) / length * g.count);
        // Enough pages to bring the entry at the hit into view.
        if (y < s1) {
            const int pages = std::max((b.first - target + g.page - 1) / g.page, 1);
            scroll_by(b, -pages * g.page);
        } else if (y > s2) {
            const int pages = std::max((target - last_shown(b) + g.page - 1) / g.page, 1);
            scroll_by(b, pages * g.page);
        }
    }
    return true;
}

void mouse(Box& b) {
    if (scr.right_releases >= 1) {
        b.leave = true;
        return;
    }
    if (ui.left_down) {
        // The cursor follows the held button over the entries.
        int16 n = entry_at(b.g, b.first, scr.left_row, scr.left_column);
        if (n >= 1 && n != b.cursor) move_cursor(b, n);
        return;
    }
    if (scr.left_releases < 1) return;
    if (MENU_HIT() > 0) {
        b.leave = true;
        return;
    }
    const int16 row = scr.left_row, column = scr.left_column;
    if (on_program_name(row, column)) {
        help(b);
        return;
    }
    if (bar_click(b, scr.left_x, scr.left_y)) return;
    if (on_button(b.g, b.g.info_column, b.g.info_length, row, column)) {
        file_info(b);
        return;
    }
    if (on_button(b.g, b.g.search_column, b.g.search_length, row, column)) {
        search(b, false);
        return;
    }
    int16 n = entry_at(b.g, b.first, row, column);
    if (n >= 1) choose(b, n, true);
}

} // namespace

// ---------------------------------------------------------------------------- SCRL_BOX
void SCRL_BOX(ListSource& source, int16& result) {
    Box b;
    lay_out(b.g, source);
    source.opened();

    SavedArea saved;
    int16 status = 0;
    // The area of the tallest box, since a list may grow while the box is open (F10).
    const int16 lowest = static_cast<int16>(std::max<int>(scr.work_last_row - 2, b.g.last_row));
    save_area(b.g.title_row, lowest, b.g.box_first_column, b.g.box_last_column,
              static_cast<int16>(b.g.frame_offset + b.g.frame_width), saved, status);
    redraw(b);

    // A release still counted from the click that opened the box is dropped (a key typed
    // meanwhile is kept).
    if (ui.USE_MAUS) MOUSE_POLL();
    int16 code, key_kind;
    while (!b.leave) {
        GET_EVENT(code, key_kind);
        if (code >= 0) key(b, code, key_kind);
        if (!b.leave) mouse(b);
    }
    restore_area(saved, true);
    result = b.result;
}

// ---------------------------------------------------------------------------- SEA_INPT
void SEA_INPT(ListSource& source, bool empty_start, bool repeat, int16& entry) {
    const int16 start = entry;
    entry = -1;
    Text<76>& text = source.last_search();
    const int16 width = std::clamp<int16>(source.search_width(), 1, 76);
    // Repeating without a previous search asks for the text.
    if (!repeat || text.sub(1, static_cast<std::size_t>(width)).find_first_not_of(' ') ==
                       std::string_view::npos) {
        if (empty_start) text.blank();
        Text<132> prompt;
        prompt.assign(HLPREC(108).sub(1, 132));
        const int room = scr.work_last_column - scr.work_first_column + 1;
        const int w = std::min(std::max(static_cast<int>(prompt.trimmed()), int{width}), room);
        const int16 left = static_cast<int16>(
            std::max<int>((scr.text_columns - w) / 2 + 1, scr.work_first_column));
        const int16 right = static_cast<int16>(std::min<int>(left + w - 1, scr.work_last_column));
        // Three rows centred on the middle row: the prompt, a gap for the input's frame, the
        // input.
        const int16 top = static_cast<int16>(scr.text_rows / 2 - 1);
        const int16 offset =
            static_cast<int16>(scr.menu_border_offset + scr.menu_text_highlight_offset +
                               scr.menu_text_highlight_width);

        SavedArea saved;
        int16 status = 0;
        if (!save_area(top, static_cast<int16>(top + 2), left, right,
                       static_cast<int16>(offset + scr.menu_border_width), saved, status)) {
            ERR_ALLOC("SEA_INPT", status);
            return;
        }
        DRW_BOX(top, static_cast<int16>(top + 2), left, right, offset, scr.menu_border_width);
        PUTTEXT(top, left, scr.message_color,
                prompt.sub(1, std::min<std::size_t>(prompt.trimmed(),
                                                    static_cast<std::size_t>(right - left + 1))));
        int16 length = width;
        int16 exit_key = 0;
        const int16 t =
            static_cast<int16>(trim_right(text.sub(1, static_cast<std::size_t>(width))).size());
        int16 mode = std::max<int16>(t, 2);
        int16 text_length = t;
        const int16 column = static_cast<int16>(left + (right - left + 1 - width) / 2);
        EDITLINE(length, static_cast<int16>(top + 2), std::max<int16>(column, left),
                 scr.text_foreground_color, exit_key, mode, text_length, text);
        restore_area(saved, true);
        if (exit_key == menu.keys.esc || exit_key == 3 || MENU_HIT() > 0) return;
        // Only the width of the input counts; the rest of the field stays blank.
        const Text<76> edited = text;
        text.assign(edited.sub(1, static_cast<std::size_t>(width)));
        if (source.upper_case()) UPCASE(text);
    }
    int16 found = start;
    FINDTEXT(source, -1, text.sub(1, static_cast<std::size_t>(width)), found);
    entry = found;
}

// ---------------------------------------------------------------------------- FINDTEXT
void FINDTEXT(ListSource& source, int16 column, std::string_view text, int16& entry) {
    const int16 from = entry;
    entry = -1;
    const int n = source.count();
    if (n < 1) {
        BEEP();
        return;
    }
    // Start after the entry; two passes when that is not the first entry.
    int start = from + 1;
    if (start > n || start < 1) start = 1;
    // The text without trailing blanks, at least one character.
    std::string pattern(trim_right(text));
    if (pattern.empty()) pattern.assign(1, ' ');
    const int L = static_cast<int>(pattern.size());

    // The entries in pass order.
    for (int pass = 0; pass < (start > 1 ? 2 : 1); ++pass) {
        const int a = pass == 0 ? start : 1, z = pass == 0 ? n : start - 1;
        for (int k = a; k <= z; ++k) {
            SearchText t;
            std::memset(t.room, ' ', sizeof t.room);
            if (!source.search_text(static_cast<int16>(k), t)) return;
            const int size = std::clamp(t.size, 0, listbox::search_room);
            char* room = t.room;
            std::replace(room, room + size, '\0', ' ');
            int trimmed = size;
            while (trimmed > 0 && room[trimmed - 1] == ' ') --trimmed;
            int first_position = 1, last_position;
            if (column == listbox::type_ahead_column && t.name_at >= 0) {
                // The first letters of the name, whatever their case.
                const int at = t.name_at;
                if (at + L > size) continue;
                bool same = true;
                for (int i = 0; i < L && same; ++i)
                    same = std::toupper(static_cast<unsigned char>(room[at + i])) ==
                           std::toupper(
                               static_cast<unsigned char>(pattern[static_cast<std::size_t>(i)]));
                if (same) {
                    entry = static_cast<int16>(k);
                    return;
                }
                continue;
            }
            if (column == listbox::type_ahead_column) column = 1;
            if (column >= 1) {
                first_position = last_position = column;
            } else {
                // Anywhere: where the text ends within the text of the entry, or its room.
                last_position = (t.within_text ? trimmed : size) - L + 1;
            }
            for (int p = first_position; p <= last_position; ++p) {
                if (p < 1 || p + L - 1 > size) continue;
                if (std::memcmp(room + p - 1, pattern.data(), static_cast<std::size_t>(L)) == 0) {
                    entry = static_cast<int16>(k);
                    return;
                }
            }
        }
    }
    // Not found.
    BEEP();
}
