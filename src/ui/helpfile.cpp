// Reading the help and text file GLYPHER4.HLP (HLPREC, HLPCHECK, HLPCLOSE).
// The help text box GY_HELP0 is in helpbox.cpp.
#include "ui/helpfile.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/records.h"
#include "platform/files.h"
#include "ui/toolkit.h"

namespace {

// The file unit of the help file: open from the first successful fetch to HLPCLOSE.
plat::files::File help_unit;
// Its bytes, read whole when it opens (a start fetches some 170 records); empty when that read
// failed, and the records are then read one by one.
std::vector<uint8> help_bytes;
constexpr std::size_t help_bytes_limit = 16u << 20;

// Opens the file when it is not open yet; true when it is open.
bool ensure_open() {
    if (opt.help_open && plat::files::is_open(help_unit)) return true;
    opt.help_open = false;
    Text<132> name;
    help_file_name(name);
    if (plat::files::open_existing(help_unit, name.trim(), help_record_length,
                                   plat::files::read_only) == 0) {
        opt.help_open = true;
        if (plat::files::read_bytes(help_unit, help_bytes_limit, help_bytes) != 0 ||
            help_bytes.size() >= help_bytes_limit)
            help_bytes.clear();
    }
    return opt.help_open;
}

// Reads record k into buffer (384 bytes); the status of the file services (0, -1 at the end of
// the file, or a positive code). The buffer is changed only by a successful read.
int16 read_help_record(int32 k, char* buffer) {
    if (!help_bytes.empty() && k >= 1) {
        const std::size_t at = static_cast<std::size_t>(k - 1) * help_record_length;
        if (at + help_record_length > help_bytes.size()) return status::end_of_file;
        std::memcpy(buffer, help_bytes.data() + at, help_record_length);
        return 0;
    }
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

int32 help_record_of(int16 n, int16 language) {
    if (n < 1) return 0;
    const int lang = language == lang_german ? lang_german : lang_english;
    return n <= help_last_page ? 2 * (n - 1) + lang + 2 : n + 11;
}

Text<384> help_text_of(int16 n, int16 language, std::span<const std::uint8_t, 384> record) {
    Text<384> result;
    result.blank();
    const char* bytes = reinterpret_cast<const char*>(record.data());
    if (n <= help_last_page) {
        // The page is the whole record.
        result.assign(std::string_view(bytes, help_record_length));
    } else {
        // The language's half, then 192 blanks.
        const int lang = language == lang_german ? lang_german : lang_english;
        result.put(1, std::string_view(bytes + (lang - 1) * help_text_length, help_text_length));
    }
    return result;
}

bool help_checksum_ok(std::span<const std::uint8_t> records) {
    const std::size_t count = records.size() / help_record_length;
    if (count < 1) return false;
    auto record = [&](std::size_t k) { return records.data() + (k - 1) * help_record_length; };
    // The stored value: bytes 367..374 of record 1.
    char stored[8];
    std::memcpy(stored, record(1) + 366, 8);
    // Records 3 to the last, each up to its last non-blank byte; the last record (or record 1
    // when there is none beyond record 2) is added once more, as the read past the end leaves it.
    auto add = [](uint32_t& sum, const std::uint8_t* r) {
        int n = help_record_length;
        while (n > 0 && r[n - 1] == ' ') --n;
        for (int i = 0; i < n; ++i) sum += r[i];
    };
    uint32_t sum = 0;
    for (std::size_t k = 3; k <= count; ++k) add(sum, record(k));
    add(sum, record(count >= 3 ? count : 1));
    // Eight upper-case hexadecimal digits with leading zeros.
    char computed[9];
    std::snprintf(computed, sizeof computed, "%08X", static_cast<unsigned>(sum));
    return std::memcmp(computed, stored, 8) == 0;
}

Text<384> HLPREC(int16 n) {
    Text<384> result;
    if (rejected || !ensure_open()) {
        // The open is tried again on the next fetch.
        result.assign(help_damaged_text);
        return result;
    }
    result.blank();
    // A number below 1 names no text (its record would be the header); blanks. Beyond the end
    // of the file: blanks.
    if (n < 1) return result;
    const int16 language = in_german() ? lang_german : lang_english;
    uint8 record[help_record_length];
    if (read_help_record(help_record_of(n, language), reinterpret_cast<char*>(record)) == 0)
        result = help_text_of(n, language, record);
    return result;
}

bool HLPCHECK() {
    // Fetching help page 1 opens the file.
    HLPREC(1);
    if (!opt.help_open) return false;
    // The records as far as they can be read.
    std::vector<uint8> records;
    uint8 record[help_record_length];
    for (int32 k = 1; read_help_record(k, reinterpret_cast<char*>(record)) == 0; ++k)
        records.insert(records.end(), record, record + help_record_length);
    return help_checksum_ok(records);
}

void HLPREJECT() {
    HLPCLOSE();
    rejected = true;
}

void HLPCLOSE() {
    plat::files::close(help_unit);
    help_bytes.clear();
    opt.help_open = false;
}
