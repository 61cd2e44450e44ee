// The directory search and the DOS date and time words: FINDFILE, UNPACKDT,
// PACKDT.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/fixed_text.h"
#include "common/status.h"
#include "platform/dosfs.h"

// One directory entry as FINDFILE returns it.
struct DirEntry {
    Text<12> name;     // the DOS 8.3 name (name, dot, extension), upper case, blank-padded
    bool is_directory; // attribute bit 10h
    int16 attributes;  // 01h read-only, 02h hidden, 04h system, 10h directory, 20h archive
    int32 size;        // bytes
    int16 hour, minute, second, day, month, year; // UNPACKDT of the entry's time and date
};

// One step of a directory search. first true: a new search for the pattern (path plus
// wildcards, trailing blanks ignored); first false: the next entry of the running search.
// After a step that found an entry, first and done are false; when there is no further
// entry, done is true, the entry's name is blank and its other fields are unchanged. Hidden,
// system and directory entries are returned too. One search at a time.
// With FindDetail::names a new search gives the name and the directory and hidden bits of
// each entry only (no look at each file: fast in large folders); find_file_details then adds
// the rest for the entry found last.
void FINDFILE(bool& first, bool& done, DirEntry& entry, std::string_view pattern,
              plat::dos::FindDetail detail = plat::dos::FindDetail::full);
template <std::size_t N>
void FINDFILE(bool& first, bool& done, DirEntry& entry, const Text<N>& pattern,
              plat::dos::FindDetail detail = plat::dos::FindDetail::full) {
    FINDFILE(first, done, entry, pattern.view(), detail);
}
// The attributes, size, date and time of the entry FINDFILE found last, as a full search gives
// them: false when the entry is gone.
bool find_file_details(DirEntry& entry);

// DOS time and date words to hour, minute, second, day, month and year - 1900.
void UNPACKDT(uint16_t time, uint16_t date, int16& hour, int16& minute, int16& second, int16& day,
              int16& month, int16& year);
// The reverse (year counted from 1900; odd seconds become even).
void PACKDT(int16 hour, int16 minute, int16 second, int16 day, int16 month, int16 year,
            uint16_t& time, uint16_t& date);
