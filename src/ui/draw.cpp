// The drawing helpers: cell and pixel geometry, frames, boxes, buttons, knobs, lines, arrows,
// the progress box, text output and embossed text; number texts, the bell and the pauses.
#include <algorithm>
#include <cstdio>
#include <string>

#include "common/icon_id.h"
#include "ui/toolkit.h"

namespace {

// One line in the current drawing colour.
void line(int x1, int y1, int x2, int y2) {
    plat::move_to(static_cast<int16>(x1), static_cast<int16>(y1));
    plat::line_to(static_cast<int16>(x2), static_cast<int16>(y2));
}

// The colour stays set afterwards. Callers rely on this: they follow with the four-coordinate
// overload to draw a second line in the same colour, then restore the earlier colour themselves.
void line(int x1, int y1, int x2, int y2, int16 color) {
    plat::set_color(color);
    line(x1, y1, x2, y2);
}

struct PixelRect {
    int16 x1, y1, x2, y2;
};

// CELL2PIX hands back both y values before the x values, so the members are passed in that order.
// The result is already cut to the screen.
PixelRect cells(int16 first_row, int16 last_row, int16 first_column, int16 last_column,
                int16 offset) {
    PixelRect r;
    CELL2PIX(first_row, last_row, first_column, last_column, offset, r.y1, r.y2, r.x1, r.x2);
    return r;
}

// The frame width of DRW_FRAM: the frame never takes more than the box's height.
int16 reduced_width(const PixelRect& r, int16 width) {
    int w = std::max<int>(width, 1);
    int h = r.y2 - r.y1 + 1;
    // Takes half of the excess off the width. A box 16 pixels high with width 10 would need 20, so
    // w drops by (20 - 16) / 2 to 8. Applying the function again to its own result changes
    // nothing, which lets DRW_BOX reduce before frame_lines does.
    if (2 * w > h) w -= (2 * w - h) / 2;
    return static_cast<int16>(w);
}

int16 reduced_width(int16 first_row, int16 last_row, int16 first_column, int16 last_column,
                    int16 offset, int16 width) {
    return reduced_width(cells(first_row, last_row, first_column, last_column, offset), width);
}

// The layers of a 3-D frame on the given background: the mitres at two corners are drawn in it,
// and erase draws all layers in it, without mitres.
void frame_lines(int16 first_row, int16 last_row, int16 first_column, int16 last_column,
                 int16 offset, int16 width, bool erase, int16 background) {
    // The rectangle is the innermost layer and the frame grows outward from it, so the offset sets
    // the gap between the cells and the frame.
    PixelRect r = cells(first_row, last_row, first_column, last_column, offset);
    int w = reduced_width(r, width);
    const int16 tl = erase ? background : scr.top_left_line_color;
    const int16 br = erase ? background : scr.bottom_right_line_color;
    MOUSE_HIDE();
    int16 previous = plat::get_color();
    // Layer i lies i pixels outside the rectangle. The left line sets the colour that the top line
    // reuses, and the right line does the same for the bottom. Right and bottom are drawn last, so
    // they own the two corners where the colours meet.
    for (int i = 0; i < w; ++i) {
        line(r.x1 - i, r.y1 - i, r.x1 - i, r.y2 + i, tl); // left
        line(r.x1 - i, r.y1 - i, r.x2 + i, r.y1 - i);     // top
        line(r.x2 + i, r.y1 - i, r.x2 + i, r.y2 + i, br); // right
        line(r.x1 - i, r.y2 + i, r.x2 + i, r.y2 + i);     // bottom
    }
    // At the top left and bottom right, two sides of one colour meet, and a diagonal in the
    // background colour separates them. If both line colours are equal, the other two corners need
    // the same. A frame of a single layer has no corner to cut.
    if (!erase && w > 1) {
        plat::set_color(background);
        line(r.x1, r.y1, r.x1 - w, r.y1 - w);
        line(r.x2, r.y2, r.x2 + w, r.y2 + w);
        if (scr.top_left_line_color == scr.bottom_right_line_color) {
            line(r.x2, r.y1, r.x2 + w, r.y1 - w);
            line(r.x1, r.y2, r.x1 - w, r.y2 + w);
        }
    }
    plat::set_color(previous);
    MOUSE_SHOW();
}

// The first `length` characters of a text, padded with blanks when the text is shorter.
std::string first_chars(std::string_view text, int16 length) {
    // The length must not be negative: the cast would turn it into a huge count for resize. BTN_ON
    // and BTN_OFF return on lengths below 1 before they get here.
    std::string s(text.substr(0, static_cast<std::size_t>(length)));
    s.resize(static_cast<std::size_t>(length), ' ');
    return s;
}

void write_button(int16 row, int16 column, int16 length, std::string_view text, int16 color) {
    // The padding blanks are written too, so they overwrite what is left of a longer label in the
    // same cells.
    PUTTEXT(row, column, color, first_chars(text, length));
}

// Colours outside 0..15 select the screen's text background, so a caller can pass -1 for "no
// colour of its own".
int16 clamp_color(int16 color) {
    return (color < 0 || color > 15) ? scr.text_background_color : color;
}

// Writes the digits of value from the highest power of ten down into out (positions 1..n).
// False when a digit falls outside 0..9.
template <std::size_t N> bool digits(int32 value, bool zero_fill, Text<N>& out) {
    // With four positions the power starts at 1000. The value 12 gives "12" followed by two
    // blanks, or "0012" with zero fill. The value 12345 fails at once because its first digit
    // would be 12, and -5 fails at the last step with digit -5. After a failure out may hold part
    // of a number, so callers overwrite it.
    out.blank();
    int32 power = 1;
    for (std::size_t i = 1; i < N; ++i) power *= 10;
    int32 v = value;
    std::size_t pos = 0;
    bool written = false;
    for (; power >= 1; power /= 10) {
        int32 d = v / power;
        v -= d * power;
        if (d < 0 || d > 9) return false;
        // Leading zeros are skipped, but zeros after a written digit stay (105), and the units
        // digit is written in any case, so 0 gives "0".
        if (d != 0 || power == 1 || written || zero_fill) {
            out.c[pos++] = static_cast<char>('0' + d);
            written = true;
        }
    }
    return true;
}

// Two digits with a leading zero (the last two of a zero-filled FMT_I4).
void two_digits(int v, char* out) {
    // The value 7 becomes "0007" and yields "07"; 1994 yields "94". Values that FMT_I4 can't show
    // yield two asterisks.
    Text<4> t;
    FMT_I4(v, 1, t);
    out[0] = t[2];
    out[1] = t[3];
}

constexpr int32 hundredths_per_day = 8640000;

// 0 or 1 hundredths, 2 seconds, anything else minutes.
int32 unit_factor(int16 unit) {
    // Factors are in hundredths of a second, the unit of time_of_day.
    if (unit == 0 || unit == 1) return 1;
    if (unit == 2) return 100;
    return 6000;
}

// The loop shared by WAIT_FOR and WAIT_TIL.
void wait_until(int32 start, int32 end, int16& status, bool esc_allowed) {
    // Loops without sleeping until the end time or Esc. Status is written only on Esc, so the
    // caller must have set it to 0 before.
    for (;;) {
        int32 now = time_of_day();
        // A time below the start means that midnight has passed. A wait of 2 seconds from
        // 23:59:59.00 runs from 8639900 to 8640100; at 00:00:01.00 the clock gives 100, which
        // counts as 8640100 and ends it. Just one midnight is added, so the whole wait must be
        // shorter than a day.
        if (now < start) now += hundredths_per_day;
        // Without permission for Esc the keyboard is not polled here at all.
        if (esc_allowed) {
            int16 code, kind;
            KEY_POLL(code, kind);
            if (kind == 1 && code == menu.keys.esc) {
                status = wait_esc;
                return;
            }
        }
        if (now >= end) return;
    }
}

} // namespace

