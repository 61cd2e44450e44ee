// Test support: PNG files made by hand (the deflate stream in stored blocks), of any colour type
// and bit depth, for the importer's tests and the fuzz seeds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace test_support {

// Files are built by appending to byte vectors: rgba_png puts the rows in order, png_file wraps
// them in a zlib stream, and chunk frames each part using be32 and crc. png_file takes its rows as
// given, filter bytes included, and does not compare their length with the width, height or depth,
// so the caller must make them agree.
inline void be32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}
inline std::uint32_t crc(const std::vector<std::uint8_t>& b, std::size_t from) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t k = from; k < b.size(); ++k) {
        c ^= b[k];
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int j = 0; j < 8; ++j) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}
inline void chunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
    be32(png, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so it starts here.
    const std::size_t at = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    be32(png, crc(png, at));
}
inline std::vector<std::uint8_t> png_file(int w, int h, int depth, int color_type, const std::vector<std::uint8_t>& rows,
               const std::vector<std::uint8_t>& plte = {}, const std::vector<std::uint8_t>& trns = {}) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<std::uint8_t> ihdr;
    be32(ihdr, static_cast<std::uint32_t>(w));
    be32(ihdr, static_cast<std::uint32_t>(h));
    ihdr.insert(ihdr.end(), {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(color_type), 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    // PNG wants the palette before tRNS, and both before IDAT.
    if (!plte.empty()) chunk(png, "PLTE", plte);
    if (!trns.empty()) chunk(png, "tRNS", trns);
    std::vector<std::uint8_t> z = {0x78, 0x01};
    // Adler-32 of the uncompressed rows, which closes the zlib stream.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t c : rows) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block's length has 16 bits: 70,000 bytes become blocks of 65,535 and 4,465, only
    // the second marked final. Empty rows still get one final block.
    for (std::size_t at = 0; at < rows.size() || at == 0; at += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, rows.size() - at);
        z.push_back(at + n >= rows.size() ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), rows.begin() + static_cast<std::ptrdiff_t>(at),
                 rows.begin() + static_cast<std::ptrdiff_t>(at + n));
        if (rows.empty()) break;
    }
    be32(z, b << 16 | a);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return png;
}

// Rows of RGBA pixels as a PNG file (colour type 6, 8 bits): each row gets its filter byte.
inline std::vector<std::uint8_t> rgba_png(int w, int h, const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < h; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), rgba.begin() + 4 * w * y, rgba.begin() + 4 * w * (y + 1));
    }
    return png_file(w, h, 8, 6, rows);
}

} // namespace test_support
