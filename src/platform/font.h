// The screen font: code page 437 glyphs, generated at build time from the console fonts.
#pragma once

#include <cstdint>

namespace font {
// Row bytes of each glyph, most significant bit leftmost.
extern const std::uint8_t glyphs_8x16[256][16];
extern const std::uint8_t glyphs_8x8[256][8];
} // namespace font