// ---------------------------------------------------------------------------- geometry
void CELL2PIX(int16 first_row, int16 last_row, int16 first_column, int16 last_column, int16 offset,
              int16& y1, int16& y2, int16& x1, int16& x2) {
    // Cells are 1-based and inclusive, pixels 0-based and inclusive. With cells of 8 by 16 pixels,
    // rows 2..3 and columns 5..10 give y 16..47 and x 32..79; an offset of 4 widens this to 12..51
    // and 28..83. A negative offset shrinks the rectangle, which PROGRESS uses to stay inside its
    // outline.
    int r1 = std::max<int>(first_row, 1);
    int c1 = std::max<int>(first_column, 1);
    int r2 = std::min<int>(last_row, scr.text_rows);
    int c2 = std::min<int>(last_column, scr.text_columns);
    int ty1 = (r1 - 1) * scr.row_height - offset;
    int ty2 = r2 * scr.row_height + offset - 1;
    int tx1 = (c1 - 1) * scr.column_width - offset;
    int tx2 = c2 * scr.column_width + offset - 1;
    // The offset can push the edges off the screen even when the cells are on it, so the pixels
    // are limited as well.
    y1 = static_cast<int16>(std::max(ty1, 0));
    x1 = static_cast<int16>(std::max(tx1, 0));
    y2 = static_cast<int16>(std::min<int>(ty2, scr.max_y));
    x2 = static_cast<int16>(std::min<int>(tx2, scr.max_x));
}

