// The benchmark of Glypher's long commands, in the window and headless, against a bare C program
// doing the same file work (bare_io.c). It builds its own files (a token database, folders of
// GEOS files), runs the real program with a script per command, and times the command from the
// program's own output: the script prints the screen (`dump`) right before the key that starts
// the command and again when the program is idle after it; the time between the two is the
// command's; for start-up it is the time from the start of the process to its first dump. Each
// command runs several times, window, headless and bare C side by side in turn; the table shows
// the minimum and the median of each, and of the ratios of the runs paired this way. A second
// table shows the peak memory (the maximum resident size the kernel reports for each process).
//
// The window runs need a display (make bench runs this under xvfb-run); without one they are
// left out. Sizes and the number of runs are options, so that more sizes can be measured.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/settings_record.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Config {
    std::string program, bare;
    int runs = 5;
    int tdb_kb = 490;        // size of the token database
    int tdb_icons = 260;     // distinct icons in it
    std::vector<int> list_files = {1500, 10000, 100000}; // GEOS files of the listings
    int sort_files = 30000;  // GEOS files of the sorted listing
    int change_files = 1000; // files whose icon is changed
    std::vector<int> dir_files = {10000, 40000}; // entries of the folders Change Path lists
    int late_files = 4000;   // files of the folder whose subfolders come after them
    int late_folders = 400;  // and those subfolders
    int walk_folders = 1024; // folders with descriptors of the folder walk
    int start_files = 100000; // GEOS files of the folder the program starts in
    std::string only;        // one command only
    bool window = true, headless = true;
};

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

// A token database as the raw scan sees one: zero bytes with icon entries (token, manufacturer,
// marker 38h) at 254 + 8k, spread over the whole file.
std::string token_database(int kb, int icons) {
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

// GLYPHER4.INI: English, the drawn clock, C:\GEOWORKS, files or folders mode, the list sorted
// by GEOS name or not at all.
std::string settings(bool sorted, bool files_mode) {
    return test_support::settings_record({.files_mode = files_mode, .sort_by_geos_name = sorted});
}

// ------------------------------------------------------------------ runs

// How the program runs: in the window (the display of the environment, the real clock) or
// headless (the virtual clock).
enum class Mode { window, headless };

struct Command {
    std::string name;   // as the table shows it
    std::string folder; // the current folder (below the drive), empty: the drive's root
    bool sorted = true; // the settings' sorting
    std::string script; // dump before the key that starts the command, dump when idle after it
    std::string expect; // a text the last dump shows when the command did its work
    std::vector<std::string> bare; // the bare C program's arguments
    std::function<void()> before;  // puts the files back before each run
    bool files_mode = true;        // the settings' mode of Select Folders/Files
    bool startup = false;          // timed from the start of the process to the first dump
};

// One process: its time and its peak memory.
struct Sample {
    double seconds = 0;
    double peak_mb = 0;
};

// Runs argv[0] with the arguments, its standard output into `lines` (one call per line) when
// given; the time from the start and the peak memory, the exit status in `status`.
Sample run_process(const std::vector<std::string>& args, int& status,
                   const std::function<void(const std::string&)>& lines) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipe_fds[2] = {-1, -1};
    if (lines && pipe(pipe_fds) != 0) {
        status = -1;
        return {};
    }
    std::fflush(nullptr);
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (lines) {
            dup2(pipe_fds[1], 1);
            close(pipe_fds[0]);
            close(pipe_fds[1]);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (lines) {
        close(pipe_fds[1]);
        if (FILE* out = fdopen(pipe_fds[0], "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, out)) lines(line);
            std::fclose(out);
        } else {
            close(pipe_fds[0]);
        }
    }
    struct rusage usage {};
    status = -1;
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0) return {};
    return {std::chrono::duration<double>(Clock::now() - t0).count(),
            static_cast<double>(usage.ru_maxrss) / 1024.0};
}

struct Sandbox {
    fs::path root, home, drive;
};

// Runs the program with the script; the seconds between its first two dumps (or from the start
// to the first) and its peak memory, or nothing (with a message) when the run failed or did not
// show what it should.
std::optional<Sample> time_program(const Config& cfg, const Sandbox& box, const Command& c,
                                   Mode mode) {
    write_file(box.root / "script.txt", c.script);
    write_file(box.home / "GLYPHER4.INI", settings(c.sorted, c.files_mode));
    const fs::path cwd = c.folder.empty() ? box.drive : box.drive / c.folder;
    std::string command = "cd " + quote(cwd.string()) + " && exec " + quote(cfg.program) +
                          (mode == Mode::headless ? " --headless" : " --scale 1 --windowed") +
                          " --home " + quote(box.home.string()) + " --drive C=" +
                          quote(box.drive.string()) + " --script " +
                          quote((box.root / "script.txt").string()) + " -FL 2>" +
                          quote((box.root / "stderr.txt").string()) + " </dev/null";
    std::vector<Clock::time_point> marks;
    std::string last_screen, screen;
    int status = 0;
    const auto start = Clock::now();
    const Sample process = run_process({"/bin/sh", "-c", command}, status, [&](const std::string& line) {
        if (line == "----\n") {
            marks.push_back(Clock::now());
            last_screen = screen;
            screen.clear();
        } else {
            screen += line;
        }
    });
    std::ifstream err_in(box.root / "stderr.txt");
    std::stringstream err;
    err << err_in.rdbuf();
    const std::size_t wanted = c.startup ? 1 : 2;
    if (status != 0 || marks.size() < wanted ||
        last_screen.find(c.expect) == std::string::npos) {
        std::cerr << "glypher_bench: " << c.name << " ("
                  << (mode == Mode::window ? "window" : "headless") << "): exit status "
                  << status << ", " << marks.size() << " screens, \"" << c.expect << "\" "
                  << (last_screen.find(c.expect) == std::string::npos ? "not shown" : "shown")
                  << "\n"
                  << err.str() << last_screen;
        return std::nullopt;
    }
    const auto from = c.startup ? start : marks[0], to = c.startup ? marks[0] : marks[1];
    return Sample{std::chrono::duration<double>(to - from).count(), process.peak_mb};
}

std::optional<Sample> time_bare(const Config& cfg, const Command& c) {
    std::vector<std::string> args = {cfg.bare};
    args.insert(args.end(), c.bare.begin(), c.bare.end());
    int status = 0;
    const Sample s = run_process(args, status, nullptr);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "glypher_bench: bare_io " << c.name << " failed\n";
        return std::nullopt;
    }
    return s;
}

