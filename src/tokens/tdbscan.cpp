// The scan of a token database file and the steps around it that reading and renaming share.
#include "tokens/tdbscan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/cp437.h"
#include "common/icon_id.h"
#include "geos/findfile.h"
#include "tokens/geospath.h"
#include "ui/boxes.h"
#include "ui/helpfile.h"
#include "ui/lineinput.h"
#include "ui/toolkit.h"

namespace files = plat::files;

namespace {

// Steps a 258-byte window through a token database, read from disk or already in memory, and tests
// places in it for icon entries. Opening loads the first block and puts record 1 in the window;
// each TDB_NEXT then carries two bytes over, has load_block fetch a block when needed and has
// take_record copy one record out of it. tdb_window_of and tdb_window_entry work on plain bytes
// without a TdbScan. The locating text, progress box and scan title share one screen row, and
// file-level variables remember which columns they fill so that the next one can clear them. The
// rest loads whole files and builds message texts.
constexpr int32 block_bytes = tdb_block_records * tdb_record_length;

// Loads the block that holds the record; 0, or the code of a read error.
int16 load_block(TdbScan& scan, int32 record) {
    // Records and blocks both count from 1. Record 256 gives block 1 with first record 1; record
    // 257 gives block 2 with first record 257.
    const int32 block = (record - 1) / tdb_block_records + 1;
    const int32 first = (block - 1) * tdb_block_records + 1;
    if (scan.block_first == first) return status::ok;
    // Marked as not loaded until the new bytes are in place, so a failed read cannot leave old
    // bytes under a valid block_first.
    scan.block_first = 0;
    const uint64_t start = static_cast<uint64_t>(first - 1) * tdb_record_length;
    if (scan.in_memory) {
        // A start at or past the end gives 0 bytes instead of an unsigned difference that wraps
        // round, and the block is then all zeros.
        const uint64_t bytes =
            scan.size > start ? std::min<uint64_t>(scan.size - start, block_bytes) : 0;
        std::memcpy(scan.block, scan.bytes.data() + start, static_cast<std::size_t>(bytes));
        std::memset(scan.block + bytes, 0, static_cast<std::size_t>(block_bytes - bytes));
        scan.block_first = first;
        // Rounded up so that a partial last record counts: 300 bytes give (300 + 255) / 256 = 2
        // records.
        scan.block_count = static_cast<int32>((bytes + tdb_record_length - 1) / tdb_record_length);
        return status::ok;
    }
    std::memset(scan.block, 0, sizeof scan.block);
    const int16 e = files::read_record(scan.blocks, block, scan.block);
    // The end of the file inside the block leaves the part read, zeros behind it.
    if (e > 0) return e;
    // The length comes from scan.size, not from the read, so whatever the read left behind the end
    // of the file is overwritten with zeros.
    const uint64_t left = scan.size > start ? scan.size - start : 0;
    const uint64_t bytes = std::min<uint64_t>(left, block_bytes);
    std::memset(scan.block + bytes, 0, static_cast<std::size_t>(block_bytes - bytes));
    scan.block_first = first;
    scan.block_count = static_cast<int32>((bytes + tdb_record_length - 1) / tdb_record_length);
    return status::ok;
}

// Bytes of the record present in the file.
int32 present_bytes(const TdbScan& scan, int32 record) {
    const uint64_t start = static_cast<uint64_t>(record - 1) * tdb_record_length;
    if (scan.size <= start) return 0;
    return static_cast<int32>(std::min<uint64_t>(scan.size - start, tdb_record_length));
}

// Puts the record from the loaded block into window positions 3..258.
void take_record(TdbScan& scan, int32 record) {
    // The record must lie in the loaded block, so load_block has to succeed for the same record
    // first. Record 258 in the block starting at 257 is taken from byte 256.
    const std::size_t at = static_cast<std::size_t>(record - scan.block_first) * tdb_record_length;
    std::memcpy(scan.window + 2, scan.block + at, tdb_record_length);
    scan.record = record;
    scan.present = present_bytes(scan, record);
}

} // namespace

int16 TDB_OPEN(TdbScan& scan, std::string_view path) {
    // Closing first lets one TdbScan be used for several files in turn, and drops any bytes left
    // from tdb_open_bytes.
    TDB_CLOS(scan);
    scan.path.assign(path);
    scan.size = 0;
    scan.record = 0;
    scan.present = 0;
    scan.block_first = scan.block_count = 0;
    std::memset(scan.window, 0, sizeof scan.window);
    int16 e = files::open_existing(scan.blocks, path, block_bytes, files::read_only);
    if (e != 0) return e;
    e = files::file_size(path, scan.size);
    // An empty file still opens: its block is all zeros and present is 0, and the first TDB_NEXT
    // reports the end.
    if (e == 0) e = load_block(scan, 1);
    if (e != 0) {
        TDB_CLOS(scan);
        return e;
    }
    // Record 1 only gives the window its first two bytes.
    take_record(scan, 1);
    return status::ok;
}

