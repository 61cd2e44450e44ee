// The date on the menu bar and the clock below it.
#include <algorithm>
#include <string>

#include "ui/toolkit.h"

namespace {

constexpr uint8 nothing_shown = 255;

// Segments of the seven-segment digits: a top, b upper right, c lower right, d bottom,
// e lower left, f upper left, g middle.
enum Segment : unsigned {
    seg_a = 1,
    seg_b = 2,
    seg_c = 4,
    seg_d = 8,
    seg_e = 16,
    seg_f = 32,
    seg_g = 64,
    seg_all = 127
};
constexpr unsigned digit_segments[10] = {
    seg_a | seg_b | seg_c | seg_d | seg_e | seg_f, // 0
    seg_b | seg_c,                                 // 1
    seg_a | seg_b | seg_g | seg_e | seg_d,         // 2
    seg_a | seg_b | seg_g | seg_c | seg_d,         // 3
    seg_f | seg_g | seg_b | seg_c,                 // 4
    seg_a | seg_f | seg_g | seg_c | seg_d,         // 5
    seg_a | seg_f | seg_g | seg_e | seg_d | seg_c, // 6
    seg_a | seg_b | seg_c,                         // 7
    seg_all,                                       // 8
    seg_a | seg_b | seg_c | seg_d | seg_f | seg_g, // 9
};

void line(int x1, int y1, int x2, int y2) {
    plat::move_to(static_cast<int16>(x1), static_cast<int16>(y1));
    plat::line_to(static_cast<int16>(x2), static_cast<int16>(y2));
}

struct DigitBox {
    int xl, xr, y_top, y_mid, y_bottom, s;
};

void draw_segments(const DigitBox& d, unsigned segments, int16 color) {
    plat::set_color(color);
    const int s = d.s, h = d.s / 2;
    if (segments & seg_a) line(d.xl + s, d.y_top, d.xr + s, d.y_top);
    if (segments & seg_g) line(d.xl + h, d.y_mid, d.xr + h, d.y_mid);
    if (segments & seg_d) line(d.xl, d.y_bottom, d.xr, d.y_bottom);
    if (segments & seg_f) line(d.xl + s, d.y_top, d.xl + h, d.y_mid);
    if (segments & seg_e) line(d.xl + h, d.y_mid, d.xl, d.y_bottom);
    if (segments & seg_b) line(d.xr + s, d.y_top, d.xr + h, d.y_mid);
    if (segments & seg_c) line(d.xr + h, d.y_mid, d.xr, d.y_bottom);
}

// The drawn clock: only digits that differ from the shown ones are redrawn (and the colons).
void draw_clock(const uint8 digit[6], int count) {
    const int cw = scr.column_width, rh = scr.row_height;
    const int origin_x = (menu.clock_column - 1) * cw;
    const int origin_y = (menu.clock_row - 1) * rh;
    int h = rh - (rh / 4 + 1);
    DigitBox d;
    d.y_top = origin_y + menu.clock_y_offset;
    // The digits stay inside the clock's own cells, so that nothing drawn in the next row (the
    // frame of a box) ever gets clock pixels: below the menu bar's frame, up to the cells' last
    // pixel row, a pixel shorter if need be.
    const int last = origin_y + rh - 1, highest = origin_y + rh / 4 + 1;
    if (d.y_top + h > last) d.y_top = std::max(highest, last - h);
    if (d.y_top + h > last) h = std::max(last - d.y_top, 2);
    d.y_mid = d.y_top + h / 2;
    d.y_bottom = d.y_top + h;
    d.s = menu.clock_slant;
    const int g = cw / 2;
    const int digit_width = cw - cw / 4;
    int x_base = origin_x + menu.clock_x_offset;

    MOUSE_HIDE();
    int16 previous = plat::get_color();
    for (int k = 1; k <= count; ++k) {
        d.xl = x_base + (cw + g) * (k - 1);
        d.xr = d.xl + digit_width;
        uint8 v = digit[k - 1];
        if (v != menu.shown_clock[k - 1]) {
            draw_segments(d, seg_all, scr.text_background_color);
            if (!(k == 1 && v == 0) && v <= 9) draw_segments(d, digit_segments[v], scr.clock_color);
        }
        if (k == 2 || (k == 4 && count == 6)) {
            const int cx = d.xr + g + 1;
            const int u = static_cast<int>(d.s / 2.0 + 0.5);
            const int w = static_cast<int>(d.s / 4.0 + 0.5);
            plat::set_color(scr.clock_color);
            line(cx + u, d.y_mid - 3, cx + u, d.y_mid - 2);
            line(cx + w, d.y_mid + 2, cx + w, d.y_mid + 3);
            x_base += g / 2;
        }
    }
    plat::set_color(previous);
    MOUSE_SHOW();
}

// The last two characters of a zero-filled FMT_I4.
void put_pair(Text<8>& text, std::size_t pos, int value) {
    Text<4> t;
    FMT_I4(value, 1, t);
    text.put(pos, t.sub(3, 2));
}

[[noreturn]] void put_date_no_memory(int16 status) {
    ERR_ALLOC("PUT_DATE", status);
    std::string message(mtext.work_line.trim());
    std::string_view lines[1] = {message};
    stop_with_lines(lines, 1);
}

} // namespace

