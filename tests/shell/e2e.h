// Runs the real program headless with a script and collects what a user would see.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

struct Run {
    int exit_code = -1;
    std::string out;  // standard output
    std::string err;  // standard error
    // The screens printed by the script's dump lines, each as its text rows.
    std::vector<std::vector<std::string>> screens;
    std::vector<int> bells;
};

// A scratch folder with a home (program folder) and a drive folder, removed at the end.
struct Sandbox {
    fs::path root, home, drive;
    // A command the program is run under ("strace ..."), or empty.
    std::string wrapper;
    Sandbox() {
        char templ[] = "/tmp/glypher-e2e-XXXXXX";
        root = mkdtemp(templ);
        home = root / "home";
        drive = root / "c";
        fs::create_directories(home);
        fs::create_directories(drive);
    }
    ~Sandbox() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    void write(const fs::path& p, const std::string& bytes) const {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::string read(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs the program with the script text; extra holds further options and program switches.
    Run run(const std::string& script, const std::string& extra = "",
            const std::string& clock = "2026-12-22T10:30:00") const {
        Run r;
        fs::path script_file = root / "script.txt";
        write(script_file, script);
        fs::path out_file = root / "stdout.txt", err_file = root / "stderr.txt";
        std::string cmd = std::string("cd '") + drive.string() + "' && " + wrapper + " '" GLYPHER_BIN
                          "' --headless --clock " + clock + " --home '" + home.string() +
                          "' --drive C='" + drive.string() + "' --shots '" + root.string() +
                          "' --script '" + script_file.string() + "' " + extra + " >'" +
                          out_file.string() + "' 2>'" + err_file.string() + "' </dev/null";
        int status = std::system(cmd.c_str());
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = read(out_file);
        r.err = read(err_file);
        std::istringstream lines(r.out);
        std::string line;
        std::vector<std::string> screen;
        while (std::getline(lines, line)) {
            if (line == "----") {
                r.screens.push_back(screen);
                screen.clear();
            } else if (line.rfind("bell ", 0) == 0 && screen.size() >= 25) {
                r.bells.push_back(std::stoi(line.substr(5)));
            } else {
                screen.push_back(line);
            }
        }
        return r;
    }
};

// True when some row of the screen contains the text.
inline bool shows(const std::vector<std::string>& screen, const std::string& text) {
    for (const auto& row : screen)
        if (row.find(text) != std::string::npos) return true;
    return false;
}

// Runs the program in a window of its own X server (xvfb-run, 1280 x 1024), on the real clock,
// at scale 1, started in the sandbox's drive folder, with the script `script` of the sandbox's
// root folder and `args` after the usual options; standard error goes to window.err there.
// Returns the exit status as std::system does.
inline int run_in_window(const Sandbox& box, const std::string& script, const std::string& args) {
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    asan += (asan.empty() ? "" : ":") + std::string("detect_leaks=0");
    const std::string command =
        "cd '" + box.drive.string() + "' && env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " +
        "ASAN_OPTIONS='" + asan + "' xvfb-run -a -n " + std::to_string(300 + getpid() % 600) +
        " -s '-screen 0 1280x1024x24' timeout -k 10 120 '" GLYPHER_BIN "' --scale 1 --home '" +
        box.home.string() + "' --drive C='" + box.drive.string() + "' --shots '" +
        box.root.string() + "' --script '" + (box.root / script).string() + "' " + args +
        " >/dev/null 2>'" + (box.root / "window.err").string() + "' </dev/null";
    return std::system(command.c_str());
}

} // namespace e2e
