// The DOS view of host folders: drive letters mapped to host folders, upper-case 8.3 names
// (with stable NAME~N.EXT aliases for every host name DOS cannot hold), backslash paths that
// resolve case-insensitively, a current drive and a current folder per drive, find-first /
// find-next with DOS pattern rules and attribute bytes, packed dates, and the DOS error codes
// of the directory services (dos_error in common/status.h). The file services
// (platform/files.h) open files through it.
//
// What the program sees:
// - Drives: --drive X=DIR (X=DIR:cdrom marks the CD-ROM drive; A: and B: are diskette
//   drives); without any, C: is the host root "/". A folder that no drive holds (the program
//   folder, platform/program_folder.h) gets a spare drive letter, the last free one from Z:
//   down.
// - Entries: regular files and folders only (symbolic links followed, but never to a place
//   outside the drive's host folder); FIFOs, sockets, devices and dangling links never appear.
//   Every folder but a drive's root lists "." and ".." first; the other entries come in the
//   order of their DOS names.
// - Names: a valid 8.3 host name appears upper-cased; any other name (too long, several dots,
//   blanks or characters DOS forbids, non-ASCII, a leading dot, or a name that differs only in
//   case from an earlier one in byte order) appears as an alias: up to six characters of the
//   name, "~", a number, and up to three characters of the last extension, numbered over the
//   folder's host names in sorted order, so the same folder shows the same aliases every time.
// - Security: ".." above a drive's root stays at the root, DOS paths never carry host paths,
//   and links that lead outside the drive's host folder are not followed.
// - Speed: each folder is read once and cached (by device and inode); it is read again when
//   its modification stamp changes or when the layer itself creates or removes an entry in it.
//
// Every operation calls plat::note_activity().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/status.h"

