// The DOS view of host folders (see dosfs.h).
#include "platform/dosfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/fixed_text.h"
#include "platform/dosfs_internal.h"
#include "platform/options.h"
#include "platform/platform.h"

namespace plat::dos {

// One entry of a folder as the DOS view shows it. 24 bytes: a large folder is cached whole,
// so its host names lie one after the other in the listing's arena of names rather than in a
// string each.
struct Entry {
    uint32_t host_at = 0;   // offset of the NUL-terminated host name in Listing::names
    uint32_t target_at = 0; // a link's real target path in Listing::names (0: none)
    char dos[13] = {};      // "NAME.EXT", NUL-terminated and NUL-filled
    bool dir = false;
    bool link = false;  // a symbolic link (followed)
    bool plain = false; // the DOS name is the host name in upper case (no alias)
};
static_assert(sizeof(Entry) == 24, "an entry of the folder cache stays small");

// The cached entries of one host folder.
struct Listing {
    dev_t dev = 0;
    ino_t ino = 0;
    // Modification stamp of the folder when it was read.
    struct timespec mtime = {}, ctime = {};
    nlink_t nlink = 0;
    off_t size = 0;
    bool racy = false; // read within a second of its modification time: read once more later
    bool read_only_fs = false;  // on a file system mounted read-only
    std::vector<Entry> entries; // in DOS-name order (the names are unique)
    std::vector<char> names;    // the host names and link targets; offset 0 holds ""
    const char* host(const Entry& e) const { return names.data() + e.host_at; }
    const char* target(const Entry& e) const {
        return e.target_at ? names.data() + e.target_at : nullptr;
    }
};

// The entry of that DOS name (upper case), found by halving the sorted entries; nullptr when
// the folder has none. A table of names beside the entries would double the memory of a large
// folder for no gain a user could see.
const Entry* find_dos(const Listing& l, std::string_view dos) {
    if (dos.empty() || dos.size() > 12) return nullptr;
    char key[13] = {};
    std::memcpy(key, dos.data(), dos.size());
    auto it = std::lower_bound(
        l.entries.begin(), l.entries.end(), key,
        [](const Entry& e, const char* k) { return std::memcmp(e.dos, k, sizeof e.dos) < 0; });
    return it != l.entries.end() && std::memcmp(it->dos, key, sizeof key) == 0 ? &*it : nullptr;
}

// A folder held open, for the entries of a search and the files opened in it.
struct OpenFolder {
    int fd = -1;
    uint64_t serial; // tells this opening from a later one that gets the same descriptor
    explicit OpenFolder(int f) : fd(f) {
        static uint64_t openings = 0;
        serial = ++openings;
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder() {
        if (fd >= 0) ::close(fd);
    }
};

namespace {

struct Drive {
    bool present = false;
    std::string root; // real host path of the drive's folder
    bool cdrom = false, floppy = false, spare = false;
    std::vector<std::string> cwd; // DOS names of the current folder's components
};

struct DevIno {
    dev_t dev;
    ino_t ino;
    bool operator==(const DevIno& o) const { return dev == o.dev && ino == o.ino; }
};
struct DevInoHash {
    std::size_t operator()(const DevIno& k) const {
        return std::hash<uint64_t>()(static_cast<uint64_t>(k.ino) * 1000003u ^
                                     static_cast<uint64_t>(k.dev));
    }
};

// What is known of a mounted file system.
struct Mount {
    bool read_only = false;
    double checked = 0; // when it was asked
};

struct State {
    bool initialised = false;
    Drive drives[26];
    int current = 2;
    std::unordered_map<DevIno, std::shared_ptr<Listing>, DevInoHash> cache;
    std::size_t cached_entries = 0;
    std::unordered_map<dev_t, Mount> mounts;
    bool program_decided = false;
    std::string program_dos, program_host;
    uid_t uid = 0;
    gid_t gid = 0;
    std::string exe_folder;     // tests: stands in for the executable's folder
    std::string program_notice; // why the program folder is not the one asked for
};
State g;

constexpr std::size_t cache_folder_limit = 4096;
constexpr std::size_t cache_entry_limit = 2000000;
constexpr std::size_t path_text_limit = 255;

// ------------------------------------------------------------------------------ helpers

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = upper(c);
    return r;
}

// Characters DOS forbids in names (besides control characters and the dot).
struct Forbidden {
    bool is[256] = {};
    constexpr Forbidden() {
        for (int c = 0; c <= 0x20; ++c) is[c] = true;
        is[0x7f] = true;
        for (const char* p = "\"*+,/:;<=>?[\\]|"; *p; ++p)
            is[static_cast<unsigned char>(*p)] = true;
    }
};
constexpr Forbidden forbidden_table;

bool forbidden(unsigned char c) {
    return forbidden_table.is[c];
}

bool valid_part(std::string_view s, std::size_t max) {
    if (s.empty() || s.size() > max) return false;
    for (unsigned char c : s)
        if (c >= 0x80 || c == '.' || forbidden(c)) return false;
    return true;
}

std::string join_host(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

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

double now_seconds() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

bool same_stamp(const Listing& l, const struct stat& st) {
    return l.dev == st.st_dev && l.ino == st.st_ino && l.mtime.tv_sec == st.st_mtim.tv_sec &&
           l.mtime.tv_nsec == st.st_mtim.tv_nsec && l.ctime.tv_sec == st.st_ctim.tv_sec &&
           l.ctime.tv_nsec == st.st_ctim.tv_nsec && l.nlink == st.st_nlink && l.size == st.st_size;
}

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

// ------------------------------------------------------------------------------ drives

void ensure_init();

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

int first_present_drive() {
    if (g.drives[2].present) return 2;
    for (int n = 0; n < 26; ++n)
        if (g.drives[n].present) return n;
    return 2;
}

std::string drive_root_host(int drive) {
    return g.drives[drive].root;
}

} // namespace

// ------------------------------------------------------------------------------ names

bool valid_name(std::string_view name) {
    std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return valid_part(name, 8);
    return valid_part(name.substr(0, dot), 8) && valid_part(name.substr(dot + 1), 3);
}

namespace {

// The characters of one part of a host name as they stand in an alias: upper case, DOS's
// forbidden characters (and every non-ASCII character) as "_", dots dropped.
std::string alias_chars(std::string_view s) {
    std::string r;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            // One "_" per UTF-8 sequence (per byte when it is not one).
            std::size_t len = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
            bool ok = len > 1 && i + len <= s.size();
            for (std::size_t k = 1; ok && k < len; ++k)
                ok = (static_cast<unsigned char>(s[i + k]) & 0xc0) == 0x80;
            i += ok ? len : 1;
            r += '_';
            continue;
        }
        ++i;
        if (c == '.') continue;
        r += forbidden(c) ? '_' : upper(static_cast<char>(c));
    }
    return r;
}

} // namespace

