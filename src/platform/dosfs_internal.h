// What the file services (files.cpp) and the program folder (program_folder.cpp) need from the
// DOS view beyond its public interface. Internal to the platform layer and its tests.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <cstdint>
#include <string_view>

#include "common/status.h"

namespace plat::dos::detail {

// A DOS file path resolved to the host.
struct FileTarget {
    std::string host;        // the entry's host path, or the path a new file gets
    std::string folder_host; // host path of the folder holding it
    dev_t folder_dev = 0;
    ino_t folder_ino = 0;
    int drive = 0;
    bool exists = false;   // an entry of that DOS name is listed
    bool is_dir = false;   // ... and it is a folder ("." and ".." count as folders)
    bool link = false;     // the entry, or a folder on the way, is a symbolic link
    bool bad_name = false; // missing, and the name is not a valid DOS 8.3 name
    bool too_long = false; // the path text is longer than 255 characters
    // The folder held open (by the last directory search, see resolve_file): the entry opens
    // relative to it by its host name `leaf`; -1 when it is not held.
    int folder_fd = -1;
    std::string leaf;
};

// Resolves a DOS path of a file. Returns 0 when the entry exists; 2 when it does not but its
// folder does (then host is where to create it, unless bad_name); 3 (path not found), 5 (a
// folder on the way cannot be read), 15 (invalid drive). The folder of the last directory
// search is not walked again while it is unchanged (the files a scan opens one by one lie in
// the folder it searches): target.folder_fd then holds it open.
int16 resolve_file(std::string_view dos_path, FileTarget& target);

// True when the DOS view shows the file read-only: the write permission that applies to this
// user (owner, group or others) is missing, for root too.
bool write_protected(const struct stat& st);

// True when the real path of host lies inside the host folder of the drive.
bool inside_drive(int drive, const std::string& host);

// A file of the searched folder was opened (relative to target.folder_fd) and this is its
// stat: the details of a search's entry of that name are taken from it.
void note_opened(const FileTarget& target, const struct stat& st);

// The layer itself created or removed an entry of this folder: read it again next time.
void forget_folder(dev_t dev, ino_t ino);

// True when the host folder lists an entry of that DOS name (upper case).
bool folder_lists(const std::string& host, std::string_view dos_name);

// How often the drive table was built again (reset()): what was decided over it (the program
// folder's spare drive) is decided again when this changed.
uint64_t resets();

} // namespace plat::dos::detail