namespace plat::dos {

// DOS attribute bits.
constexpr uint8 attr_read_only = 0x01, attr_hidden = 0x02, attr_system = 0x04, attr_volume = 0x08,
                attr_directory = 0x10, attr_archive = 0x20;

// (Re)builds the drive table from plat::options, sets the current drive and folder from the
// host working directory (the DOS form of it when a drive holds it, else the root of C:),
// forgets the folder cache, and has the program folder decided again. Runs by itself on first
// use; tests call it after changing plat::options.
void reset();

// ---------------------------------------------------------------- drives and folders
// DOS 19h: the current drive, 0 = A:.
int16 current_drive();
// DOS 0Eh: makes the drive current when it exists (otherwise nothing changes); returns the
// number of logical drives (the highest drive letter in use + 1).
int16 select_drive(int16 drive);
// DOS 47h: the current folder of a drive (0 = default, 1 = A:, ...), without the drive and
// without the leading backslash ("" for the root). 0, or 15 for an invalid drive.
int16 get_current_dir(int16 drive, std::string& dir);
// DOS 3Bh: changes the current folder of the drive the path names (default: the current
// drive; the current drive itself does not change). 0, or 3 (path not found, also for a file
// or a path longer than 127 characters), 5 (access denied), 15 (invalid drive).
int16 change_dir(std::string_view path);
// DOS 39h: creates a folder. 0, or 3 (path not found, invalid name), 5 (access denied, or the
// name exists), 15.
int16 make_dir(std::string_view path);
// DOS 1Ch: allocation information of a drive (0 = default, 1 = A:, ...): sectors per cluster,
// or 0FFh for a drive that does not exist.
uint8 alloc_info(int16 drive);
// CD-ROM extension, multiplex 15h function 00h: the number of CD-ROM drive letters and the
// first one (0 = A:; 0 when there is none).
void cdrom_info(int16& count, int16& first);
// BIOS disk service 15h: the type of drive 0..3 (0 A:, 1 B:): 0 no drive, 2 a diskette drive
// with change line (a mapped A: or B:), 3 a fixed disk (a mapped C: or D: seen as BIOS disk).
int16 bios_disk_type(int16 drive);
// The command interpreter: "MD name" / "MKDIR name" creates a folder; "CD name" / "CHDIR name"
// changes the folder. Returns the DOS error code, or 1 for a command it does not know.
int16 run_command(std::string_view line);

// ---------------------------------------------------------------- directory search
// What a search tells of each entry: everything, or the name and the directory and hidden
// bits only (no read-only bit, date, time or size: the entries come from the folder's cached
// listing without a look at each file; find_details adds the rest for one entry).
enum class FindDetail { full, names };

// The disk transfer area of a search (DOS 4Eh / 4Fh): the entry found, and the state of the
// search, which keeps the folder's listing alive until the search ends.
struct FindData {
    uint8 attributes = 0;
    uint16_t time = 0, date = 0; // packed DOS words
    uint32_t size = 0;           // bytes; 4 GiB - 1 for larger files
    char name[13] = {};          // "NAME.EXT", NUL-terminated
    // Search state.
    std::shared_ptr<const struct Listing> listing;
    std::shared_ptr<const struct OpenFolder> folder; // the folder searched, held open
    std::string folder_host; // host path of the folder searched
    int drive = 0;
    bool root = false;     // the folder is a drive's root: no "." and ".."
    int next = 0;          // position: -2 ".", -1 "..", 0.. entries
    int current = -3;      // the entry found last, counted as next is; -3 none
    char pattern[11] = {}; // blank-padded name and extension fields
    uint16_t mask = 0;
    FindDetail detail = FindDetail::full;
};
// Find first: pattern = optional drive, folder, and a name pattern with ? and * (name and
// extension matched separately as 8- and 3-character fields). The mask works as DOS's: hidden,
// system and directory entries are returned only when their bits are in it. Returns 0 with
// the first entry in dta, or 2 (no entry matches), 3 (folder not found), 5, 15.
int16 find_first(std::string_view pattern, uint16_t mask, FindData& dta,
                 FindDetail detail = FindDetail::full);
// Find next: 0 with the next entry, or 18 (no more files).
int16 find_next(FindData& dta);
// The read-only bit, date, time and size of the entry found last by a search for names, as a
// full search gives them: 0, or 2 when the entry is gone (or is no longer what the search saw)
// or no entry was found. Taken from the file opened last in the searched folder when that was
// this entry (a scan opens each file it finds), else looked up.
int16 find_details(FindData& dta);

// The host side of the entry found last by a search (not "." or ".."): its host name in the
// searched folder and, for a symbolic link, the real path it leads to (else empty). False when
// no such entry was found.
bool found_host_entry(const FindData& dta, std::string& host_name, std::string& link_target);

// ---------------------------------------------------------------- names and dates
// A valid DOS 8.3 name (any letter case): 1..8 characters, optionally "." and 1..3 more, none
// of them a blank, a dot, a control character, a byte above 127 or one of "*+,/:;<=>?[\]|.
bool valid_name(std::string_view name);
// The DOS names of one folder's host names, in the same order (the alias rules above).
void dos_names(const std::string* host_names, std::size_t count, std::string* out);
// Host seconds since 1970 to DOS packed date and time (local time; clamped to 1980-01-01
// 0:00:00 .. 2107-12-31 23:59:58).
void pack_time(int64_t seconds, uint16_t& date, uint16_t& time);

// ---------------------------------------------------------------- host paths
// The host path of an existing DOS path. 0, or 2, 3, 5, 15.
int16 host_path(std::string_view dos_path, std::string& host);
// What an existing DOS path leads to, the same for every path that reaches it (through
// symbolic links too), so that a walk can visit each real folder once.
struct EntryId {
    uint64_t device = 0, inode = 0;
    bool operator<(const EntryId& o) const {
        return device != o.device ? device < o.device : inode < o.inode;
    }
};
// 0, or 2, 3, 5, 15.
int16 entry_identity(std::string_view dos_path, EntryId& id);
// The DOS form ("X:\NAME\SUB") of an existing host folder or file, through the drive that
// holds it (the most specific one). False when no drive holds it.
bool dos_path_of(std::string_view host, std::string& dos_path);

// ---------------------------------------------------------------- folders of the program
// The DOS form, with a trailing backslash, of an existing host folder given by its real path:
// through the drive that holds it (never a spare one) when that form has at most 100
// characters; else through a spare drive letter, the last free one from Z: down, which holds
// that folder from now on (until reset()). Empty when no letter is left.
std::string attach_folder(const std::string& host);

} // namespace plat::dos