namespace {

// DOS names compare as their bytes do (unsigned): the first eight as one big-endian word,
// then the rest (a folder of 100,000 names is sorted at every read).
uint64_t word_at(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return __builtin_bswap64(w);
}
bool dos_less(const Entry& a, const Entry& b) {
    const uint64_t x = word_at(a.dos), y = word_at(b.dos);
    if (x != y) return x < y;
    return std::memcmp(a.dos + 8, b.dos + 8, sizeof a.dos - 8) < 0;
}

// Puts the entries in DOS-name order. A large folder is sorted by the first eight bytes of the
// names sixteen bits at a time (four passes, each skipped when all names agree in it), then
// each run that agrees in those by the rest; a small one by comparing.
void sort_by_dos(std::vector<Entry>& es) {
    const std::size_t n = es.size();
    if (n < 4096) {
        std::sort(es.begin(), es.end(), dos_less);
        return;
    }
    std::vector<Entry> other(n);
    std::vector<uint32_t> count(65536);
    for (int shift = 0; shift < 64; shift += 16) {
        std::fill(count.begin(), count.end(), 0u);
        for (const Entry& e : es) ++count[(word_at(e.dos) >> shift) & 0xffff];
        if (count[(word_at(es[0].dos) >> shift) & 0xffff] == n) continue; // all alike here
        uint32_t sum = 0;
        for (uint32_t& c : count) {
            const uint32_t here = c;
            c = sum;
            sum += here;
        }
        for (const Entry& e : es) other[count[(word_at(e.dos) >> shift) & 0xffff]++] = e;
        es.swap(other);
    }
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        const uint64_t word = word_at(es[i].dos);
        while (j < n && word_at(es[j].dos) == word) ++j;
        if (j - i > 1)
            std::sort(es.begin() + static_cast<std::ptrdiff_t>(i),
                      es.begin() + static_cast<std::ptrdiff_t>(j), dos_less);
        i = j;
    }
}

