// The file services (see files.h).
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "common/text_lines.h"
#include "platform/dosfs.h"
#include "platform/dosfs_internal.h"
#include "platform/host_io.h"
#include "platform/platform.h"

namespace plat::files {

namespace {

// Gives programs access to files of the DOS view as numbered fixed-length records, text lines or a
// run of bytes, with one host descriptor and its state held in a File. An opening call resolves
// the DOS path to a FileTarget and fills the File through open_host, or through a temporary file
// when a replacement is begun; the transfer calls then work on that File until it is closed.
// Record and byte reads carry their own offsets, while line reading moves the descriptor's
// position and keeps text between calls. A replacement takes effect only through commit_replace;
// closing earlier discards it.
constexpr std::size_t line_limit = text_line_limit; // longer lines are cut here
// The highest end offset a record write may reach. With records of 128 bytes, record 33554431 ends
// at 4294967168 and passes; record 33554432 would end at 4294967296 and is refused.
constexpr int64_t dos_size_limit = 0xffffffffll;

// The status for a failed resolution of the DOS path.
int16 status_of_dos(int16 e, const dos::detail::FileTarget& t) {
    // The length flag is tested first because the DOS error code alone does not tell an overlong
    // path from a missing one.
    if (t.too_long) return status::name_too_long;
    if (e == dos_error::access_denied) return status::access_denied;
    return status::not_found;
}

// Only forgets the descriptor: the caller must have closed it first, or it leaks.
void reset(File& f) {
    f.fd = -1;
    f.record_length = 0;
    f.writable = false;
    f.host_path.clear();
    f.replace_host.clear();
    f.folder_dev = 0;
    f.folder_ino = 0;
    f.line_buffer.clear();
    f.line_pos = 0;
    f.line_eof = false;
}

// Opens host with flags; only a regular file is kept.
int16 open_host(File& f, const dos::detail::FileTarget& t, int flags, int32 record_length,
                bool writable) {
    // A link may lead out of the drive; such a file is reported as missing, before anything is
    // opened.
    if (t.link && !dos::detail::inside_drive(t.drive, t.host)) return status::not_found;
    // O_NONBLOCK keeps the open from waiting for a peer when the name is a FIFO, and O_NOCTTY
    // keeps a terminal from becoming the controlling one. Both kinds are then turned away by the
    // S_ISREG test.
    flags |= O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    // If a link has taken the name's place since it was resolved, the open fails with ELOOP, which
    // becomes access_denied.
    if (!t.link) flags |= O_NOFOLLOW;
    // With a held folder the leaf is looked up in that very folder, even if its path has been
    // renamed meanwhile. The mode counts only with O_CREAT and is narrowed by the umask.
    int fd = t.folder_fd >= 0 ? ::openat(t.folder_fd, t.leaf.c_str(), flags, 0666)
                              : ::open(t.host.c_str(), flags, 0666);
    if (fd < 0) return status_of_errno(errno);
    struct stat st = {};
    // The zeroed st makes a failed fstat come out as access_denied, since a mode of 0 is no
    // directory.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        bool dir = S_ISDIR(st.st_mode);
        ::close(fd);
        return dir ? status::is_directory : status::access_denied;
    }
    // The host lets root write anything; DOS never writes a read-only file. A file just
    // created is this program's own.
    if (writable && !(flags & O_EXCL) && dos::detail::write_protected(st)) {
        ::close(fd);
        return status::access_denied;
    }
    if (!writable) dos::detail::note_opened(t, st);
    // O_NONBLOCK stays: it has no effect on regular files.
    f.fd = fd;
    f.record_length = record_length;
    f.writable = writable;
    f.host_path = t.host;
    f.folder_dev = t.folder_dev;
    f.folder_ino = t.folder_ino;
    return status::ok;
}

int16 create_target(File& f, const dos::detail::FileTarget& t, int32 record_length) {
    if (t.bad_name) return status::invalid_name;
    // O_EXCL makes a name that appeared after the resolution fail with already_exists instead of
    // being opened. The folder's cached listing is dropped whether or not this succeeds.
    int16 s = open_host(f, t, O_RDWR | O_CREAT | O_EXCL, record_length, true);
    dos::detail::forget_folder(t.folder_dev, t.folder_ino);
    return s;
}

} // namespace

