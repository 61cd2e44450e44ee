// The program folder, where GLYPHER4.INI, GLYPHER4.HLP and the swap files live, and the help
// file's copy in it: decided once at start-up (by the first caller: the settings' start-up
// values or the command line) and again after plat::dos::reset().
//
// The folder: the folder of --home when given; else the executable's folder when it already
// holds a GLYPHER4.INI (a portable copy); else the per-user folder $XDG_DATA_HOME/glypher
// (default ~/.local/share/glypher). Folders are created when missing. A chosen folder that
// cannot be written to is reported on standard error and replaced by the per-user folder.
//
// The help file is looked for beside the executable, in ../share/glypher/ relative to it, and
// in glypher/ of each of $XDG_DATA_DIRS; the first one found is copied into the program folder
// when that has none, or when it is newer than the copy there. A help file of another letter
// case is the user's own and left alone.
//
// The folder reaches DOS through the drive that holds it, or through a spare drive letter
// (plat::dos::attach_folder).
#pragma once

#include <string>

namespace plat {

// The DOS form with a trailing backslash, such as "C:\TOOLS\GLYPHER\" or "Y:\" (a spare drive
// letter when no drive holds the folder or its DOS form would be longer than 100 characters).
const std::string& program_folder();
// program_folder() + "GLYPHER4.EXE": the program's own path as DOS gives it (argv[0] of
// CMDLINE).
std::string program_path();
// The host path of the program folder.
const std::string& program_host_folder();
// Why the program folder is not the one the rule chose (a folder that cannot be written to),
// as a sentence for the user; empty when it is.
const std::string& program_folder_notice();

namespace detail {
// Tests: the folder that stands in for the executable's (empty: the real one). Takes effect
// with the next decision of the program folder (after plat::dos::reset()).
void set_executable_folder(const std::string& folder);
} // namespace detail

} // namespace plat
