// The DOS view's drive table and current folders (see dosfs.h): the drives from the options,
// the current drive and the current folder of each, DOS paths of host folders, and the helpers
// of paths every part of the view uses.
#include "platform/dosfs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/fixed_text.h"
#include "platform/dosfs_internal.h"
#include "platform/dosfs_shared.h"
#include "platform/options.h"
#include "platform/platform.h"

namespace plat::dos {

// Keeps a table of 26 drive letters, some of them mapped to host folders, and translates paths
// between the two worlds. ensure_init builds the table on first use and then places the current
// drive and folder; reset builds it afresh. Everything here works on the one shared g. Going from
// DOS to the host, change_dir and make_dir rely on the folder walks; going back, dos_parts_of
// looks each host name up in its folder's listing.
State g;

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = upper(c);
    return r;
}


std::string join_host(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// A comparison of text only, so both paths must already be resolved. The slash check after the
// root keeps /data/cd from counting as inside /data/c.
bool inside(const std::string& root, const std::string& real) {
    if (root == "/") return !real.empty() && real[0] == '/';
    return real == root || (real.size() > root.size() && real.compare(0, root.size(), root) == 0 &&
                            real[root.size()] == '/');
}

bool real_path(const std::string& path, std::string& out) {
    char buf[PATH_MAX];
    if (!::realpath(path.c_str(), buf)) return false;
    out = buf;
    return true;
}

namespace {

void init_drives() {
    for (auto& d : g.drives) d = Drive();
    auto add = [](char letter, const std::string& dir, bool cdrom) {
        int n = letter - 'A';
        if (n < 0 || n >= 26) return;
        Drive& d = g.drives[n];
        std::string real;
        struct stat st;
        if (!real_path(dir, real) || ::stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            std::fprintf(stderr, "glypher: drive %c: %s is not a folder; the drive is left out\n",
                         letter, dir.c_str());
            return;
        }
        d.present = true;
        // The resolved path is stored because inside() compares it with other resolved paths as
        // text.
        d.root = real;
        d.cdrom = cdrom;
        d.floppy = n < 2 && !cdrom;
    };
    if (plat::options.drives.empty()) {
        add('C', "/", false);
    } else {
        for (const auto& m : plat::options.drives) add(m.letter, m.host_dir, m.cdrom);
    }
}

// C is preferred, then the lowest letter present. With no drive at all the answer is still 2, so
// users of g.current must check that the drive is present.
int first_present_drive() {
    if (g.drives[2].present) return 2;
    for (int n = 0; n < 26; ++n)
        if (g.drives[n].present) return n;
    return 2;
}

void init_start_folder() {
    char buf[PATH_MAX];
    int drive = 0;
    std::vector<std::string> parts;
    std::string real;
    // The process's own folder becomes the start only if it lies on a drive, each of its
    // components has a DOS name and the DOS text fits 127 characters. Otherwise the view starts on
    // the first drive present.
    if (::getcwd(buf, sizeof buf) && real_path(buf, real) && dos_parts_of(real, drive, parts) &&
        dos_length(parts) <= 127) {
        g.current = drive;
        g.drives[drive].cwd = parts;
        return;
    }
    g.current = first_present_drive();
}

} // namespace

std::string drive_root_host(int drive) {
    return g.drives[drive].root;
}

void ensure_init() {
    if (g.initialised) return;
    g.initialised = true;
    g.uid = ::geteuid();
    g.gid = ::getegid();
    // The drives come first: the start folder is found by searching their roots.
    init_drives();
    init_start_folder();
}

// Length of the components joined by backslashes, without drive letter or leading backslash: AB
// and CDE give 3 + 4 - 1 = 6, for AB\CDE.
std::size_t dos_length(const std::vector<std::string>& dos) {
    std::size_t n = 0;
    for (const auto& d : dos) n += d.size() + 1;
    return n == 0 ? 0 : n - 1;
}

// The DOS drive and components of a real host path, through the most specific drive.
bool dos_parts_of(const std::string& real, int& drive, std::vector<std::string>& out,
                  bool want_spare) {
    int best = -1;
    for (int n = 0; n < 26; ++n) {
        const Drive& d = g.drives[n];
        if (!d.present || (!want_spare && d.spare) || !inside(d.root, real)) continue;
        // The longest root wins: with C on / and D on /mnt/cd, the path /mnt/cd/x belongs to D.
        // Between equal roots the lower letter stays.
        if (best < 0 || d.root.size() > g.drives[best].root.size()) best = n;
    }
    if (best < 0) return false;
    // For a root other than "/" the rest keeps its leading slash; the split below skips the empty
    // piece that makes.
    std::string rest = real.substr(g.drives[best].root == "/" ? 1 : g.drives[best].root.size());
    std::vector<std::string> hosts;
    std::size_t i = 0;
    while (i < rest.size()) {
        std::size_t j = rest.find('/', i);
        if (j == std::string::npos) j = rest.size();
        if (j > i) hosts.push_back(rest.substr(i, j - i));
        i = j + 1;
    }
    std::vector<std::string> dos;
    std::string host = g.drives[best].root;
    // A DOS name depends on the other names in its folder, so each component is looked up in the
    // listing of its parent. Only the last one may be a file. The outputs are set after the whole
    // path is found, so a failure leaves them untouched.
    for (std::size_t k = 0; k < hosts.size(); ++k) {
        struct stat st;
        if (::stat(host.c_str(), &st) != 0) return false;
        int16 error = 0;
        auto l = listing_of(host, st, error);
        if (!l) return false;
        const Entry* found = nullptr;
        for (const Entry& e : l->entries)
            if (l->host(e) == hosts[k]) found = &e;
        if (!found || (k + 1 < hosts.size() && !found->dir)) return false;
        dos.push_back(found->dos);
        host = join_host(host, hosts[k]);
    }
    drive = best;
    out = dos;
    return true;
}

// Remembered walks are keyed by drive number and must go, since a letter may now have another
// root. The rebuild also clears spare drives and all current folders.
void reset() {
    forget_walks();
    forget_cache();
    g.initialised = false;
    ++g.resets;
    ensure_init();
}

// ------------------------------------------------------------------------------ drives

int16 current_drive() {
    ensure_init();
    note_activity();
    return static_cast<int16>(g.current);
}

// An absent drive leaves the current one as it is and reports no error. The result is the highest
// letter present, counted from 1: with C and E it is 5.
int16 select_drive(int16 drive) {
    ensure_init();
    note_activity();
    if (drive >= 0 && drive < 26 && g.drives[drive].present) g.current = drive;
    int last = 0;
    for (int n = 0; n < 26; ++n)
        if (g.drives[n].present) last = n;
    return static_cast<int16>(last + 1);
}

int16 get_current_dir(int16 drive, std::string& dir) {
    ensure_init();
    note_activity();
    // 0 means the current drive and 1 means A, unlike select_drive, where 0 is A.
    int d = drive == 0 ? g.current : drive - 1;
    if (d < 0 || d >= 26 || !g.drives[d].present) return dos_error::invalid_drive;
    dir.clear();
    for (const auto& p : g.drives[d].cwd) {
        if (!dir.empty()) dir += '\\';
        dir += p;
    }
    return 0;
}

int16 change_dir(std::string_view path) {
    note_activity();
    int drive;
    std::vector<std::string> parts;
    bool too_long;
    std::string_view t = path;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.remove_suffix(1);
    // parse would take blank text as the current folder, so it is refused here.
    if (t.empty()) return dos_error::path_not_found;
    if (int16 e = parse(path, drive, parts, too_long)) return e;
    if (too_long) return dos_error::path_not_found;
    Walk w;
    if (int16 e = walk(drive, parts, parts.size(), w)) return e;
    // Measured on the walked names, where "." and ".." are already resolved.
    if (dos_length(w.dos) > 127) return dos_error::path_not_found;
    if (::faccessat(AT_FDCWD, w.host.c_str(), X_OK, AT_EACCESS) != 0)
        return dos_error::access_denied;
    // Only this drive's folder changes; the current drive stays, even when the path names another.
    g.drives[drive].cwd = w.dos;
    return 0;
}

int16 make_dir(std::string_view path) {
    note_activity();
    detail::FileTarget t;
    int16 e = detail::resolve_file(path, t);
    // Success here means the name is already taken. Only file_not_found, a missing entry in an
    // existing folder, lets the creation go on.
    if (e == 0) return dos_error::access_denied;
    if (e != dos_error::file_not_found)
        return e == dos_error::invalid_drive ? e : dos_error::path_not_found;
    if (t.bad_name || t.too_long) return dos_error::path_not_found;
    if (::mkdir(t.host.c_str(), 0777) != 0)
        return errno == ENOENT ? dos_error::path_not_found : dos_error::access_denied;
    // Drops the cached listing so that the next lookup sees the new folder without relying on the
    // time stamps.
    detail::forget_folder(t.folder_dev, t.folder_ino);
    return 0;
}

bool dos_path_of(std::string_view host, std::string& dos_path) {
    ensure_init();
    std::string real;
    int drive;
    std::vector<std::string> parts;
    if (!real_path(std::string(host), real) || !dos_parts_of(real, drive, parts)) return false;
    dos_path = std::string(1, static_cast<char>('A' + drive)) + ":\\";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) dos_path += '\\';
        dos_path += parts[i];
    }
    return true;
}

