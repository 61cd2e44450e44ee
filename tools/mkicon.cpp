// Writes the desktop icons of the program from its 16 x 16 picture: OUT/16x16/glypher.png,
// OUT/32x32/glypher.png, OUT/48x48/glypher.png (each pixel a square of 1, 2 or 3) and
// OUT/scalable/glypher.svg (each run of pixels a rectangle).
#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/app_icon.h"

namespace icon = plat::app_icon;

namespace {

// Builds one row at a time and hands it to libpng, so the whole picture is never held in memory.
// False means the file could not be opened, written or closed.
bool write_png(const std::string& path, int scale) {
    const int n = icon::size * scale;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // With no error handler given, libpng reports an error by jumping back to this setjmp, so a
    // failed write below also ends in this cleanup. A null info is tested first, which keeps
    // png_jmpbuf away from a null png.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, n, n, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(n) * 4);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Integer division repeats source pixels: at scale 3, x 0 to 2 read column 0 and x 47
            // reads column 15.
            const std::uint32_t c = icon::argb(x / scale, y / scale);
            // PNG wants the bytes as R, G, B, A, while alpha is the top byte here: 0xff112233
            // becomes 11 22 33 ff.
            row[4 * x] = (c >> 16) & 0xff;
            row[4 * x + 1] = (c >> 8) & 0xff;
            row[4 * x + 2] = c & 0xff;
            row[4 * x + 3] = (c >> 24) & 0xff;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data, so a full disk may show up only here.
    return std::fclose(f) == 0;
}

bool write_svg(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" "
                    "viewBox=\"0 0 16 16\" shape-rendering=\"crispEdges\">\n");
    for (int y = 0; y < icon::size; ++y)
        for (int x = 0; x < icon::size;) {
            const std::uint32_t c = icon::argb(x, y);
            // One colour at x 3, 4 and 5 gives end 6 and width 3, and the scan resumes at 6.
            int end = x + 1;
            while (end < icon::size && icon::argb(end, y) == c) ++end;
            // Pixels of value 0 get no rectangle. The mask drops alpha, keeping the fill to six
            // hex digits.
            if (c)
                std::fprintf(f, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%06x\"/>\n",
                             x, y, end - x, c & 0xffffff);
            x = end;
        }
    std::fprintf(f, "</svg>\n");
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkicon OUTDIR\n");
        return 2;
    }
    // mkdir results are ignored because the directory may already exist; if one is really missing,
    // fopen fails later.
    const std::string out = argv[1];
    ::mkdir(out.c_str(), 0755);
    bool ok = true;
    for (int scale : {1, 2, 3}) {
        const std::string dir = out + "/" + std::to_string(16 * scale) + "x" +
                                std::to_string(16 * scale);
        ::mkdir(dir.c_str(), 0755);
        // The call stands before ok so that one failure doesn't skip the remaining icons.
        ok = write_png(dir + "/glypher.png", scale) && ok;
    }
    ::mkdir((out + "/scalable").c_str(), 0755);
    ok = write_svg(out + "/scalable/glypher.svg") && ok;
    if (!ok) std::fprintf(stderr, "mkicon: cannot write the icons into %s\n", out.c_str());
    return ok ? 0 : 1;
}