void PUT_DATE() {
    int16 year, month, day;
    plat::get_date(year, month, day);
    if (day == menu.shown_date[0]) return;

    // The date text.
    Text<8>& text = mtext.date_text;
    text = "xx.xx.xx";
    put_pair(text, 1, day);
    put_pair(text, 4, month);
    put_pair(text, 7, year);
    menu.shown_date[0] = static_cast<uint8>(day);
    menu.shown_date[1] = static_cast<uint8>(month);
    menu.shown_date[2] = static_cast<uint8>(year & 0xFF);

    // On the menu bar, 1 pixel left and 3 pixels down inside its frame.
    if (!ui.date_shown) return;
    const int16 row = menu.date_row, column = menu.date_column;
    const int16 last = static_cast<int16>(column + 7);
    int16 previous = plat::get_text_color();
    MOUSE_HIDE();
    PUTTXT0(row, column, scr.program_name_color, text.view());
    int16 y1, y2, x1, x2;
    CELL2PIX(row, row, column, last, 0, y1, y2, x1, x2);
    int16 status = 0;
    plat::ImageBuffer image = plat::alloc_image(plat::image_size(x1, y1, x2, y2), status);
    if (!image) {
        plat::set_text_color(previous);
        put_date_no_memory(status);
    }
    plat::get_image(x1, y1, x2, y2, image.data());
    PUTTXT0(row, column, scr.program_name_color, "        ");
    plat::put_image(static_cast<int16>(x1 - 1), static_cast<int16>(y1 + 3), image.data(),
                    plat::put_copy);
    DRW_FRAM(row, row, column, last, 4, 1);
    plat::set_text_color(previous);
    MOUSE_SHOW();
}

void CLOCK() {
    if (ui.clock_on) {
        // The six digits and what changed.
        int16 hour, minute, second, hundredths;
        plat::get_time(hour, minute, second, hundredths);
        uint8 digit[6] = {
            static_cast<uint8>(hour / 10),   static_cast<uint8>(hour % 10),
            static_cast<uint8>(minute / 10), static_cast<uint8>(minute % 10),
            static_cast<uint8>(second / 10), static_cast<uint8>(second % 10),
        };
        const int count = ui.clock_seconds ? 6 : 4;
        bool changed = false;
        for (int k = 0; k < count; ++k) changed = changed || digit[k] != menu.shown_clock[k];

        // The time text and the clock.
        if (changed) {
            Text<8>& text = mtext.time_text;
            text = "xx:xx";
            put_pair(text, 1, hour);
            if (hour < 10) text.at1(1) = ' ';
            put_pair(text, 4, minute);
            if (ui.clock_seconds) {
                text.put(6, ":");
                put_pair(text, 7, second);
            }
            if (ui.text_clock)
                PUTTEXT(menu.clock_row, menu.clock_column, scr.clock_color, text.trim());
            else
                draw_clock(digit, count);
        }
        // The digits now shown, so that the next call draws only what changed.
        for (int k = 0; k < 6; ++k) menu.shown_clock[k] = digit[k];
    }
    // The date.
    int16 year, month, day;
    plat::get_date(year, month, day);
    if (day != menu.shown_date[0] || month != menu.shown_date[1] ||
        (year & 0xFF) != menu.shown_date[2])
        PUT_DATE();
}

void hook_clock_into_poll() {
    set_poll_hook(CLOCK);
}

void CLOCKRST(int16 flag) {
    for (auto& d : menu.shown_clock) d = nothing_shown;
    if (flag != 0) {
        CLOCK();
        return;
    }
    // Erase: draw the clock once more, every digit position in the background colour.
    int16 color = scr.clock_color;
    scr.clock_color = scr.text_background_color;
    ui.clock_on = true;
    CLOCK();
    scr.clock_color = color;
    for (auto& d : menu.shown_clock) d = nothing_shown;
}
