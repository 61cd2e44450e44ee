// Test support: a temporary host folder mapped as drive C: of the DOS view.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dosfs.h"
#include "platform/options.h"

namespace test_support {

// A fresh temporary folder; removed again at the end of the scope.
struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/glypher-test-XXXXXX";
        char* p = ::mkdtemp(tmpl);
        path = p ? p : "/tmp";
        ::chmod(path.c_str(), 0755);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::all,
                                     std::filesystem::perm_options::add, ec);
        for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (!it->is_symlink(ec))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

inline void write_file(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void make_dir(const std::string& path) {
    ::mkdir(path.c_str(), 0755);
}

// Maps C: to the folder (and nothing else, unless more are given), home to a program folder,
// and rebuilds the DOS view. The current folder is the root of C:.
inline void map_drives(const std::string& c_folder, const std::string& home = "") {
    plat::options.drives.clear();
    plat::DriveMapping m;
    m.letter = 'C';
    m.host_dir = c_folder;
    plat::options.drives.push_back(m);
    plat::options.home = home;
    plat::dos::reset();
    plat::dos::select_drive(2);
    plat::dos::change_dir("C:\\");
}

inline void add_drive(char letter, const std::string& folder, bool cdrom = false) {
    plat::DriveMapping m;
    m.letter = letter;
    m.host_dir = folder;
    m.cdrom = cdrom;
    plat::options.drives.push_back(m);
}

// Local time is UTC in the tests, so that packed dates are known.
inline void use_utc() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
}

} // namespace test_support
