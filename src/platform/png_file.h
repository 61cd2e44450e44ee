// PNG files: screenshots and icon pictures are written through this one writer.
#pragma once

#include <cstdint>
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

} // namespace plat::png
