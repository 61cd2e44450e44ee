// The closing screen, drawn in text mode after the graphics screen has been left.
#include <algorithm>
#include <string_view>

#include "common/records.h"
#include "platform/platform.h"
#include "shell/startup.h"
#include "ui/helpfile.h"
#include "ui/toolkit.h"

namespace {

// Draws the closing screen in text mode. BYE_SCRN clears the screen, has FLAGS_BG paint two flag
// pictures, lets a frame grow from the middle with TXT_BOX, then writes help-file texts into the
// innermost of three nested boxes. TXT_BOX takes its fill and frame colours from scr, so BYE_SCRN
// sets those fields first. Text positions count from the current text window, so a window narrowed
// for clearing is widened again before screen positions are used.
int16 slot(int k) {
    return scr.palette_slot[k];
}

void write_at(int16 row, int16 column, std::string_view text) {
    plat::set_text_position(row, column);
    plat::out_text(text);
}

} // namespace

void TXT_BOX(int16 r1, int16 c1, int16 r2, int16 c2, int16 shadow) {
    int16 wr1, wc1, wr2, wc2;
    plat::get_text_window(wr1, wc1, wr2, wc2);
    if (shadow == 1) {
        plat::set_bk_color(slot(8));
        // The shadow is the box moved one row down and one column right, cut at row 24 and column
        // 80. It is painted first, so the box covers all but its lower and right edge.
        plat::set_text_window(static_cast<int16>(r1 + 1), static_cast<int16>(c1 + 1),
                              std::min<int16>(static_cast<int16>(r2 + 1), 24),
                              std::min<int16>(static_cast<int16>(c2 + 1), 80));
        plat::clear_screen(plat::clear_window);
        plat::set_bk_color(scr.window_color);
    }
    plat::set_bk_color(scr.window_color);
    plat::set_text_window(r1, c1, r2, c2);
    plat::clear_screen(plat::clear_window);
    plat::set_text_window(wr1, wc1, wr2, wc2);

    int16 old_color = plat::set_text_color(scr.text_foreground_color);
    // The edges leave out the corners, so a box of two rows and two columns, like the first one
    // BYE_SCRN draws, consists of corners alone.
    for (int16 c = static_cast<int16>(c1 + 1); c <= c2 - 1; ++c) {
        write_at(r1, c, "\xC4");
        write_at(r2, c, "\xC4");
    }
    for (int16 r = static_cast<int16>(r1 + 1); r <= r2 - 1; ++r) {
        write_at(r, c1, "\xB3");
        write_at(r, c2, "\xB3");
    }
    write_at(r1, c1, "\xDA");
    write_at(r1, c2, "\xBF");
    write_at(r2, c1, "\xC0");
    write_at(r2, c2, "\xD9");
    plat::set_text_color(old_color);
}

void FLAGS_BG() {
    Text<132>& line = mtext.work_line;
    // This one record serves as the brush for backdrop, stripes and bands: it is cut to the width
    // needed and only the colours change.
    line = HLPREC(105).sub(1, 132);
    int16 wr1, wc1, wr2, wc2;
    plat::get_text_window(wr1, wc1, wr2, wc2);
    int16 old_color = plat::get_text_color();
    int16 old_background = plat::set_bk_color(plat::set_bk_color(0));

    plat::set_text_color(slot(8));
    for (int16 row = 25; row >= 1; --row) write_at(row, 1, line.sub(1, 80));

    bool german = in_german();
    // In English picture A takes rows 2 to 10 from column 2 and picture B rows 15 to 23 from
    // column 39; German swaps them. The width belongs to the place (38 columns left, 40 right), so
    // it is computed from the columns below.
    int16 a = german ? 15 : 2, ax = german ? 39 : 2, ay = german ? 78 : 39;
    int16 b = german ? 2 : 15, bx = german ? 2 : 39, by = german ? 39 : 78;

    // Picture A: a red field with white lines of text and a blue corner with stars.
    plat::set_text_color(slot(15));
    plat::set_bk_color(slot(4));
    plat::set_text_window(a, ax, static_cast<int16>(a + 8), ay);
    plat::clear_screen(plat::clear_window);
    plat::set_text_window(wr1, wc1, wr2, wc2);
    for (int16 r = 1; r <= 7; r += 2)
        write_at(static_cast<int16>(a + r), ax, line.sub(1, static_cast<std::size_t>(ay - ax + 1)));
    plat::set_bk_color(slot(1));
    plat::set_text_window(a, ax, static_cast<int16>(a + 3), static_cast<int16>(ax + 10));
    plat::clear_screen(plat::clear_window);
    // The window is one row taller than the blue field, so the star in column 11 of row 4 does not
    // land in the window's last cell.
    plat::set_text_window(a, ax, static_cast<int16>(a + 4), static_cast<int16>(ax + 10));
    plat::set_text_color(slot(15));
    for (int16 r = 1; r <= 4; ++r)
        for (int16 c = 1; c <= 11; c += 2) write_at(r, c, "\x0F");

    // Picture B: three bands in black, red and yellow.
    plat::set_text_window(wr1, wc1, wr2, wc2);
    const int16 bands[3] = {slot(0), slot(4), slot(14)};
    for (int16 color : bands) {
        plat::set_text_color(color);
        for (int16 r = 0; r < 3; ++r)
            write_at(static_cast<int16>(b + r), bx,
                     line.sub(1, static_cast<std::size_t>(by - bx + 1)));
        b = static_cast<int16>(b + 3);
    }

    plat::set_text_color(old_color);
    plat::set_bk_color(old_background);
    plat::set_text_window(wr1, wc1, wr2, wc2);
    plat::set_text_position(25, 1);
}

