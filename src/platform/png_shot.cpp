// PNG files: the one writer, and screenshots (the picture as an RGB file, without the mouse
// cursor).
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/png_file.h"

namespace plat::png {

// Once the temporary file is open, a failure only clears ok and the code runs on to the close and
// removal at the end; later steps test ok, so error keeps the first failure's message.
bool write(const std::string& path, int width, int height, const std::uint8_t* pixels, bool alpha,
           std::string& error) {
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = "cannot write " + temporary + ": " + std::strerror(errno);
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // The row stride of 0 tells libpng that the rows are packed without padding, top row first.
    bool ok = png_image_write_to_stdio(&image, file, 0, pixels, 0, nullptr) != 0;
    if (!ok) error = "cannot write " + path + ": " + image.message;
    png_image_free(&image);
    // fflush hands the buffered bytes to the system and fsync puts them on disk; both must precede
    // the rename, or a crash could leave the final name on incomplete data.
    if (ok && (std::fflush(file) != 0 || fsync(fileno(file)) != 0)) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ok = false;
    }
    // fclose stands first in the condition so that the file is closed even after an earlier
    // failure.
    if (std::fclose(file) != 0 && ok) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ok = false;
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + path + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

} // namespace plat::png

namespace plat::fb {

bool write_png(const std::string& path, std::string& error) {
    const Frame& f = frame();
    const std::uint8_t* px = pixels();
    const std::uint8_t(*rgb)[3] = palette_rgb();
    // The cast makes the whole product std::size_t; 640 x 480 pixels need 921600 bytes.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(f.width) * f.height * 3);
    // The mask keeps the palette index within 0..15, so a pixel byte of 18 takes entry 2.
    for (std::size_t i = 0, n = static_cast<std::size_t>(f.width) * f.height; i < n; ++i)
        std::memcpy(&out[i * 3], rgb[px[i] & 15], 3);
    return png::write(path, f.width, f.height, out.data(), false, error);
}

} // namespace plat::fb
