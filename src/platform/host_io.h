// The host calls by which the file services change a file's bytes: a write, a reservation of
// disk room, and the close that ends both. Internal to the platform layer.
//
// They live in a file of their own (host_io.cpp) so that a test program can link its own
// definitions in their place (tests/support/write_faults.cpp makes writes fail part way);
// the program itself has nothing of that.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace plat::files::host_io {

// One host write of n bytes at offset (at the file position when offset < 0), as pwrite or
// write: the bytes written, or -1 with errno.
ssize_t write(int fd, const char* data, std::size_t n, int64_t offset);

// Sets room aside for `length` bytes at `at` without changing the file's size: 0, or -1 with
// errno.
int reserve(int fd, int64_t at, int64_t length);

// The file is about to be closed.
void closing(int fd);

} // namespace plat::files::host_io
