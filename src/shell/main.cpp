// Glypher: the program's entry point.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/options.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "shell/export_main.h"
#include "shell/program.h"
#include "ui/toolkit.h"

int main(int argc, char** argv) {
    std::vector<std::string> args;
    if (int code = plat::parse_options(argc, argv, args); code >= 0) return code;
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
    plat::rt::stop();
    plat::rt::print_final_screen();
    if (int script_code = plat::rt::script_exit_code(); script_code >= 0) return script_code;
    return exit_code;
}
