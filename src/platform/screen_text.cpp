// Reading the screen back as text: every character cell is matched against the glyphs of the
// font through a hash of their bit patterns.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/cp437.h"
#include "platform/framebuffer.h"
#include "platform/video_internal.h"

namespace plat::fb {

namespace {

// A glyph's rows packed into two words (rows 0..7 and 8..15).
struct Pattern {
    std::uint64_t hi = 0, lo = 0;
    bool operator==(const Pattern&) const = default;
};
struct PatternHash {
    std::size_t operator()(const Pattern& p) const {
        return std::hash<std::uint64_t>()(p.hi * 0x9E3779B97F4A7C15ull ^ p.lo);
    }
};

Pattern pack(const std::uint8_t* rows, int height) {
    Pattern p;
    for (int r = 0; r < height; ++r)
        (r < 8 ? p.hi : p.lo) |= std::uint64_t{rows[r]} << (8 * (r & 7));
    return p;
}

// Which code shows a bit pattern, for one cell height.
class GlyphTable {
  public:
    explicit GlyphTable(int height) {
        // Printable ASCII first, so that it wins should two codes ever share a glyph.
        auto add = [&](int code) {
            const std::uint8_t* g = video::glyph(code, height);
            bool empty = true, full = true;
            for (int r = 0; r < height; ++r) empty &= g[r] == 0, full &= g[r] == 0xFF;
            if (!empty && !full) map_.emplace(pack(g, height), code);
        };
        for (int c = 33; c < 127; ++c) add(c);
        for (int c = 128; c < 255; ++c) add(c);
        for (int c = 1; c < 32; ++c) add(c);
        add(127);
    }
    int find(const Pattern& p) const {
        auto it = map_.find(p);
        return it == map_.end() ? -1 : it->second;
    }

