// Platform options: everything on the command line that starts with "--". They are taken out
// before the program sees its own arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct DriveMapping {
    char letter = 'C';  // upper case
    std::string host_dir;
    bool cdrom = false;
};

struct Options {
    bool headless = false;
    std::string script;       // --script FILE
    std::string shots = ".";  // --shots DIR
    std::string clock;        // --clock YYYY-MM-DDTHH:MM:SS; empty: now
    bool real_clock = false;  // --real-clock: the system clock also in a headless run
    int scale = 0;            // --scale N (or the configuration's); 0: the largest that fits
    int scale_given = 0;      // the N of --scale, 0 without it
    bool fullscreen = false;  // --fullscreen (or the configuration's), --windowed
    bool window_given = false; // --fullscreen or --windowed given
    int video_lines = 480;    // --video 640x200 gives 200
    bool no_vga16 = false;    // no 16-colour mode can be set
    bool adapter_ega = false; // the video configuration reports an EGA
    int fail_alloc = 0;       // the N-th image-buffer allocation fails (0: none)
    std::vector<DriveMapping> drives;  // --drive X=DIR[:cdrom]
    std::string home;         // --home DIR: the program folder
    std::string export_icons; // --export-icons DIR: write the icon pictures there, no window
    std::string tdb;          // --tdb FILE: the token database to export (a host file)
    bool save_drives = false; // --save-drives: store this run's drive mappings
    bool closing_screen = false; // --closing-screen: print it after a window session too
};

extern Options options;

// Takes the platform options out of argv. Returns -1 to go on, or an exit code (after --help,
// --version, or an error, which is printed to standard error). program_args receives argv[0]
// followed by the program's own arguments.
int parse_options(int argc, char** argv, std::vector<std::string>& program_args);

// True for an option that takes a value ("--home", "--drive", ...), given as the next word
// or after "=".
bool option_takes_value(std::string_view name);

// The option summary printed by --help.
const char* options_help();

} // namespace plat
