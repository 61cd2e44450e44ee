// Status codes shared by all operations.
//
// 0 is success; negative values are the program's own outcomes; positive values are error
// codes of the file layer, shown to the user as numbers.
#pragma once

#include <cstdint>

using int16 = std::int16_t;
using int32 = std::int32_t;
using uint8 = std::uint8_t;

namespace status {
constexpr int16 ok = 0;
constexpr int16 end_of_file = -1;  // also "not found" and "nothing chosen"
constexpr int16 file_missing = -2;
constexpr int16 cancelled = -27;     // Esc
constexpr int16 bad_argument = -99;
constexpr int16 end_program = -987;  // request to end the program
constexpr int16 special = -999;      // a special choice; also an image larger than its buffer

// File-layer codes that callers compare.
constexpr int16 access_denied = 6413;  // passed over silently by the directory scan
constexpr int16 already_exists = 6415;
constexpr int16 not_found = 6416;
} // namespace status