// One run of a command: window, headless and bare C side by side.
struct Paired {
    std::optional<Sample> window, headless, bare;
};

using Figures = std::vector<Paired>;
using Side = std::optional<Sample> Paired::*;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
double minimum(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// The seconds (or the megabytes) of one side over the runs.
std::vector<double> values(const Figures& f, Side side, bool memory = false) {
    std::vector<double> v;
    for (const Paired& p : f)
        if (p.*side) v.push_back(memory ? (p.*side)->peak_mb : (p.*side)->seconds);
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

std::string min_median(const std::vector<double>& v, const char* format) {
    if (v.empty()) return "-";
    char s[64];
    std::snprintf(s, sizeof s, format, minimum(v), median(v));
    return s;
}

bool has_display() {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (d && *d) || (w && *w);
}

int usage() {
    std::cerr << "usage: glypher_bench --program GLYPHER --bare BARE_IO [--runs N] [--only NAME]\n"
                 "         [--tdb-kb N] [--tdb-icons N] [--list-files N,N...] [--sort-files N]\n"
                 "         [--change-files N] [--dir-files N,N...] [--late-files N]\n"
                 "         [--late-folders N] [--walk-folders N] [--start-files N]\n"
                 "         [--no-window] [--no-headless]\n";
    return 2;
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
        if (a == "--program") cfg.program = value();
        else if (a == "--bare") cfg.bare = value();
        else if (a == "--runs") ok = number(cfg.runs);
        else if (a == "--only") cfg.only = value();
        else if (a == "--tdb-kb") ok = number(cfg.tdb_kb);
        else if (a == "--tdb-icons") ok = number(cfg.tdb_icons);
        else if (a == "--list-files") ok = numbers(cfg.list_files);
        else if (a == "--sort-files") ok = number(cfg.sort_files);
        else if (a == "--change-files") ok = number(cfg.change_files);
        else if (a == "--dir-files") ok = numbers(cfg.dir_files);
        else if (a == "--late-files") ok = number(cfg.late_files);
        else if (a == "--late-folders") ok = number(cfg.late_folders);
        else if (a == "--walk-folders") ok = number(cfg.walk_folders);
        else if (a == "--start-files") ok = number(cfg.start_files);
        else if (a == "--no-window") cfg.window = false;
        else if (a == "--no-headless") cfg.headless = false;
        else ok = false;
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

    char tmpl[] = "/tmp/glypher-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    Sandbox box{tmpl, fs::path(tmpl) / "home", fs::path(tmpl) / "c"};
    fs::create_directories(box.home);
    fs::copy_file(fs::path(cfg.program).parent_path() / "GLYPHER4.HLP", box.home / "GLYPHER4.HLP");

    // The files.
    const fs::path tdb = box.drive / "GEOWORKS" / "PRIVDATA" / "TOKEN_DA.000";
    write_file(tdb, token_database(cfg.tdb_kb, cfg.tdb_icons));
    auto list_folder = [](int n) { return "L" + std::to_string(n); };
    std::vector<int> geos_sizes = cfg.list_files;
    geos_sizes.push_back(cfg.start_files);
    std::sort(geos_sizes.begin(), geos_sizes.end());
    geos_sizes.erase(std::unique(geos_sizes.begin(), geos_sizes.end()), geos_sizes.end());
    for (int n : geos_sizes) geos_folder(box.drive / list_folder(n), n);
    const std::string sort = "SORT", change = "CHANGE";
    geos_folder(box.drive / sort, cfg.sort_files);
    auto dir_folder = [](int n) { return "D" + std::to_string(n); };
    // The same folders again, each the one subfolder D of a folder P<n>: Change Path started in
    // P<n> goes into D, a folder the program has not read before.
    auto parent_folder = [](int n) { return "P" + std::to_string(n); };
    for (int n : cfg.dir_files) {
        for (const fs::path& d :
             {box.drive / dir_folder(n), box.drive / parent_folder(n) / "D"}) {
            fs::create_directories(d);
            for (int k = 0; k < n; ++k) {
                char name[16];
                std::snprintf(name, sizeof name, "F%07d.DAT", k);
                write_file(d / name, "");
            }
        }
    }
    // The files first, then the folders: the folders move to the front of the list.
    const std::string late = "LATE";
    for (int k = 0; k < cfg.late_files; ++k)
        write_file(box.drive / late / ("F" + std::to_string(100000 + k)), "");
    for (int k = 0; k < cfg.late_folders; ++k)
        fs::create_directories(box.drive / late / ("Z" + std::to_string(10000 + k)));
    // The walk: the folder itself and folders of 31 subfolders each below it, every one with
    // a descriptor.
    const std::string walk = "WALK";
    write_file(box.drive / walk / "@DIRNAME.000", geos_header("Walk"));
    for (int k = 0; k + 1 < cfg.walk_folders; ++k) {
        char name[16], long_name[40];
        std::snprintf(name, sizeof name, "A%03d", k / 32);
        std::snprintf(long_name, sizeof long_name, "Folder %05d", k);
        fs::path folder = box.drive / walk / name;
        if (k % 32) {
            std::snprintf(name, sizeof name, "B%03d", k % 32);
            folder /= name;
        }
        write_file(folder / "@DIRNAME.000", geos_header(long_name));
    }
    const fs::path records = box.root / "records.bin";
    {
        std::string bytes;
        for (int k = 0; k < cfg.sort_files; ++k) {
            std::string r(189, ' ');
            char name[40];
            std::snprintf(name, sizeof name, "Document %07d",
                          static_cast<int>((static_cast<long long>(k) * 7919) % cfg.sort_files));
            r.replace(150, std::strlen(name), name);
            bytes += r;
        }
        write_file(records, bytes);
    }

    // The files reach the disk before anything is timed: their write-back would otherwise run
    // beside the first runs and slow both sides by chance.
    ::sync();

    // The scripts. Icons is the title at column 44, Folders/Files at 32, Path/Drive at 20;
    // with an empty icon list the Icons pull-down opens at "Read Token Database",
    // Folders/Files at "Select Folders/Files", Path/Drive at "Change Path". "Select Options"
    // (item 2) with its second choice marks every file; "Manual Icon Input" (item 5) takes the
    // icon; "Change Icon in File(s)" is three items up.
    const std::string n_sort = std::to_string(cfg.sort_files),
                      n_change = std::to_string(cfg.change_files);
    const std::string listing = "idle\nclick 1 32\nidle\ndump\nkey Enter\nidle\ndump\nquit\n";
    const std::string change_path = "idle\nclick 1 20\nidle\ndump\nkey Enter\nidle\ndump\nquit\n";
    // Change Path in P<n> lists "..", D and the root (looking into D for a descriptor, so
    // reading it); Right and Enter go into D. Timed from the key that starts Change Path until
    // D is listed.
    const std::string change_into =
        "idle\nclick 1 20\nidle\ndump\nkey Enter\nidle\nkey Right\nkey Enter\nidle\ndump\nquit\n";
    std::vector<Command> commands = {
        {"Read Token Database (" + std::to_string(cfg.tdb_kb) + " KB)", "", true,
         "idle\nclick 1 44\nidle\ndump\nkey Enter\nidle\ndump\nquit\n", "Icons:",
         {"tdb", tdb.string()}, nullptr},
    };
    // The file list holds 30,000 entries: in a larger folder the program reads that many GEOS
    // files, and so does the bare C program.
    const int list_holds = 30000;
    for (int n : cfg.list_files) {
        const std::string shown = std::to_string(std::min(n, list_holds));
        commands.push_back({"Select Folders/Files (" + std::to_string(n) + " files)",
                            list_folder(n), true, listing, shown + " found",
                            {"list", (box.drive / list_folder(n)).string(), shown}, nullptr});
    }
    commands.push_back({"Select Folders/Files, unsorted (" + n_sort + " files)", sort, false,
                        listing, n_sort + " found", {"list", (box.drive / sort).string()},
                        nullptr});
    commands.push_back({"Select Folders/Files, sorted (" + n_sort + " files)", sort, true, listing,
                        n_sort + " found", {"list", (box.drive / sort).string()}, nullptr});
    const std::string unsorted_name = commands[commands.size() - 2].name,
                      sorted_name = commands.back().name;
    commands.push_back({"Select Folders/Files, folder walk (" + std::to_string(cfg.walk_folders) +
                            " folders with descriptors)",
                        walk, false, listing, std::to_string(cfg.walk_folders) + " found",
                        {"walk", (box.drive / walk).string()}, nullptr, false});
    commands.push_back(
        {"Change Icon in File(s) (" + n_change + " files)", change, true,
         "idle\nclick 1 32\nkey Enter\nidle\nkey Esc\nidle\nclick 1 32\nkey Down\nkey Enter\nidle\n"
         "key Down\nkey Enter\nidle\nkey Esc\nidle\nclick 1 44\nkey Up\nkey Up\nkey Up\nkey Up\n"
         "key Enter\nidle\ntype NEWI,42\nkey Enter\nidle\nkey Y\nidle\nkey Up\nkey Up\nkey Up\n"
         "key Enter\nidle\ndump\nkey Y\nidle\ndump\nquit\n",
         "NEWI", {"change", (box.drive / change).string()},
         [&] { geos_folder(box.drive / change, cfg.change_files); }});
    for (int n : cfg.dir_files)
        commands.push_back({"Change Path (" + std::to_string(n) + " entries)", dir_folder(n), true,
                            change_path, " found", {"dirs", (box.drive / dir_folder(n)).string()},
                            nullptr});
    for (int n : cfg.dir_files)
        commands.push_back({"Change Path into a folder not read before (" + std::to_string(n) +
                                " entries)",
                            parent_folder(n), true, change_into, " found",
                            {"dirs", (box.drive / parent_folder(n) / "D").string()}, nullptr});
    commands.push_back({"Change Path (" + std::to_string(cfg.late_files) + " files, then " +
                            std::to_string(cfg.late_folders) + " folders)",
                        late, true, change_path, " found",
                        {"dirs", (box.drive / late).string()}, nullptr});
    // Start-up: from the start of the process until it waits for the first key; the bare C
    // program reads the folder.
    commands.push_back({"Start-up in a folder of " + std::to_string(cfg.start_files) + " files",
                        list_folder(cfg.start_files), true, "idle\ndump\nquit\n", "",
                        {"dirs", (box.drive / list_folder(cfg.start_files)).string()}, nullptr,
                        true, true});

    // The sort alone: the sorted listing less the unsorted one, run by run; the bare C program
    // sorts the same number of records read from a file and writes them back.
    const std::string sort_name = "Sort (" + n_sort + " entries: sorted less unsorted listing)";
    const Command sort_bare{sort_name, "", true, "", "", {"sort", records.string(), n_sort}, nullptr};

    std::map<std::string, Figures> figures;
    for (int run = 0; run < cfg.runs; ++run) {
        for (const Command& c : commands) {
            if (!cfg.only.empty() && c.name.find(cfg.only) == std::string::npos) continue;
            Paired p;
            for (Mode mode : {Mode::window, Mode::headless}) {
                if ((mode == Mode::window && !cfg.window) ||
                    (mode == Mode::headless && !cfg.headless))
                    continue;
                if (c.before) c.before();
                (mode == Mode::window ? p.window : p.headless) = time_program(cfg, box, c, mode);
            }
            if (c.before) c.before();
            p.bare = time_bare(cfg, c);
            figures[c.name].push_back(p);
        }
        if (cfg.only.empty() || sort_name.find(cfg.only) != std::string::npos ||
            sorted_name.find(cfg.only) != std::string::npos) {
            Paired p;
            p.bare = time_bare(cfg, sort_bare);
            figures[sort_name].push_back(p);
        }
    }
    if (figures.count(sorted_name) && figures.count(unsorted_name)) {
        Figures& d = figures[sort_name];
        const Figures &a = figures[sorted_name], &b = figures[unsorted_name];
        for (std::size_t k = 0; k < d.size() && k < a.size() && k < b.size(); ++k)
            for (Side side : {&Paired::window, &Paired::headless})
                if (a[k].*side && b[k].*side)
                    d[k].*side = Sample{(a[k].*side)->seconds - (b[k].*side)->seconds, 0};
    }
    commands.push_back(sort_bare);
    fs::remove_all(box.root);

    std::printf("| command | window s | headless s | bare C s | window / C | headless / C |\n"
                "|---|---|---|---|---|---|\n");
    for (const Command& c : commands) {
        auto it = figures.find(c.name);
        if (it == figures.end()) continue;
        const Figures& f = it->second;
        std::printf("| %s | %s | %s | %s | %s | %s |\n", c.name.c_str(),
                    min_median(values(f, &Paired::window), "%.3f / %.3f").c_str(),
                    min_median(values(f, &Paired::headless), "%.3f / %.3f").c_str(),
                    min_median(values(f, &Paired::bare), "%.3f / %.3f").c_str(),
                    min_median(ratios(f, &Paired::window), "%.2f / %.2f").c_str(),
                    min_median(ratios(f, &Paired::headless), "%.2f / %.2f").c_str());
    }
    std::printf("\nPeak memory (maximum resident size of the process):\n\n"
                "| command | window MB | headless MB | bare C MB | window / C | headless / C |\n"
                "|---|---|---|---|---|---|\n");
    for (const Command& c : commands) {
        auto it = figures.find(c.name);
        if (it == figures.end() || c.name == sort_name) continue;
        const Figures& f = it->second;
        std::printf("| %s | %s | %s | %s | %s | %s |\n", c.name.c_str(),
                    min_median(values(f, &Paired::window, true), "%.1f / %.1f").c_str(),
                    min_median(values(f, &Paired::headless, true), "%.1f / %.1f").c_str(),
                    min_median(values(f, &Paired::bare, true), "%.1f / %.1f").c_str(),
                    min_median(ratios(f, &Paired::window, true), "%.1f / %.1f").c_str(),
                    min_median(ratios(f, &Paired::headless, true), "%.1f / %.1f").c_str());
    }
    std::printf("\nEach cell: minimum / median over %d runs; the ratios are those of each run to "
                "the bare C run beside it. The program's time runs from the key that starts the "
                "command until it waits for input again (the script's idle line: its loop has "
                "gone round twice, which adds the pauses of a loop that pauses between its "
                "turns, 10 to 20 ms each after Change Icon).\n",
                cfg.runs);
    return 0;
}