int16 tdb_open_bytes(TdbScan& scan, std::string_view path, std::span<const uint8> bytes) {
    TDB_CLOS(scan);
    scan.path.assign(path);
    // Only the span is kept, not a copy. TDB_CLOS drops it again.
    scan.bytes = bytes;
    scan.in_memory = true;
    scan.size = static_cast<uint32_t>(bytes.size());
    scan.record = 0;
    scan.present = 0;
    scan.block_first = scan.block_count = 0;
    std::memset(scan.window, 0, sizeof scan.window);
    // The status can be ignored because the in-memory branch of load_block has no failing path.
    load_block(scan, 1);
    take_record(scan, 1);
    return status::ok;
}

int16 TDB_NEXT(TdbScan& scan) {
    // After TDB_CLOS both conditions hold, for a scan in memory too, since closing clears
    // in_memory.
    if (!scan.in_memory && !files::is_open(scan.blocks)) return status::not_open;
    // Opening leaves scan.record at 1, so the first call moves to record 2, the first one with two
    // bytes before it.
    const int32 next = scan.record + 1;
    if (present_bytes(scan, next) == 0) return status::end_of_file;
    // The last two bytes of the old record must be saved before take_record overwrites positions 3
    // to 258. If the load then fails, the record number and the rest of the window stay as they
    // were, so another call copies the same two bytes and tries the same record again.
    scan.window[0] = scan.window[tdb_window_length - 2];
    scan.window[1] = scan.window[tdb_window_length - 1];
    const int16 e = load_block(scan, next);
    if (e != 0) return e;
    take_record(scan, next);
    return status::ok;
}

void TDB_CLOS(TdbScan& scan) {
    files::close(scan.blocks);
    scan.bytes = {};
    scan.in_memory = false;
    scan.block_first = 0;
}

void TDB_CAND(const TdbScan& scan, int16 i, IconId& id, uint8& marker) {
    // There is no range check here: the ID and marker must fit in the window from position i on.
    // TDB_TAKE is the form that refuses a position outside 1 to 249.
    const std::span<const uint8> w(scan.window + (i - 1), icon_id_bytes + 1);
    id = icon_id_at(w, 0);
    marker = w[icon_id_bytes];
}

bool TDB_CHAR(uint8 c) {
    if (c >= 0x20 && c <= 0x7E) return c != '.';
    return c == 0x81 || c == 0x84 || c == 0x8E || c == 0x94 || c == 0x99 || c == 0x9A || c == 0xE1;
}

bool TDB_TAKE(const TdbScan& scan, int16 i, IconId& id) {
    return tdb_window_entry(scan.window, i, id);
}

bool tdb_window_entry(std::span<const uint8, tdb_window_length> window, int16 i, IconId& id) {
    // Only the range is checked, not the step of 8; keeping to positions 1, 9, 17 and so on is up
    // to the caller's loop.
    if (i < 1 || i > tdb_last_candidate) return false;
    // The marker first: most candidates fail on it, before their ID is taken.
    const uint8* w = window.data() + (i - 1);
    const uint8 marker = w[icon_id_bytes];
    if (marker != tdb_marker_a && marker != tdb_marker_b) return false;
    for (int k = 0; k < 4; ++k)
        if (!TDB_CHAR(w[k])) return false;
    id = icon_id_at(window, static_cast<std::size_t>(i - 1));
    return true;
}

bool tdb_window_of(std::span<const uint8> file, int32 record,
                   std::span<uint8, tdb_window_length> window) {
    // Record 1 has no two bytes before it, and start - 2 would wrap round below zero.
    if (record < 2) return false;
    const uint64_t start = static_cast<uint64_t>(record - 1) * tdb_record_length;
    if (file.size() <= start) return false;
    std::fill(window.begin(), window.end(), uint8{0});
    const uint64_t from = start - 2;
    // Record 2 of a 300-byte file has start 256, so bytes 254 to 299 are copied, 46 in all, and
    // the other 212 stay zero.
    const uint64_t end = std::min<uint64_t>(file.size(), start + tdb_record_length);
    std::memcpy(window.data(), file.data() + from, static_cast<std::size_t>(end - from));
    return true;
}

