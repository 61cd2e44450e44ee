// The platform options of the command line.
#include "platform/options.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace plat {

// Filled by parse_options as it walks the arguments, so when that stops with an error the options
// before the bad one are already set. Members without an option keep the defaults of the struct.
Options options;

namespace {

// Accepts only a whole decimal number: from_chars must stop exactly at the end of the text, so
// "12x", an empty text, a leading space and a number too large for int are all refused. out is
// written only on success, so a refused value leaves the old one standing.
bool parse_int(std::string_view s, int min, int max, int& out) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < min || v > max) return false;
    out = v;
    return true;
}

// YYYY-MM-DDTHH:MM:SS
bool valid_clock(std::string_view s) {
    // The length is tested first, which makes the fixed indexes here and below valid.
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' ||
        s[16] != ':')
        return false;
    // Every place between the separators must be a digit. Without this parse_int would let a sign
    // through, for example "-0" as hour 0. The cast is needed because isdigit takes no negative
    // char values.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    int y, mo, d, h, mi, se;
    // The result can be ignored: four digits lie within 0..9999, so y is set. The narrower range
    // of years is tested at the end.
    parse_int(s.substr(0, 4), 0, 9999, y);
    if (!parse_int(s.substr(5, 2), 1, 12, mo) || !parse_int(s.substr(8, 2), 1, 31, d) ||
        !parse_int(s.substr(11, 2), 0, 23, h) || !parse_int(s.substr(14, 2), 0, 59, mi) ||
        !parse_int(s.substr(17, 2), 0, 59, se))
        return false;
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // February is decided here and not by the table; the month is already known to be 1..12, so
    // the index stays within 0..11. For 2023-02-29, 2023 is not divisible by 4, the limit is 28
    // and the date is refused; 2024-02-29 passes with 29.
    int limit = mo == 2 ? (leap ? 29 : 28) : days[mo - 1];
    return y >= 1980 && y <= 2099 && d <= limit;
}

// X=DIR or X=DIR:cdrom
bool parse_drive(std::string_view s, DriveMapping& out) {
    // Three characters are the least: letter, "=" and one character of the folder.
    if (s.size() < 3 || s[1] != '=' || !std::isalpha(static_cast<unsigned char>(s[0])))
        return false;
    // Stored in upper case so that parse_options can find a letter given twice by plain
    // comparison, "c" and "C" being the same drive.
    out.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    std::string_view dir = s.substr(2);
    out.cdrom = false;
    constexpr std::string_view suffix = ":cdrom";
    // The suffix counts only when a folder stands before it. "d=/mnt/cd:cdrom" gives letter D,
    // folder "/mnt/cd" and cdrom set; "d=:cdrom" gives a plain folder named ":cdrom". Other colons
    // stay part of the folder.
    if (dir.size() > suffix.size() && dir.substr(dir.size() - suffix.size()) == suffix) {
        out.cdrom = true;
        dir.remove_suffix(suffix.size());
    }
    if (dir.empty()) return false;
    out.host_dir = std::string(dir);
    return true;
}

// Returns the exit code for a bad command line, so a caller can print and leave in one statement.
// The length is passed along with the text because a string_view need not end in a zero byte.
int fail(const char* what, std::string_view arg) {
    std::fprintf(stderr, "glypher: %s: %.*s\n(try --help)\n", what, static_cast<int>(arg.size()),
                 arg.data());
    return 2;
}

} // namespace

// Expects the bare name, without "=value". The list has to stay in step with the branches of
// parse_options that call take.
bool option_takes_value(std::string_view name) {
    for (std::string_view v : {"--script", "--shots", "--home", "--export-icons", "--tdb", "--clock",
                               "--scale", "--video", "--adapter", "--fail-alloc", "--drive"})
        if (name == v) return true;
    return false;
}

