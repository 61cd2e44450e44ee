// The command table, the options of a command, the dispatch from the command line, and the
// icon IDs of command lines.
#include "shell/command.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/cp437.h"
#include "common/icon_id.h"
#include "platform/config.h"
#include "platform/dosfs.h"
#include "platform/options.h"
#include "platform/runtime.h"

namespace cmd {

namespace {

const Command* const table[] = {
    &files_command,       &info_command,       &icons_command,        &set_icon_command,
    &rename_icon_command, &dump_icons_command, &export_icons_command, &add_icon_command,
    &remove_icon_command, &check_tdb_command, &help_command,
};

// The words of a blank-separated list.
bool listed(std::string_view list, std::string_view word) {
    while (!list.empty()) {
        const std::size_t blank = list.find(' ');
        const std::string_view w = list.substr(0, blank);
        if (w == word) return true;
        if (blank == std::string_view::npos) break;
        list.remove_prefix(blank + 1);
    }
    return false;
}

void print_help(const Command& c) {
    std::printf("Usage: %.*s\n%.*s\n\n%.*s", static_cast<int>(c.usage.size()), c.usage.data(),
                static_cast<int>(c.summary.size()), c.summary.data(),
                static_cast<int>(c.help.size()), c.help.data());
}

int run_help(const Args& args) {
    if (!args.positional.empty()) {
        const Command* c = find_command(args.positional[0]);
        if (!c) return usage_error(help_command, "no such command: " + args.positional[0]);
        print_help(*c);
        return done;
    }
    std::puts("Usage: glypher COMMAND [options] [arguments]\n"
              "       glypher [platform options] [program switches]   (the full-screen program)\n"
              "\n"
              "Commands (each runs without a window and never changes the settings):");
    for (const Command* c : commands())
        std::printf("  %-14.*s%.*s\n", static_cast<int>(c->name.size()), c->name.data(),
                    static_cast<int>(c->summary.size()), c->summary.data());
    std::puts("\n"
              "'glypher COMMAND --help' describes a command; 'glypher --help' the platform\n"
              "options and program switches. Exit status: 0 all done, 1 some item failed (named\n"
              "on standard error), 2 a usage error. See glypher(1).");
    return done;
}

} // namespace

const Command help_command = {
    "help",
    "describe the commands, or one command",
    "glypher help [COMMAND]",
    "Without COMMAND, lists the commands; with it, prints that command's help (the same as\n"
    "'glypher COMMAND --help').\n"
    "\n"
    "Example:\n"
    "  glypher help set-icon\n",
    "",
    "",
    0,
    1,
    run_help,
};

bool Args::has(std::string_view flag) const {
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

std::string Args::value(std::string_view option, std::string_view fallback) const {
    std::string v(fallback);
    for (const auto& [name, text] : values)
        if (name == option) v = text;
    return v;
}

bool Args::given(std::string_view option) const {
    return std::any_of(values.begin(), values.end(),
                       [&](const auto& p) { return p.first == option; });
}

std::span<const Command* const> commands() {
    return table;
}

const Command* find_command(std::string_view name) {
    for (const Command* c : table)
        if (c->name == name) return c;
    return nullptr;
}

void error(const Command& c, std::string_view message) {
    std::fflush(stdout);
    std::fprintf(stderr, "glypher %.*s: %.*s\n", static_cast<int>(c.name.size()), c.name.data(),
                 static_cast<int>(message.size()), message.data());
}

int usage_error(const Command& c, std::string_view message) {
    error(c, message);
    std::fprintf(stderr, "Try 'glypher %.*s --help'.\n", static_cast<int>(c.name.size()),
                 c.name.data());
    return usage;
}

int parse_command_args(const Command& c, std::span<const std::string> words, Args& out) {
    out = Args();
    bool options_end = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (options_end || w.size() < 2 || w[0] != '-' || w == "-") {
            out.positional.push_back(w);
            continue;
        }
        if (w == "--") {
            options_end = true;
            continue;
        }
        if (w == "--help" || w == "-h") {
            print_help(c);
            return done;
        }
        const std::size_t eq = w.find('=');
        const std::string name = w.substr(0, eq);
        if (listed(c.value_options, name)) {
            if (eq != std::string::npos) {
                out.values.emplace_back(name, w.substr(eq + 1));
            } else if (i + 1 < words.size()) {
                out.values.emplace_back(name, words[++i]);
            } else {
                return usage_error(c, "option " + name + " needs a value");
            }
            if (out.values.back().second.empty())
                return usage_error(c, "option " + name + " needs a value");
        } else if (eq == std::string::npos && listed(c.flags, name)) {
            if (!out.has(name)) out.flags.push_back(name);
        } else {
            return usage_error(c, "unknown option " + w);
        }
    }
    const int n = static_cast<int>(out.positional.size());
    if (n < c.least_args)
        return usage_error(c, n == 0 ? "missing arguments" : "too few arguments");
    if (c.most_args >= 0 && n > c.most_args)
        return usage_error(c, "unexpected argument " + out.positional[c.most_args]);
    return -1;
}

int run_command_line(int argc, char** argv) {
    // The command word may follow platform options (--home DIR, --drive X=DIR, ...), which are
    // taken as the program takes them.
    int k = 1;
    while (k < argc) {
        const std::string_view a = argv[k];
        if (a.size() < 2 || a.substr(0, 2) != "--") break;
        if (a.find('=') == std::string_view::npos && plat::option_takes_value(a)) ++k;
        ++k;
    }
    if (k >= argc) return -1;
    const Command* c = find_command(argv[k]);
    if (!c) {
        // A word of small letters that no program switch begins with was meant as a command.
        const std::string_view w = argv[k];
        const bool word = w.size() >= 3 && std::all_of(w.begin(), w.end(), [](char ch) {
            return (ch >= 'a' && ch <= 'z') || ch == '-';
        });
        if (!word || w.substr(0, 2) == "fa" || w.substr(0, 2) == "la" || w.substr(0, 3) == "-fl")
            return -1;
        std::fprintf(stderr, "glypher: no such command: %s\nTry 'glypher help'.\n", argv[k]);
        return usage;
    }
    std::vector<std::string> ignored;
    if (int code = plat::parse_options(k, argv, ignored); code >= 0) return code;
    if (!plat::options.script.empty() || !plat::options.export_icons.empty() ||
        plat::options.save_drives) {
        std::fprintf(stderr,
                     "glypher: the command %s takes no --script, --export-icons or "
                     "--save-drives\nTry 'glypher %s --help'.\n",
                     argv[k], argv[k]);
        return usage;
    }
    // The drives of the program (the command line's and the remembered ones), so that the
    // GeoWorks path of the settings leads where it leads on the screen; host paths that no
    // drive holds are reached through one more drive for the host root.
    plat::config::apply(plat::options);
    auto add_drive = [](const std::string& host) {
        for (char letter = 'Z'; letter >= 'D'; --letter) {
            const bool taken =
                std::any_of(plat::options.drives.begin(), plat::options.drives.end(),
                            [&](const plat::DriveMapping& d) { return d.letter == letter; });
            if (taken) continue;
            plat::options.drives.push_back({letter, host, false});
            return;
        }
    };
    if (!plat::options.drives.empty()) add_drive("/");
    // Commands never open a window. They read the system clock, or the one of --clock (for
    // runs that must give the same dates every time).
    plat::options.headless = true;
    plat::rt::clock_start(!plat::options.clock.empty(), plat::options.clock);
    std::vector<std::string> words(argv + k + 1, argv + argc);
    Args args;
    if (int code = parse_command_args(*c, words, args); code >= 0) return code;
    // The folder of a database named by --tdb is a drive of its own, so that its DOS path has
    // no folder whose DOS name is an alias numbered over its neighbours (those change when the
    // neighbours come and go, and a write must not go to another folder's file).
    if (args.given("--tdb")) {
        char real[PATH_MAX];
        std::string folder = args.value("--tdb");
        const std::size_t slash = folder.rfind('/');
        folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
        if (::realpath(folder.c_str(), real) && std::string_view(real) != "/") {
            // Without mappings C: is the host root; it stays so beside the new drive.
            if (plat::options.drives.empty()) plat::options.drives.push_back({'C', "/", false});
            add_drive(real);
        }
    }
    plat::dos::reset();
    const int code = c->run(args);
    std::fflush(stdout);
    if (std::ferror(stdout)) {
        std::fprintf(stderr, "glypher %s: standard output could not be written\n", argv[k]);
        return some_failed;
    }
    return code;
}

bool parse_icon_id(std::string_view text, IconId& id, std::string& why) {
    const std::size_t comma = text.rfind(',');
    if (comma == std::string_view::npos) {
        why = "an icon ID is TOKEN,MANUFACTURER (such as GLYF,16431): " + std::string(text);
        return false;
    }
    const std::string_view token = text.substr(0, comma), number = text.substr(comma + 1);
    // Four characters, each one code page 437 holds.
    std::size_t characters = 0;
    for (const char ch : token)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++characters;
    const std::string bytes = cp437::from_utf8(token);
    if (characters != 4 || bytes.size() != 4) {
        why = "the token of an icon ID has four characters: " + std::string(text);
        return false;
    }
    int value = 0;
    const char* first = number.data();
    const char* last = number.data() + number.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    if (number.empty() || ec != std::errc() || end != last || value < -32767 || value > 32767) {
        why = "the manufacturer of an icon ID is a number -32767..32767: " + std::string(text);
        return false;
    }
    std::memcpy(id.token, bytes.data(), 4);
    id.manufacturer = static_cast<int16>(value);
    return true;
}

std::string printable_id(const IconId& id) {
    // The token as every list shows it; the number whole (the lists' five columns drop the
    // sign of numbers below -9999).
    std::string text = icon_id_text(id, TokenShown::nul_token_mark);
    text.resize(text.rfind(',') + 1);
    return cp437::to_utf8(text) + std::to_string(id.manufacturer);
}

} // namespace cmd
