// Reads text back from a screenshot of the program, where a dump cannot: the rows that frame
// lines cross at their lowest pixels (the legend row of an option dialog, for instance).
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/font.h"

namespace e2e {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    bool load(const std::string& path) {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
        image.format = PNG_FORMAT_RGB;
        rgb.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
            png_image_free(&image);
            return false;
        }
        width = static_cast<int>(image.width);
        height = static_cast<int>(image.height);
        return true;
    }
    std::uint32_t at(int x, int y) const {
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
    }

    // True when the 8 x 16 cell at the 1-based row and column shows the code page 437 glyph:
    // its ink in one colour, everything else in another. The two lowest pixel rows are left
    // out, as lines under a row may cross them.
    bool cell_shows(int row, int column, unsigned char code) const {
        const int x0 = (column - 1) * 8, y0 = (row - 1) * 16;
        if (x0 < 0 || y0 < 0 || x0 + 8 > width || y0 + 16 > height) return false;
        bool have_ink = false, have_paper = false;
        std::uint32_t ink = 0, paper = 0;
        for (int r = 0; r < 14; ++r) {
            for (int b = 0; b < 8; ++b) {
                const bool set = font::glyphs_8x16[code][r] & (0x80 >> b);
                const std::uint32_t c = at(x0 + b, y0 + r);
                std::uint32_t& want = set ? ink : paper;
                bool& have = set ? have_ink : have_paper;
                if (!have) {
                    want = c;
                    have = true;
                } else if (c != want) {
                    return false;
                }
            }
        }
        return have_ink && (!have_paper || ink != paper);
    }

    // True when the row shows the text from the column on; blanks in the text match any cell.
    bool shows_at(int row, int column, const std::string& text) const {
        for (std::size_t k = 0; k < text.size(); ++k)
            if (text[k] != ' ' &&
                !cell_shows(row, column + static_cast<int>(k), static_cast<unsigned char>(text[k])))
                return false;
        return true;
    }

    // True when the top line of a highlight frame (two pixels high, one pixel above the cells)
    // runs right above the 1-based row at the column: both of its pixel rows in one colour that
    // is neither the background of the row (its cells' top pixel row) nor what lies above.
    bool frame_above(int row, int column) const {
        const int x = (column - 1) * 8 + 3, y = (row - 1) * 16;
        if (x < 0 || y < 3 || x >= width || y >= height) return false;
        const std::uint32_t line = at(x, y - 1);
        return at(x, y - 2) == line && line != at(x, y) && line != at(x, y - 3);
    }

    // The first column at which the row shows the text, or 0.
    int find(int row, const std::string& text) const {
        for (int column = 1; column + static_cast<int>(text.size()) - 1 <= width / 8; ++column)
            if (shows_at(row, column, text)) return column;
        return 0;
    }
};

} // namespace e2e
