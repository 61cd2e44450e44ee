// Screenshots: the picture as an RGB PNG file, without the mouse cursor.
#include <png.h>

#include <cstring>
#include <vector>

#include "platform/framebuffer.h"

namespace plat::fb {

bool write_png(const std::string& path, std::string& error) {
    const Frame& f = frame();
    const std::uint8_t* px = pixels();
    const std::uint8_t(*rgb)[3] = palette_rgb();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(f.width) * f.height * 3);
    for (std::size_t i = 0, n = static_cast<std::size_t>(f.width) * f.height; i < n; ++i)
        std::memcpy(&out[i * 3], rgb[px[i] & 15], 3);

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(f.width);
    image.height = static_cast<png_uint_32>(f.height);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path.c_str(), 0, out.data(), 0, nullptr)) {
        error = "cannot write " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    png_image_free(&image);
    return true;
}

} // namespace plat::fb
