// The DOS view's walks and searches (see dosfs.h): DOS paths walked folder by folder to the
// host, find-first / find-next with DOS pattern rules, and the file paths the file services
// open.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "common/fixed_text.h"
#include "platform/dosfs.h"
#include "platform/dosfs_internal.h"
#include "platform/dosfs_shared.h"
#include "platform/platform.h"

namespace plat::dos {

namespace {

constexpr std::size_t path_text_limit = 255;

void make_fcb(std::string_view dos, char* fcb) {
    std::memset(fcb, ' ', 11);
    if (dos == "." || dos == "..") {
        std::memcpy(fcb, dos.data(), dos.size());
        return;
    }
    std::size_t dot = dos.find('.');
    std::string_view name = dos.substr(0, dot);
    std::memcpy(fcb, name.data(), std::min<std::size_t>(name.size(), 8));
    if (dot != std::string_view::npos) {
        std::string_view ext = dos.substr(dot + 1);
        std::memcpy(fcb + 8, ext.data(), std::min<std::size_t>(ext.size(), 3));
    }
}

// A search pattern to its two fields, as DOS parses a name into an FCB.
void pattern_fcb(std::string_view p, char* fcb) {
    std::memset(fcb, ' ', 11);
    std::size_t i = 0;
    auto field = [&](char* out, std::size_t width) {
        std::size_t k = 0;
        while (i < p.size() && p[i] != '.') {
            if (p[i] == '*') {
                while (k < width) out[k++] = '?';
            } else if (k < width) {
                out[k++] = upper(p[i]);
            }
            ++i;
        }
    };
    field(fcb, 8);
    if (i < p.size() && p[i] == '.') {
        ++i;
        field(fcb + 8, 3);
    }
}

bool fcb_match(const char* pattern, const char* name) {
    for (int k = 0; k < 11; ++k)
        if (pattern[k] != '?' && pattern[k] != name[k]) return false;
    return true;
}

// The folder of the last directory search, held open: the files a scan opens one by one lie in
// it, so their paths need not be walked again while the folder is unchanged.
struct SearchedFolder {
    int drive = -1;
    std::vector<std::string> parts; // as the search's path gave them
    Walk w;
    std::shared_ptr<const OpenFolder> open;
};
SearchedFolder searched;

// The searched folder, when the path's folder is that one (as the path names it).
const Walk* searched_walk(int drive, const std::vector<std::string>& parts, std::size_t n) {
    const SearchedFolder& m = searched;
    if (!m.open || m.drive != drive || m.parts.size() != n || !m.w.listing || m.w.listing->racy)
        return nullptr;
    if (!std::equal(m.parts.begin(), m.parts.end(), parts.begin())) return nullptr;
    return &m.w;
}

// True when the searched folder has not changed since it was read.
bool searched_unchanged() {
    struct stat st;
    return ::fstat(searched.open->fd, &st) == 0 && same_stamp(*searched.w.listing, st);
}

std::string host_of(int drive, const std::vector<std::string>& hosts, std::size_t n) {
    std::string h = drive_root_host(drive);
    for (std::size_t i = 0; i < n; ++i) h = join_host(h, hosts[i]);
    return h;
}

// An entry is visible on a drive unless it is a link that leads out of the drive's folder.
bool visible(const Listing& l, const Entry& e, int drive) {
    const char* target = l.target(e);
    return !e.link || (target && inside(g.drives[drive].root, target));
}

} // namespace

// Splits a DOS path into drive and components. Relative paths start at the drive's current
// folder. Returns 0 or 15; too_long for texts longer than the limit.
int16 parse(std::string_view text, int& drive, std::vector<std::string>& parts, bool& too_long) {
    ensure_init();
    std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    text = trim_right(text);
    too_long = text.size() > path_text_limit;
    drive = g.current;
    if (text.size() >= 2 && text[1] == ':') {
        char c = upper(text[0]);
        if (c < 'A' || c > 'Z') return dos_error::invalid_drive;
        drive = c - 'A';
        text.remove_prefix(2);
    }
    if (!g.drives[drive].present) return dos_error::invalid_drive;
    parts.clear();
    if (text.empty() || (text[0] != '\\' && text[0] != '/')) parts = g.drives[drive].cwd;
    std::size_t i = 0;
    while (i <= text.size()) {
        std::size_t j = text.find_first_of("\\/", i);
        if (j == std::string_view::npos) j = text.size();
        std::string_view part = text.substr(i, j - i);
        if (!part.empty()) parts.emplace_back(part);
        i = j + 1;
    }
    return 0;
}

namespace {

// The last walk that ended well: the next one along the same folders starts where the two
// part (a scan walks the same path for every folder and every file it visits).
Walk last_walk;

// Walks the folders parts[0 .. n-1] from the drive's root, every folder on the way read and
// checked. Returns 0, 3 or 5.
int16 full_walk(int drive, const std::vector<std::string>& parts, std::size_t n, Walk& w,
                int* held_fd) {
    w = Walk();
    w.drive = drive;
    w.host = drive_root_host(drive);
    auto load = [&]() -> int16 {
        if (::stat(w.host.c_str(), &w.st) != 0 || !S_ISDIR(w.st.st_mode))
            return dos_error::path_not_found;
        // Reached through a link: the folder must still lie inside the drive's folder.
        std::string real;
        if (w.via_link() && !(real_path(w.host, real) && inside(g.drives[drive].root, real)))
            return dos_error::path_not_found;
        int16 error = 0;
        w.listing = listing_of(w.host, w.st, error);
        if (w.listing) w.chain.push_back(w.listing);
        return w.listing ? 0 : error;
    };
    if (int16 e = load()) return e;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& p = parts[i];
        if (p == ".") continue;
        if (p == "..") {
            if (!w.dos.empty()) {
                w.dos.pop_back();
                w.hosts.pop_back();
                w.links.pop_back();
                w.plain.pop_back();
                w.chain.resize(w.chain.size() - 2);
                w.host = host_of(drive, w.hosts, w.hosts.size());
                if (int16 e = load()) return e;
            }
            continue;
        }
        const Entry* found = find_dos(*w.listing, upper(p));
        if (!found) return dos_error::path_not_found;
        const Entry& e = *found;
        if (!e.dir || !visible(*w.listing, e, drive)) return dos_error::path_not_found;
        const char* host = w.listing->host(e);
        w.dos.push_back(e.dos);
        w.hosts.push_back(host);
        w.links.push_back(e.link);
        w.plain.push_back(e.plain);
        w.host = join_host(w.host, host);
        if (int16 e2 = load()) return e2;
    }
    if (held_fd) {
        // The folder held open from here on is the folder of the listing.
        const int fd = open_folder(w.host);
        struct stat st;
        if (fd >= 0 && ::fstat(fd, &st) == 0 && !same_stamp(*w.listing, st)) {
            int16 error = 0;
            if (auto l = listing_of(w.host, st, error, fd)) {
                w.st = st;
                w.listing = w.chain.back() = l;
            }
        }
        *held_fd = fd;
    }
    return 0;
}

} // namespace

