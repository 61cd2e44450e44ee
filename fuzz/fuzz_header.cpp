// The GEOS header: the reader takes any bytes (a GEOS header exactly when the signature and
// the first 66 bytes are there, its token and long name as the bytes say); the notes of the
// file information window stay within their lines; the icon change rewrites the token and at
// most the notes, and no other byte of the 256.
#include <algorithm>
#include <cstring>
#include <string>

#include "common/records.h"
#include "fuzz_check.h"
#include "geos/chgicon.h"
#include "geos/fileinfo.h"
#include "geos/geosfile.h"

namespace {
// A change note template of 100 bytes, as text 114 of the help file is one.
const char note_template[] = "Icon changed by Glypher v4.10:        from ????,????? to ????,????? "
                             "in 19??.                           ";
static_assert(sizeof note_template >= 101);

bool in_rewrite(int i) {
    return (i >= geos_header::token && i < geos_header::creator) ||
           (i >= geos_header::notes && i < geos_header::notes + geos_header::notes_length);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GEOSINIT();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr std::uint8_t signature[4] = {0xC7, 0x45, 0xC1, 0x53};
    IconId token{};
    Text<32> long_name;
    long_name.assign("untouched");
    const Text<32> before = long_name;
    const int16 status = read_geos_header(fuzz_bytes(data, size), token, long_name);
    const bool geos = size >= geos_header::scan_length && std::memcmp(data, signature, 4) == 0;
    FUZZ_CHECK(status == (geos ? 0 : -1));
    if (geos) {
        FUZZ_CHECK(std::memcmp(token.token, data + geos_header::token, 4) == 0);
        FUZZ_CHECK(static_cast<std::uint16_t>(token.manufacturer) ==
                   (data[geos_header::manufacturer] | data[geos_header::manufacturer + 1] << 8));
        // Up to the first NUL the name is the header's, translated; NUL from there on.
        bool ended = false;
        for (int i = 0; i < geos_header::long_name_length; ++i) {
            const std::uint8_t b = data[geos_header::long_name + i];
            if (b == 0) ended = true;
            if (ended) {
                FUZZ_CHECK(long_name[i] == '\0');
            } else {
                char c = static_cast<char>(b);
                GEOS2PC(&c, 1);
                FUZZ_CHECK(long_name[i] == c);
            }
        }
    } else {
        FUZZ_CHECK(long_name.view() == before.view());
    }

    // The header as the icon change reads it: 256 bytes, zero where the input ends.
    std::uint8_t header[geos_header::size] = {};
    std::memcpy(header, data, std::min<std::size_t>(size, sizeof header));
    std::string notes[3];
    INFONOTE(reinterpret_cast<const char*>(header + geos_header::notes), notes);
    for (const std::string& line : notes) FUZZ_CHECK(line.size() <= 60);

    IconId icon{};
    if (size > geos_header::size + 6) {
        std::memcpy(icon.token, data + geos_header::size, 4);
        icon.manufacturer = static_cast<int16>(data[geos_header::size + 4] |
                                               data[geos_header::size + 5] << 8);
    }
    const int16 year = size > geos_header::size + 8
                           ? static_cast<int16>(data[geos_header::size + 6] |
                                                data[geos_header::size + 7] << 8)
                           : 2026;
    std::uint8_t changed[geos_header::size];
    std::memcpy(changed, header, sizeof changed);
    IconId old_icon{};
    set_header_icon(changed, icon, note_template, year, old_icon);
    for (int i = 0; i < geos_header::size; ++i)
        if (!in_rewrite(i)) FUZZ_CHECK(changed[i] == header[i]);
    FUZZ_CHECK(std::memcmp(old_icon.token, header + geos_header::token, 4) == 0);
    FUZZ_CHECK(std::memcmp(changed + geos_header::token, icon.token, 4) == 0);
    FUZZ_CHECK(static_cast<std::uint16_t>(changed[geos_header::manufacturer] |
                                          changed[geos_header::manufacturer + 1] << 8) ==
               static_cast<std::uint16_t>(icon.manufacturer));
    const std::uint8_t* notes_before = header + geos_header::notes;
    const std::uint8_t* notes_after = changed + geos_header::notes;
    FUZZ_CHECK(std::memcmp(notes_before, notes_after, geos_header::notes_length) == 0 ||
               std::memcmp(notes_after, note_template, 22) == 0);
    return 0;
}
