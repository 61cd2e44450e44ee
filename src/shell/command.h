// Commands for the shell and for scripts: "glypher COMMAND [options] [arguments]". Each command
// runs headless (no window, no display), reads the settings but never writes them, takes host
// paths, and prints plain text for people or, with --json, one JSON array for scripts.
//
// Adding a command:
//   1. Write src/shell/cmd_NAME.cpp defining `extern const Command NAME_command = {...}` (and
//      its run function): the name, a one-line summary, the usage line, the help text (options
//      and an example), the flags and the options that take a value, the least and most
//      arguments, and the run function.
//   2. Declare it in the list below and add its address to the table in command.cpp.
//   3. Describe it in data/glypher.1, README.md and data/glypher-completion.bash.
// parse_command_args has checked the options and the number of arguments before `run` is
// called, and `--help` never reaches it.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"

namespace cmd {

// Exit status: everything done; some item failed (each named on standard error); a usage error
// (unknown command or option, a malformed argument), with a one-line hint.
constexpr int done = 0, some_failed = 1, usage = 2;

// The options and arguments of one run of a command.
struct Args {
    std::vector<std::string> flags;                            // "--json", ...
    std::vector<std::pair<std::string, std::string>> values;  // {"--tdb", "FILE"}, ...
    std::vector<std::string> positional;

    bool has(std::string_view flag) const;
    // The value of the option, or `fallback` when it was not given (the last one counts).
    std::string value(std::string_view option, std::string_view fallback = {}) const;
    bool given(std::string_view option) const;
};

struct Command {
    std::string_view name;
    std::string_view summary; // one line for "glypher help"
    std::string_view usage;   // "glypher NAME [--json] FILE..."
    std::string_view help;    // the options, what the command does, an example
    std::string_view flags;   // blank-separated: "--json --recursive"
    std::string_view value_options; // blank-separated options that take a value: "--tdb"
    int least_args, most_args; // most_args -1: no limit
    int (*run)(const Args& args);
};

// The commands, in the order "glypher help" lists them.
extern const Command files_command, info_command, icons_command, set_icon_command,
    rename_icon_command, dump_icons_command, export_icons_command, add_icon_command,
    remove_icon_command, check_tdb_command, help_command;
std::span<const Command* const> commands();
const Command* find_command(std::string_view name);

// The options and arguments after the command word: flags and value options as the command
// declares them ("--tdb FILE" or "--tdb=FILE"), "--" ends the options, "--help" prints the
// command's help. Returns -1 to go on, or the exit status to end with (0 after --help, 2 after
// a usage error, reported on standard error).
int parse_command_args(const Command& c, std::span<const std::string> words, Args& out);

// A usage error: "glypher NAME: MESSAGE" and the hint "Try 'glypher NAME --help'." on standard
// error; returns cmd::usage.
int usage_error(const Command& c, std::string_view message);
// "glypher NAME: MESSAGE" on standard error (an item that failed, or the reason a command
// cannot go on).
void error(const Command& c, std::string_view message);

// The command line: when the first word that is not a platform option is a command name, runs
// the command and returns its exit status; -1 when the program is to start as usual (no command
// word: the DOS switches and the platform options keep their meaning).
int run_command_line(int argc, char** argv);

// The icon ID of a command line: TOKEN,MANUF with four token characters (UTF-8, as code page
// 437 holds them) and a manufacturer number of -32767..32767 (as the entry dialog takes it).
// False with the reason in `why` for anything else ("TOOLONG,1", "ABCD,99999", "ABCD").
bool parse_icon_id(std::string_view text, IconId& id, std::string& why);
// The ID as the commands print it: the token (code page 437 in UTF-8; "<NUL>" for four NUL
// characters), a comma and the manufacturer.
std::string printable_id(const IconId& id);

} // namespace cmd