// ---------------------------------------------------------------------------- around the scan
namespace {

int16 scan_row() {
    // Counted from the bottom of the screen: 25 text rows give row 14.
    return static_cast<int16>(scr.text_rows - 11);
}

// What the locating step wrote, and where the progress box stands.
int16 found_first = 0, found_last = 0;
// Both stay 0 until TDB_PROG draws a box, which TDB_TITL takes as nothing to clear.
int16 box_first = 0, box_last = 0;

int32 size_of(std::string_view path) {
    bool first = true, done = false;
    DirEntry entry{};
    entry.size = 0;
    FINDFILE(first, done, entry, path);
    // A search that is done at its first call counts as size 0, and so does a negative size, so
    // the sums in TDB_FIND never go down.
    return done ? 0 : std::max<int32>(entry.size, 0);
}

void show_locating(int16 record, int16 color) {
    const Text<384> text = HLPREC(record);
    std::string_view line = text.sub(1, 132);
    line = trim_right(line);
    line = line.substr(0, std::min<std::size_t>(line.size(), scr.text_columns));
    // The old text has to go before found_first and found_last change, because they are the only
    // record of its columns. A blank new text therefore leaves the row empty and both at 0.
    TDB_UNFD();
    const int16 n = static_cast<int16>(line.size());
    if (n == 0) return;
    // Columns count from 1: 20 characters on 80 columns stand in columns 31 to 50.
    found_first = static_cast<int16>((scr.text_columns - n) / 2 + 1);
    found_last = static_cast<int16>(found_first + n - 1);
    PUTTEXT(scan_row(), found_first, color, line);
}

std::string number6(int value) {
    char number[16];
    std::snprintf(number, sizeof number, "%6d", value);
    return number;
}

} // namespace

void TDB_FIND(int32& blocks, int32& estimate) {
    LOCALTDB(strs.geoworks_path, strs.local_tdb_path);
    show_locating(116, scr.text_highlight_color);
    int32 size = size_of(strs.local_tdb_path.trim());
    // Whole records only. A file of 51200 bytes adds 200 records and an estimate of 51 icons; each
    // file is rounded down by itself before the sums.
    blocks = size / tdb_record_length;
    estimate = static_cast<int32>(size / 1000.0);
    if (!opt.use_shared_tdb) return;
    show_locating(117, scr.text_foreground_color);
    int16 status = 0;
    GET_STDB(strs.geoworks_path, strs.shared_tdb_path, status);
    if (status != 0) {
        // The saved copy is cleared too, so both settings agree that no shared file is used. The
        // outputs then cover the local file alone.
        opt.use_shared_tdb = opt.use_shared_tdb_saved = false;
        return;
    }
    size = size_of(strs.shared_tdb_path.trim());
    blocks += size / tdb_record_length;
    estimate += static_cast<int32>(size / 1000.0);
}

void TDB_UNFD() {
    // Zero columns mean that nothing is shown, so a repeated call draws nothing.
    if (found_first > 0 && found_last >= found_first)
        FILL_BOX(scan_row(), scan_row(), found_first, found_last, 0, 0, scr.text_background_color);
    found_first = found_last = 0;
}

void TDB_PROG(std::string_view title, int32 current, int32 total, double& fraction) {
    constexpr int16 bar_width = 42;
    // The box goes as wide as it was drawn, whatever title the scan has come to.
    static Text<132> drawn_title;
    // TDB_TITL may have put another title in the row since the box was drawn; erasing with the
    // first title covers the width that was drawn.
    if (current == progress_erase) title = drawn_title.trim();
    if (current == progress_draw) {
        drawn_title.assign(title);
        // The locating text stands in the same row and is removed before the box takes it over.
        TDB_UNFD();
        const std::size_t n = trim_right(title).size();
        // At least as wide as the bar: a title of 30 characters gives 42 columns, one of 50 gives
        // 50. On 80 columns a width of 42 puts the box in columns 19 to 60.
        const int16 w = std::max<int16>(bar_width, static_cast<int16>(n));
        box_first = static_cast<int16>((scr.text_columns - w) / 2);
        box_last = static_cast<int16>(box_first + w - 1);
        fraction = 0.0;
    }
    PROGRESS(scan_row(), title, scr.text_highlight_color, scr.top_left_line_color, bar_width,
             current, total, fraction);
}

void TDB_TITL(std::string_view title) {
    title = trim_right(title);
    const std::size_t n = title.size();
    // Clears the full drawn width first, so that a shorter title leaves no letters of a longer one
    // beside it. drawn_title is not changed.
    if (box_last >= box_first && box_first > 0)
        FILL_BOX(scan_row(), scan_row(), box_first, box_last, 0, 0, scr.text_background_color);
    PUTTEXT(scan_row(), static_cast<int16>((scr.text_columns - static_cast<int>(n)) / 2 + 1),
            scr.text_foreground_color, title);
}

