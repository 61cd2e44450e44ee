// The program: start-up, the command loop and the orderly shutdown.
#include "shell/program.h"

#include "platform/platform.h"
#include "ui/toolkit.h"

int run_program(const std::vector<std::string>& /*args*/) {
    // Until the command loop exists the program shows its screen and waits for the end.
    plat::set_video_mode(plat::mode_vga_640x480);
    for (;;) {
        if (plat::char_ready()) plat::read_char();
    }
}