int16 status_of_errno(int error) {
    switch (error) {
    case 0: return status::ok;
    case ENOENT:
    case ENOTDIR: return status::not_found;
    case EACCES:
    case EPERM:
    // ELOOP arises from a circle of links and also from O_NOFOLLOW meeting a link in open_host.
    case ELOOP: return status::access_denied;
    case EEXIST: return status::already_exists;
    case EISDIR: return status::is_directory;
    case EROFS: return status::read_only_fs;
    case ENOSPC:
    case EDQUOT: return status::disk_full;
    case EFBIG:
    case EOVERFLOW: return status::file_too_large;
    case EMFILE:
    case ENFILE: return status::too_many_open;
    case ENAMETOOLONG: return status::name_too_long;
    case ETXTBSY:
    case EBUSY:
    case EAGAIN: return status::file_busy;
    case EBADF: return status::not_open;
    default: return status::io_error;
    }
}

bool is_open(const File& f) {
    return f.fd >= 0;
}

// Whatever f held is closed first, even if this open then fails, and an uncommitted replacement in
// it is discarded. A record length of 0 is accepted for files used as lines or bytes; the record
// calls then answer bad_record.
int16 open_existing(File& f, std::string_view dos_path, int32 record_length, Access access) {
    note_activity();
    if (is_open(f)) close(f);
    if (record_length < 0) return status::bad_record;
    dos::detail::FileTarget t;
    int16 e = dos::detail::resolve_file(dos_path, t);
    if (e != 0) return status_of_dos(e, t);
    if (t.is_dir) return status::is_directory;
    bool rw = access == read_write;
    return open_host(f, t, rw ? O_RDWR : O_RDONLY, record_length, rw);
}

int16 create_new(File& f, std::string_view dos_path, int32 record_length) {
    note_activity();
    if (is_open(f)) close(f);
    if (record_length < 0) return status::bad_record;
    dos::detail::FileTarget t;
    int16 e = dos::detail::resolve_file(dos_path, t);
    // Success in resolving means the name is taken, by a folder as well as by a file. Only
    // file_not_found lets the creation go on.
    if (e == 0) return status::already_exists;
    if (e != dos_error::file_not_found) return status_of_dos(e, t);
    return create_target(f, t, record_length);
}

int16 open_or_create(File& f, std::string_view dos_path, int32 record_length) {
    note_activity();
    if (is_open(f)) close(f);
    if (record_length < 0) return status::bad_record;
    dos::detail::FileTarget t;
    int16 e = dos::detail::resolve_file(dos_path, t);
    if (e == 0) {
        if (t.is_dir) return status::is_directory;
        // There is no O_TRUNC, so an existing file keeps its contents.
        return open_host(f, t, O_RDWR, record_length, true);
    }
    if (e != dos_error::file_not_found) return status_of_dos(e, t);
    int16 s = create_target(f, t, record_length);
    // A name that the DOS view does not show (a FIFO, a link leading out of the drive) is in
    // the way: the file can neither be opened nor created.
    return s == status::already_exists ? status::access_denied : s;
}

int16 read_record(File& f, int32 n, void* buffer) {
    int32 got = 0;
    const int16 s = read_records(f, n, 1, buffer, got);
    // An incomplete last record counts as end of file, though its bytes may already be in the
    // buffer.
    return s == status::ok && got < 1 ? status::end_of_file : s;
}

int16 write_record(File& f, int32 n, const void* buffer) {
    return write_records(f, n, 1, buffer);
}