// ---------------------------------------------------------------------------- frames and boxes
void DRW_FRAM(int16 first_row, int16 last_row, int16 first_column, int16 last_column, int16 offset,
              int16 width) {
    frame_lines(first_row, last_row, first_column, last_column, offset, width, false,
                scr.text_background_color);
}

// Needs the same cells, offset and width as the DRW_FRAM call it undoes, or layers stay behind.
// The mitres need no erasing, as they are in the background colour already.
void CLR_FRAM(int16 first_row, int16 last_row, int16 first_column, int16 last_column, int16 offset,
              int16 width) {
    frame_lines(first_row, last_row, first_column, last_column, offset, width, true,
                scr.text_background_color);
}

// The filled area reaches offset + width pixels beyond the cells, so it also covers the place of a
// frame with these values.
void FILL_BOX(int16 first_row, int16 last_row, int16 first_column, int16 last_column, int16 offset,
              int16 width, int16 color) {
    PixelRect r =
        cells(first_row, last_row, first_column, last_column, static_cast<int16>(offset + width));
    MOUSE_HIDE();
    int16 previous = plat::set_color(clamp_color(color));
    plat::rectangle(true, r.x1, r.y1, r.x2, r.y2);
    plat::set_color(previous);
    MOUSE_SHOW();
}

void DRW_BOX(int16 first_row, int16 last_row, int16 first_column, int16 last_column, int16 offset,
             int16 width) {
    DRW_BOX(first_row, last_row, first_column, last_column, offset, width,
            scr.text_background_color);
}

void DRW_BOX(int16 first_row, int16 last_row, int16 first_column, int16 last_column, int16 offset,
             int16 width, int16 background) {
    // The reduced width goes to both steps, so that the fill does not reach beyond the frame. The
    // fill must come first because it would paint over the frame lines.
    int16 w = reduced_width(first_row, last_row, first_column, last_column, offset, width);
    FILL_BOX(first_row, last_row, first_column, last_column, offset, w, background);
    frame_lines(first_row, last_row, first_column, last_column, offset, w, false, background);
}

// ---------------------------------------------------------------------------- buttons and knobs
void BTN_ON(int16 row, int16 column, int16 length, std::string_view text) {
    BTN_ON(row, column, length, text, scr.text_highlight_color);
}

void BTN_ON(int16 row, int16 column, int16 length, std::string_view text, int16 text_color) {
    if (length < 1) return;
    write_button(row, column, length, text, text_color);
    // The last column is inclusive: column 10 with length 4 frames columns 10..13.
    DRW_FRAM(row, row, column, static_cast<int16>(column + length - 1),
             scr.menu_text_highlight_offset, scr.menu_text_highlight_width);
}

void BTN_OFF(int16 row, int16 column, int16 length, std::string_view text) {
    BTN_OFF(row, column, length, text, scr.text_foreground_color, scr.text_background_color);
}

