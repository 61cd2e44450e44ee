// Host paths seen through the DOS view.
#include "shell/host_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/status.h"

namespace cmd {

namespace dos = plat::dos;

namespace {

// In a DOS search, ordinary files match whatever the mask; these bits add hidden files, system
// files and folders, so callers must sort the folders out themselves.
constexpr uint16_t every_entry = dos::attr_hidden | dos::attr_system | dos::attr_directory;

// Resolves symbolic links and dots to an absolute path; on failure `out` keeps its old content.
bool real_path(const std::string& path, std::string& out) {
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer)) return false;
    out = buffer;
    return true;
}

// Adds the slash only when it is missing, so "/" and "a" give "/a", and a folder spelt with a
// trailing slash gets no second one.
std::string join(const std::string& folder, std::string_view name) {
    std::string s = folder;
    if (s.empty() || s.back() != '/') s += '/';
    s += name;
    return s;
}

std::string join_dos(const std::string& folder, std::string_view name) {
    std::string s = folder;
    if (s.empty() || s.back() != '\\') s += '\\';
    s += name;
    return s;
}

// Leaves `outside` and `resolved` at their defaults; the callers fill them in, since only they
// know the link target and the resolved folder.
HostFile file_of(const dos::FindData& found, const std::string& host, const std::string& dos) {
    HostFile f;
    f.host_path = host;
    f.dos_name = found.name;
    f.dos_path = join_dos(dos, f.dos_name);
    f.attributes = found.attributes;
    f.size = found.size;
    f.dos_date = found.date;
    f.dos_time = found.time;
    return f;
}

} // namespace

std::string code_words(int16 code) {
    switch (code) {
    case status::access_denied: return "permission denied";
    case status::not_found: return "no such file";
    case status::is_directory: return "a folder, not a file";
    case status::read_only_fs: return "read-only file system";
    case status::disk_full: return "no space left on the disk";
    case status::io_error: return "input/output error";
    case status::file_too_large: return "file too large";
    case status::too_many_open: return "too many open files";
    case status::file_busy: return "file busy";
    case status::invalid_name: return "not a valid file name";
    case status::name_too_long: return "path too long";
    case status::end_of_file: return "cut short";
    case status::file_missing: return "its folder changed while it was read (left alone)";
    default: return "file-layer error " + std::to_string(code);
    }
}

// Counts even when quiet, so failures() stays right for a caller that suppresses the messages.
void HostFiles::fail(const std::string& message) {
    ++failures_;
    if (!quiet_) error(command_, message);
}

bool HostFiles::inside_roots(std::string_view real) const {
    for (const std::string& root : roots_) {
        if (real == root) return true;
        // The prefix must end at a path boundary: root "/a/geos" holds "/a/geos/x" but not
        // "/a/geos2". Root "/" is a case of its own because it already ends in the slash.
        if (real.size() > root.size() && real.compare(0, root.size(), root) == 0 &&
            (root == "/" || real[root.size()] == '/'))
            return true;
    }
    return false;
}

// Keeps the listing of one folder, keyed by its spelling, so successive files named in the same
// folder cost a single search. A search that finds nothing still returns true with an empty map,
// and the lookup in walk() then reports the file.
bool HostFiles::load_parent(const std::string& host_folder) {
    if (host_folder == parent_host_) return true;
    parent_host_ = host_folder;
    parent_.clear();
    std::string dos_folder;
    if (!dos::dos_path_of(host_folder, dos_folder)) return false;
    std::string resolved_folder;
    // An empty string marks the resolved folder as unknown, and `resolved` is then left empty
    // below.
    if (dos::host_path(dos_folder, resolved_folder) != 0) resolved_folder.clear();
    dos::FindData found;
    int16 e = dos::find_first(join_dos(dos_folder, "*.*"), every_entry, found, detail_);
    for (; e == 0; e = dos::find_next(found)) {
        if (found.attributes & dos::attr_directory) continue;
        std::string name, target;
        if (!dos::found_host_entry(found, name, target)) continue;
        // `outside` stays false here: a file given by name is itself one of the given paths, even
        // when it is a link.
        HostFile f = file_of(found, join(host_folder, name), dos_folder);
        if (!resolved_folder.empty()) f.resolved = join(resolved_folder, name);
        parent_.emplace(std::move(name), std::move(f));
    }
    return true;
}

