// The pattern scan of a token database file, for a file whose structure does not read
// (tokens/tdbstruct.h reads the others), and the steps around it that reading and renaming
// share. The scan only reads: nothing is ever written where it finds a pattern.
//
// A token database is looked at as 256-byte records. The scan window of record r (r = 2, 3, ...)
// is the last 2 bytes of record r - 1 followed by the 256 bytes of record r; its 32 candidates
// start at window positions 1, 9, ..., 249 (file offsets 254 + 8k): 4 token bytes, the
// manufacturer ID (little-endian), and a marker byte that must be 38h or 68h. Record 1 only
// supplies the first two bytes of the window of record 2.
//
// A scan goes:
//     TdbScan scan;                              // zero, closed
//     int16 e = TDB_OPEN(scan, path);            // 0, or the file-layer code of the open
//     while ((e = TDB_NEXT(scan)) == 0) {        // scan.record is r, scan.window its window
//         for (int16 i = 1; i <= tdb_last_candidate; i += tdb_candidate_step) ...
//     }
//     TDB_CLOS(scan);                            // e: -1 the end, > 0 a read error
//
// The file is read in large blocks; the window still moves one record at a time. The last
// record of a file whose length is not a multiple of 256 is scanned with zero bytes in place
// of the missing ones (a zero byte is neither a marker nor a token character), so an entry is
// found when all of its 7 bytes are in the file.
//
// The steps that read mode and rename mode have in common live here as well:
// locating the files (TDB_FIND), the progress box (TDB_PROG), the title line of the shared file
// (TDB_TITL) and the messages of a failed open (TDB_OERR) and of a read or write error
// (TDB_IOER).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "common/status.h"
#include "platform/files.h"

constexpr int tdb_record_length = 256;
constexpr int tdb_window_length = 258;
constexpr int16 tdb_last_candidate = 249, tdb_candidate_step = 8;
constexpr uint8 tdb_marker_a = 0x38, tdb_marker_b = 0x68;
// The file is read in blocks of this many records.
constexpr int tdb_block_records = 256;

struct TdbScan {
    plat::files::File blocks;     // reads, tdb_block_records records at a time
    std::span<const uint8> bytes; // or the file's bytes, already in memory (tdb_open_bytes)
    bool in_memory = false;
    std::string path;
    uint32_t size;                   // bytes of the file when it was opened
    int32 record;                    // the record in window[2..257] (0 before the first TDB_NEXT)
    int32 present;                   // bytes of that record in the file (256, or fewer at the end)
    uint8 window[tdb_window_length]; // window position p (1-based) is window[p - 1]
    int32 block_first;               // the first record in block, 0 when none is loaded
    int32 block_count;               // records in block (the last one may be partial)
    uint8 block[tdb_block_records * tdb_record_length];
};

// Opens the database for reading and takes record 1. Status 0 or the file-layer code of the
// open (6416 when the file does not exist).
int16 TDB_OPEN(TdbScan& scan, std::string_view path);
// The same scan over the bytes of a file already read (they must outlive the scan): no file is
// opened, so the status is 0.
int16 tdb_open_bytes(TdbScan& scan, std::string_view path, std::span<const uint8> bytes);
// Moves the window to the next record. 0: scan.record and scan.window hold it; -1: the file
// has no further record; > 0: a read error (file-layer code).
int16 TDB_NEXT(TdbScan& scan);
void TDB_CLOS(TdbScan& scan);

// Candidate i (window position 1, 9, ..., 249): its ID and its marker byte.
void TDB_CAND(const TdbScan& scan, int16 i, IconId& id, uint8& marker);
// A token character: 20h..7Eh except ".", or one of the letters ü ä Ä ö Ö Ü ß (code page 437).
bool TDB_CHAR(uint8 c);
// The list shows an icon only when each of its four token characters is one (the null icon,
// always the first of the list, aside).
bool tdb_listed_token(const IconId& id);
// Candidate i is an icon entry: marker 38h or 68h and four token characters.
bool TDB_TAKE(const TdbScan& scan, int16 i, IconId& id);

// The same on bytes in memory: the window of record r (r >= 2) of a database whose bytes are
// `file`, zero bytes for those past its end; false (window untouched) when record r has no byte
// in the file.
bool tdb_window_of(std::span<const uint8> file, int32 record,
                   std::span<uint8, tdb_window_length> window);
// Candidate i (1, 9, ..., 249) of a window is an icon entry; its ID in id (untouched when not).
bool tdb_window_entry(std::span<const uint8, tdb_window_length> window, int16 i, IconId& id);

// Locating the files: local_tdb_path from the GeoWorks path (text 116 shown centred in row
// text_rows - 11 meanwhile) and, when use_shared_tdb is on, shared_tdb_path from GEOS.INI (text
// 117 shown instead). When GEOS.INI names no shared database, use_shared_tdb and its saved copy
// are switched off. Out: the records of both files (their sizes div 256) and the icon estimate
// (about one icon per 1000 bytes).
void TDB_FIND(int32& blocks, int32& estimate);
// Removes what TDB_FIND wrote in the locating row.
void TDB_UNFD();

// The progress box of the scans: row text_rows - 11, a bar of 42 columns. current is a record
// count, or progress_draw / progress_erase. fraction: the caller's, 0 when the box is drawn.
void TDB_PROG(std::string_view title, int32 current, int32 total, double& fraction);
// The title of the shared file's scan, centred in the progress box's title row.
void TDB_TITL(std::string_view title);

// The message box of a failed open of the scan with this title: 6416 "<title>: File not
// found. (Path OK?)" and result 1; another code "Error <code> <title>" (result unchanged).
void TDB_OERR(std::string_view title, int16 code, int16& result);
// A read or write error: "IOERR =" and the code, shown for 3 seconds in row 27.
void TDB_IOER(int16 code);

// Texts of the help file as the scans use them: 45 characters (status line, titles).
Text<45> tdb_text45(int16 record);

// The whole file, for the structure reader: 0, the file-layer code of the open or a read, or
// status::file_too_large for a file beyond tdb_load_limit (which only the scan reads).
constexpr uint32_t tdb_load_limit = 64u << 20;
int16 tdb_load_file(std::string_view path, std::vector<uint8_t>& bytes);

// Help-file text n in the current language, trailing blanks removed.
std::string tdb_text(int16 n);
// A message of the token database commands: an OK box of these lines (each cut to 76
// characters), centred, with its top row near the middle of the screen; the lines also go to
// standard error, joined by blanks, after "glypher: ".
void tdb_message(const std::vector<std::string>& lines, int16 beep = 0);
// A path for a line of a message box: as it is while it has at most 76 characters, else its
// first two characters, "..", and its last 72.
std::string tdb_path_text(std::string_view path);