// Walks the folders parts[0 .. n-1] from the drive's root. Returns 0, 3 or 5.
//
// The folders the last walk passed through are taken over without reading them again, as
// long as each component is a folder whose DOS name is its host name (reached by no link): such
// a name keeps leading to the same host folder whatever else changes around it. The folder
// walked to is always checked and read again when it changed; when it is gone, or a path
// leaves the folders of the last walk in any other way, the walk starts from the root.
int16 walk(int drive, const std::vector<std::string>& parts, std::size_t n, Walk& w,
           int* held_fd) {
    const Walk& m = last_walk;
    std::size_t same = 0; // components taken over
    if (m.drive == drive && !m.chain.empty() && m.chain.size() == m.dos.size() + 1) {
        while (same < n && same < m.dos.size() && m.plain[same] && !m.links[same] &&
               parts[same] != "." && parts[same] != ".." && upper(parts[same]) == m.dos[same])
            ++same;
    }
    bool ok = same > 0;
    for (std::size_t i = same; ok && i < n; ++i) ok = parts[i] != "." && parts[i] != "..";
    if (ok) {
        w = Walk();
        w.drive = drive;
        w.dos.assign(m.dos.begin(), m.dos.begin() + static_cast<std::ptrdiff_t>(same));
        w.hosts.assign(m.hosts.begin(), m.hosts.begin() + static_cast<std::ptrdiff_t>(same));
        w.links.assign(same, false);
        w.plain.assign(same, true);
        w.chain.assign(m.chain.begin(), m.chain.begin() + static_cast<std::ptrdiff_t>(same + 1));
        w.host = host_of(drive, w.hosts, same);
        // The components beyond the shared ones, looked up in the listings as they are; the
        // last folder is checked below.
        for (std::size_t i = same; ok && i < n; ++i) {
            const Listing& l = *w.chain.back();
            const Entry* e = find_dos(l, upper(parts[i]));
            ok = e && e->dir && e->plain && !e->link;
            if (!ok) break;
            w.dos.push_back(e->dos);
            w.hosts.push_back(l.host(*e));
            w.links.push_back(false);
            w.plain.push_back(true);
            w.host = join_host(w.host, l.host(*e));
            if (i + 1 < n) {
                // A folder in between: its listing from the cache when current.
                struct stat st;
                int16 error = 0;
                std::shared_ptr<Listing> next;
                ok = ::stat(w.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
                     (next = listing_of(w.host, st, error)) != nullptr;
                if (ok) w.chain.push_back(next);
            }
        }
        if (ok) {
            // The folder walked to: opened (and read through that descriptor when it changed)
            // when the caller holds it open, else looked at.
            int16 error = 0;
            const int fd = held_fd ? open_folder(w.host) : -1;
            ok = (held_fd ? fd >= 0 && ::fstat(fd, &w.st) == 0
                          : ::stat(w.host.c_str(), &w.st) == 0) &&
                 S_ISDIR(w.st.st_mode) &&
                 (w.listing = listing_of(w.host, w.st, error, fd)) != nullptr;
            if (ok) {
                if (w.chain.size() == w.dos.size())
                    w.chain.push_back(w.listing);
                else
                    w.chain.back() = w.listing;
                last_walk = w;
                if (held_fd) *held_fd = fd;
                return 0;
            }
            if (fd >= 0) ::close(fd);
        }
    }
    int16 e = full_walk(drive, parts, n, w, held_fd);
    if (e == 0)
        last_walk = w;
    else
        last_walk = Walk();
    return e;
}

void forget_walks() {
    searched = SearchedFolder();
    last_walk = Walk();
}

namespace {

std::string parent_host(const Walk& w) {
    if (w.hosts.empty()) return w.host;
    return host_of(w.drive, w.hosts, w.hosts.size() - 1);
}

// Read-only when the write permission that applies to the user is missing (for root too, so
// that a file without write bits shows as read-only, as its owner sees it), or when the file
// system is mounted read-only.
bool read_only(const Listing& l, const struct stat& st) {
    return l.read_only_fs || detail::write_protected(st);
}

// The size, date and time of an entry from its stat.
void fill_details(FindData& dta, const struct stat& st) {
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    dta.size = size > 0xffffffffull ? 0xffffffffu : static_cast<uint32_t>(size);
    pack_time(st.st_mtim.tv_sec, dta.date, dta.time);
}

bool mask_allows(uint8 attributes, uint16_t mask) {
    return (attributes & (attr_hidden | attr_system | attr_directory) & ~mask) == 0;
}

void fill_name(FindData& dta, const char* name, uint8 attributes) {
    std::memset(dta.name, 0, sizeof dta.name);
    std::memcpy(dta.name, name, std::min<std::size_t>(std::strlen(name), 12));
    dta.attributes = attributes;
    dta.size = 0;
    dta.date = dta.time = 0;
}

void fill(FindData& dta, const char* name, uint8 attributes, const struct stat& st) {
    fill_name(dta, name, attributes);
    fill_details(dta, st);
}

// The host path of the DOS parent of a searched folder: the folder's host path is the drive's
// root plus one host name per component, so the parent is that path without its last name.
std::string parent_of_searched(const std::string& host) {
    std::size_t slash = host.rfind('/');
    return host.substr(0, slash == 0 ? 1 : slash);
}

// The stat of the file opened last in the searched folder, by its host name.
struct Opened {
    uint64_t folder = 0; // serial of the searched folder's opening
    std::string leaf;
    struct stat st = {};
};
Opened opened;

// Looks at an entry found: false when it is gone or no longer of its kind.
bool stat_entry(const FindData& dta, int which, struct stat& st) {
    if (which < 0) {
        const std::string host =
            which == -2 ? dta.folder_host : parent_of_searched(dta.folder_host);
        return ::stat(host.c_str(), &st) == 0;
    }
    const Entry& e = dta.listing->entries[static_cast<std::size_t>(which)];
    const char* host = dta.listing->host(e);
    if (dta.folder && opened.folder == dta.folder->serial && opened.leaf == host) {
        st = opened.st;
    } else if (dta.folder ? ::fstatat(dta.folder->fd, host, &st, 0) != 0
                          : ::stat(join_host(dta.folder_host, host).c_str(), &st) != 0) {
        return false;
    }
    return e.dir ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

int16 advance(FindData& dta) {
    note_activity();
    if (!dta.listing) return dos_error::no_more_files;
    const bool names = dta.detail == FindDetail::names;
    static const char dot_fcb[11] = {'.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    static const char dotdot_fcb[11] = {'.', '.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    while (dta.next < 0) {
        int which = dta.next++;
        const char* fcb = which == -2 ? dot_fcb : dotdot_fcb;
        if (!fcb_match(dta.pattern, fcb) || !mask_allows(attr_directory, dta.mask)) continue;
        const char* name = which == -2 ? "." : "..";
        if (names) {
            fill_name(dta, name, attr_directory);
        } else {
            struct stat st;
            if (!stat_entry(dta, which, st)) continue;
            fill(dta, name, attr_directory, st);
        }
        dta.current = which;
        return 0;
    }
    const auto& entries = dta.listing->entries;
    while (dta.next < static_cast<int>(entries.size())) {
        const int which = dta.next++;
        const Entry& e = entries[static_cast<std::size_t>(which)];
        char fcb[11];
        make_fcb(e.dos, fcb);
        if (!fcb_match(dta.pattern, fcb) || !visible(*dta.listing, e, dta.drive)) continue;
        uint8 a = e.dir ? attr_directory : attr_archive;
        if (dta.listing->host(e)[0] == '.') a |= attr_hidden;
        if (!mask_allows(a, dta.mask)) continue;
        if (names) {
            fill_name(dta, e.dos, a);
        } else {
            struct stat st;
            if (!stat_entry(dta, which, st)) continue;
            if (read_only(*dta.listing, st)) a |= attr_read_only;
            fill(dta, e.dos, a, st);
        }
        dta.current = which;
        return 0;
    }
    dta.listing.reset();
    dta.folder.reset();
    dta.current = -3;
    return dos_error::no_more_files;
}

} // namespace

// ------------------------------------------------------------------------------ search

int16 find_first(std::string_view pattern, uint16_t mask, FindData& dta, FindDetail detail) {
    note_activity();
    dta.listing.reset();
    dta.current = -3;
    dta.detail = detail;
    std::size_t nul = pattern.find('\0');
    if (nul != std::string_view::npos) pattern = pattern.substr(0, nul);
    pattern = trim_right(pattern);
    std::size_t cut = pattern.find_last_of("\\/");
    if (cut == std::string_view::npos && pattern.size() >= 2 && pattern[1] == ':') cut = 1;
    std::string_view folder =
        cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1);
    std::string_view name = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
    int drive;
    std::vector<std::string> parts;
    bool too_long;
    if (int16 e = parse(folder, drive, parts, too_long)) return e;
    if (too_long) return dos_error::path_not_found;
    Walk w;
    int fd = -1;
    if (int16 e = walk(drive, parts, parts.size(), w, &fd)) return e;
    if (name.empty()) {
        if (fd >= 0) ::close(fd);
        return dos_error::file_not_found;
    }
    dta.drive = drive;
    dta.root = w.dos.empty();
    dta.folder_host = w.host;
    dta.listing = w.listing;
    dta.folder.reset();
    searched = SearchedFolder();
    if (fd >= 0) {
        dta.folder = std::make_shared<const OpenFolder>(fd);
        searched.drive = drive;
        searched.parts = parts;
        searched.w = w;
        searched.open = dta.folder;
    }
    dta.next = dta.root ? 0 : -2;
    dta.mask = mask;
    pattern_fcb(name, dta.pattern);
    int16 e = advance(dta);
    return e == dos_error::no_more_files ? dos_error::file_not_found : e;
}

int16 find_next(FindData& dta) {
    return advance(dta);
}

bool found_host_entry(const FindData& dta, std::string& host_name, std::string& link_target) {
    if (!dta.listing || dta.current < 0 ||
        dta.current >= static_cast<int>(dta.listing->entries.size()))
        return false;
    const Entry& e = dta.listing->entries[static_cast<std::size_t>(dta.current)];
    host_name = dta.listing->host(e);
    const char* target = dta.listing->target(e);
    link_target = e.link && target ? target : "";
    return true;
}

int16 find_details(FindData& dta) {
    note_activity();
    if (!dta.listing || dta.current < -2) return dos_error::file_not_found;
    struct stat st;
    if (!stat_entry(dta, dta.current, st)) return dos_error::file_not_found;
    dta.attributes &= ~attr_read_only;
    if (dta.current >= 0 && read_only(*dta.listing, st)) dta.attributes |= attr_read_only;
    fill_details(dta, st);
    return 0;
}

// ------------------------------------------------------------------------------ host paths

int16 host_path(std::string_view dos_path, std::string& host) {
    detail::FileTarget t;
    int16 e = detail::resolve_file(dos_path, t);
    if (e == 0) host = t.host;
    return e;
}

int16 entry_identity(std::string_view dos_path, EntryId& id) {
    detail::FileTarget t;
    int16 e = detail::resolve_file(dos_path, t);
    if (e != 0) return e;
    struct stat st;
    // Relative to the folder held open when the entry lies in it (a walk asks this of every
    // subfolder of the folder it lists).
    if ((t.folder_fd >= 0 ? ::fstatat(t.folder_fd, t.leaf.c_str(), &st, 0)
                          : ::stat(t.host.c_str(), &st)) != 0)
        return dos_error::file_not_found;
    id.device = static_cast<uint64_t>(st.st_dev);
    id.inode = static_cast<uint64_t>(st.st_ino);
    return 0;
}

namespace detail {

int16 resolve_file(std::string_view dos_path, FileTarget& t) {
    t = FileTarget();
    int drive;
    std::vector<std::string> parts;
    if (int16 e = parse(dos_path, drive, parts, t.too_long)) return e;
    t.drive = drive;
    if (t.too_long) return dos_error::path_not_found;
    std::string_view text = dos_path;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    bool names_folder = parts.empty() || parts.back() == "." || parts.back() == ".." ||
                        (!text.empty() && (text.back() == '\\' || text.back() == '/'));
    Walk w;
    if (names_folder) {
        if (int16 e = walk(drive, parts, parts.size(), w)) return e;
        t.host = w.host;
        t.folder_host = w.hosts.empty() ? w.host : parent_host(w);
        t.folder_dev = w.st.st_dev;
        t.folder_ino = w.st.st_ino;
        t.exists = t.is_dir = true;
        t.link = w.via_link();
        return 0;
    }
    const std::string& leaf = parts.back();
    const std::string dos_name = upper(leaf);
    // The files a scan opens one by one lie in the folder it searches. An entry whose DOS name
    // is its host name keeps meaning that host name whatever else changes in the folder, so it
    // is taken from the held listing as it is; any other answer only while the folder is
    // unchanged since it was read.
    const Walk* held = searched_walk(drive, parts, parts.size() - 1);
    const Entry* found = held ? find_dos(*held->listing, dos_name) : nullptr;
    if (held && !(found && found->plain) && !searched_unchanged()) held = nullptr;
    if (!held) {
        if (int16 e = walk(drive, parts, parts.size() - 1, w)) return e;
        found = find_dos(*w.listing, dos_name);
    }
    const Walk& f = held ? *held : w;
    t.folder_host = f.host;
    t.folder_dev = f.st.st_dev;
    t.folder_ino = f.st.st_ino;
    t.link = f.via_link();
    if (found && visible(*f.listing, *found, drive)) {
        const Entry& e = *found;
        const char* host = f.listing->host(e);
        t.host = join_host(f.host, host);
        t.exists = true;
        t.is_dir = e.dir;
        t.link = t.link || e.link;
        if (held) {
            t.folder_fd = searched.open->fd;
            t.leaf = host;
        }
        return 0;
    }
    t.bad_name = !valid_name(leaf);
    t.host = join_host(f.host, leaf);
    return dos_error::file_not_found;
}

void note_opened(const FileTarget& t, const struct stat& st) {
    if (t.folder_fd < 0 || !searched.open || searched.open->fd != t.folder_fd) return;
    opened.folder = searched.open->serial;
    opened.leaf = t.leaf;
    opened.st = st;
}

} // namespace detail

} // namespace plat::dos