void BTN_OFF(int16 row, int16 column, int16 length, std::string_view text, int16 text_color,
             int16 background) {
    if (length < 1) return;
    write_button(row, column, length, text, text_color);
    // Uses the same offset and width as BTN_ON, so exactly its frame is erased. CLR_FRAM won't do
    // here, because it erases in the screen's background and a button may stand on a box of
    // another colour.
    frame_lines(row, row, column, static_cast<int16>(column + length - 1),
                scr.menu_text_highlight_offset, scr.menu_text_highlight_width, true, background);
}

// Three filled ellipses, each shifted, make the relief: the first shows as a rim at the upper
// left, the second at the lower right, and the last, in the background colour, covers the middle
// between them. It must therefore be drawn last, and a label has to be written after this call.
// Swapping the two rim colours makes the knob look pressed.
void DRW_KNOB(bool pressed, int16 x1, int16 y1, int16 x2, int16 y2) {
    int16 a = pressed ? scr.bottom_right_line_color : scr.top_left_line_color;
    int16 b = pressed ? scr.top_left_line_color : scr.bottom_right_line_color;
    MOUSE_HIDE();
    int16 previous = plat::set_color(a);
    plat::ellipse_fill(static_cast<int16>(x1 + 1), y1, static_cast<int16>(x2 + 1), y2);
    plat::set_color(b);
    plat::ellipse_fill(static_cast<int16>(x1 + 3), static_cast<int16>(y1 + 2),
                       static_cast<int16>(x2 + 3), static_cast<int16>(y2 + 2));
    plat::set_color(scr.text_background_color);
    plat::ellipse_fill(static_cast<int16>(x1 + 2), static_cast<int16>(y1 + 1),
                       static_cast<int16>(x2 + 2), static_cast<int16>(y2 + 1));
    plat::set_color(previous);
    MOUSE_SHOW();
}

// ---------------------------------------------------------------------------- lines in a row
void UNDERLIN(int16 row, int16 first_column, int16 last_column, int16 dy, int16 inset,
              int16 color) {
    // A positive inset shortens the line at both ends. The drawing colour is left at the given
    // one, whereas SEPLINE restores the earlier colour.
    PixelRect r = cells(row, row, first_column, last_column, 0);
    int y = std::max(r.y1 + dy, 0);
    int xa = std::max(r.x1 + inset, 0);
    int xb = std::min<int>(r.x2 - inset, scr.max_x);
    line(xa, y, xb, y, color);
}

void SEPLINE(int16 row, int16 first_column, int16 last_column, int16 extend_left,
             int16 extend_right, int16 dy, int16 color) {
    PixelRect r = cells(row, row, first_column, last_column, 0);
    // Here positive extensions lengthen the line beyond the cells, each end on its own, up to the
    // screen's edge.
    int y = std::max(r.y1 + dy, 0);
    int xa = std::max(r.x1 - extend_left, 0);
    int xb = std::min<int>(r.x2 + extend_right, scr.max_x);
    int16 previous = plat::get_color();
    line(xa, y, xb, y, color);
    plat::set_color(previous);
}