// Returns false only when the visitor asked to stop, which unwinds every level of the recursion. A
// folder that is skipped or cannot be read returns true, so the walk goes on with its siblings.
bool HostFiles::walk_folder(const std::string& host, const std::string& dos,
                            const std::function<bool(const HostFile&)>& visit) {
    dos::EntryId id;
    // Device and inode identify the folder however it was reached, so a link back to a parent ends
    // here instead of recursing forever. A folder whose identity cannot be had is walked without
    // this check.
    if (dos::entry_identity(dos, id) == 0) {
        if (std::find_if(entered_.begin(), entered_.end(), [&](const dos::EntryId& e) {
                return e.device == id.device && e.inode == id.inode;
            }) != entered_.end())
            return true;
        entered_.push_back(id);
    }
    struct Sub {
        std::string host, dos;
    };
    std::vector<Sub> subfolders;
    std::string resolved_folder;
    if (dos::host_path(dos, resolved_folder) != 0) resolved_folder.clear();
    dos::FindData found;
    int16 e = dos::find_first(join_dos(dos, "*.*"), every_entry, found, detail_);
    // file_not_found only means that nothing matched, so an empty folder is not a failure.
    if (e != 0 && e != dos_error::file_not_found) {
        fail(host + ": " + (e == dos_error::access_denied ? "permission denied"
                                                           : "the folder cannot be read"));
        return true;
    }
    for (; e == 0; e = dos::find_next(found)) {
        std::string name, target;
        if (!dos::found_host_entry(found, name, target)) continue; // "." and ".."
        const bool outside = !target.empty() && !inside_roots(target);
        if (found.attributes & dos::attr_directory) {
            // Subfolders wait until this listing is finished, which puts the folder's own files
            // first. A folder link leading outside is dropped without counting as a failure.
            if (recursive_ && !outside)
                subfolders.push_back({join(host, name), join_dos(dos, found.name)});
            continue;
        }
        HostFile f = file_of(found, join(host, name), dos);
        f.outside = outside;
        if (!resolved_folder.empty()) f.resolved = join(resolved_folder, name);
        if (!visit(f)) return false;
    }
    for (const Sub& s : subfolders)
        if (!walk_folder(s.host, s.dos, visit)) return false;
    return true;
}

void HostFiles::walk(const std::vector<std::string>& paths,
                     const std::function<bool(const HostFile&)>& visit) {
    // All roots are gathered before any visit, so a link in the first path that leads into the
    // last one counts as inside. Paths that do not resolve are passed over here and reported by
    // the loop below.
    roots_.clear();
    for (const std::string& p : paths) {
        std::string real;
        if (real_path(p, real)) roots_.push_back(real);
    }
    for (const std::string& p : paths) {
        struct stat st;
        // stat follows links, so a link to a folder given as a path is walked as a folder.
        if (::stat(p.c_str(), &st) != 0) {
            fail(p + ": " + (errno == EACCES ? "permission denied" : "no such file or folder"));
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            std::string dos_folder;
            if (!dos::dos_path_of(p, dos_folder)) {
                fail(p + ": no drive of the DOS view holds it");
                continue;
            }
            // Folders are remembered per given path only: a folder given twice, or given along
            // with its parent in a recursive walk, is visited twice.
            entered_.clear();
            if (!walk_folder(p, dos_folder, visit)) return;
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            fail(p + ": not a regular file");
            continue;
        }
        // A file given by name: its entry in its folder's listing.
        std::string real;
        if (!real_path(p, real)) {
            fail(p + ": no such file");
            continue;
        }
        const std::size_t slash = p.rfind('/');
        // The slash stays with the folder so that a file in the root works: "/b.geo" splits into
        // "/" and "b.geo", "a/b.geo" into "a/" and "b.geo", and plain "b.geo" is looked up in ".".
        const std::string folder = slash == std::string::npos ? "." : p.substr(0, slash + 1);
        const std::string leaf = slash == std::string::npos ? p : p.substr(slash + 1);
        if (!load_parent(folder)) {
            fail(p + ": no drive of the DOS view holds it");
            continue;
        }
        const auto it = parent_.find(leaf);
        if (it == parent_.end()) {
            fail(p + ": the DOS view does not show this file");
            continue;
        }
        // A copy, so the kept listing is not altered; the host path becomes the caller's own
        // spelling, "b.geo" rather than "./b.geo".
        HostFile f = it->second;
        f.host_path = p;
        if (!visit(f)) return;
    }
}

} // namespace cmd