void set_dos(Entry& e, std::string_view name) {
    std::memset(e.dos, 0, sizeof e.dos);
    std::memcpy(e.dos, name.data(), std::min(name.size(), sizeof e.dos - 1));
}

// Gives every entry its DOS name by the alias rules and leaves the entries in DOS-name order;
// an entry left without a name (a million names of one stem) is removed.
void name_entries(std::vector<Entry>& es, const std::vector<char>& names) {
    // Most folders hold valid 8.3 names only, none twice in another letter case: each entry
    // is its name in upper case, and the sort shows whether two of them clash.
    bool simple = true;
    for (Entry& e : es) {
        const char* h = names.data() + e.host_at;
        std::size_t n = std::strlen(h);
        e.plain = valid_name(std::string_view(h, n));
        if (!e.plain) {
            simple = false;
            continue;
        }
        std::memset(e.dos, 0, sizeof e.dos);
        for (std::size_t k = 0; k < n; ++k) e.dos[k] = upper(h[k]);
    }
    if (simple) {
        sort_by_dos(es);
        auto clash = std::adjacent_find(es.begin(), es.end(), [](const Entry& a, const Entry& b) {
            return std::memcmp(a.dos, b.dos, sizeof a.dos) == 0;
        });
        if (clash == es.end()) return;
    }
    // The general rules, over the host names in byte order.
    std::vector<uint32_t> order(es.size());
    for (std::size_t i = 0; i < es.size(); ++i) order[i] = static_cast<uint32_t>(i);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return std::strcmp(names.data() + es[a].host_at, names.data() + es[b].host_at) < 0;
    });
    std::unordered_set<std::string_view> taken;
    taken.reserve(es.size() * 2);
    // Valid names first, in sorted order; a later one that differs only in case gets an alias.
    for (uint32_t i : order) {
        Entry& e = es[i];
        if (!valid_name(names.data() + e.host_at)) {
            e.plain = false;
            continue;
        }
        std::memset(e.dos, 0, sizeof e.dos);
        const char* h = names.data() + e.host_at;
        for (std::size_t k = 0; h[k]; ++k) e.dos[k] = upper(h[k]);
        e.plain = taken.insert(std::string_view(e.dos)).second;
        if (!e.plain) e.dos[0] = '\0';
    }
    // Aliases, in sorted order, each with the lowest free number for its stem and extension.
    std::map<std::string, int> next_number;
    for (uint32_t i : order) {
        Entry& e = es[i];
        if (e.plain) continue;
        std::string_view s = names.data() + e.host_at;
        while (!s.empty() && s.front() == '.') s.remove_prefix(1);
        std::size_t dot = s.rfind('.');
        std::string base = alias_chars(s.substr(0, dot));
        std::string ext =
            dot == std::string_view::npos ? std::string() : alias_chars(s.substr(dot + 1));
        if (base.empty()) base = "_";
        if (base.size() > 6) base.resize(6);
        if (ext.size() > 3) ext.resize(3);
        std::string key = base + "." + ext;
        int& n = next_number[key];
        if (n == 0) n = 1;
        for (;; ++n) {
            std::string number = "~" + std::to_string(n);
            if (number.size() > 7) break; // cannot happen in a real folder
            std::string cand = base.substr(0, std::min(base.size(), 8 - number.size())) + number;
            if (!ext.empty()) cand += "." + ext;
            if (!taken.count(cand)) {
                set_dos(e, cand);
                taken.insert(std::string_view(e.dos));
                ++n;
                break;
            }
        }
    }
    es.erase(std::remove_if(es.begin(), es.end(), [](const Entry& e) { return e.dos[0] == 0; }),
             es.end());
    sort_by_dos(es);
}

} // namespace

