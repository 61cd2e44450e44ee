// The host writes of the test programs: the file services' own, until a test sets a fault.
#include "support/write_faults.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <unordered_map>

#include "platform/host_io.h"

namespace {

// Bytes still written before writes fail, or -1. Room reserved comes out of them at once and
// is kept per open file, for its writes.
int64_t bytes_until_fault = -1;
int fault_error = 0;
std::unordered_map<int, int64_t> reserved_before_fault;

} // namespace

namespace write_faults {

void fail_writes_after(int64_t bytes, int error) {
    bytes_until_fault = bytes < 0 ? -1 : bytes;
    fault_error = error;
    reserved_before_fault.clear();
}

} // namespace write_faults

namespace plat::files::host_io {

ssize_t write(int fd, const char* data, std::size_t n, int64_t offset) {
    int64_t reserved = 0;
    if (bytes_until_fault >= 0) {
        auto it = reserved_before_fault.find(fd);
        if (it != reserved_before_fault.end()) reserved = it->second;
        const int64_t allowed = reserved + bytes_until_fault;
        if (allowed == 0) {
            errno = fault_error;
            return -1;
        }
        if (static_cast<int64_t>(n) > allowed) n = static_cast<std::size_t>(allowed);
    }
    ssize_t w = offset < 0 ? ::write(fd, data, n) : ::pwrite(fd, data, n, static_cast<off_t>(offset));
    if (w > 0 && bytes_until_fault >= 0) {
        const int64_t from_reserved = std::min<int64_t>(w, reserved);
        if (from_reserved > 0) reserved_before_fault[fd] -= from_reserved;
        bytes_until_fault -= w - from_reserved;
    }
    return w;
}

int reserve(int fd, int64_t at, int64_t length) {
    if (bytes_until_fault >= 0) {
        if (length > bytes_until_fault) {
            errno = fault_error;
            return -1;
        }
        bytes_until_fault -= length;
        reserved_before_fault[fd] += length;
        return 0;
    }
    return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(at), static_cast<off_t>(length));
}

void closing(int fd) {
    if (!reserved_before_fault.empty()) reserved_before_fault.erase(fd);
}

} // namespace plat::files::host_io
