// FINDFILE, UNPACKDT and PACKDT.
#include "geos/findfile.h"

#include <cstring>
#include <string>

#include "common/fixed_text.h"
#include "platform/dosfs.h"

namespace {
// The search record kept between calls (the DOS disk transfer area).
plat::dos::FindData search;
} // namespace

namespace {
void take_details(DirEntry& entry) {
    UNPACKDT(search.time, search.date, entry.hour, entry.minute, entry.second, entry.day,
             entry.month, entry.year);
    entry.attributes = search.attributes;
    entry.size = static_cast<int32>(search.size);
    entry.is_directory = (search.attributes & 0x10) != 0;
}
} // namespace

void FINDFILE(bool& first, bool& done, DirEntry& entry, std::string_view pattern,
              plat::dos::FindDetail detail) {
    entry.name.blank();
    // Blanked beforehand so that bytes the search leaves unwritten cannot keep the tail of a
    // longer, earlier name.
    std::memset(search.name, ' ', 12);
    int16 error;
    if (first) {
        // The cut at the NUL comes before the trim, so blanks standing in front of the NUL are
        // dropped too.
        std::size_t nul = pattern.find('\0');
        if (nul != std::string_view::npos) pattern = pattern.substr(0, nul);
        pattern = trim_right(pattern);
        error = plat::dos::find_first(pattern, 0x1fff, search, detail);
    } else {
        error = plat::dos::find_next(search);
    }
    // Any nonzero code ends the search, not just the end of the entries; first keeps its value.
    if (error != 0) {
        done = true;
        return;
    }
    first = false;
    done = false;
    for (int k = 0; k < 12; ++k) {
        char c = search.name[k];
        if (c == '\0') c = ' ';
        // Only a to z are raised; other bytes, accented letters included, pass unchanged.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        entry.name[k] = c;
    }
    take_details(entry);
}

// Reads the shared search record, so call it before the next FINDFILE; on false the entry is
// untouched.
bool find_file_details(DirEntry& entry) {
    if (plat::dos::find_details(search) != 0) return false;
    take_details(entry);
    return true;
}

void UNPACKDT(uint16_t time, uint16_t date, int16& hour, int16& minute, int16& second, int16& day,
              int16& month, int16& year) {
    // Seconds are stored halved: 27709 unpacks to 13:33:58, its low five bits being 29.
    second = static_cast<int16>((time & 0x1f) * 2);
    minute = static_cast<int16>((time & 0x7e0) / 32);
    hour = static_cast<int16>((time & 0xf800u) / 2048);
    day = static_cast<int16>(date & 0x1f);
    month = static_cast<int16>((date & 0x1e0) / 32);
    // Seven bits counted from 1980 give 80 to 207.
    year = static_cast<int16>((date & 0xfe00u) / 512 + 80);
}

void PACKDT(int16 hour, int16 minute, int16 second, int16 day, int16 month, int16 year,
            uint16_t& time, uint16_t& date) {
    time = static_cast<uint16_t>(hour * 2048 | minute * 32 | second / 2);
    // Fields are not masked, so each must be in range or it spills into its neighbour; 15 March
    // 2024 (year 124) gives 22528 + 96 + 15 = 22639.
    date = static_cast<uint16_t>((year - 80) * 512 | month * 32 | day);
}
