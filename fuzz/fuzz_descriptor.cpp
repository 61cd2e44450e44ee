// The folder descriptor: a descriptor's header for any long name, version text, notes, date and
// time is a GEOS header that the reader takes back with the name, the picture folder's token
// (or none) and the version numbers of the text.
#include <cstring>
#include <string>
#include <string_view>

#include "common/records.h"
#include "fuzz_check.h"
#include "geos/dirname.h"
#include "geos/geosfile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GEOSINIT();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 18) return 0;
    Text<12> long_name;
    long_name.assign(std::string_view(reinterpret_cast<const char*>(data), 12));
    const bool picture = data[12] & 1;
    const auto date = static_cast<std::uint16_t>(data[13] | data[14] << 8);
    const auto time = static_cast<std::uint16_t>(data[15] | data[16] << 8);
    const std::size_t version_length = std::min<std::size_t>(data[17] % 5, size - 18);
    const std::string_view version(reinterpret_cast<const char*>(data + 18), version_length);
    const std::string_view notes(reinterpret_cast<const char*>(data + 18 + version_length),
                                 size - 18 - version_length);
    int16 major = -1, minor = -1;
    VERSNUM(version, major, minor);
    // The program's version text is short ("4.10"): its numbers are small and never negative.
    FUZZ_CHECK(major >= 0 && minor >= 0 && major <= 9999 && minor <= 9999);

    std::uint8_t header[geos_header::size];
    std::memset(header, 0xA5, sizeof header);
    descriptor_header(long_name, major, minor, picture, notes, date, time, header);
    IconId token{};
    Text<32> read_name;
    FUZZ_CHECK(read_geos_header(header, token, read_name) == 0);
    if (picture)
        FUZZ_CHECK(std::memcmp(token.token, "fPIX", 4) == 0 && token.manufacturer == 255);
    else
        FUZZ_CHECK(std::memcmp(token.token, "\0\0\0\0", 4) == 0 && token.manufacturer == 0);
    // The name up to its first NUL, translated; nothing after the name's trimmed length.
    const std::size_t n = long_name.trimmed();
    for (std::size_t i = 0; i < n; ++i) {
        if (long_name[i] == '\0') break;
        char c = long_name[i];
        GEOS2PC(&c, 1);
        FUZZ_CHECK(read_name[i] == c);
    }
    for (std::size_t i = n; i < read_name.size; ++i) FUZZ_CHECK(read_name[i] == '\0');
    FUZZ_CHECK((header[geos_header::release] | header[geos_header::release + 1] << 8) ==
               static_cast<std::uint16_t>(major));
    FUZZ_CHECK((header[geos_header::created_date] | header[geos_header::created_date + 1] << 8) ==
               date);
    FUZZ_CHECK((header[geos_header::created_time] | header[geos_header::created_time + 1] << 8) ==
               time);
    const std::size_t note_bytes = std::min<std::size_t>(notes.size(), picture ? 95 : 94);
    FUZZ_CHECK(std::memcmp(header + geos_header::notes, notes.data(), note_bytes) == 0);
    for (std::size_t i = note_bytes; i < geos_header::notes_length; ++i)
        FUZZ_CHECK(header[geos_header::notes + i] == 0);
    return 0;
}
