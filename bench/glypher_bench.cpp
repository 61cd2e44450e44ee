// The benchmark of Glypher's long commands, in the window and headless, against a bare C program
// doing the same file work (bare_io.c). It builds its own files (token databases, folders of
// GEOS files), runs the real program with a script per command, and times the command from the
// program's own time stamps: the script's `mark` line before the key that starts the command and
// again when the program is idle after it, each writing the monotonic clock to standard error
// when it is played. The bare C program stamps its own work in the same way, after its process
// has started, so that neither side's start is counted; start-up itself is timed on both sides
// from just before the process is started to the first stamp; commands without a script (the
// export) as whole processes on both sides.
//
// Both sides do the same work: the same files opened with the same system calls per file, the
// same records written to a swap file in the same blocks, the same sorts; what the program does
// beyond (decoding pictures, drawing) is what the ratio shows. Each command runs once to warm up
// (and to learn what the bare side needs: the number of icons found, the exported files), then
// window, headless and bare C in turn for each run, so that the runs are paired and interleaved.
// The table shows the minimum and the median of each side and of the paired ratios, and a second
// table the peak memory (the maximum resident size the kernel reports for each process). A time
// the clock cannot resolve, or a run that did not stamp what it should, is said, not printed.
//
// The window runs need a display (make bench runs this under xvfb-run); without one they are
// left out. Sizes and the number of runs are options.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/settings_record.h"
#include "support/vm_file.h"

namespace fs = std::filesystem;