// ---------------------------------------------------------------------------- arrow pairs
void ARROWS3(int16 left_x, int16 right_x, int16 top_y, int16 width) {
    MOUSE_HIDE();
    int16 previous = plat::get_color();
    // Each pass draws all three arrow pairs one pixel further in, which gives the sides their
    // thickness. The pairs stand 7 text columns apart, so with 8-pixel columns they are shifted by
    // 0, 56 and 112.
    for (int t = 0; t < width; ++t) {
        for (int k = 1; k <= 3; ++k) {
            int shift = 7 * (k - 1) * scr.column_width;
            int xa = left_x + shift + t;
            int xb = right_x + shift - t;
            int apex_x = xa + (xb - xa) / 2;

            // Up arrow: base line and right side in the bottom-right colour, left side in the
            // top-left colour (swapped while pressed).
            int16 lit = scr.top_left_line_color, shade = scr.bottom_right_line_color;
            if (ui.arrow_up_pressed[k]) std::swap(lit, shade);
            // xb - xa shrinks by 2 per pass and 2 * t makes up for it, so the base line keeps its
            // row. For x 100..120 and top 50 the base is at 70 in every pass, while the apex moves
            // from 50 to 51 and on.
            int up_base = top_y + (xb - xa) + 2 * t;
            int up_apex = top_y + t;
            line(xa, up_base, xb, up_base, shade);
            line(xb, up_base, apex_x, up_apex);
            line(apex_x, up_apex, xa, up_base, lit);

            // Down arrow: apex 2 rows below the up arrow's base line; base line and left side
            // in the top-left colour, right side in the bottom-right colour.
            lit = scr.top_left_line_color;
            shade = scr.bottom_right_line_color;
            if (ui.arrow_down_pressed[k]) std::swap(lit, shade);
            // With the same numbers and a row height of 16, the first pass puts the apex at 102
            // and the base line at 82.
            int down_apex = up_base + 2 * scr.row_height - t;
            int down_base = down_apex - ((xb - xa) + 2 * t);
            line(xa, down_base, xb, down_base, lit);
            line(xa, down_base, apex_x, down_apex);
            line(apex_x, down_apex, xb, down_base, shade);

            // The first pass is the outermost, so its corners give the full extent of the arrows.
            // The rows are the same for all three pairs and stored once; the x range is stored per
            // pair.
            if (t == 0) {
                scr.arrow_up_top = static_cast<int16>(up_apex);
                scr.arrow_up_bottom = static_cast<int16>(up_base);
                scr.arrow_down_top = static_cast<int16>(down_base);
                scr.arrow_down_bottom = static_cast<int16>(down_apex);
                scr.arrow_left_x[k] = static_cast<int16>(xa);
                scr.arrow_right_x[k] = static_cast<int16>(xb);
            }
        }
    }
    // The pressed flags count for one drawing. The next call shows all arrows released unless the
    // flags are set again.
    for (int k = 1; k <= 3; ++k) ui.arrow_up_pressed[k] = ui.arrow_down_pressed[k] = false;
    plat::set_color(previous);
    MOUSE_SHOW();
}

// ---------------------------------------------------------------------------- progress box
void PROGRESS(int16 row, std::string_view title, int16 title_color, int16 bar_color,
              int16 bar_width, int32 current, int32 total, double& fraction) {
    const int title_length = static_cast<int>(trim_right(title).size());
    // The box is as wide as the wider of title and bar, and both are centred. On 80 columns a bar
    // of 40 takes columns 20..59, and a title of 20 characters starts at column 30.
    int w = std::max<int>(bar_width, title_length);
    int16 left = static_cast<int16>((scr.text_columns - w) / 2);
    int16 right = static_cast<int16>(left + w - 1);
    int16 bar_first = static_cast<int16>((scr.text_columns - bar_width) / 2);
    int16 bar_last = static_cast<int16>(bar_first + bar_width - 1);
    int16 bar_row = static_cast<int16>(row + 1);
    int16 frame_offset = static_cast<int16>(scr.row_height / 2);
    // A quarter row is left free above and below, so the bar fills the middle half of its row: 8
    // of 16 pixels.
    int q = scr.row_height / 4;
    PixelRect bar = cells(bar_row, bar_row, bar_first, bar_last, 0);

    // Leaves the mouse hidden; the MOUSE_SHOW at the end of PROGRESS brings it back.
    auto outline = [&]() {
        MOUSE_HIDE();
        int16 previous = plat::set_color(scr.text_foreground_color);
        plat::rectangle(false, bar.x1, static_cast<int16>(bar.y1 + q), bar.x2,
                        static_cast<int16>(bar.y2 - q));
        plat::set_color(previous);
    };

    // The current count doubles as a command: three reserved values draw, erase or clear, and
    // others are progress. The commands leave fraction as it is, so the caller must reset it
    // before starting a new bar.
    if (current == progress_draw) {
        DRW_BOX(row, bar_row, left, right, frame_offset, 2);
        int16 column = static_cast<int16>(left + (w - title_length) / 2);
        PUTTEXT(row, column, title_color, title.substr(0, static_cast<std::size_t>(title_length)));
        if (bar_width >= 1) outline();
    } else if (current == progress_erase) {
        FILL_BOX(row, bar_row, left, right, frame_offset, 2, scr.text_background_color);
    } else if (current == progress_clear) {
        // Empties the bar but keeps box and title. The fill also wipes the outline, which is why
        // it is drawn again.
        if (bar_width >= 1) {
            FILL_BOX(bar_row, bar_row, bar_first, bar_last, 0, 0, scr.text_background_color);
            outline();
        }
    } else if (total != 0) {
        // The fraction holds the state of the previous call. The bar is redrawn only when the
        // rounded percentage changes, which keeps frequent calls cheap. A total of 0 never gets
        // here, so the division is defined.
        int old_percent = static_cast<int>(fraction * 100.0 + 0.5);
        fraction = static_cast<double>(current) / static_cast<double>(total);
        int new_percent = static_cast<int>(fraction * 100.0 + 0.5);
        if (new_percent != old_percent && new_percent >= 1 && new_percent <= 100 &&
            bar_width >= 1) {
            PixelRect inner = cells(bar_row, bar_row, bar_first, bar_last, -1);
            int pixels = bar.x2 - bar.x1 + 1;
            // For a bar of 320 pixels, 25 percent gives 79 filled pixels. At 100 percent the
            // result 319 is cut to 318, since the outline takes one pixel on each side. Filling
            // starts at the left and clears nothing to the right, so a falling count needs
            // progress_clear first.
            int f = static_cast<int>(fraction * pixels - 1.0);
            f = std::min(f, pixels - 2);
            f = std::max(f, 1);
            MOUSE_HIDE();
            int16 previous = plat::set_color(clamp_color(bar_color));
            plat::rectangle(true, inner.x1, static_cast<int16>(inner.y1 + q),
                            static_cast<int16>(inner.x1 + f - 1), static_cast<int16>(inner.y2 - q));
            plat::set_color(previous);
        }
    }
    // A long operation shows its progress here: the clock goes on ticking meanwhile.
    run_poll_hook();
    MOUSE_SHOW();
}

