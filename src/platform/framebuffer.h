// The picture behind the video services, for the parts of the platform that show, capture or
// read it (backends, screenshots, screen dumps, tests). The program itself draws only through
// platform.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::fb {

struct Frame {
    int width, height;          // 640 x 480, 640 x 200, or 640 x 400 in text mode
    bool text_mode;             // the 80 x 25 text mode
    int cell_width, cell_height;  // 8 x 16 (8 x 8 at 640 x 200; 8 x 16 in text mode)
    int rows, columns;          // text rows and columns: 30 x 80, 25 x 80, 25 x 80
};

// The current picture geometry.
const Frame& frame();
// width * height palette indices 0..15, row by row. In text mode the cells are rendered with the
// 8 x 16 font (blinking shown steady).
const std::uint8_t* pixels();
// The palette as 0..255 levels (level * 255 / 63, rounded).
const std::uint8_t (*palette_rgb())[3];
// Grows with every change of the pixels, the palette or the mode.
std::uint64_t generation();

// The screen's text: one UTF-8 line of `columns` characters per text row. A cell whose pixels
// are exactly one glyph of the font in one colour on another reads as that character, a cell of
// one colour as a blank, any other cell as U+FFFD.
std::vector<std::string> screen_text();

// The screen's text as the program drew it: one UTF-8 line of `columns` characters per text row.
// Every character drawn in a graphics mode is kept with the pixel where its cell starts, also
// when an image carries it elsewhere (off the cell grid: it counts for the nearest cell); it
// reads as long as its pixels still show it: every pixel of its glyph in its colour, and not the
// whole cell in that colour. Frame lines and other drawing beside the glyph do not hide it;
// cells without a character read as blanks. In text mode the same as screen_text.
std::vector<std::string> drawn_text();

// Writes the picture as an RGB PNG file (no mouse cursor). False with a message on failure.
bool write_png(const std::string& path, std::string& error);

// Back to the state at program start (text mode, default palette); for tests.
void reset();

} // namespace plat::fb
