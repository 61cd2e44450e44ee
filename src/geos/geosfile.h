// The GEOS file header: its layout (the one place its fields are read and written), the test
// whether a DOS file is a GEOS file (CHK4GEOS), the translation of header text from the GEOS
// character set to the screen code page (GEOS2PC), and the start-up values it relies on
// (GEOSINIT).
//
// Every GEOS file begins with a 256-byte header (numbers little-endian):
//
// | offset | width | field                                                              |
// | 0      | 4     | signature C7h 45h C1h 53h                                          |
// | 4      | 32    | long name (GEOS character set), ends at the first NUL or fills all |
// | 36     | 4     | rest of the long-name area                                         |
// | 40     | 2     | file type                                                          |
// | 42     | 2     | file flags (bit 15: template)                                      |
// | 44     | 8     | release: four 16-bit numbers                                       |
// | 52     | 4     | protocol: two 16-bit numbers, major and minor                      |
// | 56     | 4     | token characters                                                   |
// | 60     | 2     | token manufacturer ID                                              |
// | 62     | 4     | creator token characters                                           |
// | 66     | 2     | creator manufacturer ID                                            |
// | 68     | 100   | user notes (GEOS character set), ends at the first NUL or fills all|
// | 168    | 32    | not interpreted                                                    |
// | 200    | 2     | creation date, DOS packed                                          |
// | 202    | 2     | creation time, DOS packed                                          |
// | 204    | 52    | not interpreted                                                    |
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/fixed_text.h"
#include "common/records.h"
#include "common/status.h"

namespace geos_header {
constexpr int size = 256;
constexpr std::uint8_t signature[4] = {0xC7, 0x45, 0xC1, 0x53};
constexpr int long_name = 4, long_name_length = 32;
constexpr int long_name_rest = 36, long_name_rest_length = 4;
constexpr int file_type = 40, file_flags = 42, release = 44, protocol = 52;
constexpr int token = 56, manufacturer = 60, creator = 62, creator_manufacturer = 66;
constexpr int notes = 68, notes_length = 100;
constexpr int created_date = 200, created_time = 202;
// The part CHK4GEOS reads: signature, long name and token.
constexpr int scan_length = 66;
} // namespace geos_header

// True when the bytes begin with the GEOS file signature.
bool has_geos_signature(std::span<const std::uint8_t> bytes);

// The token (bytes 56-61) of a header, and its change.
IconId header_token(std::span<const std::uint8_t, geos_header::size> header);
void set_header_token(std::span<std::uint8_t, geos_header::size> header, const IconId& token);

// A header this program writes (a folder descriptor, an icon picture). Texts are copied as
// bytes, cut at their field's length; every byte not named here is 0.
struct NewGeosHeader {
    std::string_view long_name;                     // at most 32 bytes
    std::uint8_t long_name_rest[4] = {};            // bytes 36-39
    std::uint16_t file_type = 0;
    std::uint16_t release_major = 0, release_minor = 0; // written twice, as GEOS does
    std::uint16_t protocol_major = 0, protocol_minor = 0;
    IconId token{};                                 // the null icon: no token
    IconId creator{};
    std::string_view notes;                         // at most 100 bytes
    std::uint16_t created_date = 0, created_time = 0;
};
void write_geos_header(const NewGeosHeader& fields,
                       std::span<std::uint8_t, geos_header::size> header);

// Sets the GEOS character pair table (nums.geos_char_pairs). The main program calls it once
// at start-up, before any file is tested.
void GEOSINIT();

// Translates the first `length` bytes of the text in place from the GEOS character set to the
// screen code page; bytes without a pair stay as they are. Each byte is translated once.
void GEOS2PC(char* text, int16 length);
template <std::size_t N> void GEOS2PC(Text<N>& text, int16 length) {
    if (length > static_cast<int16>(N)) length = static_cast<int16>(N);
    GEOS2PC(text.c, length);
}

// The fields CHK4GEOS takes from the first bytes of a file: status 0 for a GEOS header (the
// signature, at least scan_length bytes), with token and long_name as CHK4GEOS gives them;
// status -1 otherwise (token and long_name untouched).
int16 read_geos_header(std::span<const std::uint8_t> bytes, IconId& token, Text<32>& long_name);

// Tests the file `dos_name` (the 12-character name as FINDFILE returns it) in `directory` (up to
// 128 characters; trailing blanks and NUL characters do not count; with or without a closing
// backslash). Status 0 for a GEOS file: token holds header bytes 56-61 untranslated, long_name
// the 32 bytes of the long name translated with GEOS2PC, NUL from the first NUL on. Status -1
// otherwise (not readable, shorter than 66 bytes, another signature); the other outputs are
// then meaningless. An open failure other than 6413 is shown in a message box first.
void CHK4GEOS(std::string_view directory, const Text<12>& dos_name, int16& status, IconId& token,
              Text<32>& long_name);
template <std::size_t N>
void CHK4GEOS(const Text<N>& directory, const Text<12>& dos_name, int16& status, IconId& token,
              Text<32>& long_name) {
    CHK4GEOS(directory.view(), dos_name, status, token, long_name);
}

// The display form of a long name: every byte from the first NUL on becomes a blank.
void LONGNAME(Text<32>& long_name);
