// Glypher: the program's entry point.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/config.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "shell/command.h"
#include "shell/export_main.h"
#include "shell/program.h"
#include "ui/toolkit.h"

int main(int argc, char** argv) {
    // glypher COMMAND ...: a command for the shell, without the window.
    if (int code = cmd::run_command_line(argc, argv); code >= 0) return code;
    std::vector<std::string> args;
    if (int code = plat::parse_options(argc, argv, args); code >= 0) return code;
    plat::config::apply(plat::options);
    if (!plat::options.export_icons.empty()) return run_export();

    std::string error;
    int exit_code = 0;
    if (!plat::rt::start(error, exit_code)) {
        std::fprintf(stderr, "glypher: %s\n", error.c_str());
        return exit_code;
    }
    try {
        exit_code = run_program(args);
    } catch (const plat::QuitRequest&) {
        exit_code = 0;
    } catch (const ProgramStop& stop) {
        exit_code = stop.exit_code;
    }
    if (plat::rt::window_open())
        plat::config::remember_window(plat::options.scale_given, plat::rt::window_fullscreen());
    const bool window_session = plat::rt::window_open();
    plat::rt::stop();
    // The closing screen stays in the terminal after a headless run; a window session leaves
    // the terminal quiet unless asked.
    if (!window_session || plat::options.closing_screen) plat::rt::print_final_screen();
    if (int script_code = plat::rt::script_exit_code(); script_code >= 0) return script_code;
    return exit_code;
}
