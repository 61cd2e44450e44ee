// The file services, on the DOS view of host folders (platform/dosfs.h).
//
// Files are named by DOS paths ("C:\TOOLS\GLYPHER4.HLP", "\GEOWORKS\GEOS.INI", or relative to
// the current drive and folder, "ICONLIST.TXT"). A file is used through a File record: opened,
// read and written by record number with the record length fixed at the open, or by text
// lines, and closed again. Only regular files open; a FIFO, socket or device never does.
//
// Status: 0 success, -1 end of file, or a positive file-layer code from common/status.h
// (6415 already exists, 6416 not found, 6413 access denied, ...; docs/ERRORS.md has the
// table). Every operation calls plat::note_activity().
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/fixed_text.h"
#include "common/status.h"

namespace plat::files {

enum Access : int16 { read_only = 0, read_write = 1 };

// An open file. Zero-initialised (or default-constructed) it is closed.
struct File {
    int fd = -1;
    int32 record_length = 0;
    bool writable = false;
    std::string host_path;
    std::string replace_host; // a replacement under a temporary name: the file it replaces
    dev_t folder_dev = 0; // the folder holding it, for the folder cache
    ino_t folder_ino = 0;
    // Text lines read ahead.
    std::string line_buffer;
    std::size_t line_pos = 0;
    bool line_eof = false;
};

bool is_open(const File& f);

// Opens an existing file. A file still open in f is closed first. record_length: the bytes of
// one record (0 for text lines). 6416 when it does not exist, 6403 for a folder, 6413 when the
// user may not read it, or may not write it when read_write is asked: a file that the DOS view
// shows read-only is never written, whoever runs the program.
int16 open_existing(File& f, std::string_view dos_path, int32 record_length, Access access);
// Creates a new, empty file for reading and writing; 6415 when it already exists, 6401 when
// the name is not a valid 8.3 name. The host file gets the name as given.
int16 create_new(File& f, std::string_view dos_path, int32 record_length);
// Opens an existing file for reading and writing, or creates an empty one (6413 for a
// read-only file, as above).
int16 open_or_create(File& f, std::string_view dos_path, int32 record_length);

// Writing a file whole, so that a full disk or a kill never leaves it half written:
// begin_replace opens a new, empty file under a temporary name in the folder of dos_path
// (hidden from the DOS view), to be written with write_record or write_line; commit_replace
// flushes it to the disk and renames it over dos_path (which need not exist yet). Until then
// the old file is untouched; close or close_delete before the commit, or a failed commit,
// remove the temporary file and keep the old one. The new file takes the old one's
// permissions. 6413 when the old file is read-only, 6403 when dos_path names a folder.
// A link of that name (inside the drive): with replace_target the file it leads to is replaced
// (a settings file or icon list the user keeps elsewhere); with replace_name the link itself
// gives way to the new file, and the file it leads to is never written (a backup).
enum class Links { replace_target, replace_name };
int16 begin_replace(File& f, std::string_view dos_path, int32 record_length,
                    Links links = Links::replace_target);
int16 commit_replace(File& f);

// Record n (n >= 1) at byte offset (n - 1) * record_length. Reading: 0, or -1 at the end of
// the file, also for a record that is only partly present (the part read stands in buffer);
// writing beyond the end extends the file (a gap reads as zero bytes).
int16 read_record(File& f, int32 n, void* buffer);
int16 write_record(File& f, int32 n, const void* buffer);
// Records n .. n + count - 1 in one transfer. Reading: `got` whole records (fewer at the end of
// the file; the bytes of a partial last one stand in buffer after them), status 0 or a
// positive code. Writing: 0 or a positive code.
int16 read_records(File& f, int32 n, int32 count, void* buffer, int32& got);
int16 write_records(File& f, int32 n, int32 count, const void* buffer);
// Sets aside room on the disk for records n .. n + count - 1, so that writing them later cannot
// find the disk full; the size of the file stays as it is. 0, or a positive code: 6405 disk
// full, the code of a file too large, or another code when the file system cannot set room
// aside (the writes then take their chance).
int16 reserve_records(File& f, int32 n, int32 count);

// The next text line, without its line end (CR LF, or a bare LF; a last line may have none);
// -1 at the end of the file.
int16 read_line(File& f, std::string& line);
// As above into a fixed text: blanked, then the line cut to its length.
template <std::size_t N> int16 read_line(File& f, Text<N>& line) {
    std::string s;
    int16 status = read_line(f, s);
    line.blank();
    if (status == 0) line.assign(s);
    return status;
}
// The bytes of the file from its start, at most `limit` of them (fewer when the file is
// shorter); the position of read_line is not moved. 0, or the code of a read error (bytes
// empty).
int16 read_bytes(File& f, std::size_t limit, std::vector<uint8>& bytes);

// Writes the text and CR LF.
int16 write_line(File& f, std::string_view line);

// Closes the file (0 also when it was not open).
int16 close(File& f);
// Closes the file and removes it.
int16 close_delete(File& f);

// The size of an existing file in bytes (4 GiB - 1 for larger files).
int16 file_size(std::string_view dos_path, uint32_t& size);

// The file-layer status for a host errno value.
int16 status_of_errno(int error);

} // namespace plat::files
