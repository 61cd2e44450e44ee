// Reading the help and text file GLYPHER4.HLP (HLPREC, HLPCHECK, HLPCLOSE).
// The help text box GY_HELP0 is in helpbox.cpp.
#include "ui/helpfile.h"

#include <cstdio>
#include <cstring>

#include "common/records.h"
#include "platform/files.h"
#include "ui/toolkit.h"

namespace {

// The file unit of the help file: open from the first successful fetch to HLPCLOSE.
plat::files::File help_unit;

// Opens the file when it is not open yet; true when it is open.
bool ensure_open() {
    if (opt.help_open && plat::files::is_open(help_unit)) return true;
    opt.help_open = false;
    Text<132> name;
    help_file_name(name);
    if (plat::files::open_existing(help_unit, name.trim(), help_record_length,
                                   plat::files::read_only) == 0)
        opt.help_open = true;
    return opt.help_open;
}

// Reads record k into buffer (384 bytes); the status of the file services (0, -1 at the end of
// the file, or a positive code). The buffer is changed only by a successful read.
int16 read_help_record(int32 k, char* buffer) {
    char record[help_record_length];
    int16 status = plat::files::read_record(help_unit, k, record);
    if (status == 0) std::memcpy(buffer, record, help_record_length);
    return status;
}

} // namespace

void help_file_name(Text<132>& name) {
    int length = scr.program_dir_length;
    if (length < 0) length = 0;
    if (length > static_cast<int>(Text<120>::size)) length = Text<120>::size;
    name.blank();
    name.put(1, mtext.program_dir.view().substr(0, static_cast<std::size_t>(length)));
    std::size_t end = static_cast<std::size_t>(length);
    if (end > 0 && name[end - 1] != '\\') name.put(++end, "\\");
    name.put(end + 1, "GLYPHER4.HLP");
}

namespace {
// A file that failed the check: its texts are not shown.
bool rejected = false;
} // namespace

Text<384> HLPREC(int16 n) {
    Text<384> result;
    if (rejected || !ensure_open()) {
        // The open is tried again on the next fetch.
        result.assign(help_damaged_text);
        return result;
    }
    result.blank();
    // A number below 1 names no text (its record would be the header); blanks.
    if (n < 1) return result;
    int language = in_german() ? lang_german : lang_english;
    char record[help_record_length];
    if (n <= help_last_page) {
        // The page is the whole record.
        if (read_help_record(2 * (n - 1) + language + 2, record) == 0)
            result.assign(std::string_view(record, help_record_length));
    } else {
        // The language's half, then 192 blanks. Beyond the end of the file: blanks.
        if (read_help_record(n + 11, record) == 0)
            result.put(
                1, std::string_view(record + (language - 1) * help_text_length, help_text_length));
    }
    return result;
}

bool HLPCHECK() {
    // Fetch help page 1; this opens the file.
    HLPREC(1);
    if (!opt.help_open) return false;
    // The stored value: bytes 367..374 of record 1.
    char buffer[help_record_length];
    if (read_help_record(1, buffer) != 0) return false;
    char stored[8];
    std::memcpy(stored, buffer + 366, 8);
    // Records 3 to the last, each up to its last non-blank byte; the read past the end
    // leaves the last record in the buffer, which is added once more.
    uint32_t sum = 0;
    int32 k = 2;
    int16 status;
    do {
        ++k;
        status = read_help_record(k, buffer);
        int n = help_record_length;
        while (n > 0 && buffer[n - 1] == ' ') --n;
        for (int i = 0; i < n; ++i) sum += static_cast<unsigned char>(buffer[i]);
    } while (status == 0);
    // Eight upper-case hexadecimal digits with leading zeros.
    char computed[9];
    std::snprintf(computed, sizeof computed, "%08X", static_cast<unsigned>(sum));
    return std::memcmp(computed, stored, 8) == 0;
}

void HLPREJECT() {
    HLPCLOSE();
    rejected = true;
}

void HLPCLOSE() {
    plat::files::close(help_unit);
    opt.help_open = false;
}