// Reaching the end of the file is no error here: got tells how many whole records arrived. With
// 128-byte records in a 600-byte file, n = 3 and count = 4 start at offset 256 and read 344 bytes,
// so got is 2 and the 88 bytes left over are not counted. After a read error got stays 0.
int16 read_records(File& f, int32 n, int32 count, void* buffer, int32& got) {
    note_activity();
    got = 0;
    if (!is_open(f)) return status::not_open;
    if (n < 1 || count < 0 || f.record_length <= 0) return status::bad_record;
    int64_t offset = static_cast<int64_t>(n - 1) * f.record_length;
    std::size_t want = static_cast<std::size_t>(count) * static_cast<std::size_t>(f.record_length),
                done = 0;
    char* out = static_cast<char*>(buffer);
    while (done < want) {
        // pread leaves the descriptor's position alone, so record reads do not disturb a sequence
        // of read_line calls.
        ssize_t r = ::pread(f.fd, out + done, want - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return status_of_errno(errno);
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    got = static_cast<int32>(done / static_cast<std::size_t>(f.record_length));
    return status::ok;
}

int16 write_records(File& f, int32 n, int32 count, const void* buffer) {
    note_activity();
    if (!is_open(f)) return status::not_open;
    if (!f.writable) return status::not_writable;
    if (n < 1 || count < 0 || f.record_length <= 0) return status::bad_record;
    int64_t offset = static_cast<int64_t>(n - 1) * f.record_length;
    const int64_t bytes = static_cast<int64_t>(count) * f.record_length;
    // Checked before the first byte goes out, so a refused call changes nothing. Each product of
    // two int32 values stays below 2^62, so the sum cannot overflow int64.
    if (offset + bytes > dos_size_limit) return status::file_too_large;
    std::size_t want = static_cast<std::size_t>(bytes), done = 0;
    const char* in = static_cast<const char*>(buffer);
    while (done < want) {
        ssize_t w = host_io::write(f.fd, in + done, want - done, offset + static_cast<int64_t>(done));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return status_of_errno(errno);
        // Without this a write that makes no progress would loop forever. Records written before a
        // failure stay in the file.
        if (w == 0) return status::disk_full;
        done += static_cast<std::size_t>(w);
    }
    return status::ok;
}

int16 reserve_records(File& f, int32 n, int32 count) {
    note_activity();
    if (!is_open(f)) return status::not_open;
    if (!f.writable) return status::not_writable;
    if (n < 1 || count < 0 || f.record_length <= 0) return status::bad_record;
    const int64_t offset = static_cast<int64_t>(n - 1) * f.record_length;
    const int64_t bytes = static_cast<int64_t>(count) * f.record_length;
    if (offset + bytes > dos_size_limit) return status::file_too_large;
    // An empty range is done once the checks pass; the host is not asked.
    if (bytes == 0) return status::ok;
    int r;
    do r = host_io::reserve(f.fd, offset, bytes);
    while (r != 0 && errno == EINTR);
    return r == 0 ? status::ok : status_of_errno(errno);
}

// Lines end in LF or CR LF, and the last one needs no ending. A file holding AB, CR, LF, C yields
// "AB", then "C", then end_of_file. Text read past the line's end waits in line_buffer from
// line_pos on for the next call.
int16 read_line(File& f, std::string& line) {
    note_activity();
    line.clear();
    if (!is_open(f)) return status::not_open;
    bool any = false;
    for (;;) {
        if (f.line_pos >= f.line_buffer.size()) {
            // The end is remembered, so later calls do not read again even if the file has grown.
            if (f.line_eof) break;
            f.line_buffer.resize(8192);
            f.line_pos = 0;
            ssize_t r;
            do r = ::read(f.fd, f.line_buffer.data(), f.line_buffer.size());
            while (r < 0 && errno == EINTR);
            if (r < 0) {
                // The buffer was just enlarged to 8192 filler bytes; left in place, they would be
                // handed out as text by the next call.
                f.line_buffer.clear();
                return status_of_errno(errno);
            }
            f.line_buffer.resize(static_cast<std::size_t>(r));
            if (r == 0) {
                f.line_eof = true;
                break;
            }
        }
        // Set even for an empty line, which must come back as ok with no text rather than as
        // end_of_file.
        any = true;
        std::size_t nl = f.line_buffer.find('\n', f.line_pos);
        std::size_t end = nl == std::string::npos ? f.line_buffer.size() : nl;
        // Past the limit the rest of the line is still consumed but dropped, so the next call
        // starts at the next line and not in the middle of this one.
        if (line.size() < line_limit)
            line.append(f.line_buffer, f.line_pos,
                        std::min(end - f.line_pos, line_limit - line.size()));
        f.line_pos = nl == std::string::npos ? end : nl + 1;
        if (nl != std::string::npos) {
            // Tested on the assembled line, because the CR may have come at the end of the
            // previous block.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return status::ok;
        }
    }
    if (!any) return status::end_of_file;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return status::ok;
}

// Reads from the start of the file whatever the descriptor's position. A file longer than limit is
// cut there and still gives ok.
int16 read_bytes(File& f, std::size_t limit, std::vector<uint8>& bytes) {
    note_activity();
    bytes.clear();
    if (!is_open(f)) return status::not_open;
    std::size_t got = 0;
    while (got < limit) {
        // The buffer grows by doubling and is capped by limit: for a limit of 100000 it is 65536
        // bytes, then 100000. It always stays larger than got, so each read has room.
        bytes.resize(std::min(limit, std::max<std::size_t>(got * 2, 65536)));
        ssize_t r = ::pread(f.fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            bytes.clear();
            return status_of_errno(errno);
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    bytes.resize(got);
    return status::ok;
}

int16 write_line(File& f, std::string_view line) {
    note_activity();
    if (!is_open(f)) return status::not_open;
    if (!f.writable) return status::not_writable;
    // Text and line ending share one buffer, so a partial write simply continues from done, even
    // between CR and LF.
    std::string data(line);
    data += "\r\n";
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t w = host_io::write(f.fd, data.data() + done, data.size() - done, -1);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return status_of_errno(errno);
        if (w == 0) return status::disk_full;
        done += static_cast<std::size_t>(w);
    }
    return status::ok;
}

int16 close(File& f) {
    note_activity();
    if (!is_open(f)) {
        reset(f);
        return status::ok;
    }
    if (!f.replace_host.empty()) {
        // A replacement not committed: the old file stays.
        close_delete(f);
        return status::ok;
    }
    // Announced while the number still belongs to this file; once closed, the host may give it to
    // another open.
    host_io::closing(f.fd);
    int r = ::close(f.fd);
    // Saved before reset, so that nothing done there can alter it.
    int error = errno;
    reset(f);
    return r == 0 ? status::ok : status_of_errno(error);
}

int16 close_delete(File& f) {
    note_activity();
    if (!is_open(f)) {
        reset(f);
        return status::not_open;
    }
    // Copied because reset clears them. During a replacement host_path names the temporary file,
    // so the unlink removes that and not the target.
    std::string host = f.host_path;
    dev_t dev = f.folder_dev;
    ino_t ino = f.folder_ino;
    host_io::closing(f.fd);
    ::close(f.fd);
    reset(f);
    int r = ::unlink(host.c_str());
    int error = errno;
    dos::detail::forget_folder(dev, ino);
    return r == 0 ? status::ok : status_of_errno(error);
}

// Prepares a temporary file beside the target, to be filled through f and then put in place by
// commit_replace. Until then the old file is untouched. The branches below settle which path will
// be replaced and whether an old file lends its owner and permissions.
int16 begin_replace(File& f, std::string_view dos_path, int32 record_length, Links links) {
    note_activity();
    if (is_open(f)) close(f);
    if (record_length < 0) return status::bad_record;
    dos::detail::FileTarget t;
    int16 e = dos::detail::resolve_file(dos_path, t);
    if (e != 0 && e != dos_error::file_not_found) return status_of_dos(e, t);
    if (e != 0 && t.bad_name) return status::invalid_name;
    if (t.is_dir) return status::is_directory;
    std::string target = t.host;
    struct stat st = {};
    bool old = false;
    // The entry itself is a link that is to be replaced, not followed: the new file takes its
    // place in its folder (which lies inside the drive), and the file it leads to stays as it is.
    bool replace_link = false;
    // t.link alone does not settle that the last component is the link, so lstat looks at the
    // entry itself.
    if (e == 0 && t.link && links == Links::replace_name &&
        ::lstat(t.host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::size_t cut = t.host.rfind('/');
        const std::string folder =
            cut == std::string::npos ? "." : t.host.substr(0, cut == 0 ? 1 : cut);
        // Only the folder has to lie inside the drive, since the file behind the link is neither
        // read nor changed.
        if (!dos::detail::inside_drive(t.drive, folder)) return status::not_found;
        replace_link = true;
    }
    if (replace_link) {
        // A new file, with the permissions of one.
    } else if (e == 0) {
        // Through a link the file itself is replaced, not the link.
        if (t.link) {
            if (!dos::detail::inside_drive(t.drive, t.host)) return status::not_found;
            char real[PATH_MAX];
            // A rename onto the link's path would replace the link, so the target becomes the path
            // of the file behind it.
            if (!::realpath(t.host.c_str(), real)) return status_of_errno(errno);
            target = real;
        }
        if (::stat(target.c_str(), &st) != 0) return status_of_errno(errno);
        if (S_ISDIR(st.st_mode)) return status::is_directory;
        if (!S_ISREG(st.st_mode)) return status::not_found;
        // Needed because a rename asks for rights on the folder, not on the file, and would
        // replace a read-only file without complaint.
        if (dos::detail::write_protected(st)) return status::access_denied;
        old = true;
    } else if (::lstat(target.c_str(), &st) == 0) {
        // A name that the DOS view does not show (a FIFO, a link leading out of the drive).
        return status::access_denied;
    }
    std::size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
    std::string leaf = slash == std::string::npos ? target : target.substr(slash + 1);
    // The temporary file lies in the target's folder because rename works only within one file
    // system. For /d/REP.TXT the pattern is /d/.~REP.TXT.XXXXXX, and mkostemp fills in the X's;
    // for the root folder the prefix is empty, to avoid a double slash.
    std::string temp = (folder == "/" ? "" : folder) + "/.~" + leaf + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return status_of_errno(errno);
    mode_t mode;
    if (old) {
        // Applied by fchmod only after fchown, since a change of owner can clear the set-user and
        // set-group bits. It must be set in either case, as mkostemp creates the file with mode
        // 0600.
        mode = st.st_mode & 07777;
        // Keeps the owner when the program may (root rewriting a user's file).
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Not allowed: the new file belongs to this user, with the old permissions.
        }
    } else {
        // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    f.fd = fd;
    f.record_length = record_length;
    f.writable = true;
    f.host_path = temp;
    f.replace_host = target;
    // Taken from the target's own folder, which differs from the resolved one when a link was
    // followed. It is the listing commit_replace has to drop.
    struct stat fs = {};
    if (::stat(folder.c_str(), &fs) != 0) fs = {};
    f.folder_dev = fs.st_dev;
    f.folder_ino = fs.st_ino;
    return status::ok;
}

// The order matters: contents to disk, close, then rename, so that the name never leads to a file
// whose data failed to arrive. On failure the temporary file is removed, the old file stays, and f
// is reset, so the replacement has to be begun again.
int16 commit_replace(File& f) {
    note_activity();
    if (!is_open(f) || f.replace_host.empty()) return status::not_open;
    int16 s = status::ok;
    if (::fsync(f.fd) != 0) s = status_of_errno(errno);
    host_io::closing(f.fd);
    // An earlier fsync error is kept, being the first cause.
    if (::close(f.fd) != 0 && s == status::ok) s = status_of_errno(errno);
    f.fd = -1;
    if (s == status::ok && ::rename(f.host_path.c_str(), f.replace_host.c_str()) != 0)
        s = status_of_errno(errno);
    if (s != status::ok) {
        ::unlink(f.host_path.c_str());
    } else {
        // The rename itself reaches the disk with its folder.
        std::size_t slash = f.replace_host.rfind('/');
        std::string folder = slash == 0 ? "/" : f.replace_host.substr(0, slash);
        int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // The result is not reported, as the new file is already in place by now.
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    dos::detail::forget_folder(f.folder_dev, f.folder_ino);
    reset(f);
    return s;
}

int16 file_size(std::string_view dos_path, uint32_t& size) {
    note_activity();
    dos::detail::FileTarget t;
    int16 e = dos::detail::resolve_file(dos_path, t);
    if (e != 0) return status_of_dos(e, t);
    if (t.is_dir) return status::is_directory;
    struct stat st;
    if (::stat(t.host.c_str(), &st) != 0) return status_of_errno(errno);
    if (!S_ISREG(st.st_mode)) return status::not_found;
    // Sizes beyond 32 bits are shown as 4294967295. On an error return size is left as it was.
    size = st.st_size > dos_size_limit ? 0xffffffffu : static_cast<uint32_t>(st.st_size);
    return status::ok;
}

} // namespace plat::files