std::string attach_folder(const std::string& host) {
    ensure_init();
    int drive;
    std::vector<std::string> parts;
    // host must be a resolved path. The 4 covers the drive, colon, first backslash and closing
    // backslash: one component A gives C:\A\, 1 + 4 = 5 characters.
    if (dos_parts_of(host, drive, parts, false) && dos_length(parts) + 4 <= 100) {
        std::string dos = std::string(1, static_cast<char>('A' + drive)) + ":\\";
        for (const auto& p : parts) dos += p + "\\";
        return dos;
    }
    // Spare letters are taken from Z downwards.
    for (int n = 25; n >= 0; --n) {
        if (g.drives[n].present) continue;
        Drive& d = g.drives[n];
        d.present = true;
        d.spare = true;
        d.root = host;
        return std::string(1, static_cast<char>('A' + n)) + ":\\";
    }
    return {}; // no letter left
}

namespace detail {

bool inside_drive(int drive, const std::string& host) {
    std::string real;
    return drive >= 0 && drive < 26 && g.drives[drive].present && real_path(host, real) &&
           inside(g.drives[drive].root, real);
}

bool write_protected(const struct stat& st) {
    ensure_init();
    // Only one class of bits counts: an owner without the write bit sees the file as read-only
    // even if the group may write.
    mode_t bit = st.st_uid == g.uid ? S_IWUSR : st.st_gid == g.gid ? S_IWGRP : S_IWOTH;
    return !(st.st_mode & bit);
}

uint64_t resets() {
    ensure_init();
    return g.resets;
}

} // namespace detail

} // namespace plat::dos
