// Test support: GLYPHER4.INI records built byte by byte from the file's layout (194 bytes: twelve
// option bytes, three words, the GeoWorks path, the sixteen colours as red, green and blue levels),
// independent of the program's own writer, so that tests can check what it writes and reads.
#pragma once

#include <string>

namespace test_support {

struct SettingsRecord {
    bool files_mode = false;       // Select Folders/Files lists the files of one folder
    bool sort_by_geos_name = true; // the file list sorted by GEOS name
    int icons_per_folder = 64;
    int clock_row = 2; // the drawn clock on row 2
};

// English, the clock on, C:\GEOWORKS and the usual colours; the rest as `s` says. With no
// argument it is the record of a first start.
inline std::string settings_record(const SettingsRecord& s = {}) {
    std::string r(194, '\0');
    const unsigned char options[12] = {0, 1, 1, 0, 0, 0, 0, s.sort_by_geos_name, 0, s.files_mode,
                                       1, 0};
    for (int k = 0; k < 12; ++k) r[static_cast<std::size_t>(k)] = static_cast<char>(options[k]);
    auto put16 = [&](std::size_t at, int v) {
        r[at] = static_cast<char>(v & 0xff);
        r[at + 1] = static_cast<char>(v >> 8);
    };
    put16(12, 1); // English
    put16(14, s.icons_per_folder);
    put16(16, s.clock_row);
    std::string path = "C:\\GEOWORKS";
    path.resize(128, ' ');
    r.replace(18, 128, path);
    const unsigned char colors[16][3] = {{44, 46, 41}, {44, 46, 41}, {13, 13, 13}, {63, 63, 63},
                                         {31, 31, 31}, {61, 61, 56}, {21, 21, 21}, {45, 10, 21},
                                         {63, 63, 63}, {45, 10, 63}, {63, 63, 21}, {58, 58, 21},
                                         {0, 31, 55},  {0, 28, 32},  {48, 0, 0},   {63, 63, 63}};
    for (int k = 0; k < 16; ++k)
        for (int c = 0; c < 3; ++c) r[146 + 3 * k + c] = static_cast<char>(colors[k][c]);
    return r;
}

} // namespace test_support