void BYE_SCRN(bool unattended) {
    int16 wait_status = 0;
    plat::set_bk_color(slot(0));
    plat::set_text_color(slot(7));
    plat::clear_screen(plat::clear_all);

    // Mode 7 is the monochrome text mode, which cannot show the flags' colours.
    if (plat::get_video_config().mode != 7) {
        FLAGS_BG();
        if (!unattended) WAIT_FOR(1, 2, wait_status);
    }

    // TXT_BOX reads these shared fields. They are not put back, so nothing drawn after this screen
    // can count on the earlier colours.
    scr.text_foreground_color = slot(0);
    scr.window_color = slot(15);

    // The box grows evenly about the centre: k = 0 gives rows 13 to 14 and columns 39 to 40, k = 8
    // gives rows 9 to 18 and columns 23 to 56.
    for (int16 k = 0; k <= 8; k = static_cast<int16>(k + 2)) {
        int32 t = time_of_day();
        TXT_BOX(static_cast<int16>(13 - k / 2), static_cast<int16>(39 - 2 * k),
                static_cast<int16>(14 + k / 2), static_cast<int16>(40 + 2 * k), 0);
        if (!unattended) WAIT_TIL(t, 1, 0, wait_status);
    }

    TXT_BOX(6, 10, 21, 69, 0);
    scr.window_color = slot(7);
    TXT_BOX(8, 14, 19, 65, 1);
    scr.window_color = slot(15);
    TXT_BOX(10, 16, 16, 62, 1);

    // The texts are written on the window colour of the inner box.
    plat::set_bk_color(scr.window_color);
    plat::set_text_color(scr.text_foreground_color);
    Text<132>& line = mtext.work_line;
    line = HLPREC(111).sub(1, 132);
    write_at(12, 17, line.trim());
    write_at(14, 17, line.trim());

    plat::set_text_color(slot(14));
    line = HLPREC(110).sub(1, 132);
    // The version goes in before the length is taken, so centring includes it: 40 characters would
    // start at column 20.
    line.put(9, mtext.program_version.view());
    write_at(11, static_cast<int16>((80 - static_cast<int>(line.trimmed())) / 2), line.trim());

    line = HLPREC(112).sub(1, 132);
    write_at(13, 19, line.trim());
    line = HLPREC(113).sub(1, 132);
    write_at(15, 24, line.trim());

    plat::set_text_color(static_cast<int16>(slot(15) + 16));
    // Both words overwrite part of a line already on the screen, at its 20th position (19 + 19 and
    // 24 + 19), so they must come after records 112 and 113.
    write_at(13, 38, "\"NO\"");
    write_at(15, 43, "keine Chance");
    plat::set_text_position(24, 0);

    if (!unattended) {
        WAIT_FOR(1, 2, wait_status);
        // The second wait is entered with wait_esc preset; the screen is cleared if that value is
        // there afterwards, otherwise the closing screen stays visible.
        wait_status = wait_esc;
        WAIT_FOR(4, 2, wait_status);
        if (wait_status == wait_esc) {
            plat::set_bk_color(slot(0));
            plat::set_text_color(slot(15));
            plat::clear_screen(plat::clear_all);
        }
        plat::set_text_position(24, 0);
    }
}
