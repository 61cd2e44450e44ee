// The final text screen, printed to the terminal the program was started from, so that the
// closing screen stays visible after the window has gone, as it did on a DOS console.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/cp437.h"
#include "common/fixed_text.h"
#include "platform/framebuffer.h"
#include "platform/runtime.h"
#include "platform/video_internal.h"

namespace plat::rt {

namespace {

// Text-mode colour index to the ANSI colour number (0..7; the bright half adds 60).
int ansi_color(int index) {
    static const int base[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return base[index & 7] + (index >= 8 ? 60 : 0);
}

} // namespace

void print_final_screen() {
    const fb::Frame& frame = fb::frame();
    if (!frame.text_mode) return;
    const bool ansi = isatty(STDOUT_FILENO) != 0;

    // Rows after the last one that holds anything are left out.
    int last_row = -1;
    for (int r = 0; r < frame.rows; ++r)
        for (int c = 0; c < frame.columns; ++c) {
            std::uint8_t code, fg, bg;
            if (video::text_cell(r, c, code, fg, bg) &&
                ((code != ' ' && code != 0 && code != 255) || (ansi && bg != 0)))
                last_row = r;
        }

    std::string out;
    for (int r = 0; r <= last_row; ++r) {
        std::string line;
        int shown_fg = -1, shown_bg = -1;
        for (int c = 0; c < frame.columns; ++c) {
            std::uint8_t code = ' ', fg = 7, bg = 0;
            video::text_cell(r, c, code, fg, bg);
            if (ansi && (fg != shown_fg || bg != shown_bg)) {
                line += "\x1b[" + std::to_string(30 + ansi_color(fg)) + ";" +
                        std::to_string(40 + ansi_color(bg)) + "m";
                shown_fg = fg;
                shown_bg = bg;
            }
            line +=
                code == 0 || code == 255 ? std::string(" ") : cp437::utf8(cp437::to_unicode[code]);
        }
        if (ansi) {
            line += "\x1b[0m";
        } else {
            line.resize(trim_right(line).size());
        }
        out += line;
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

} // namespace plat::rt
