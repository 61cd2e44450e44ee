// Host paths seen through the DOS view: the files that a command's PATH arguments name, each
// with its DOS path, DOS name and attributes as the screen sees them (the same DOS view, so the
// read-only rule, the 8.3 aliases and what is shown at all are the screen's).
//
// A PATH is a file, or a folder whose files are taken (in DOS-name order, hidden ones too); with
// `recursive`, its subfolders after its files, depth first, each real folder once. A symbolic
// link is followed; one that leads outside the given paths is marked `outside` (a folder link
// that does is not entered). Nothing is collected: each file goes to the visitor as it is
// found, so a walk keeps only the listing of the folder it is in (the DOS view's cache) and the
// names of the subfolders still to visit on the way down.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dosfs.h"
#include "shell/command.h"

namespace cmd {

struct HostFile {
    std::string host_path; // the PATH given, or a folder given with the names below it
    std::string dos_path;  // "C:\TMP\GEOS\NOTEPAD.GEO"
    std::string dos_name;  // "NOTEPAD.GEO"
    std::uint8_t attributes = 0;        // DOS attribute bits (full detail only for the read-only bit)
    std::uint32_t size = 0;             // full detail only
    std::uint16_t dos_date = 0, dos_time = 0; // full detail only
    bool outside = false; // a symbolic link that leads outside the given paths
    // The host path the DOS path led to when the walk read the folder, to check that it still
    // leads there when the file is opened: the DOS names of a folder's entries are numbered
    // over its names, and change when others come and go. Empty when unknown.
    std::string resolved;
};

class HostFiles {
public:
    // detail: full gives size, date, time and the read-only bit of every file (a look at each);
    // names gives the names and the hidden bit only.
    HostFiles(const Command& command, bool recursive, plat::dos::FindDetail detail)
        : command_(command), recursive_(recursive), detail_(detail) {}

    // Visits the files of the paths in order. A path that does not exist, is neither a file nor
    // a folder, or that the DOS view does not show, and a folder that cannot be read, are named
    // on standard error and counted in failures(). The visitor returns false to stop.
    void walk(const std::vector<std::string>& paths,
              const std::function<bool(const HostFile&)>& visit);
    int failures() const { return failures_; }
    // Quiet: problems are counted but not reported.
    void set_quiet(bool quiet) { quiet_ = quiet; }

private:
    bool walk_folder(const std::string& host, const std::string& dos,
                     const std::function<bool(const HostFile&)>& visit);
    bool inside_roots(std::string_view real) const;
    void fail(const std::string& message);
    // The files of the folder (by host name), for the files given by name.
    bool load_parent(const std::string& host_folder);

    const Command& command_;
    bool recursive_;
    plat::dos::FindDetail detail_;
    int failures_ = 0;
    bool quiet_ = false;
    std::vector<std::string> roots_; // the real paths of the given paths
    std::vector<plat::dos::EntryId> entered_;
    std::string parent_host_; // the folder whose files `parent_` holds
    std::unordered_map<std::string, HostFile> parent_;
};

// The words of a file-layer code for a message: "permission denied", "no such file", ...
std::string code_words(int16 code);

} // namespace cmd
