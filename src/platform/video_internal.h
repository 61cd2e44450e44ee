// What the video files share among themselves (video.cpp keeps the state; the screen reader and
// the screenshot writer look at it). Not for use outside src/platform/video*.cpp,
// screen_text.cpp and png_shot.cpp.
#pragma once

#include <cstdint>

namespace plat::video {

// The character cell of the text mode at (row, column), both 0-based: the code page 437 code,
// the foreground colour (0..15, without the blink bit) and the background colour (0..15).
// False when the screen is not in text mode or the cell lies outside it.
bool text_cell(int row, int column, std::uint8_t& code, std::uint8_t& fg, std::uint8_t& bg);

// The glyph rows of a code for the given cell height (16 or 8).
const std::uint8_t* glyph(int code, int height);

// The text layer of the graphics modes, width * height entries: at the top left pixel of a
// character's cell as it was drawn there (by text output, or moved there with an image), the
// character and its colour; 0 elsewhere. Null in text mode. Drawing over a character leaves it
// in the layer: the readers check it against the pixels.
const std::uint32_t* drawn_text();
constexpr std::uint32_t drawn_glyph(int code, int color) {
    return 0x10000u | static_cast<std::uint32_t>((color & 15) << 8) |
           static_cast<std::uint32_t>(code & 0xFF);
}
constexpr int drawn_code(std::uint32_t g) {
    return static_cast<int>(g & 0xFF);
}
constexpr int drawn_color(std::uint32_t g) {
    return static_cast<int>((g >> 8) & 15);
}

} // namespace plat::video
