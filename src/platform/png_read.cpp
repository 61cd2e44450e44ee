// The PNG reader, through libpng's simplified interface: every colour type and bit depth
// comes out as 8-bit RGBA.
#include <png.h>

#include <algorithm>
#include <cstring>

#include "platform/png_file.h"

namespace plat::png {

// Checks the signature, has libpng parse the header, refuses a picture with a side above max_side
// before pixel memory is taken, then decodes it. After too_large, out still holds the width and
// height and error is untouched; after not_png, out is empty.
ReadResult read(std::span<const std::uint8_t> bytes, int max_side, Image& out, std::string& error) {
    out = Image{};
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
        error = "not a PNG file";
        return ReadResult::not_png;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = image.message;
        png_image_free(&image);
        return ReadResult::not_png;
    }
    // Clamped, since a larger value could turn negative as an int and pass the max_side test.
    out.width = static_cast<int>(std::min<png_uint_32>(image.width, 0x7FFFFFFF));
    out.height = static_cast<int>(std::min<png_uint_32>(image.height, 0x7FFFFFFF));
    if (out.width > max_side || out.height > max_side) {
        png_image_free(&image);
        return ReadResult::too_large;
    }
    // Set before PNG_IMAGE_SIZE, which depends on it: 10 by 5 pixels give 200 bytes.
    image.format = PNG_FORMAT_RGBA;
    out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        out = Image{};
        return ReadResult::not_png;
    }
    png_image_free(&image);
    return ReadResult::ok;
}

} // namespace plat::png
