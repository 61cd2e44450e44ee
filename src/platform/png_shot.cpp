// PNG files: the one writer, and screenshots (the picture as an RGB file, without the mouse
// cursor).
#include <png.h>

#include <cstring>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/png_file.h"
#include "platform/whole_file.h"

namespace plat::png {

// Packs 8-bit pixels into PNG bytes in memory; write() passes the result on to whole_file::write,
// and write_png() first expands the framebuffer's colour indexes to RGB, then goes through
// write().
bool encode(int width, int height, const std::uint8_t* pixels, bool alpha,
            std::vector<std::uint8_t>& bytes, const std::string& what, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // The size first, then the bytes.
    png_alloc_size_t size = 0;
    bytes.clear();
    // With a null buffer libpng stores nothing and only reports the size needed.
    bool ok = png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr) != 0;
    if (ok) {
        bytes.resize(size);
        ok = png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, 0, nullptr) != 0;
        // The second call sets size again, to the bytes it really wrote, so the vector is cut to
        // match.
        bytes.resize(size);
    }
    if (!ok) error = "cannot write " + what + ": " + image.message;
    png_image_free(&image);
    return ok;
}

bool write(const std::string& path, int width, int height, const std::uint8_t* pixels, bool alpha,
           std::string& error) {
    std::vector<std::uint8_t> bytes;
    // The path doubles as the name in encode's error text. A failed encode stops here, before the
    // file is touched.
    return encode(width, height, pixels, alpha, bytes, path, error) &&
           whole_file::write(path, bytes, error);
}

} // namespace plat::png

namespace plat::fb {

bool write_png(const std::string& path, std::string& error) {
    const Frame& f = frame();
    const std::uint8_t* px = pixels();
    const std::uint8_t(*rgb)[3] = palette_rgb();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(f.width) * f.height * 3);
    // The mask keeps the index within 0 to 15: a pixel of 0x1F takes colour 15. Pixel 2 fills
    // bytes 6 to 8.
    for (std::size_t i = 0, n = static_cast<std::size_t>(f.width) * f.height; i < n; ++i)
        std::memcpy(&out[i * 3], rgb[px[i] & 15], 3);
    return png::write(path, f.width, f.height, out.data(), false, error);
}

} // namespace plat::fb
