// PNG files: screenshots and icon pictures are written through this one writer; pictures to
// import are read by the one reader (png_read.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plat::png {

// Writes width x height pixels, row by row, 3 bytes (red, green, blue) or, with `alpha`, 4 bytes
// (red, green, blue, alpha) each, as an 8-bit PNG file, written whole (platform/whole_file.h):
// under a temporary name nobody can guess in the same folder, flushed, and renamed to `path`,
// so that a file of that name is always whole and no link is written through. False with a
// message on failure (nothing is left behind).
bool write(const std::string& path, int width, int height, const std::uint8_t* pixels, bool alpha,
           std::string& error);
// The same pixels as the bytes of a PNG file, for a writer of its own (whole_file::Batch).
// False with a message naming `what` on failure.
bool encode(int width, int height, const std::uint8_t* pixels, bool alpha,
            std::vector<std::uint8_t>& bytes, const std::string& what, std::string& error);

// A picture read from a PNG file: 4 bytes a pixel (red, green, blue, alpha), row by row.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

enum class ReadResult {
    ok,
    not_png,   // no PNG signature, or a PNG that libpng does not read (damaged, cut off)
    too_large, // wider or higher than max_side: width and height are set, no pixels read
};

// Reads a PNG file of any colour type and bit depth libpng reads (palette, grey, with or
// without alpha or a transparent colour, 1 to 16 bits) from its bytes. Pixels are read only for
// pictures of at most max_side x max_side. `error`: libpng's words for a file it does not read.
ReadResult read(std::span<const std::uint8_t> bytes, int max_side, Image& out, std::string& error);

} // namespace plat::png
