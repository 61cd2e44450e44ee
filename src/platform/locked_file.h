// Changing a file that another program may change at the same time: a read-modify-write under
// an advisory lock, refused when the file is no longer the one that was read.
//
// open() opens an existing file (a DOS path, as the file services take it) for reading and
// writing and takes a write lock on the whole of it with fcntl: an open-file-description lock,
// which keeps out every other program that locks the file (with F_SETLK or F_OFD_SETLK) and a
// second open of it within this program too. It never waits: a file that another holds is
// refused at once with status::file_busy (6414). A file system without locks (ENOLCK) is used
// without one; the check below still holds there. The lock goes with close() or the destructor.
//
// read() takes the file's bytes and notes its identity (device and inode), size and
// modification time. unchanged(), asked just before writing, is 0 only while the file's name
// still leads to the locked file, with that size and time, and the file still holds the bytes
// the caller decided on; else status::file_changed (6419). So a program that writes the file
// without locking it (a copy, GEOS itself) between the read and the write is seen.
//
// write_at() writes bytes at an offset in one write and flushes the file to the disk; the size
// and time it leaves are then the file's own, so a later unchanged() still holds.
//
// A file replaced whole is written under the lock as well: open(), read(), then the new file
// with files::begin_replace, unchanged() just before files::commit_replace, and close() after.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "platform/files.h"

namespace plat::files {

class LockedFile {
public:
    LockedFile() = default;
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // 0, status::file_busy, status::file_changed (the name was replaced while it was being
    // opened), or a code of files::open_existing (read_write).
    int16 open(std::string_view dos_path);
    // The whole file, at most `limit` bytes: status::file_too_large beyond (bytes empty), or
    // the code of a read error.
    int16 read(std::size_t limit, std::vector<uint8>& bytes);
    // 0, status::file_changed, or the code of a failed look at the file.
    int16 unchanged(std::span<const uint8> bytes);
    // 0, or the code of the write or the flush.
    int16 write_at(std::uint32_t offset, std::span<const uint8> data);
    // Unlocks and closes (0 also when it was not open).
    int16 close();
    bool is_open() const { return files::is_open(file_); }

private:
    File file_;
    struct stat seen_ {};
    bool seen_valid_ = false;
};

} // namespace plat::files