namespace {

struct Config {
    std::string program, bare, shared = "../shared/data/geos";
    int runs = 11;
    std::vector<int> list_files = {1000, 10000, 100000}; // GEOS files of the listings
    int unsorted_files = 10000;                          // the listing without the sort
    std::vector<int> change_files = {1000, 10000};       // files whose icon is changed
    std::vector<int> set_icon_files = {10000};           // files of glypher set-icon
    std::vector<int> shell_list_files = {100000};        // files of glypher files
    std::vector<int> dir_files = {10000, 100000};        // entries of the folders Change Path lists
    int walk_folders = 1024;                             // folders with descriptors of the walk
    int vm_icons = 2700; // icons of the generated token database (its index fills one block)
    std::vector<int> scan_kb = {490, 8192}; // sizes of the databases only the pattern scan reads
    std::string only;                       // the commands whose names contain this text
    bool window = true, headless = true;
};

double now_seconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

void write_file(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << bytes;
    if (!out) {
        std::cerr << "glypher_bench: cannot write " << p << "\n";
        std::exit(1);
    }
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// ------------------------------------------------------------------ the files

// A 256-byte GEOS header: the signature, the long name, the token TEST,0.
std::string geos_header(const std::string& long_name) {
    std::string h(256, '\0');
    h.replace(0, 4, "\xC7\x45\xC1\x53");
    h.replace(4, std::min<std::size_t>(long_name.size(), 32), long_name.substr(0, 32));
    h.replace(56, 4, "TEST");
    return h;
}

// A folder of GEOS files with names that do not come in order.
void geos_folder(const fs::path& dir, int n) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (int k = 0; k < n; ++k) {
        char name[16], long_name[40];
        const int shuffled = static_cast<int>((static_cast<long long>(k) * 7919) % n);
        std::snprintf(name, sizeof name, "F%07d.GEO", k);
        std::snprintf(long_name, sizeof long_name, "Document %07d", shuffled);
        write_file(dir / name, geos_header(long_name) + std::string(64, 'x'));
    }
}

// A token database as the raw scan sees one (no VM file): zero bytes with icon entries (token,
// manufacturer, marker 38h) at 254 + 8k, spread over the whole file.
std::string scan_database(int kb, int icons) {
    std::string db(static_cast<std::size_t>(kb) * 1024, '\0');
    const std::size_t slots = (db.size() - 254) / 8;
    for (int i = 0; i < icons; ++i) {
        const std::size_t at = 254 + 8 * (static_cast<std::size_t>(i) * (slots - 1) / icons);
        char token[5];
        std::snprintf(token, sizeof token, "%c%c%02d", 'A' + i % 26, 'A' + (i / 26) % 26, i % 100);
        db.replace(at, 4, token, 4);
        db[at + 4] = static_cast<char>(i % 7);
        db[at + 6] = '\x38';
    }
    return db;
}

// A bitmap moniker: width x height, 4-bit colour or monochrome, with a mask, each row its own
// PackBits packets (a run where the bytes repeat, else literal bytes).
test_support::Bytes bitmap_moniker(int width, int height, bool colour, int seed) {
    using test_support::Bytes;
    const int mask_bytes = (width + 7) / 8, pixel_bytes = colour ? (width + 1) / 2 : mask_bytes;
    Bytes rows;
    for (int y = 0; y < height; ++y) {
        Bytes row(static_cast<std::size_t>(mask_bytes), 0xFF);
        for (int x = 0; x < pixel_bytes; ++x)
            row.push_back(
                static_cast<std::uint8_t>((x * 7 + y * 3 + seed) % 5 == 0 ? seed * 17 + y : 0x77));
        for (std::size_t at = 0; at < row.size();) {
            std::size_t same = 1;
            while (at + same < row.size() && same < 128 && row[at + same] == row[at]) ++same;
            if (same >= 3) {
                rows.push_back(static_cast<std::uint8_t>(257 - same));
                rows.push_back(row[at]);
                at += same;
                continue;
            }
            std::size_t literal = 1;
            while (at + literal < row.size() && literal < 128 &&
                   !(at + literal + 2 < row.size() && row[at + literal] == row[at + literal + 1] &&
                     row[at + literal] == row[at + literal + 2]))
                ++literal;
            rows.push_back(static_cast<std::uint8_t>(literal - 1));
            rows.insert(rows.end(), row.begin() + static_cast<long>(at),
                        row.begin() + static_cast<long>(at + literal));
            at += literal;
        }
    }
    Bytes bitmap = {0, 0, 0, 0, 1, static_cast<std::uint8_t>(colour ? 0x11 : 0x10)};
    test_support::put16(bitmap, 0, static_cast<unsigned>(width));
    test_support::put16(bitmap, 2, static_cast<unsigned>(height));
    bitmap.insert(bitmap.end(), rows.begin(), rows.end());
    Bytes m = {0x00, 0, 0, 0, 0, 0x51, 0, 0};
    test_support::put16(m, 1, static_cast<unsigned>(width));
    test_support::put16(m, 3, static_cast<unsigned>(height));
    test_support::put16(m, 6, static_cast<unsigned>(bitmap.size()));
    m.insert(m.end(), bitmap.begin(), bitmap.end());
    return m;
}

// A token database as GEOS writes one (a VM file): `icons` entries, each with a moniker list of
// a 48 x 30 colour, a 48 x 30 monochrome and a 15 x 15 colour picture, in groups of 30 icons.
std::string vm_database(int icons) {
    using namespace test_support;
    std::vector<TokenEntry> entries;
    for (int i = 0; i < icons; ++i) {
        char token[5];
        std::snprintf(token, sizeof token, "V%c%02d", 'A' + (i / 100) % 26, i % 100);
        entries.push_back({token, i / 2600, 0, 0});
    }
    TokenDb db(entries);
    std::uint16_t group = 0;
    for (int i = 0; i < icons; ++i) {
        if (i % 30 == 0) group = db.vm.add_group();
        Bytes list;
        int n = 0;
        for (auto [w, h, colour] : {std::tuple{48, 30, true}, {48, 30, false}, {15, 15, true}}) {
            const std::uint16_t item = db.vm.add_item(group, bitmap_moniker(w, h, colour, i % 13));
            put16(list, 6 * n, 0);
            put16(list, 6 * n + 2, group);
            put16(list, 6 * n + 4, item);
            ++n;
        }
        const std::uint16_t list_item = db.vm.add_item(group, list);
        Bytes& index = db.vm.item(db.group, db.index);
        put16(index, 24 * static_cast<std::size_t>(i + 1) + 6, group);
        put16(index, 24 * static_cast<std::size_t>(i + 1) + 8, list_item);
    }
    const Bytes file = db.build();
    return std::string(file.begin(), file.end());
}

// GLYPHER4.INI: English, the drawn clock, C:\GEOWORKS, files or folders mode, the list sorted
// by GEOS name or not at all.
std::string settings(bool sorted, bool files_mode) {
    return test_support::settings_record({.files_mode = files_mode, .sort_by_geos_name = sorted});
}

// ------------------------------------------------------------------ runs

// How the program runs: in the window (the display of the environment, the real clock) or
// headless (the virtual clock).
enum class Mode { window, headless };

// What is timed: between the two stamps of each side; from just before the process starts to
// the first stamp (start-up); the whole process (a command without a script).
enum class Span { marks, startup, process };

struct Command {
    std::string name{};     // as the table shows it
    fs::path drive{};       // the host folder of C:
    std::string folder{};   // the current folder (below the drive), empty: the drive's root
    bool sorted = true;     // the settings' sorting
    bool files_mode = true; // the settings' mode of Select Folders/Files
    std::string script{};   // with a mark before the key that starts the command and a
                            // mark (then a dump) when idle after it
    std::string expect{};   // a text the last dump shows when the command did its work
    std::vector<std::string> bare{}; // the bare C program's arguments; "{found}" is replaced by
                                     // the number the warm-up's last screen shows before "found"
    Span span = Span::marks;
    std::vector<std::string> args{};      // the program's arguments instead of a script
    std::function<void()> before{};       // puts the files back before each run
    std::function<void()> after_warmup{}; // learns from the warm-up what the bare side needs
    std::optional<Mode> only_mode{};      // runs in this mode only (what bare C does differs)
};

struct Sample {
    double seconds = 0;
    double peak_mb = 0;
};

// The stamps a process wrote on standard error ("mark NAME SECONDS PEAK_KB [DONE]"); `peak_mb`
// the peak memory of the last one. The peak comes from the process itself: the kernel's maximum
// resident size of a child starts from the size of the process that forked it, here the
// benchmark's own. The program's stamps end with the time it began to wait, its work done and
// its picture shown: that is the time of a stamp after an idle line, not when the idle line saw
// the wait (after the pauses of the loop that waits).
struct Mark {
    double at = 0, done = 0; // when it was played; when the program began to wait
};

std::vector<Mark> marks_of(const std::string& err, double* peak_mb = nullptr) {
    std::vector<Mark> marks;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        char name[64];
        double t = 0, done = 0;
        long kb = 0;
        const int n = std::sscanf(line.c_str(), "mark %63s %lf %ld %lf", name, &t, &kb, &done);
        if (n < 3) continue;
        marks.push_back({t, n == 4 ? done : t});
        if (peak_mb) *peak_mb = static_cast<double>(kb) / 1024.0;
    }
    return marks;
}