const char* options_help() {
    return "Usage: glypher [platform options] [program switches]\n"
           "\n"
           "Platform options:\n"
           "  --headless            run without a window (virtual clock, no sleeping)\n"
           "  --script FILE         feed the program the input of FILE\n"
           "  --shots DIR           folder for the screenshots of 'shot' (default: .)\n"
           "  --clock YYYY-MM-DDTHH:MM:SS\n"
           "                        start time of the virtual clock of headless runs\n"
            "  --real-clock          headless: the system clock, and sleeping while idle\n"
           "  --scale N             window scale factor (default: the largest that fits;\n"
           "                        lowered to fit the desktop; remembered)\n"
           "  --fullscreen          start in full screen (Alt+Enter toggles; remembered)\n"
           "  --windowed            start in a window\n"
           "  --video 640x480|640x200\n"
           "                        graphics mode to use (default 640x480)\n"
           "  --drive X=DIR[:cdrom] map drive letter X to a host folder for this run\n"
           "                        (repeatable); without any mapping, C: is the host root /\n"
           "  --save-drives         remember this run's drive mappings in glypher.conf\n"
           "  --home DIR            program folder for settings, help file and swap files\n"
           "                        (default: $XDG_DATA_HOME/glypher, or the executable's\n"
           "                        folder when it holds GLYPHER4.INI)\n"
           "  --closing-screen      print the closing screen also after a window session\n"
           "  --export-icons DIR    write every icon picture of the token database as a PNG\n"
           "                        file into DIR, with index.html, and end (no window)\n"
           "  --tdb FILE            the token database to export (default: the one of the\n"
           "                        GeoWorks path of the settings)\n"
           "  --no-vga16            test: no 16-colour graphics mode can be set\n"
           "  --adapter ega         test: the video configuration reports an EGA adapter\n"
           "  --fail-alloc N        test: the N-th image-buffer allocation fails\n"
           "  --help                print this summary\n"
           "  --version             print the version\n"
           "\n"
           "Program switches (DOS style, any letter case, matched by their first letters,\n"
           "a leading / allowed):\n"
           "  ?                     show the help page, then end\n"
           "  FA                    read ICONLIST.TXT at start-up without asking; the\n"
           "                        closing screen does not pause\n"
           "  -FL                   no closing screen at the end\n"
           "  LA                    start in the other language (English <-> German)\n"
           "Any other argument is ignored, with a warning on standard error.\n"
           "\n"
           "Commands without the window (glypher help lists them):\n"
           "  glypher COMMAND [options] [arguments]\n"
           "\n"
                      "Drive mappings and window options are remembered in\n"
           "$XDG_CONFIG_HOME/glypher/glypher.conf (default ~/.config/glypher/glypher.conf);\n"
           "see glypher(1).\n";
}

