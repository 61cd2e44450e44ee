// Status codes shared by all operations.
//
// 0 is success; negative values are the program's own outcomes; positive values are error
// codes of the file layer, shown to the user as numbers.
#pragma once

#include <cstdint>

using int16 = std::int16_t;
using int32 = std::int32_t;
using uint8 = std::uint8_t;

namespace status {
constexpr int16 ok = 0;
constexpr int16 end_of_file = -1;  // also "not found" and "nothing chosen"
constexpr int16 file_missing = -2;
constexpr int16 cancelled = -27;     // Esc
constexpr int16 bad_argument = -99;
constexpr int16 end_program = -987;  // request to end the program
constexpr int16 special = -999;      // a special choice; also an image larger than its buffer

// File-layer codes. Callers compare the first three.
constexpr int16 access_denied = 6413;  // passed over silently by the directory scan
constexpr int16 already_exists = 6415;
constexpr int16 not_found = 6416;      // also: path or drive not found
constexpr int16 invalid_name = 6401;   // not a DOS 8.3 name, or an empty name
constexpr int16 name_too_long = 6402;  // path text too long
constexpr int16 is_directory = 6403;   // a folder where a file was expected
constexpr int16 read_only_fs = 6404;   // read-only file system
constexpr int16 disk_full = 6405;      // no space left (or quota exceeded)
constexpr int16 io_error = 6406;       // input/output error, and any other host failure
constexpr int16 file_too_large = 6407; // beyond 4 GiB - 1, or beyond the host's limit
constexpr int16 too_many_open = 6408;  // no file handle left
constexpr int16 not_open = 6410;       // operation on a file that is not open
constexpr int16 bad_record = 6411;     // record number below 1, or bad record length
constexpr int16 file_busy = 6414;      // file busy (a running program, a locked file)
constexpr int16 not_writable = 6418;   // write to a file opened read-only
constexpr int16 file_changed = 6419;   // changed or replaced by another program since it was read

// The cause of a file-layer code in words, in English or German (code page 437), for the
// messages that show the number: "access denied" for 6413. Null for a code that is not one of
// the file layer's.
constexpr const char* cause(int16 code, bool german) {
    switch (code) {
    case invalid_name: return german ? "ung\x81ltiger Name" : "invalid name";
    case name_too_long: return german ? "Name zu lang" : "name too long";
    case is_directory: return german ? "ist ein Ordner" : "is a folder";
    case read_only_fs: return german ? "nur lesbares Laufwerk" : "read-only drive";
    case disk_full: return german ? "Datentr\x84ger voll" : "disk full";
    case io_error: return german ? "Ein-/Ausgabefehler" : "input/output error";
    case file_too_large: return german ? "Datei zu gro\xE1" : "file too large";
    case too_many_open: return german ? "zu viele offene Dateien" : "too many open files";
    case not_open: return german ? "Datei nicht offen" : "file not open";
    case bad_record: return german ? "falscher Satz" : "bad record";
    case access_denied: return german ? "Zugriff verweigert" : "access denied";
    case file_busy: return german ? "Datei belegt" : "file busy";
    case already_exists: return german ? "existiert schon" : "already exists";
    case not_found: return german ? "nicht gefunden" : "not found";
    case not_writable: return german ? "nicht beschreibbar" : "not writable";
    case file_changed: return german ? "Datei ge\x84ndert" : "file changed";
    default: return nullptr;
    }
}
} // namespace status

// DOS error codes of the directory services.
namespace dos_error {
constexpr int16 file_not_found = 2;
constexpr int16 path_not_found = 3;
constexpr int16 too_many_open = 4;
constexpr int16 access_denied = 5;
constexpr int16 invalid_drive = 15;
constexpr int16 no_more_files = 18;
} // namespace dos_error
