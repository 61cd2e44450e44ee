// The host calls that change a file's bytes (see host_io.h).
#include "platform/host_io.h"

#include <fcntl.h>
#include <unistd.h>

namespace plat::files::host_io {

ssize_t write(int fd, const char* data, std::size_t n, int64_t offset) {
    return offset < 0 ? ::write(fd, data, n) : ::pwrite(fd, data, n, static_cast<off_t>(offset));
}

int reserve(int fd, int64_t at, int64_t length) {
    return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(at), static_cast<off_t>(length));
}

void closing(int) {}

} // namespace plat::files::host_io