// ---------------------------------------------------------------------------- coloured text
void PUTTXT0(int16 row, int16 column, int16 color, std::string_view text) {
    // The bare output: no clipping, no hiding of the mouse, and text colour and position stay
    // changed. PUTTEXT adds the limits, hides the mouse and restores the colour.
    plat::set_text_color(color);
    plat::set_text_position(row, column);
    plat::out_text(text);
}

void PUTTEXT(int16 row, int16 column, int16 color, std::string_view text) {
    // The inner max keeps the upper bound at 1 or more, because std::clamp is undefined when the
    // upper bound is below the lower one.
    row = std::clamp<int16>(row, 1, std::max<int16>(scr.text_rows, 1));
    column = std::clamp<int16>(column, 1, std::max<int16>(scr.text_columns, 1));
    int n = static_cast<int>(text.size());
    // Cuts the text at the right edge instead of letting it wrap: 5 characters at column 78 of 80
    // are cut to 3.
    if (column + n - 1 > scr.text_columns) n = scr.text_columns - column + 1;
    if (n <= 0) return;
    MOUSE_HIDE();
    int16 previous = plat::get_text_color();
    PUTTXT0(row, column, color, text.substr(0, static_cast<std::size_t>(n)));
    plat::set_text_color(previous);
    MOUSE_SHOW();
}

// ---------------------------------------------------------------------------- number texts
void FMT_I4(int32 value, int16 zero_fill, Text<4>& out) {
    // Only a flag of exactly 1 fills with zeros; otherwise the number stands at the left with
    // blanks after it. Negative values and those above 9999 give four asterisks.
    if (!digits(value, zero_fill == 1, out)) out.fill('*');
}

void FMT_I5(int32 value, Text<5>& out) {
    if (!digits(value, false, out)) out.fill('*');
}

void LEFTNUM5(int16 value, Text<5>& out) {
    out.assign(left_number(value));
}

void LEFTNUM4(int32 value, Text<4>& out) {
    out.blank();
    // The check limits the number to four digits, so it fits both the text and the buffer.
    if (value < 0 || value > 9999) {
        out.fill('*');
        return;
    }
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
    out.put(1, buffer);
}

