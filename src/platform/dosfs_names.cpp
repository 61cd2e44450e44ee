// The DOS view's names and folder cache (see dosfs.h): 8.3 names and the aliases of host names
// DOS cannot hold, packed dates, and each host folder read once into a listing in DOS-name
// order, read again when it changes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/fixed_text.h"
#include "platform/dosfs.h"
#include "platform/dosfs_internal.h"
#include "platform/dosfs_shared.h"
#include "platform/platform.h"

namespace plat::dos {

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

namespace {

constexpr std::size_t cache_folder_limit = 4096;
constexpr std::size_t cache_entry_limit = 2000000;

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

} // namespace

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

// ------------------------------------------------------------------------------ folder cache

int open_folder(const std::string& host) {
    return ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
}

namespace {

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

} // namespace

std::shared_ptr<Listing> listing_of(const std::string& host, const struct stat& st, int16& error,
                                    int dir_fd) {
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

void forget_cache() {
    g.cache.clear();
    g.mounts.clear();
    g.cached_entries = 0;
}

namespace detail {

void forget_folder(dev_t dev, ino_t ino) {
    auto it = g.cache.find(DevIno{dev, ino});
    if (it == g.cache.end()) return;
    g.cached_entries -= it->second->entries.size();
    g.cache.erase(it);
}


bool folder_lists(const std::string& host, std::string_view dos_name) {
    struct stat st;
    if (::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    int16 error = 0;
    auto l = listing_of(host, st, error);
    return l && find_dos(*l, dos_name);
}

} // namespace detail

} // namespace plat::dos
