// Runs the real program headless with a script and collects what a user would see.
#pragma once

#include <sys/wait.h>

#include <cstdio>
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
        std::string cmd = std::string("cd '") + drive.string() + "' && '" GLYPHER_BIN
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

} // namespace e2e