// Runs the arguments, standard output into `out`, standard error into `err_file`; the time from
// just before the start to the end, the peak memory, the exit status in `status`.
struct Process {
    double started = 0, ended = 0;
    int status = -1;
    std::string out;
};

Process run_process(const std::vector<std::string>& args, const fs::path& err_file) {
    Process p;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipe_fds[2] = {-1, -1};
    if (pipe(pipe_fds) != 0) return p;
    std::fflush(nullptr);
    p.started = now_seconds();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipe_fds[1], 1);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, 2);
        // A run that waits for a user (a program that does not know the command it was given
        // starts its screen instead) ends after two minutes and counts as failed.
        alarm(120);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipe_fds[1]);
    char buffer[65536];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        p.out.append(buffer, static_cast<std::size_t>(n));
    close(pipe_fds[0]);
    if (pid < 0 || waitpid(pid, &p.status, 0) < 0) return p;
    p.ended = now_seconds();
    return p;
}

struct Sandbox {
    fs::path root, home;
};

// The last screen of the program's output (the text after the last but one separator).
std::string last_screen(const std::string& out) {
    const std::string sep = "----\n";
    const std::size_t end = out.rfind(sep);
    if (end == std::string::npos) return "";
    const std::size_t start = end == 0 ? std::string::npos : out.rfind(sep, end - 1);
    return out.substr(start == std::string::npos ? 0 : start + sep.size(), end - start);
}

// The seconds of one run of `Span` from the stamps, or nothing (with the reason) when the run
// did not stamp what it should.
std::optional<double> span_of(Span span, const Process& p, const std::string& err, std::string& why,
                              double& peak_mb) {
    peak_mb = 0;
    const std::vector<Mark> marks = marks_of(err, &peak_mb);
    switch (span) {
    case Span::process: return p.ended - p.started;
    case Span::startup:
        if (marks.empty()) break;
        return marks[0].done - p.started;
    case Span::marks:
        if (marks.size() < 2) break;
        return marks[1].done - marks[0].at;
    }
    why = std::to_string(marks.size()) + " time stamps";
    return std::nullopt;
}

std::optional<Sample> time_program(const Config& cfg, const Sandbox& box, const Command& c,
                                   Mode mode, std::string* screen = nullptr) {
    write_file(box.root / "script.txt", c.script);
    write_file(box.home / "GLYPHER4.INI", settings(c.sorted, c.files_mode));
    const fs::path cwd = c.folder.empty() ? c.drive : c.drive / c.folder;
    std::string command = "cd " + quote(cwd.string()) + " && exec " + quote(cfg.program) +
                          (mode == Mode::headless ? " --headless" : " --scale 1 --windowed") +
                          " --home " + quote(box.home.string()) +
                          " --drive C=" + quote(c.drive.string());
    if (c.args.empty())
        command += " --script " + quote((box.root / "script.txt").string()) + " -FL";
    for (const std::string& a : c.args) command += " " + quote(a);
    command += " </dev/null";
    const fs::path err_file = box.root / "stderr.txt";
    const Process p = run_process({"/bin/sh", "-c", command}, err_file);
    const std::string err = read_file(err_file);
    const std::string shown = last_screen(p.out);
    if (screen) *screen = shown;
    std::string why;
    double peak_mb = 0;
    const std::optional<double> t = span_of(c.span, p, err, why, peak_mb);
    const bool ok = WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0 &&
                    (c.expect.empty() || shown.find(c.expect) != std::string::npos);
    if (!ok || !t) {
        std::cerr << "glypher_bench: " << c.name << " ("
                  << (mode == Mode::window ? "window" : "headless") << "): exit status " << p.status
                  << ", " << why << ", \"" << c.expect << "\" "
                  << (shown.find(c.expect) == std::string::npos ? "not shown" : "shown") << "\n"
                  << err << shown;
        return std::nullopt;
    }
    return Sample{*t, peak_mb};
}

