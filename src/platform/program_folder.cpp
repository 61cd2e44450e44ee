// The program folder and the help file's copy in it (see program_folder.h).
#include "platform/program_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dosfs.h"
#include "platform/dosfs_internal.h"
#include "platform/options.h"

namespace plat {

namespace {

struct State {
    bool decided = false;
    uint64_t decided_at = 0; // the DOS view's resets when decided
    std::string dos, host;
    std::string exe_folder; // tests: stands in for the executable's folder
    std::string notice;     // why the program folder is not the one asked for
};
State state;

std::string join_host(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

bool real_path(const std::string& path, std::string& out) {
    char buf[PATH_MAX];
    if (!::realpath(path.c_str(), buf)) return false;
    out = buf;
    return true;
}

bool make_folders(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) make_folders(path.substr(0, slash));
    return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

std::string exe_folder() {
    if (!state.exe_folder.empty()) return state.exe_folder;
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string p(buf, static_cast<std::size_t>(n));
    std::size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
}

std::string data_home() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/glypher";
    const char* home = std::getenv("HOME");
    std::string h = home && home[0] ? home : "";
    if (h.empty())
        if (struct passwd* pw = ::getpwuid(::getuid())) h = pw->pw_dir ? pw->pw_dir : "";
    if (h.empty()) h = "/tmp";
    return h + "/.local/share/glypher";
}

bool copy_file(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return false;
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    std::string tmp = to + ".tmp" + std::to_string(::getpid());
    int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (out < 0) {
        ::close(in);
        return false;
    }
    char buf[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    ::close(in);
    if (::close(out) != 0) ok = false;
    if (ok) ok = ::rename(tmp.c_str(), to.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

// True when a file can be made in the folder (tried, so that root on a read-only mount and
// folders with access control lists answer truly).
bool folder_writable(const std::string& folder, int& error) {
    std::string probe = join_host(folder, ".glypher-probe-XXXXXX");
    int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        error = errno;
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// The folders the help file is looked for in, in this order: beside the executable, the
// share/glypher folder of its installation prefix, and glypher/ in each of $XDG_DATA_DIRS.
std::vector<std::string> help_folders(const std::string& exe) {
    std::vector<std::string> folders{exe};
    std::size_t slash = exe.find_last_of('/');
    std::string prefix = slash == std::string::npos ? "." : slash == 0 ? "" : exe.substr(0, slash);
    folders.push_back(prefix + "/share/glypher");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && dirs[0] ? dirs : "/usr/local/share/:/usr/share/";
    for (std::size_t at = 0; at <= list.size();) {
        std::size_t colon = list.find(':', at);
        if (colon == std::string::npos) colon = list.size();
        std::string dir = list.substr(at, colon - at);
        // Relative entries are ignored, as the base directory rules say.
        if (!dir.empty() && dir[0] == '/') folders.push_back(join_host(dir, "glypher"));
        at = colon + 1;
    }
    return folders;
}

bool newer(const struct stat& a, const struct stat& b) {
    return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec > b.st_mtim.tv_sec
                                                : a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

// The program folder's help file: copied in from the first help folder that has one when the
// program folder has none, and replaced when the installed one is newer (after an update).
// A help file of another letter case is the user's own and left alone.
void provide_help_file(const std::string& exe) {
    struct stat st;
    if (::stat(state.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    std::string real_source;
    struct stat source_st {};
    for (const std::string& folder : help_folders(exe)) {
        std::string candidate = join_host(folder, "GLYPHER4.HLP"), real;
        if (::stat(candidate.c_str(), &source_st) == 0 && S_ISREG(source_st.st_mode) &&
            real_path(candidate, real)) {
            real_source = real;
            break;
        }
    }
    if (real_source.empty()) return;
    const std::string target = join_host(state.host, "GLYPHER4.HLP");
    std::string real_target;
    if (real_path(target, real_target) && real_target == real_source) return; // itself
    // By its DOS name, as the program will open it.
    bool copy = !dos::detail::folder_lists(state.host, "GLYPHER4.HLP");
    struct stat target_st;
    if (!copy && ::lstat(target.c_str(), &target_st) == 0 && S_ISREG(target_st.st_mode))
        copy = newer(source_st, target_st);
    if (copy && copy_file(real_source, target)) dos::detail::forget_folder(st.st_dev, st.st_ino);
}

// Takes the folder as the program folder when it can be written to; otherwise says why on
// standard error (and in the notice) and returns false.
bool usable_program_folder(const std::string& folder, const char* what) {
    int error = 0;
    if (!make_folders(folder)) {
        error = errno;
    } else if (folder_writable(folder, error)) {
        return true;
    }
    std::string fallback = data_home();
    state.notice = std::string("the ") + what + " " + folder + " cannot be written to (" +
                       std::strerror(error) + "); using " + fallback;
    std::fprintf(stderr, "glypher: %s\n", state.notice.c_str());
    return false;
}

void decide_program_folder() {
    state.decided = true;
    state.decided_at = dos::detail::resets();
    state.notice.clear();
    std::string exe = exe_folder();
    std::string folder;
    struct stat st;
    if (!plat::options.home.empty()) {
        if (usable_program_folder(plat::options.home, "program folder (--home)"))
            folder = plat::options.home;
    } else if (::stat(join_host(exe, "GLYPHER4.INI").c_str(), &st) == 0) {
        // A portable copy: the program folder travels with the executable.
        if (usable_program_folder(exe, "program folder")) folder = exe;
    }
    if (folder.empty()) {
        folder = data_home();
        int error = 0;
        if (!make_folders(folder) || !folder_writable(folder, error)) {
            if (!error) error = errno;
            std::string why = std::string("the program folder ") + folder +
                              " cannot be written to (" + std::strerror(error) + ")";
            state.notice = state.notice.empty() ? why : state.notice + "; " + why;
            std::fprintf(stderr, "glypher: %s\n", why.c_str());
        }
    }
    std::string real;
    state.host = real_path(folder, real) ? real : folder;
    provide_help_file(exe);
    // Without a letter left: empty, the current folder.
    state.dos = dos::attach_folder(state.host);
}

} // namespace

const std::string& program_folder() {
    if (!state.decided || state.decided_at != dos::detail::resets()) decide_program_folder();
    return state.dos;
}

std::string program_path() {
    return program_folder() + "GLYPHER4.EXE";
}

const std::string& program_host_folder() {
    program_folder();
    return state.host;
}

const std::string& program_folder_notice() {
    program_folder();
    return state.notice;
}

namespace detail {

void set_executable_folder(const std::string& folder) {
    state.exe_folder = folder;
}

} // namespace detail

} // namespace plat