void dos_names(const std::string* host_names, std::size_t count, std::string* out) {
    std::vector<char> names(1, '\0');
    std::vector<Entry> es(count);
    for (std::size_t i = 0; i < count; ++i) {
        es[i].host_at = static_cast<uint32_t>(names.size());
        names.insert(names.end(), host_names[i].begin(), host_names[i].end());
        names.push_back('\0');
        out[i].clear();
    }
    std::vector<uint32_t> at(count);
    for (std::size_t i = 0; i < count; ++i) at[i] = es[i].host_at;
    name_entries(es, names);
    for (const Entry& e : es) {
        std::size_t i = static_cast<std::size_t>(std::lower_bound(at.begin(), at.end(), e.host_at) -
                                                 at.begin());
        out[i] = e.dos;
    }
}

void pack_time(int64_t seconds, uint16_t& date, uint16_t& time) {
    struct tm t = {};
    time_t s = static_cast<time_t>(seconds);
    bool ok = localtime_r(&s, &t) != nullptr;
    int year = ok ? t.tm_year + 1900 : 1980;
    if (!ok || year < 1980) {
        date = (1 << 5) | 1;
        time = 0;
        return;
    }
    if (year > 2107) {
        date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
        time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
        return;
    }
    int sec = t.tm_sec > 59 ? 59 : t.tm_sec;
    date = static_cast<uint16_t>(((year - 1980) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
    time = static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (sec / 2));
}

namespace {

// ------------------------------------------------------------------------------ folder cache

void trim_cache() {
    if (g.cache.size() < cache_folder_limit && g.cached_entries < cache_entry_limit) return;
    g.cache.clear();
    g.cached_entries = 0;
}

// Whether the file system of the device is mounted read-only: asked once a second at most (a
// folder walk reads thousands of folders of one device).
bool mounted_read_only(int fd, dev_t dev, double now) {
    auto it = g.mounts.find(dev);
    if (it != g.mounts.end() && now - it->second.checked < 1.0) return it->second.read_only;
    struct statvfs vfs;
    const bool read_only = ::fstatvfs(fd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY);
    g.mounts[dev] = Mount{read_only, now};
    return read_only;
}

int open_folder(const std::string& host) {
    return ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
}

// Reads a folder (through dir_fd when it is a descriptor of the folder just opened, which stays
// open). st is the stat of the folder taken before reading.
std::shared_ptr<Listing> scan(const std::string& host, const struct stat& st, int16& error,
                              int dir_fd) {
    const int fd = dir_fd >= 0 ? dir_fd : open_folder(host);
    if (fd < 0) {
        error = errno == EACCES || errno == EPERM ? dos_error::access_denied
                                                  : dos_error::path_not_found;
        return nullptr;
    }
    auto l = std::make_shared<Listing>();
    l->dev = st.st_dev;
    l->ino = st.st_ino;
    l->mtime = st.st_mtim;
    l->ctime = st.st_ctim;
    l->nlink = st.st_nlink;
    l->size = st.st_size;
    double now = now_seconds();
    double mtime = static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9;
    l->racy = now - mtime < 1.0;
    l->read_only_fs = mounted_read_only(fd, st.st_dev, now);

    std::vector<Entry> entries;
    std::vector<char>& names = l->names;
    names.assign(1, '\0');
    auto add_name = [&](const char* text, std::size_t n) {
        const auto at = static_cast<uint32_t>(names.size());
        names.insert(names.end(), text, text + n);
        names.push_back('\0');
        return at;
    };
    // The entries straight from the kernel, a large block at a time.
    constexpr std::size_t block = 64 * 1024;
    std::unique_ptr<char[]> buffer(new char[block]);
    for (;;) {
        const ssize_t got = ::getdents64(fd, buffer.get(), block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* d = reinterpret_cast<const struct dirent64*>(buffer.get() + at);
            at += d->d_reclen;
            const char* name = d->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
            Entry e;
            unsigned char type = d->d_type;
            if (type == DT_UNKNOWN) {
                struct stat ls;
                if (::fstatat(fd, name, &ls, AT_SYMLINK_NOFOLLOW) != 0) continue;
                type = S_ISLNK(ls.st_mode)   ? DT_LNK
                       : S_ISDIR(ls.st_mode) ? DT_DIR
                       : S_ISREG(ls.st_mode) ? DT_REG
                                             : DT_FIFO;
            }
            if (type == DT_REG) {
                e.dir = false;
            } else if (type == DT_DIR) {
                e.dir = true;
            } else if (type == DT_LNK) {
                struct stat ts;
                if (::fstatat(fd, name, &ts, 0) != 0) continue; // dangling
                if (!S_ISREG(ts.st_mode) && !S_ISDIR(ts.st_mode)) continue;
                std::string target;
                if (!real_path(join_host(host, name), target)) continue;
                e.target_at = add_name(target.data(), target.size());
                e.dir = S_ISDIR(ts.st_mode);
                e.link = true;
            } else {
                continue; // FIFOs, sockets, devices
            }
            e.host_at = add_name(name, std::strlen(name));
            entries.push_back(e);
        }
    }
    if (dir_fd < 0) ::close(fd);

    name_entries(entries, names);
    entries.shrink_to_fit();
    names.shrink_to_fit();
    l->entries = std::move(entries);
    error = 0;
    return l;
}

// The listing of a host folder, from the cache when it is still current (read through dir_fd
// when that is a descriptor of the folder just opened).
std::shared_ptr<Listing> listing_of(const std::string& host, const struct stat& st, int16& error,
                                    int dir_fd = -1) {
    DevIno key{st.st_dev, st.st_ino};
    auto it = g.cache.find(key);
    if (it != g.cache.end()) {
        Listing& l = *it->second;
        if (same_stamp(l, st)) {
            if (!l.racy) return it->second;
            double mtime = static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9;
            if (now_seconds() - mtime < 1.0) return it->second;
        }
        g.cached_entries -= l.entries.size();
        g.cache.erase(it);
    }
    auto l = scan(host, st, error, dir_fd);
    if (!l) return nullptr;
    trim_cache();
    g.cache.emplace(key, l);
    g.cached_entries += l->entries.size();
    return l;
}

// A folder reached by walking a DOS path.
struct Walk {
    int drive = 2;
    std::vector<std::string> dos;   // DOS names of the components
    std::vector<std::string> hosts; // host names of the components
    std::vector<bool> links;        // the component is a symbolic link
    std::string host;               // host path
    struct stat st = {};
    std::shared_ptr<Listing> listing;
    // The listing of each folder on the way (the drive's root first, then one per component)
    // and whether each component's DOS name is its host name: what a later walk along the same
    // folders takes over.
    std::vector<std::shared_ptr<Listing>> chain;
    std::vector<bool> plain;
    bool via_link() const { return std::find(links.begin(), links.end(), true) != links.end(); }
};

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

// Walks the folders parts[0 .. n-1] from the drive's root. Returns 0, 3 or 5.
//
// The folders the last walk passed through are taken over without reading them again, as
// long as each component is a folder whose DOS name is its host name (reached by no link): such
// a name keeps leading to the same host folder whatever else changes around it. The folder
// walked to is always checked and read again when it changed; when it is gone, or a path
// leaves the folders of the last walk in any other way, the walk starts from the root.
int16 walk(int drive, const std::vector<std::string>& parts, std::size_t n, Walk& w,
           int* held_fd = nullptr) {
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

std::size_t dos_length(const std::vector<std::string>& dos) {
    std::size_t n = 0;
    for (const auto& d : dos) n += d.size() + 1;
    return n == 0 ? 0 : n - 1;
}

// The DOS drive and components of a real host path, through the most specific drive.
bool dos_parts_of(const std::string& real, int& drive, std::vector<std::string>& out,
                  bool want_spare = true) {
    int best = -1;
    for (int n = 0; n < 26; ++n) {
        const Drive& d = g.drives[n];
        if (!d.present || (!want_spare && d.spare) || !inside(d.root, real)) continue;
        if (best < 0 || d.root.size() > g.drives[best].root.size()) best = n;
    }
    if (best < 0) return false;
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

void init_start_folder() {
    char buf[PATH_MAX];
    int drive = 0;
    std::vector<std::string> parts;
    std::string real;
    if (::getcwd(buf, sizeof buf) && real_path(buf, real) && dos_parts_of(real, drive, parts) &&
        dos_length(parts) <= 127) {
        g.current = drive;
        g.drives[drive].cwd = parts;
        return;
    }
    g.current = first_present_drive();
}

void ensure_init() {
    if (g.initialised) return;
    g.initialised = true;
    g.uid = ::geteuid();
    g.gid = ::getegid();
    init_drives();
    init_start_folder();
}

// The parent folder's host path of a walk, for "..".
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

void reset() {
    searched = SearchedFolder();
    last_walk = Walk();
    g.cache.clear();
    g.mounts.clear();
    g.cached_entries = 0;
    g.program_decided = false;
    g.program_dos.clear();
    g.program_host.clear();
    g.initialised = false;
    ensure_init();
}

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

// ------------------------------------------------------------------------------ drives

int16 current_drive() {
    ensure_init();
    note_activity();
    return static_cast<int16>(g.current);
}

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
    if (t.empty()) return dos_error::path_not_found;
    if (int16 e = parse(path, drive, parts, too_long)) return e;
    if (too_long) return dos_error::path_not_found;
    Walk w;
    if (int16 e = walk(drive, parts, parts.size(), w)) return e;
    if (dos_length(w.dos) > 127) return dos_error::path_not_found;
    if (::faccessat(AT_FDCWD, w.host.c_str(), X_OK, AT_EACCESS) != 0)
        return dos_error::access_denied;
    g.drives[drive].cwd = w.dos;
    return 0;
}

int16 make_dir(std::string_view path) {
    note_activity();
    detail::FileTarget t;
    int16 e = detail::resolve_file(path, t);
    if (e == 0) return dos_error::access_denied;
    if (e != dos_error::file_not_found)
        return e == dos_error::invalid_drive ? e : dos_error::path_not_found;
    if (t.bad_name || t.too_long) return dos_error::path_not_found;
    if (::mkdir(t.host.c_str(), 0777) != 0)
        return errno == ENOENT ? dos_error::path_not_found : dos_error::access_denied;
    detail::forget_folder(t.folder_dev, t.folder_ino);
    return 0;
}

uint8 alloc_info(int16 drive) {
    ensure_init();
    note_activity();
    int d = drive == 0 ? g.current : drive - 1;
    if (d < 0 || d >= 26 || !g.drives[d].present) return 0xff;
    return g.drives[d].cdrom ? 1 : 8;
}

void cdrom_info(int16& count, int16& first) {
    ensure_init();
    count = 0;
    first = 0;
    for (int n = 0; n < 26; ++n) {
        if (!g.drives[n].present || !g.drives[n].cdrom) continue;
        if (count == 0) first = static_cast<int16>(n);
        ++count;
    }
}

int16 bios_disk_type(int16 drive) {
    ensure_init();
    if (drive < 0 || drive > 1) return 0;
    return g.drives[drive].present && g.drives[drive].floppy ? 2 : 0;
}

int16 run_command(std::string_view line) {
    note_activity();
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\0' || line.back() == '\r' ||
                             line.back() == '\n'))
        line.remove_suffix(1);
    std::size_t n = 0;
    while (n < line.size() && std::isalpha(static_cast<unsigned char>(line[n]))) ++n;
    std::string verb = upper(line.substr(0, n));
    std::string_view arg = line.substr(n);
    while (!arg.empty() && (arg.front() == ' ' || arg.front() == '\t')) arg.remove_prefix(1);
    if (verb == "MD" || verb == "MKDIR") {
        if (arg.empty()) return dos_error::path_not_found;
        return make_dir(arg);
    }
    if (verb == "CD" || verb == "CHDIR") {
        if (arg.empty()) return 0;
        return change_dir(arg);
    }
    return 1;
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

// ------------------------------------------------------------------------------ program folder

namespace {

bool make_folders(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) make_folders(path.substr(0, slash));
    return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

std::string exe_folder() {
    if (!g.exe_folder.empty()) return g.exe_folder;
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
    if (::stat(g.program_host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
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
    const std::string target = join_host(g.program_host, "GLYPHER4.HLP");
    std::string real_target;
    if (real_path(target, real_target) && real_target == real_source) return; // itself
    int16 error = 0;
    auto l = listing_of(g.program_host, st, error);
    if (!l) return;
    bool copy = !find_dos(*l, "GLYPHER4.HLP");
    struct stat target_st;
    if (!copy && ::lstat(target.c_str(), &target_st) == 0 && S_ISREG(target_st.st_mode))
        copy = newer(source_st, target_st);
    if (copy && copy_file(real_source, target)) detail::forget_folder(st.st_dev, st.st_ino);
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
    g.program_notice = std::string("the ") + what + " " + folder + " cannot be written to (" +
                       std::strerror(error) + "); using " + fallback;
    std::fprintf(stderr, "glypher: %s\n", g.program_notice.c_str());
    return false;
}

void decide_program_folder() {
    g.program_decided = true;
    g.program_notice.clear();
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
            g.program_notice = g.program_notice.empty() ? why : g.program_notice + "; " + why;
            std::fprintf(stderr, "glypher: %s\n", why.c_str());
        }
    }
    std::string real;
    g.program_host = real_path(folder, real) ? real : folder;
    provide_help_file(exe);

    int drive;
    std::vector<std::string> parts;
    if (dos_parts_of(g.program_host, drive, parts, false) && dos_length(parts) + 4 <= 100) {
        g.program_dos = std::string(1, static_cast<char>('A' + drive)) + ":\\";
        for (const auto& p : parts) g.program_dos += p + "\\";
        return;
    }
    for (int n = 25; n >= 0; --n) {
        if (g.drives[n].present) continue;
        Drive& d = g.drives[n];
        d.present = true;
        d.spare = true;
        d.root = g.program_host;
        g.program_dos = std::string(1, static_cast<char>('A' + n)) + ":\\";
        return;
    }
    g.program_dos.clear(); // no letter left: the current folder
}

} // namespace

const std::string& program_folder() {
    ensure_init();
    if (!g.program_decided) decide_program_folder();
    return g.program_dos;
}

std::string program_path() {
    return program_folder() + "GLYPHER4.EXE";
}

const std::string& program_host_folder() {
    program_folder();
    return g.program_host;
}

const std::string& program_folder_notice() {
    program_folder();
    return g.program_notice;
}

// ------------------------------------------------------------------------------ internals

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

bool inside_drive(int drive, const std::string& host) {
    std::string real;
    return drive >= 0 && drive < 26 && g.drives[drive].present && real_path(host, real) &&
           inside(g.drives[drive].root, real);
}

bool write_protected(const struct stat& st) {
    ensure_init();
    mode_t bit = st.st_uid == g.uid ? S_IWUSR : st.st_gid == g.gid ? S_IWGRP : S_IWOTH;
    return !(st.st_mode & bit);
}

void set_executable_folder(const std::string& folder) {
    g.exe_folder = folder;
}

void note_opened(const FileTarget& t, const struct stat& st) {
    if (t.folder_fd < 0 || !searched.open || searched.open->fd != t.folder_fd) return;
    opened.folder = searched.open->serial;
    opened.leaf = t.leaf;
    opened.st = st;
}

void forget_folder(dev_t dev, ino_t ino) {
    auto it = g.cache.find(DevIno{dev, ino});
    if (it == g.cache.end()) return;
    g.cached_entries -= it->second->entries.size();
    g.cache.erase(it);
}

} // namespace detail

} // namespace plat::dos