std::optional<Sample> time_bare(const Config& cfg, const Sandbox& box, const Command& c,
                                const std::string& found) {
    std::vector<std::string> args = {cfg.bare};
    for (std::string a : c.bare) {
        if (a == "{found}") a = found;
        if (a == "{window}") {
            // The window's floor is a program of its own beside bare_io.
            args[0] = (fs::path(cfg.bare).parent_path() / "bare_window").string();
            continue;
        }
        args.push_back(a);
    }
    const fs::path err_file = box.root / "bare-stderr.txt";
    const Process p = run_process(args, err_file);
    const std::string err = read_file(err_file);
    std::string why;
    double peak_mb = 0;
    const std::optional<double> t = span_of(c.span, p, err, why, peak_mb);
    if (!WIFEXITED(p.status) || WEXITSTATUS(p.status) != 0 || !t) {
        std::cerr << "glypher_bench: bare_io " << c.name << " failed (exit status " << p.status
                  << ", " << why << ")\n"
                  << err;
        return std::nullopt;
    }
    return Sample{*t, peak_mb};
}

// One run of a command: window, headless and bare C side by side.
struct Paired {
    std::optional<Sample> window, headless, bare;
};

using Figures = std::vector<Paired>;
using Side = std::optional<Sample> Paired::*;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The seconds (or the megabytes) of one side over the runs.
std::vector<double> values(const Figures& f, Side side, bool memory = false) {
    std::vector<double> v;
    for (const Paired& p : f)
        if (p.*side && (!memory || (p.*side)->peak_mb > 0))
            v.push_back(memory ? (p.*side)->peak_mb : (p.*side)->seconds);
    return v;
}

// The ratio of each run of `side` to the bare C run beside it.
std::vector<double> ratios(const Figures& f, Side side, bool memory = false) {
    std::vector<double> v;
    for (const Paired& p : f) {
        if (!(p.*side) || !p.bare) continue;
        const double a = memory ? (p.*side)->peak_mb : (p.*side)->seconds;
        const double b = memory ? p.bare->peak_mb : p.bare->seconds;
        if (b > 0) v.push_back(a / b);
    }
    return v;
}

// The smallest time the figures may show: a hundred steps of the clock the stamps come from.
double resolvable_seconds() {
    timespec step{};
    clock_getres(CLOCK_MONOTONIC, &step);
    return 100 * (static_cast<double>(step.tv_sec) + static_cast<double>(step.tv_nsec) / 1e9);
}

std::string milliseconds(double s) {
    char t[32];
    const double ms = s * 1000;
    std::snprintf(t, sizeof t, ms >= 100 ? "%.0f" : ms >= 10 ? "%.1f" : "%.2f", ms);
    return t;
}

// "min / median" of the times in milliseconds; a run the clock cannot resolve or a negative
// time is said instead.
std::string time_cell(const std::vector<double>& v, std::size_t runs) {
    if (v.empty()) return "-";
    const double floor = resolvable_seconds();
    for (double s : v)
        if (s < floor) return "unresolved (under " + milliseconds(floor) + " ms)";
    std::string cell =
        milliseconds(*std::min_element(v.begin(), v.end())) + " / " + milliseconds(median(v));
    if (v.size() < runs) cell += " (" + std::to_string(v.size()) + " runs)";
    return cell;
}

std::string ratio_cell(const std::vector<double>& v, const char* format = "%.2f / %.2f") {
    if (v.empty()) return "-";
    char s[64];
    std::snprintf(s, sizeof s, format, *std::min_element(v.begin(), v.end()), median(v));
    return s;
}

bool has_display() {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (d && *d) || (w && *w);
}