void TDB_OERR(std::string_view title, int16 code, int16& result) {
    const bool german = in_german();
    std::string text;
    if (code == status::not_found) {
        text = std::string(trim_right(title)) +
               (german ? ": Datei nicht gefunden (Pfad OK?)" : ": File not found. (Path OK?)");
        result = 1;
    } else {
        Text<45> full;
        full.assign(title);
        // number6 pads to six places, so code 53 reads "Error", four blanks, "53", a blank and the
        // title.
        text = std::string(german ? "Fehler" : "Error") + number6(code) +
               (german ? " beim " : " ") + std::string(full.view());
    }
    Text<132> line[1];
    line[0].assign(text);
    OKBOX(static_cast<int16>(scr.text_rows / 2 - 1),
          static_cast<int16>((scr.text_columns - static_cast<int>(line[0].trimmed())) / 2), 1, line,
          0);
}

void TDB_IOER(int16 code) {
    DLINE(27, 27, scr.text_foreground_color, 3.0, "IOERR =" + number6(code));
}

Text<45> tdb_text45(int16 record) {
    const Text<384> text = HLPREC(record);
    Text<45> out;
    out.assign(text.sub(1, 45));
    return out;
}

int16 tdb_load_file(std::string_view path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    constexpr int32 chunk = 1 << 16;
    files::File f;
    int16 e = files::open_existing(f, path, chunk, files::read_only);
    if (e != 0) return e;
    uint32_t size = 0;
    e = files::file_size(path, size);
    // Checked before the resize, so an oversized file costs no memory.
    if (e == 0 && size > tdb_load_limit) e = status::file_too_large;
    if (e == 0) {
        // Whole chunks straight into place, the last one through a buffer of a chunk.
        bytes.resize(size);
        std::vector<uint8_t> block;
        // An empty file never enters the loop and gives status 0 with no bytes, so callers must
        // tell failure by the status and not by emptiness.
        for (int32 n = 1; static_cast<uint64_t>(n - 1) * chunk < size; ++n) {
            const std::size_t at = static_cast<std::size_t>(n - 1) * chunk;
            const bool whole = size - at >= static_cast<std::size_t>(chunk);
            // A read fills a whole chunk, which would run past the end of the vector for the last
            // part. With 150000 bytes, chunks 1 and 2 go straight in and the remaining 18928 pass
            // through the buffer.
            if (!whole) block.assign(chunk, 0);
            const int16 r = files::read_record(f, n, whole ? bytes.data() + at : block.data());
            if (!whole) std::memcpy(bytes.data() + at, block.data(), size - at);
            // Only positive codes are errors; a negative one is the end of the file inside the
            // last chunk.
            if (r > 0) {
                e = r;
                break;
            }
        }
    }
    files::close(f);
    if (e != 0) bytes.clear();
    return e;
}

std::string tdb_text(int16 n) {
    return std::string(trim_right(HLPREC(n).sub(1, help_text_length)));
}

void tdb_message(const std::vector<std::string>& lines, int16 beep) {
    Text<132> box[8];
    std::string joined;
    int16 n = 0, width = 0;
    for (const std::string& l : lines) {
        joined += (joined.empty() ? "" : " ") + l;
        // The box holds eight lines. Later ones are left out of it but are still joined for
        // standard error, hence continue and not break.
        if (n == 8) continue;
        box[n].assign(std::string_view(l).substr(0, 76));
        width = std::max<int16>(width, static_cast<int16>(box[n].trimmed()));
        ++n;
    }
    // The texts are in code page 437 and are converted for standard error; the box gets the
    // original bytes.
    std::fprintf(stderr, "glypher: %s\n", cp437::to_utf8(joined).c_str());
    OKBOX(static_cast<int16>(scr.text_rows / 2 - 1),
          static_cast<int16>((scr.text_columns - width) / 2), n, box, beep);
}

std::string tdb_path_text(std::string_view path) {
    path = trim_right(path);
    if (path.size() <= 76) return std::string(path);
    // 2 + 2 + 72 makes exactly 76. A path of 100 characters loses its characters 3 to 28 and keeps
    // the file name end.
    return std::string(path.substr(0, 2)) + ".." + std::string(path.substr(path.size() - 72));
}

bool tdb_listed_token(const IconId& id) {
    // Looks at the token alone; unlike tdb_window_entry it needs no marker byte.
    for (const char c : id.token)
        if (!TDB_CHAR(static_cast<uint8>(c))) return false;
    return true;
}