// One pass from left to right. An option given twice takes its last value, except --drive, which
// collects.
int parse_options(int argc, char** argv, std::vector<std::string>& program_args) {
    program_args.clear();
    // Entry 0 is filled even when argc is 0, so the program's own arguments start at index 1.
    program_args.push_back(argc > 0 ? argv[0] : "glypher");
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Words with a single dash, such as "-FL", belong to the program and pass through in their
        // order. A lone "--" does not end the options; it ends up as an unknown one.
        if (a.size() < 2 || a.substr(0, 2) != "--") {
            program_args.emplace_back(a);
            continue;
        }
        std::string_view name = a, value;
        bool has_value = false;
        // Split at the first "=" only, so "--drive=C=/data" gives the name "--drive" and the value
        // "C=/data".
        if (auto eq = a.find('='); eq != std::string_view::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            has_value = true;
        }
        // Prefers the text after "="; otherwise it takes the next word and moves i on, so the loop
        // does not see that word again. The next word is taken even if it starts with "--".
        // has_value keeps "--home=" (an empty value) apart from "--home" (value in the next word).
        auto take = [&](std::string_view& v) {
            if (has_value) {
                v = value;
                return true;
            }
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string_view v;
        // Ends at once: words after it are not looked at, while an error before it has already
        // returned.
        if (name == "--help") {
            std::fputs(options_help(), stdout);
            return 0;
        } else if (name == "--version") {
            std::puts("Glypher 4.10");
            return 0;
        } else if (name == "--headless") {
            options.headless = true;
        } else if (name == "--real-clock") {
            options.real_clock = true;
        } else if (name == "--fullscreen") {
            options.fullscreen = true;
            options.window_given = true;
        } else if (name == "--windowed") {
            options.fullscreen = false;
            options.window_given = true;
        } else if (name == "--save-drives") {
            options.save_drives = true;
        } else if (name == "--closing-screen") {
            options.closing_screen = true;
        } else if (name == "--no-vga16") {
            options.no_vga16 = true;
        } else if (name == "--script") {
            if (!take(v) || v.empty()) return fail("--script needs a file", a);
            options.script = std::string(v);
        } else if (name == "--shots") {
            if (!take(v) || v.empty()) return fail("--shots needs a folder", a);
            options.shots = std::string(v);
        } else if (name == "--home") {
            if (!take(v) || v.empty()) return fail("--home needs a folder", a);
            options.home = std::string(v);
        } else if (name == "--export-icons") {
            // Empty is refused because the check after the loop reads an empty export_icons as
            // "not given".
            if (!take(v) || v.empty()) return fail("--export-icons needs a folder", a);
            options.export_icons = std::string(v);
        } else if (name == "--tdb") {
            if (!take(v) || v.empty()) return fail("--tdb needs a file", a);
            options.tdb = std::string(v);
        } else if (name == "--clock") {
            if (!take(v) || !valid_clock(v))
                return fail("--clock needs YYYY-MM-DDTHH:MM:SS (1980..2099)", v.empty() ? a : v);
            options.clock = std::string(v);
        } else if (name == "--scale") {
            // parse_int writes straight into options.scale, and only when the number is in range.
            if (!take(v) || !parse_int(v, 1, 16, options.scale))
                return fail("--scale needs a number 1..16", v.empty() ? a : v);
            options.scale_given = options.scale;
        } else if (name == "--video") {
            if (!take(v)) return fail("--video needs 640x480 or 640x200", a);
            if (v == "640x480")
                options.video_lines = 480;
            else if (v == "640x200")
                options.video_lines = 200;
            else
                return fail("--video needs 640x480 or 640x200", v);
        } else if (name == "--adapter") {
            // "vga" is accepted too and takes back an earlier "--adapter ega".
            if (!take(v) || (v != "ega" && v != "vga")) return fail("--adapter needs ega", a);
            options.adapter_ega = v == "ega";
        } else if (name == "--fail-alloc") {
            if (!take(v) || !parse_int(v, 1, 1000000, options.fail_alloc))
                return fail("--fail-alloc needs a number 1..1000000", v.empty() ? a : v);
        } else if (name == "--drive") {
            DriveMapping d;
            if (!take(v) || !parse_drive(v, d)) return fail("--drive needs X=DIR[:cdrom]", a);
            // A second mapping of a letter is an error, not a replacement: "C=/a" followed by
            // "c=/b" stops here.
            for (auto& e : options.drives)
                if (e.letter == d.letter) return fail("drive mapped twice", v);
            options.drives.push_back(d);
        } else {
            return fail("unknown option", a);
        }
    }
    // Tested after the loop, since the two options may come in either order.
    if (!options.tdb.empty() && options.export_icons.empty())
        return fail("--tdb goes with --export-icons", "--tdb " + options.tdb);
    if (options.real_clock && !options.clock.empty())
        return fail("--real-clock and --clock exclude each other", "--real-clock");
    // Differs from the exit codes 0 and 2 returned above, so the caller can tell "go on" from
    // "end".
    return -1;
}

} // namespace plat