  private:
    std::unordered_map<Pattern, int, PatternHash> map_;
};

const GlyphTable& table(int height) {
    static const GlyphTable t16(16), t8(8);
    return height == 8 ? t8 : t16;
}

const std::string& utf8_of(int code) {
    static const std::array<std::string, 256> texts = [] {
        std::array<std::string, 256> t;
        for (int c = 0; c < 256; ++c)
            t[c] = (c == 0 || c == 32 || c == 255) ? std::string(" ")
                                                   : cp437::utf8(cp437::to_unicode[c]);
        return t;
    }();
    return texts[code];
}

const std::string replacement = "\xEF\xBF\xBD"; // U+FFFD

int popcount(const Pattern& p) {
    return __builtin_popcountll(p.hi) + __builtin_popcountll(p.lo);
}

// The code a graphics cell shows, ' ' for a uniform cell, -1 for anything else.
int match_cell(const std::uint8_t* pixels, int stride, int height, const GlyphTable& glyphs) {
    const std::uint8_t c0 = pixels[0];
    int c1 = -1;
    std::uint8_t rows[16];
    for (int r = 0; r < height; ++r) {
        const std::uint8_t* p = pixels + static_cast<std::size_t>(r) * stride;
        std::uint8_t bits = 0;
        for (int b = 0; b < 8; ++b) {
            if (p[b] == c0) {
                bits |= static_cast<std::uint8_t>(0x80 >> b);
            } else if (c1 < 0) {
                c1 = p[b];
            } else if (p[b] != c1) {
                return -1; // a third colour
            }
        }
        rows[r] = bits;
    }
    if (c1 < 0) return ' ';
    Pattern in_c0 = pack(rows, height); // the glyph drawn in c0 on c1
    for (int r = 0; r < height; ++r) rows[r] = static_cast<std::uint8_t>(~rows[r]);
    Pattern in_c1 = pack(rows, height); // the glyph drawn in c1 on c0
    int a = glyphs.find(in_c0), b = glyphs.find(in_c1);
    if (a < 0 || b < 0) return a >= 0 ? a : b;
    // Both readings are glyphs (a glyph and its inverse, like the upper and the lower half
    // block): text output paints its cells' background in palette index 0, so the reading with
    // that background wins; otherwise the one with less ink.
    if (c1 == 0) return a;
    if (c0 == 0) return b;
    return popcount(in_c0) <= popcount(in_c1) ? a : b;
}

// The drawn character at (x, y) still shows on the screen: at least two thirds of its glyph's
// pixels in its colour (a frame line or the edge of a box may cross it), and not the whole
// cell in that colour.
bool still_shown(const std::uint8_t* px, const Frame& f, int x, int y, std::uint32_t g) {
    const std::uint8_t* rows = video::glyph(video::drawn_code(g), f.cell_height);
    const int color = video::drawn_color(g);
    int ink = 0, shown = 0;
    bool other = false;
    for (int r = 0; r < f.cell_height; ++r) {
        const int py = y + r;
        const std::uint8_t* p = px + static_cast<std::size_t>(py) * f.width;
        for (int b = 0; b < f.cell_width; ++b) {
            const bool on_screen = py < f.height && x + b < f.width;
            const bool same = on_screen && p[x + b] == color;
            if (rows[r] & (0x80 >> b)) {
                ++ink;
                shown += same;
            } else {
                other |= on_screen && !same;
            }
        }
    }
    return other && ink > 0 && 3 * shown >= 2 * ink;
}

} // namespace

std::vector<std::string> drawn_text() {
    const Frame& f = frame();
    const std::uint32_t* drawn = video::drawn_text();
    if (f.text_mode || !drawn) return screen_text();
    const std::uint8_t* px = pixels();
    // Per cell: the character, and how far its cell lies from the grid (the nearest wins).
    const auto cells = static_cast<std::size_t>(f.rows) * static_cast<std::size_t>(f.columns);
    std::vector<int> code(cells, ' '), distance(cells, INT_MAX);
    for (int y = 0; y < f.height; ++y) {
        const std::uint32_t* line = drawn + static_cast<std::size_t>(y) * f.width;
        for (int x = 0; x < f.width; ++x) {
            if (!line[x] || !still_shown(px, f, x, y, line[x])) continue;
            const int row = std::min((y + f.cell_height / 2) / f.cell_height, f.rows - 1);
            const int col = std::min((x + f.cell_width / 2) / f.cell_width, f.columns - 1);
            const int d = std::abs(y - row * f.cell_height) + std::abs(x - col * f.cell_width);
            const auto at = static_cast<std::size_t>(row) * f.columns + col;
            if (d < distance[at]) {
                distance[at] = d;
                code[at] = video::drawn_code(line[x]);
            }
        }
    }
    std::vector<std::string> lines(static_cast<std::size_t>(f.rows));
    for (int row = 0; row < f.rows; ++row)
        for (int col = 0; col < f.columns; ++col)
            lines[row] += utf8_of(code[static_cast<std::size_t>(row) * f.columns + col]);
    return lines;
}

std::vector<std::string> screen_text() {
    const Frame& f = frame();
    std::vector<std::string> lines(static_cast<std::size_t>(f.rows));
    if (f.text_mode) {
        for (int row = 0; row < f.rows; ++row) {
            std::string& line = lines[row];
            for (int col = 0; col < f.columns; ++col) {
                std::uint8_t code = ' ', fg = 0, bg = 0;
                video::text_cell(row, col, code, fg, bg);
                const std::uint8_t* g = video::glyph(code, 16);
                bool empty = true, full = true;
                for (int r = 0; r < 16; ++r) empty &= g[r] == 0, full &= g[r] == 0xFF;
                line += (fg == bg || empty || full) ? utf8_of(' ') : utf8_of(code);
            }
        }
        return lines;
    }
    const std::uint8_t* px = pixels();
    const GlyphTable& glyphs = table(f.cell_height);
    for (int row = 0; row < f.rows; ++row) {
        std::string& line = lines[row];
        line.reserve(static_cast<std::size_t>(f.columns));
        for (int col = 0; col < f.columns; ++col) {
            const std::uint8_t* cell = px +
                                       static_cast<std::size_t>(row) * f.cell_height * f.width +
                                       static_cast<std::size_t>(col) * f.cell_width;
            int code = match_cell(cell, f.width, f.cell_height, glyphs);
            line += code < 0 ? replacement : utf8_of(code);
        }
    }
    return lines;
}

} // namespace plat::fb
