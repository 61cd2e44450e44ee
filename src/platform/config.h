// The configuration file of the Linux version, glypher.conf: the drive mappings and the window
// options, remembered between runs. Plain text, one setting a line:
//
//     # comment
//     drive C = /home/me/dosbox/c
//     drive D = /media/cdrom:cdrom
//     scale = 2
//     fullscreen = yes
//
// Blank lines and lines starting with "#" are comments. A damaged line is reported with its
// line number and ignored. The file is parsed from text, with the I/O around it, so tests drive
// the parser directly; it is always written whole under a temporary name and renamed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/options.h"

namespace plat::config {

struct Settings {
    std::vector<DriveMapping> drives; // in the order of the file, each letter once
    bool drives_set = false;          // update: the drive lines are replaced by `drives`
    int scale = 0;                    // 0: not set
    int fullscreen = -1;              // -1: not set, else 0 or 1
};

// The largest file read (1 MB); a larger one is refused whole. Real files are a few lines.
constexpr std::size_t max_file_size = 1024 * 1024;
// Damaged lines named one by one; the rest are counted.
constexpr std::size_t max_named_problems = 5;

// The settings of the text; each of the first max_named_problems damaged lines adds "line N:
// what is wrong" to problems, and one more entry "N more damaged lines ignored" counts the rest.
Settings parse(std::string_view text, std::vector<std::string>& problems);

// The text with these window options and (when drives_set) drive mappings: lines of settings
// that are set are replaced in place (new ones appended), drive lines take the place of the
// first old one;
// comments, damaged lines and the order of everything else stay as they were.
std::string update(std::string_view text, const Settings& settings);

// $XDG_CONFIG_HOME/glypher/glypher.conf, default ~/.config/glypher/glypher.conf.
std::string path();

// Reads the file; false with a message when it exists but cannot be read, is no regular file
// or is larger than max_file_size (a missing file is an empty text).
bool read(const std::string& file, std::string& text, std::string& error);
// Writes the text under a temporary name in the same folder (created when missing) and renames
// it over the file; on failure the old file stays and error says why.
bool write(const std::string& file, const std::string& text, std::string& error);

// Start-up: applies the file to the options. Drives mapped on the command line replace the
// file's mapping of the same letter for this run; --scale, --fullscreen and --windowed win over
// the file. With --save-drives the drive mappings of this run (host folders made absolute) are
// stored. Problems go to standard error; none of them stops the program.
void apply(Options& options);

// End of a window session: remembers the scale given on the command line and whether the
// window was in full screen, when they differ from the file.
void remember_window(int scale_given, bool fullscreen);

} // namespace plat::config
