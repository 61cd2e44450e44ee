// The status area at the bottom of the screen.
#include "ui/statline.h"

#include "common/records.h"
#include "platform/platform.h"
#include "ui/toolkit.h"

namespace {
// Records whether the text now in the message line must stay. Both entry points draw through
// STATLINE, which clears the flag, so a plain message cancels an earlier kept one.
bool keep = false;
} // namespace

void STATLINE_KEEP(std::string_view message) {
    STATLINE(message);
    // Set after the call, because STATLINE itself clears the flag.
    keep = true;
}

bool kept_message() {
    return keep;
}

void kept_message_taken() {
    keep = false;
}

void STATLINE(std::string_view message) {
    keep = false;
    Text<132>& line = mtext.work_line;
    line.blank();
    line.put(1, strs.current_drive.view());
    line.put(3, strs.current_dir.view().substr(0, 76));

    int16 old_text_color = plat::set_text_color(scr.message_color);
    bool old_wrap = plat::set_wrap(false);
    // Output starts at column 2, so this leaves the last column free: 80 columns give 78
    // characters, just enough for the folder's 76 from position 3.
    const std::size_t shown = static_cast<std::size_t>(scr.text_columns - 2);

    MOUSE_HIDE();
    plat::set_text_position(scr.text_rows, 2);
    plat::out_text(line.sub(1, shown));
    // The buffer is reused, so the drive and folder must already be written out.
    line = message;
    plat::set_text_position(scr.text_rows - 1, 2);
    plat::out_text(line.sub(1, shown));
    MOUSE_SHOW();

    plat::set_wrap(old_wrap);
    plat::set_text_color(old_text_color);

    // The cast gives both list elements the type int16; text_rows - 1 alone is an int, and the
    // list type could not be deduced.
    for (int16 row : {scr.text_rows, static_cast<int16>(scr.text_rows - 1)}) {
        SEPLINE(row, 1, scr.text_columns, static_cast<int16>(-scr.menu_border_width), 0, -2,
                scr.bottom_right_line_color);
        SEPLINE(row, 1, scr.text_columns, 0, 0, -1, scr.top_left_line_color);
    }

    MOUSE_HIDE();
    int16 old_color = plat::set_color(scr.bottom_right_line_color);
    plat::move_to(scr.max_x, scr.max_y);
    plat::line_to(0, scr.max_y);
    MOUSE_SHOW();
    plat::set_color(old_color);
}
