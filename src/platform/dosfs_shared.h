// What the files of the DOS view share (dosfs_drives.cpp, dosfs_names.cpp, dosfs_search.cpp,
// dosfs_host.cpp): the drive table, the folder cache and its entries, and the walk along a DOS
// path. Internal to them; the rest of the platform layer uses dosfs.h and dosfs_internal.h.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/status.h"
#include "platform/dosfs.h"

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

// The entry of that DOS name (upper case) in a listing; nullptr when the folder has none.
const Entry* find_dos(const Listing& l, std::string_view dos);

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

// The drive table, the current drive and the folder cache.
struct State {
    bool initialised = false;
    Drive drives[26];
    int current = 2;
    std::unordered_map<DevIno, std::shared_ptr<Listing>, DevInoHash> cache;
    std::size_t cached_entries = 0;
    std::unordered_map<dev_t, Mount> mounts;
    uid_t uid = 0;
    gid_t gid = 0;
    uint64_t resets = 0; // how often the table was built again (reset())
};
extern State g; // the one instance (dosfs_drives.cpp)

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

// ---------------------------------------------------------------- drives (dosfs_drives.cpp)
// Builds the drive table and the current folders on first use.
void ensure_init();
// The host folder of a drive's root.
std::string drive_root_host(int drive);
char upper(char c);
std::string upper(std::string_view s);
std::string join_host(const std::string& folder, const std::string& name);
// True when the real path lies in or is the root folder.
bool inside(const std::string& root, const std::string& real);
bool real_path(const std::string& path, std::string& out);
// The length of a DOS path made of these components ("A\B" is 3).
std::size_t dos_length(const std::vector<std::string>& dos);
// The DOS drive and components of a real host path, through the most specific drive (a spare
// one only when want_spare).
bool dos_parts_of(const std::string& real, int& drive, std::vector<std::string>& out,
                  bool want_spare = true);

// ---------------------------------------------------------------- folder cache (dosfs_names.cpp)
bool same_stamp(const Listing& l, const struct stat& st);
double now_seconds();
int open_folder(const std::string& host);
// The listing of a host folder, from the cache when it is still current (read through dir_fd
// when that is a descriptor of the folder just opened).
std::shared_ptr<Listing> listing_of(const std::string& host, const struct stat& st, int16& error,
                                    int dir_fd = -1);
// Empties the folder cache and what is known of the mounts.
void forget_cache();

// ---------------------------------------------------------------- walks (dosfs_search.cpp)
// Splits a DOS path into drive and components. Relative paths start at the drive's current
// folder. Returns 0 or 15; too_long for texts longer than the limit.
int16 parse(std::string_view text, int& drive, std::vector<std::string>& parts, bool& too_long);
// Walks the folders parts[0 .. n-1] from the drive's root. Returns 0, 3 or 5. With held_fd,
// the folder walked to is held open there.
int16 walk(int drive, const std::vector<std::string>& parts, std::size_t n, Walk& w,
           int* held_fd = nullptr);
// Forgets the last walk and the searched folder.
void forget_walks();

} // namespace plat::dos
