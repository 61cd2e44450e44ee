// Changing a file under a lock (see locked_file.h).
#include "platform/locked_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

#include "platform/files_internal.h"

namespace plat::files {

namespace {

// The tests' hook, run as unchanged() begins (another program's write at that moment).
std::function<void()> unchanged_hook;

bool same_time(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A write lock on the whole file, without waiting: 0, EAGAIN when another holds one, or
// ENOLCK when the file system has none.
int lock_whole(int fd) {
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 0;
    int r = ::fcntl(fd, F_OFD_SETLK, &l);
    // A kernel without open-file-description locks: the process's own lock.
    if (r != 0 && errno == EINVAL) r = ::fcntl(fd, F_SETLK, &l);
    if (r == 0) return 0;
    if (errno == EACCES || errno == EAGAIN) return EAGAIN;
    return errno == ENOLCK || errno == EOPNOTSUPP ? ENOLCK : errno;
}

} // namespace

namespace detail {
void on_unchanged_check(std::function<void()> hook) {
    unchanged_hook = std::move(hook);
}
} // namespace detail

LockedFile::~LockedFile() {
    close();
}

int16 LockedFile::open(std::string_view dos_path) {
    close();
    int16 e = open_existing(file_, dos_path, 1, read_write);
    if (e != 0) return e;
    const int locked = lock_whole(file_.fd);
    if (locked != 0 && locked != ENOLCK) {
        close();
        return locked == EAGAIN ? status::file_busy : status_of_errno(locked);
    }
    // Replaced between the open and the lock: the lock guards a file nobody will read again.
    struct stat by_fd {}, by_name {};
    if (::fstat(file_.fd, &by_fd) != 0 || ::stat(file_.host_path.c_str(), &by_name) != 0 ||
        by_fd.st_dev != by_name.st_dev || by_fd.st_ino != by_name.st_ino) {
        close();
        return status::file_changed;
    }
    return status::ok;
}

int16 LockedFile::read(std::size_t limit, std::vector<uint8>& bytes) {
    bytes.clear();
    seen_valid_ = false;
    if (!is_open()) return status::not_open;
    if (::fstat(file_.fd, &seen_) != 0) return status_of_errno(errno);
    if (static_cast<std::uint64_t>(seen_.st_size) > limit) return status::file_too_large;
    const int16 e = read_bytes(file_, limit, bytes);
    if (e != 0) return e;
    // A file that grew or shrank while it was read is not the one these bytes describe.
    struct stat after {};
    if (::fstat(file_.fd, &after) != 0) return status_of_errno(errno);
    if (after.st_size != seen_.st_size || !same_time(after.st_mtim, seen_.st_mtim) ||
        bytes.size() != static_cast<std::size_t>(seen_.st_size)) {
        bytes.clear();
        return status::file_changed;
    }
    seen_valid_ = true;
    return status::ok;
}

int16 LockedFile::unchanged(std::span<const uint8> bytes) {
    if (unchanged_hook) unchanged_hook();
    if (!is_open()) return status::not_open;
    struct stat by_fd {}, by_name {};
    if (::fstat(file_.fd, &by_fd) != 0) return status_of_errno(errno);
    if (::stat(file_.host_path.c_str(), &by_name) != 0) {
        // The name is gone (removed, or moved away): it no longer leads to this file.
        return errno == ENOENT || errno == ENOTDIR ? status::file_changed : status_of_errno(errno);
    }
    if (by_fd.st_dev != by_name.st_dev || by_fd.st_ino != by_name.st_ino)
        return status::file_changed;
    if (seen_valid_ && (by_fd.st_size != seen_.st_size || !same_time(by_fd.st_mtim, seen_.st_mtim)))
        return status::file_changed;
    if (static_cast<std::uint64_t>(by_fd.st_size) != bytes.size()) return status::file_changed;
    std::vector<uint8> now;
    const int16 e = read_bytes(file_, bytes.size() + 1, now);
    if (e != 0) return e;
    return now.size() == bytes.size() && std::equal(now.begin(), now.end(), bytes.begin())
               ? status::ok
               : status::file_changed;
}

int16 LockedFile::write_at(std::uint32_t offset, std::span<const uint8> data) {
    if (!is_open()) return status::not_open;
    if (data.empty()) return status::ok;
    int16 e = write_records(file_, static_cast<int32>(offset + 1), static_cast<int32>(data.size()),
                            data.data());
    if (e == 0 && ::fsync(file_.fd) != 0) e = status_of_errno(errno);
    struct stat now {};
    if (seen_valid_ && ::fstat(file_.fd, &now) == 0) seen_ = now;
    return e;
}

int16 LockedFile::close() {
    seen_valid_ = false;
    // Closing the last descriptor of the open file description releases its lock.
    return files::close(file_);
}

} // namespace plat::files