int usage() {
    std::cerr << "usage: glypher_bench --program GLYPHER --bare BARE_IO [--runs N] [--only TEXT]\n"
                 "         [--shared DIR] [--list-files N,N...] [--unsorted-files N]\n"
                 "         [--change-files N,N...] [--set-icon-files N,N...]\n"
                 "         [--shell-list-files N,N...] [--dir-files N,N...] [--walk-folders N]\n"
                 "         [--vm-icons N] [--scan-kb N,N...] [--no-window] [--no-headless]\n";
    return 2;
}

std::string thousands(int n) {
    const std::string digits = std::to_string(n);
    std::string s;
    for (std::size_t k = 0; k < digits.size(); ++k) {
        if (k > 0 && (digits.size() - k) % 3 == 0) s += ',';
        s += digits[k];
    }
    return s;
}

} // namespace

int main(int argc, char** argv) {
    Config cfg;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        auto number = [&](int& out) {
            const std::string v = value();
            out = std::atoi(v.c_str());
            return out > 0;
        };
        auto numbers = [&](std::vector<int>& out) {
            std::stringstream v(value());
            out.clear();
            for (std::string n; std::getline(v, n, ',');) {
                out.push_back(std::atoi(n.c_str()));
                if (out.back() <= 0) return false;
            }
            return !out.empty();
        };
        bool ok = true;
        if (a == "--help") {
            usage();
            return 0;
        }
        if (a == "--program")
            cfg.program = value();
        else if (a == "--bare")
            cfg.bare = value();
        else if (a == "--shared")
            cfg.shared = value();
        else if (a == "--runs")
            ok = number(cfg.runs);
        else if (a == "--only")
            cfg.only = value();
        else if (a == "--list-files")
            ok = numbers(cfg.list_files);
        else if (a == "--unsorted-files")
            ok = number(cfg.unsorted_files);
        else if (a == "--change-files")
            ok = numbers(cfg.change_files);
        else if (a == "--set-icon-files")
            ok = numbers(cfg.set_icon_files);
        else if (a == "--shell-list-files")
            ok = numbers(cfg.shell_list_files);
        else if (a == "--dir-files")
            ok = numbers(cfg.dir_files);
        else if (a == "--walk-folders")
            ok = number(cfg.walk_folders);
        else if (a == "--vm-icons")
            ok = number(cfg.vm_icons) && cfg.vm_icons <= 2700;
        else if (a == "--scan-kb")
            ok = numbers(cfg.scan_kb);
        else if (a == "--no-window")
            cfg.window = false;
        else if (a == "--no-headless")
            cfg.headless = false;
        else
            ok = false;
        if (!ok) return usage();
    }
    if (cfg.program.empty() || cfg.bare.empty()) return usage();
    cfg.program = fs::absolute(cfg.program).string();
    cfg.bare = fs::absolute(cfg.bare).string();
    if (cfg.window && !has_display()) {
        std::cerr << "glypher_bench: no display, so no window runs (make bench runs under "
                     "xvfb-run)\n";
        cfg.window = false;
    }
    auto wanted = [&](const std::string& name) {
        return cfg.only.empty() || name.find(cfg.only) != std::string::npos;
    };

    char tmpl[] = "/tmp/glypher-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path root = tmpl, drive = root / "c";
    Sandbox box{root, root / "home"};
    fs::create_directories(box.home);
    fs::copy_file(fs::path(cfg.program).parent_path() / "GLYPHER4.HLP", box.home / "GLYPHER4.HLP");
    const std::string swap = (root / "bare.swp").string();
    std::vector<Command> commands;

    // The scripts. Icons is the title at column 44, Folders/Files at 32, Path/Drive at 20;
    // with an empty icon list the Icons pull-down opens at "Read Token Database",
    // Folders/Files at "Select Folders/Files", Path/Drive at "Change Path".
    const std::string end = "idle\nmark\ndump\nquit\n";
    const std::string read_tdb = "idle\nclick 1 44\nidle\nmark\nkey Enter\n" + end;
    const std::string listing = "idle\nclick 1 32\nidle\nmark\nkey Enter\n" + end;
    // Change Path in P<n> lists "..", D and the root, looking into D for its descriptor (which
    // reads D); Right and Enter go into D, a folder the program had not read before. Timed from
    // the key that starts Change Path until D is listed; the bare C program reads and lists P
    // and D.
    const std::string change_into =
        "idle\nclick 1 20\nidle\nmark\nkey Enter\nidle\nkey Right\nkey Enter\n" + end;

    // Read Token Database: the real databases, a generated VM file, and files only the pattern
    // scan reads. Each lies on a drive of its own as C:\GEOWORKS\PRIVDATA\TOKEN_DA.000.
    auto database_drive = [&](const std::string& name, const std::string& bytes) {
        const fs::path d = root / ("tdb-" + name);
        write_file(d / "GEOWORKS" / "PRIVDATA" / "TOKEN_DA.000", bytes);
        return d;
    };
    auto add_tdb = [&](const std::string& name, const fs::path& d) {
        commands.push_back({.name = "Read Token Database, " + name,
                            .drive = d,
                            .script = read_tdb,
                            .expect = "Icons:",
                            .bare = {"tdb", (d / "GEOWORKS" / "PRIVDATA" / "TOKEN_DA.000").string(),
                                     "{found}", swap}});
    };
    for (const char* real : {"misc", "windemo"}) {
        const fs::path file = fs::path(cfg.shared) / real / "TOKEN_DA.000";
        if (!fs::exists(file)) {
            std::cerr << "glypher_bench: " << file << " is missing: its rows are left out\n";
            continue;
        }
        const std::string bytes = read_file(file);
        add_tdb("real " + std::string(real) + " database (" + std::to_string(bytes.size() / 1024) +
                    " KB)",
                database_drive(real, bytes));
    }
    fs::path vm_drive;
    {
        const std::string bytes = vm_database(cfg.vm_icons);
        vm_drive = database_drive("vm", bytes);
        add_tdb("generated VM file of " + thousands(cfg.vm_icons) + " icons (" +
                    std::to_string(bytes.size() / 1024) + " KB)",
                vm_drive);
    }
    for (int kb : cfg.scan_kb)
        add_tdb("pattern scan (" + thousands(kb) + " KB)",
                database_drive("scan" + std::to_string(kb), scan_database(kb, 260)));

    // The file list (files mode, sorted by GEOS name unless said): it holds 30,000 entries, so
    // in a larger folder the program reads that many GEOS files, and so does the bare C program.
    const int list_holds = 30000;
    auto list_folder = [](int n) { return "L" + std::to_string(n); };
    std::vector<int> geos_sizes = cfg.list_files;
    geos_sizes.push_back(cfg.unsorted_files);
    std::sort(geos_sizes.begin(), geos_sizes.end());
    geos_sizes.erase(std::unique(geos_sizes.begin(), geos_sizes.end()), geos_sizes.end());
    // A folder is made when a command that lists it is wanted.
    for (int n : geos_sizes) {
        const bool listed =
            (std::find(cfg.list_files.begin(), cfg.list_files.end(), n) != cfg.list_files.end() &&
             wanted("Select Folders/Files (" + thousands(n) + " files)")) ||
            (n == cfg.unsorted_files &&
             wanted("Select Folders/Files, unsorted (" + thousands(n) + " files)"));
        if (listed) geos_folder(drive / list_folder(n), n);
    }
    for (int n : cfg.list_files) {
        const std::string shown = std::to_string(std::min(n, list_holds));
        commands.push_back(
            {.name = "Select Folders/Files (" + thousands(n) + " files)",
             .drive = drive,
             .folder = list_folder(n),
             .script = listing,
             .expect = shown + " found",
             .bare = {"list", (drive / list_folder(n)).string(), swap, shown, "sort"}});
    }
    {
        const int n = cfg.unsorted_files;
        const std::string shown = std::to_string(std::min(n, list_holds));
        commands.push_back({.name = "Select Folders/Files, unsorted (" + thousands(n) + " files)",
                            .drive = drive,
                            .folder = list_folder(n),
                            .sorted = false,
                            .script = listing,
                            .expect = shown + " found",
                            .bare = {"list", (drive / list_folder(n)).string(), swap, shown}});
    }

    // The walk: the folder itself and folders of 31 subfolders each below it, every one with a
    // descriptor.
    const std::string walk = "WALK";
    const std::string walk_name = "Select Folders/Files, folder walk (" +
                                  thousands(cfg.walk_folders) + " folders with descriptors)";
    if (wanted(walk_name)) {
        write_file(drive / walk / "@DIRNAME.000", geos_header("Walk"));
        for (int k = 0; k + 1 < cfg.walk_folders; ++k) {
            char name[16], long_name[40];
            std::snprintf(name, sizeof name, "A%03d", k / 32);
            std::snprintf(long_name, sizeof long_name, "Folder %05d", k);
            fs::path folder = drive / walk / name;
            if (k % 32) {
                std::snprintf(name, sizeof name, "B%03d", k % 32);
                folder /= name;
            }
            write_file(folder / "@DIRNAME.000", geos_header(long_name));
        }
    }
    commands.push_back({.name = walk_name,
                        .drive = drive,
                        .folder = walk,
                        .sorted = false,
                        .files_mode = false,
                        .script = listing,
                        .expect = std::to_string(cfg.walk_folders) + " found",
                        .bare = {"walk", (drive / walk).string(), swap}});

    // Change Icon in File(s): the folder listed with every file marked ("Select Options", its
    // second choice), the icon given by "Manual Icon Input", then "Change Icon in File(s)"
    // confirmed; timed from the confirming key. The files keep the new token from run to run:
    // each run writes the same bytes, as the warm-up did.
    for (int n : cfg.change_files) {
        const std::string folder = "CHANGE" + std::to_string(n);
        if (wanted("Change Icon in File(s) (" + thousands(n) + " files)"))
            geos_folder(drive / folder, n);
        commands.push_back({.name = "Change Icon in File(s) (" + thousands(n) + " files)",
                            .drive = drive,
                            .folder = folder,
                            .script = "idle\nclick 1 32\nkey Enter\nidle\nkey Esc\nidle\nclick 1 "
                                      "32\nkey Down\nkey Enter\n"
                                      "idle\nkey Down\nkey Enter\nidle\nkey Esc\nidle\nclick 1 "
                                      "44\nkey Up\nkey Up\nkey Up\n"
                                      "key Up\nkey Enter\nidle\ntype NEWI,42\nkey Enter\nidle\nkey "
                                      "Y\nidle\nkey Up\nkey Up\n"
                                      "key Up\nkey Enter\nidle\nmark\nkey Y\n" +
                                      end,
                            .expect = "NEWI",
                            .bare = {"change", (drive / folder).string()}});
    }

    // The shell command glypher set-icon, as whole processes: the program looks the ID up in the
    // generated VM database (--tdb), then rewrites every header of the folder as Change Icon
    // does; the bare C program reads the folder's names, then opens each file by its path,
    // fstats it, reads 256 bytes, writes the token and closes it. The files keep the new token
    // from run to run, as with Change Icon.
    for (int n : cfg.set_icon_files) {
        const std::string folder = "SETICON" + std::to_string(n);
        if (wanted("glypher set-icon (" + thousands(n) + " files)")) geos_folder(drive / folder, n);
        commands.push_back({.name = "glypher set-icon (" + thousands(n) + " files)",
                            .drive = drive,
                            .bare = {"change", (drive / folder).string()},
                            .span = Span::process,
                            .args = {"set-icon", "--tdb",
                                     (vm_drive / "GEOWORKS" / "PRIVDATA" / "TOKEN_DA.000").string(),
                                     "VA00,0", (drive / folder).string()}});
    }
    // glypher files on a folder of GEOS files, as whole processes (its output, one line per
    // file, goes to the benchmark): the bare C program reads the same files' first bytes and
    // writes a record of each to a swap file.
    for (int n : cfg.shell_list_files) {
        if (wanted("glypher files (" + thousands(n) + " files)") &&
            !fs::exists(drive / list_folder(n)))
            geos_folder(drive / list_folder(n), n);
        commands.push_back(
            {.name = "glypher files (" + thousands(n) + " files)",
             .drive = drive,
             .bare = {"list", (drive / list_folder(n)).string(), swap, std::to_string(n)},
             .span = Span::process,
             .args = {"files", (drive / list_folder(n)).string()}});
    }

    // Change Path into a folder not read before: P<n> holds the one subfolder D of n files.
    for (int n : cfg.dir_files) {
        const std::string parent = "P" + std::to_string(n);
        const fs::path d = drive / parent / "D";
        if (wanted("Change Path into a folder not read before (" + thousands(n) + " entries)")) {
            fs::create_directories(d);
            for (int k = 0; k < n; ++k) {
                char name[16];
                std::snprintf(name, sizeof name, "F%07d.DAT", k);
                write_file(d / name, "");
            }
        }
        commands.push_back(
            {.name = "Change Path into a folder not read before (" + thousands(n) + " entries)",
             .drive = drive,
             .folder = parent,
             .script = change_into,
             .expect = " found",
             .bare = {"dirs", swap, (drive / parent).string(), d.string()}});
    }

    // The export of every icon picture of the real database, as whole processes: the bare C
    // program writes files of the sizes the program's warm-up wrote, each as NAME.part, then one
    // syncfs, then the renames.
    const fs::path export_db = fs::path(cfg.shared) / "misc" / "TOKEN_DA.000";
    const fs::path out = root / "export", bare_out = root / "bare-export",
                   list = root / "export.txt";
    if (fs::exists(export_db)) {
        Command c{
            .name = "--export-icons, real misc database",
            .drive = drive,
            .bare = {"export", list.string(), bare_out.string()},
            .span = Span::process,
            .args = {"--export-icons", out.string(), "--tdb", fs::absolute(export_db).string()}};
        c.before = [out, bare_out] {
            fs::remove_all(out);
            fs::remove_all(bare_out);
        };
        c.after_warmup = [out, list] {
            std::string lines;
            for (const auto& e : fs::directory_iterator(out))
                lines += std::to_string(e.file_size()) + " " + e.path().filename().string() + "\n";
            write_file(list, lines);
        };
        commands.push_back(c);
    }

    // Start-up in an empty folder: from just before the process starts until it waits for the
    // first key; the bare C program reads the settings and the help file, makes the swap files
    // and reads the folder, and in the window's row opens a window and shows its first picture.
    fs::create_directories(drive / "EMPTY");
    commands.push_back({.name = "Start-up in an empty folder",
                        .drive = drive,
                        .folder = "EMPTY",
                        .script = "idle\nmark\nquit\n",
                        .bare = {"startup", box.home.string(), (drive / "EMPTY").string()},
                        .span = Span::startup,
                        .only_mode = Mode::headless});
    commands.push_back({.name = "Start-up in an empty folder, with its window",
                        .drive = drive,
                        .folder = "EMPTY",
                        .script = "idle\nmark\nquit\n",
                        .bare = {"{window}", box.home.string(), (drive / "EMPTY").string()},
                        .span = Span::startup,
                        .only_mode = Mode::window});

    // The files reach the disk before anything is timed: their write-back would otherwise run
    // beside the first runs and slow both sides by chance.
    ::sync();

    std::map<std::string, Figures> figures;
    std::map<std::string, std::string> found;
    std::vector<const Command*> timed;
    for (const Command& c : commands) {
        if (!wanted(c.name)) continue;
        // The warm-up: the program headless, then what the bare side needs, then bare C.
        if (c.before) c.before();
        std::string screen;
        if (c.only_mode == Mode::window && !cfg.window) continue;
        if (!time_program(cfg, box, c, c.only_mode.value_or(Mode::headless), &screen)) continue;
        std::smatch m;
        if (std::regex_search(screen, m, std::regex("([0-9]+) found"))) found[c.name] = m[1];
        if (c.after_warmup) c.after_warmup();
        if (c.before) c.before();
        if (!time_bare(cfg, box, c, found[c.name])) continue;
        timed.push_back(&c);
    }
    for (int run = 0; run < cfg.runs; ++run) {
        for (const Command* c : timed) {
            Paired p;
            for (Mode mode : {Mode::window, Mode::headless}) {
                if ((mode == Mode::window && !cfg.window) ||
                    (mode == Mode::headless && !cfg.headless) ||
                    (c->only_mode && *c->only_mode != mode))
                    continue;
                if (c->before) c->before();
                (mode == Mode::window ? p.window : p.headless) = time_program(cfg, box, *c, mode);
            }
            if (c->before) c->before();
            p.bare = time_bare(cfg, box, *c, found[c->name]);
            figures[c->name].push_back(p);
        }
    }
    fs::remove_all(root);

    const auto runs = static_cast<std::size_t>(cfg.runs);
    std::printf("| command | window ms | headless ms | bare C ms | window / C | headless / C |\n"
                "|---|---|---|---|---|---|\n");
    for (const Command* c : timed) {
        const Figures& f = figures[c->name];
        std::printf("| %s | %s | %s | %s | %s | %s |\n", c->name.c_str(),
                    time_cell(values(f, &Paired::window), cfg.window ? runs : 0).c_str(),
                    time_cell(values(f, &Paired::headless), cfg.headless ? runs : 0).c_str(),
                    time_cell(values(f, &Paired::bare), runs).c_str(),
                    ratio_cell(ratios(f, &Paired::window)).c_str(),
                    ratio_cell(ratios(f, &Paired::headless)).c_str());
    }
    std::printf("\nPeak memory (the peak resident size each process reports at its last time "
                "stamp; none for the export, which has no script):\n\n"
                "| command | window MB | headless MB | bare C MB |\n|---|---|---|---|\n");
    for (const Command* c : timed) {
        const Figures& f = figures[c->name];
        std::printf("| %s | %s | %s | %s |\n", c->name.c_str(),
                    ratio_cell(values(f, &Paired::window, true), "%.1f / %.1f").c_str(),
                    ratio_cell(values(f, &Paired::headless, true), "%.1f / %.1f").c_str(),
                    ratio_cell(values(f, &Paired::bare, true), "%.1f / %.1f").c_str());
    }
    std::printf(
        "\nEach cell: minimum / median over %d paired runs (after one warm-up); the ratios are "
        "those of each run to the bare C run beside it. Both sides are timed from their own "
        "time stamps: the program from the script line before the key that starts the command "
        "until it waits for input again, bare C around its work; start-up from just before the "
        "process starts; the export as whole processes.\n",
        cfg.runs);
    return 0;
}