void FMT_DT(int16 hour, int16 minute, int16 second, int16 day, int16 month, int16 year,
            Text<8>& date, Text<8>& time) {
    // The templates supply the separators at indexes 2 and 5; the digit pairs overwrite the places
    // at 0, 3 and 6.
    date = "xx.xx.xx";
    time = "xx:xx:xx";
    two_digits(day, &date.c[0]);
    two_digits(month, &date.c[3]);
    // The double modulo brings negative years into 0..99 too: 1994 gives 94, and -1 gives 99.
    two_digits(((year % 100) + 100) % 100, &date.c[6]);
    two_digits(hour, &time.c[0]);
    two_digits(minute, &time.c[3]);
    two_digits(second, &time.c[6]);
}

// ---------------------------------------------------------------------------- bell and pauses
void BEEP() {
    // The original wrote character 7 to the console at row 20, column 5; the platform's bell
    // gives the tone (and leaves the picture alone).
    plat::set_text_position(20, 5);
    plat::bell();
}

// Hundredths of a second since midnight: 13:05:30.25 gives 4713025. The count starts again at 0 at
// midnight, which wait_until allows for.
int32 time_of_day() {
    int16 h, m, s, hs;
    plat::get_time(h, m, s, hs);
    return h * 360000 + m * 6000 + s * 100 + hs;
}

void WAIT_FOR(int32 amount, int16 unit, int16& status) {
    // Status carries a request in and a result out: wait_esc on entry lets Esc end the wait, so it
    // must be read before the reset. On return 0 means the time has passed, wait_esc that Esc was
    // pressed, and 1 to 3 a bad argument, where the last failing check wins.
    bool esc_allowed = status == wait_esc;
    status = 0;
    if (amount < 0) status = 1;
    if (unit < 0) status = 2;
    if (unit > 5) status = 3;
    if (status != 0 || amount == 0) return;
    int32 start = time_of_day();
    wait_until(start, start + amount * unit_factor(unit), status, esc_allowed);
}

void WAIT_TIL(int32 start, int32 amount, int16 unit, int16& status) {
    // Here the caller supplies the start, so time already spent counts towards the wait: from 1000
    // with 3 seconds the end is 1300, and a call at 1200 waits only 100 hundredths. The arguments
    // are not checked as in WAIT_FOR.
    bool esc_allowed = status == wait_esc;
    status = 0;
    wait_until(start, start + amount * unit_factor(unit), status, esc_allowed);
}

void TEXTMODE() {
    plat::set_video_mode(plat::mode_startup);
}

void TEXT3D(int16 row, int16 column, int16 shadow_color, int16 face_color, int16 dx, int16 dy,
            std::string_view text) {
    text = trim_right(text);
    const int16 n = static_cast<int16>(text.size());
    // One column more than the text: room for the shadow.
    int16 x1, y1, x2, y2;
    CELL2PIX(row, row, column, static_cast<int16>(column + n), 0, y1, y2, x1, x2);
    const int32 size = plat::image_size(x1, y1, x2, y2);
    // Both images are obtained before anything is drawn, so a failure leaves the screen unchanged
    // and the mouse visible, and the caller is not told.
    if (size <= 0) return;
    int16 status = 0;
    plat::ImageBuffer shadow = plat::alloc_image(size, status);
    if (!shadow) return;
    plat::ImageBuffer face = plat::alloc_image(size, status);
    if (!face) return;

    MOUSE_HIDE();
    const std::string copy(text);
    // The text's own cells serve as the workplace: the text is written and captured once per
    // colour, then blanked before the images are placed. The text colour is not restored.
    PUTTXT0(row, column, shadow_color, copy);
    plat::get_image(x1, y1, x2, y2, shadow.data());
    PUTTXT0(row, column, face_color, copy);
    plat::get_image(x1, y1, x2, y2, face.data());
    PUTTXT0(row, column, face_color, std::string(static_cast<std::size_t>(n), ' '));
    // The shadow goes one pixel further right and down than the face and replaces what is there.
    // The face must follow with OR: its zero pixels leave the shadow visible, while overlapping
    // pixels combine their colour bits, so face 7 on shadow 8 shows as 15.
    plat::put_image(static_cast<int16>(x1 + dx + 1), static_cast<int16>(y1 + dy + 1), shadow.data(),
                    plat::put_copy);
    plat::put_image(static_cast<int16>(x1 + dx), static_cast<int16>(y1 + dy), face.data(),
                    plat::put_or);
    MOUSE_SHOW();
}
