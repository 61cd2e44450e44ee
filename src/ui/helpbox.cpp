// The help text box GY_HELP0.
#include <algorithm>

#include "ui/helpfile.h"
#include "ui/helplines.h"
#include "ui/lineinput.h"
#include "ui/toolkit.h"

void GY_HELP0(int16 n) {
    // The page and its trimmed length.
    Text<384> text = HLPREC(n);
    int16 len = static_cast<int16>(text.trimmed());

    // Box geometry.
    int16 left = menu.first_title_column;
    int16 right = static_cast<int16>(menu.last_column_limit - 10);
    int16 width = static_cast<int16>(right - left - 3);

    // The lines (first pass); a page of 384 characters has at most 384 lines.
    HelpLine lines[help_record_length + 1];
    int16 count = HLPLINES(text.c, len, width, lines, help_record_length + 1);

    int16 top = static_cast<int16>(menu.pulldown_top + 2);
    int16 bottom =
        static_cast<int16>(std::min<int>(top + count + 1, menu.pulldown_bottom_limit - 2));
    int16 frame_offset = static_cast<int16>(scr.menu_text_highlight_offset +
                                            scr.menu_text_highlight_width + scr.menu_border_offset);
    int16 frame_width = scr.menu_border_width;

    // The save buffer for the box grown by its frame.
    int16 y1, y2, x1, x2;
    CELL2PIX(top, bottom, left, right, static_cast<int16>(frame_offset + frame_width), y1, y2, x1,
             x2);
    int16 status = 0;
    plat::ImageBuffer save = plat::alloc_image(plat::image_size(x1, y1, x2, y2), status);
    if (!save) {
        ERR_ALLOC("GY_HELP0", status);
        return;
    }

    // Save the pixels, draw the box.
    MOUSE_HIDE();
    plat::get_image(x1, y1, x2, y2, save.data());
    DRW_BOX(top, bottom, left, right, frame_offset, frame_width);

    // The lines (second pass), centred; a carriage return at a break becomes a blank.
    for (int i = 0; i < count; ++i) {
        const HelpLine& line = lines[i];
        mtext.work_line.blank();
        if (line.end >= line.start)
            mtext.work_line.put(
                1, text.view().substr(static_cast<std::size_t>(line.start - 1),
                                      static_cast<std::size_t>(line.end - line.start + 1)));
        for (auto& c : mtext.work_line.c)
            if (c == '\r') c = ' ';
        int16 trimmed = static_cast<int16>(mtext.work_line.trimmed());
        int16 column = static_cast<int16>(left + (line.last ? 2 : 1) + (width - trimmed) / 2);
        DLINE(static_cast<int16>(top + 1 + i), column, scr.text_foreground_color, 0.0,
              mtext.work_line.view());
    }

    // Wait for Enter or Esc, a right click, a left click on the box or a menu title.
    for (;;) {
        int16 code = -1, kind = -1;
        GET_EVENT(code, kind);
        if (kind == 1 && (code == menu.keys.enter || code == menu.keys.esc)) break;
        if (scr.right_releases >= 1) break;
        if (scr.left_releases >= 1) {
            if (scr.left_row >= top && scr.left_row <= top + count + 2 &&
                scr.left_column >= left - 1 && scr.left_column <= left + width + 2)
                break;
            if (MENU_HIT() > 0) break;
        }
    }

    // Put the pixels back and free the buffer.
    MOUSE_HIDE();
    plat::put_image(x1, y1, save.data(), plat::put_copy);
    MOUSE_SHOW();
}
