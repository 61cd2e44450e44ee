// Pictures made into GEOS monikers.
#include "tokens/iconimport.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "tokens/monikers.h"

namespace icon_import {
namespace {

using plat::png::Image;
using Bytes = std::vector<std::uint8_t>;

// Low byte first: 0x0316 is stored as 16 03. Bits above the sixteenth are dropped, so callers must
// pass values up to 65535.
void put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// The ordered dither's thresholds, 0..15.
constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
double dither_offset(int x, int y) {
    return (bayer[y & 3][x & 3] + 0.5) / 16.0 - 0.5;
}

// Alpha is reduced to yes or no at 128. has_transparent uses the same cut; if the two differed, a
// picture could lose pixels without being given a mask.
bool opaque(const std::uint8_t* p) {
    return p[3] >= 128;
}

// Picks the entry with the smallest squared distance; the root is not needed for comparing. On a
// tie the lower index stays, as only a strictly smaller distance replaces it. The colour may lie
// outside 0..255, which dithering makes happen near black and white.
int nearest(const std::array<std::array<std::uint8_t, 3>, 16>& pal, double r, double g, double b) {
    int best = 0;
    double best_d = 1e18;
    for (int k = 0; k < 16; ++k) {
        const double dr = r - pal[k][0], dg = g - pal[k][1], db = b - pal[k][2];
        const double dd = dr * dr + dg * dg + db * db;
        if (dd < best_d) {
            best_d = dd;
            best = k;
        }
    }
    return best;
}

// The three weights add up to 1, so the result stays within 0..255 and can be compared with a
// threshold on that scale.
double luminance(const std::uint8_t* p) {
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
}

// Rows of mask bytes then pixel bytes, per the format; `pixel` gives a row's pixel bytes.
struct Rows {
    // The length of one row, mask included. raw must hold a whole number of such rows, because
    // row_stream cuts it up by this length alone.
    std::size_t row_bytes;
    Bytes raw;
};

// The bitmap's rows, packed when that is shorter; compaction 1 or 0.
Bytes row_stream(const Rows& rows, std::uint8_t& compaction) {
    Bytes packed;
    // Each row is packed by itself, so no packet runs across a row boundary.
    for (std::size_t at = 0; at < rows.raw.size(); at += rows.row_bytes) {
        const Bytes p = pack_row(rows.raw.data() + at, rows.row_bytes);
        packed.insert(packed.end(), p.begin(), p.end());
    }
    // At equal length the unpacked rows are kept. The flag and the returned bytes are chosen
    // together and have to stay a pair.
    if (packed.size() < rows.raw.size()) {
        compaction = 1;
        return packed;
    }
    compaction = 0;
    return rows.raw;
}

// A bitmap's first six bytes (width, height, compaction, type); its rows, as row_stream gives
// them, in `stream`.
Bytes bitmap_head(int width, int height, const Rows& rows, std::uint8_t type, Bytes& stream) {
    // The rows come back separately because color8_moniker has to put further header fields and
    // the palette between the head and them. They are produced before the fifth byte is written,
    // since that byte depends on whether packing paid off.
    Bytes bitmap;
    put16(bitmap, static_cast<unsigned>(width));
    put16(bitmap, static_cast<unsigned>(height));
    std::uint8_t compaction = 0;
    stream = row_stream(rows, compaction);
    bitmap.push_back(compaction);
    bitmap.push_back(type);
    return bitmap;
}

// The moniker item: type, cached size, one bitmap element, the end code.
Bytes moniker_bytes(std::uint8_t vm_type, int width, int height, std::uint8_t op,
                    const Bytes& bitmap) {
    // The bitmap's length is stored in 16 bits. The largest one make_monikers asks for, 48 x 30 in
    // 256 colours, has 790 bytes before its rows and at most 30 x 54 = 1620 in them, 2410 in all.
    Bytes m;
    m.push_back(vm_type);
    put16(m, static_cast<unsigned>(width));
    put16(m, static_cast<unsigned>(height));
    m.push_back(op);
    put16(m, static_cast<unsigned>(bitmap.size()));
    m.insert(m.end(), bitmap.begin(), bitmap.end());
    m.push_back(0);
    return m;
}

void mask_bits(const Image& img, int y, Bytes& out) {
    // Widths are rounded up to whole bytes: 48 pixels take 6 and 15 take 2. The zeroed bytes are
    // appended first, then a bit is set for each opaque pixel, leftmost pixel in the highest bit.
    // Pixel 10 is bit 0x20 of the second byte; unused bits at the end stay 0.
    const std::size_t n = (img.width + 7) / 8;
    const std::size_t at = out.size();
    out.resize(at + n, 0);
    for (int x = 0; x < img.width; ++x)
        if (opaque(&img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4]))
            out[at + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
}

// Starts at the first alpha byte and steps from pixel to pixel.
bool has_transparent(const Image& img) {
    for (std::size_t k = 3; k < img.rgba.size(); k += 4)
        if (img.rgba[k] < 128) return true;
    return false;
}

// 4-bit with mask (B_type 0x11).
Bytes color4_moniker(const Image& img, bool dither) {
    // Mask bytes plus two pixels to a byte: 6 + 24 = 30 for a width of 48, 2 + 8 = 10 for 15. The
    // sum must equal what the loop appends per row, or row_stream would cut the rows in the wrong
    // places.
    Rows rows{static_cast<std::size_t>((img.width + 7) / 8 + (img.width + 1) / 2), {}};
    for (int y = 0; y < img.height; ++y) {
        mask_bits(img, y, rows.raw);
        const std::size_t at = rows.raw.size();
        rows.raw.resize(at + (img.width + 1) / 2, 0);
        for (int x = 0; x < img.width; ++x) {
            const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
            // A transparent pixel leaves its four bits at 0; the mask bit, also 0, tells it apart
            // from a pixel that really has colour 0.
            if (!opaque(p)) continue;
            // The same shift, at most about 40 either way, goes to all three channels, so it
            // changes the brightness and not the balance between them.
            const double o = dither ? dither_offset(x, y) * 85.0 : 0.0;
            const int c = nearest(geos_colors, p[0] + o, p[1] + o, p[2] + o);
            // The left pixel of a pair goes into the high half of the byte. nearest returns 0..15,
            // so the index cannot spill into its neighbour.
            rows.raw[at + x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? c << 4 : c);
        }
    }
    Bytes stream;
    Bytes bitmap = bitmap_head(img.width, img.height, rows, 0x11, stream);
    bitmap.insert(bitmap.end(), stream.begin(), stream.end());
    return moniker_bytes(0x46, img.width, img.height, 0x51, bitmap);
}

// Monochrome (B_type 0x00, filled; or 0x10 with mask, drawn, when some pixel is transparent).
Bytes mono_moniker(const Image& img, std::uint8_t vm_type, bool dither) {
    // This one answer sets the row length, the bitmap type and the element code further down, and
    // the three must agree. A picture without transparent pixels saves the mask and half of its
    // row bytes.
    const bool masked = has_transparent(img);
    const std::size_t bytes = (img.width + 7) / 8;
    Rows rows{bytes * (masked ? 2 : 1), {}};
    for (int y = 0; y < img.height; ++y) {
        if (masked) mask_bits(img, y, rows.raw);
        const std::size_t at = rows.raw.size();
        rows.raw.resize(at + bytes, 0);
        for (int x = 0; x < img.width; ++x) {
            const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
            if (!opaque(p)) continue;
            // Without dithering the cut is at 128. With it the threshold runs from about 8.5 to
            // 247.5, so pure black is set and pure white left clear at every position, while greys
            // turn into patterns.
            const double threshold = 128.0 + (dither ? dither_offset(x, y) * 255.0 : 0.0);
            if (luminance(p) < threshold)
                rows.raw[at + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
    Bytes stream;
    Bytes bitmap = bitmap_head(img.width, img.height, rows,
                               static_cast<std::uint8_t>(masked ? 0x10 : 0x00), stream);
    bitmap.insert(bitmap.end(), stream.begin(), stream.end());
    return moniker_bytes(vm_type, img.width, img.height, masked ? 0x51 : 0x4D, bitmap);
}

using Palette = std::vector<std::array<std::uint8_t, 3>>;

// Red, green and blue in one number, 0xRRGGBB, so that colours can serve as map keys. Alpha is
// left out; callers sort out transparent pixels beforehand.
std::uint32_t key_of(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
}

// The picture's own palette: its colours when there are at most 256, else the average colours
// of the 256 most used boxes of a 32-level grid.
Palette own_palette(const Image& img) {
    // Only opaque pixels are counted, so the colour hidden under a transparent one takes no
    // palette entry. A picture without opaque pixels yields an empty palette.
    std::map<std::uint32_t, std::uint32_t> exact;
    for (std::size_t k = 0; k < img.rgba.size(); k += 4)
        if (opaque(&img.rgba[k])) ++exact[key_of(&img.rgba[k])];
    Palette pal;
    if (exact.size() <= 256) {
        // The map is ordered by key, so the same picture gives the same palette order each time.
        for (const auto& [key, n] : exact)
            pal.push_back({static_cast<std::uint8_t>(key >> 16),
                           static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key)});
        return pal;
    }
    // Pixel count and channel sums of one grid box, from which its average colour is worked out at
    // the end.
    struct Box {
        std::uint64_t n = 0, r = 0, g = 0, b = 0;
    };
    std::map<std::uint32_t, Box> boxes;
    for (const auto& [key, n] : exact) {
        const std::uint32_t r = key >> 16, g = (key >> 8) & 0xFF, b = key & 0xFF;
        // Dropping three bits leaves 32 levels per channel, and 15 bits make the box number.
        // Colour 0xFF8040 has levels 31, 16 and 8 and falls into box 31744 + 512 + 8 = 32264.
        Box& box = boxes[(r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)];
        box.n += n;
        box.r += r * n;
        box.g += g * n;
        box.b += b * n;
    }
    std::vector<Box> order;
    for (const auto& [k, box] : boxes) order.push_back(box);
    // The stable sort leaves boxes with equal counts in grid order, so which of them make the
    // first 256 does not vary from run to run.
    std::stable_sort(order.begin(), order.end(),
                     [](const Box& a, const Box& b) { return a.n > b.n; });
    if (order.size() > 256) order.resize(256);
    // A box exists only once a pixel was counted into it, so n is at least 1 and the divisions are
    // defined.
    for (const Box& box : order)
        pal.push_back({static_cast<std::uint8_t>(box.r / box.n),
                       static_cast<std::uint8_t>(box.g / box.n),
                       static_cast<std::uint8_t>(box.b / box.n)});
    return pal;
}

// 8-bit, complex, with mask and palette (B_type 0x5A).
Bytes color8_moniker(const Image& img, const Palette& pal, bool dither) {
    // Mask bytes plus one byte per pixel, 6 + 48 = 54 for a width of 48.
    Rows rows{static_cast<std::size_t>((img.width + 7) / 8 + img.width), {}};
    // Spares the search through up to 256 entries for a colour met before. The key is the shifted
    // colour cut to whole numbers, so colours that differ only in the fraction share the index
    // found for the first.
    std::map<std::uint32_t, int> cache;
    for (int y = 0; y < img.height; ++y) {
        mask_bits(img, y, rows.raw);
        for (int x = 0; x < img.width; ++x) {
            const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
            // Transparent pixels store index 0. They need a byte all the same, because the row
            // length is fixed.
            int index = 0;
            if (opaque(p)) {
                const double o = dither ? dither_offset(x, y) * 16.0 : 0.0;
                // Clamping keeps each channel within eight bits. Otherwise a shifted value such as
                // 260 would run into the next channel of the key, and a negative one could not be
                // converted.
                const double r = std::clamp(p[0] + o, 0.0, 255.0),
                             g = std::clamp(p[1] + o, 0.0, 255.0),
                             b = std::clamp(p[2] + o, 0.0, 255.0);
                const std::uint32_t key = static_cast<std::uint32_t>(r) << 16 |
                                          static_cast<std::uint32_t>(g) << 8 |
                                          static_cast<std::uint32_t>(b);
                const auto it = cache.find(key);
                if (it != cache.end()) {
                    index = it->second;
                } else {
                    double best = 1e18;
                    for (std::size_t k = 0; k < pal.size(); ++k) {
                        const double dr = r - pal[k][0], dg = g - pal[k][1], db = b - pal[k][2];
                        const double dd = dr * dr + dg * dg + db * db;
                        if (dd < best) {
                            best = dd;
                            index = static_cast<int>(k);
                        }
                    }
                    cache[key] = index;
                }
            }
            rows.raw.push_back(static_cast<std::uint8_t>(index));
        }
    }
    // Offsets from the start of the bitmap. Six head bytes and seven 16-bit fields come to 20,
    // where the entry count stands; two bytes for it and 768 for the colours put the rows at 790.
    // A field added or moved below changes these numbers.
    constexpr unsigned palette_at = 20, entries = 256, data_at = palette_at + 2 + 3 * entries;
    Bytes stream;
    Bytes bitmap = bitmap_head(img.width, img.height, rows, 0x5A, stream);
    put16(bitmap, 0);                                 // first row
    put16(bitmap, static_cast<unsigned>(img.height)); // rows
    put16(bitmap, 0);                                 // device information
    put16(bitmap, data_at);
    put16(bitmap, palette_at);
    put16(bitmap, 72);
    put16(bitmap, 72);
    put16(bitmap, entries);
    // The table always has 256 entries, with unused ones filled with zeros, so the offset of the
    // rows is the same for every picture.
    for (unsigned k = 0; k < entries; ++k)
        for (int c = 0; c < 3; ++c) bitmap.push_back(k < pal.size() ? pal[k][c] : 0);
    bitmap.insert(bitmap.end(), stream.begin(), stream.end());
    return moniker_bytes(0x47, img.width, img.height, 0x51, bitmap);
}

std::string size_text(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// The picture for one size of the set, and how it was made.
Image picture_for(const std::vector<Source>& sources, int width, int height, std::string& how) {
    // An exact size wins at once and is used unscaled, the first such source in the list. The
    // comparisons further down are strict, so among equal areas the earlier source is kept. At
    // least one source is needed, because pick is used without a test; make_monikers returns early
    // on an empty list.
    const Source* pick = nullptr;
    for (const Source& s : sources)
        if (s.image.width == width && s.image.height == height) {
            how = "from " + s.name;
            return s.image;
        }
    // The smallest that covers the size; else the largest.
    for (const Source& s : sources)
        if (s.image.width >= width && s.image.height >= height &&
            (!pick || s.image.width * s.image.height < pick->image.width * pick->image.height))
            pick = &s;
    if (!pick)
        for (const Source& s : sources)
            if (!pick || s.image.width * s.image.height > pick->image.width * pick->image.height)
                pick = &s;
    const Image& src = pick->image;
    // The same test as in scale, so that the text names the method scale really uses; change both
    // together. 96 x 60 to 48 x 30 is a whole multiple, 64 x 64 is not.
    const bool multiple = (src.width % width == 0 && src.height % height == 0) ||
                          (width % src.width == 0 && height % src.height == 0);
    how = "scaled from " + pick->name + " (" + size_text(src.width, src.height) + ", " +
          (multiple ? "nearest neighbour" : "area average") + ")";
    return scale(src, width, height);
}

} // namespace

bool read_source(const std::string& path, Source& out, std::string& error) {
    // Clears what an earlier read may have left. The name is set right away, so it is there even
    // when the function fails.
    out = Source{};
    out.name = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the picture " + path + ": " + std::strerror(errno);
        return false;
    }
    // A picture of 256 x 256 is far below this; more is no icon.
    constexpr std::size_t limit = 64u << 20;
    Bytes bytes;
    char buffer[65536];
    // The last, shorter block makes read fail although gcount is above zero. The second condition
    // lets its bytes through, and the test at the end of the body then leaves the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        // Checked after each block, so an oversized file is given up at the limit and not first
        // loaded whole.
        if (bytes.size() > limit) {
            error = "the picture " + path + " is larger than any icon (more than 64 MiB)";
            return false;
        }
        if (!in) break;
    }
    // Reaching the end of the file is no error here; bad() is set only when the reading itself
    // went wrong.
    if (in.bad()) {
        error = "cannot read the picture " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string why;
    switch (plat::png::read(bytes, max_side, out.image, why)) {
    case plat::png::ReadResult::ok: break;
    case plat::png::ReadResult::not_png:
        error = "the picture " + path + " is no PNG file that can be read (" + why + ")";
        return false;
    case plat::png::ReadResult::too_large:
        error = "the picture " + path + " is " + size_text(out.image.width, out.image.height) +
                " pixels; an icon picture is at most 256x256";
        return false;
    }
    // The reader is given only the upper limit, so the lower one is checked here, once the picture
    // is known.
    if (out.image.width < min_side || out.image.height < min_side) {
        error = "the picture " + path + " is " + size_text(out.image.width, out.image.height) +
                " pixels; an icon picture is at least 15x15";
        return false;
    }
    return true;
}

// Emits two kinds of packets. A first byte of 0..127 means that many plus one literal bytes
// follow; 129..255 means the next byte is repeated 257 minus that many times. AA AA AA 01 02
// becomes FE AA 01 01 02. The value 128 is not produced, since a repeat has 2 to 128 bytes.
std::vector<std::uint8_t> pack_row(const std::uint8_t* row, std::size_t n) {
    Bytes out;
    std::size_t k = 0;
    Bytes literal;
    auto flush = [&] {
        if (literal.empty()) return;
        out.push_back(static_cast<std::uint8_t>(literal.size() - 1));
        out.insert(out.end(), literal.begin(), literal.end());
        literal.clear();
    };
    while (k < n) {
        std::size_t run = 1;
        while (k + run < n && run < 128 && row[k + run] == row[k]) ++run;
        // A run of 3 or more, or of 2 where no literal packet is open, is cheaper as a repeat.
        if (run >= 3 || (run == 2 && literal.empty())) {
            // The waiting literals come before the run in the row, so they must be written out
            // first.
            flush();
            out.push_back(static_cast<std::uint8_t>(257 - run));
            out.push_back(row[k]);
            k += run;
        } else {
            // Also takes a pair while a literal packet is open, one byte per round: a repeat
            // packet would cost two bytes as well, and one more to reopen the literals.
            literal.push_back(row[k++]);
            // 128 literals give the count byte 127, the highest that still means literals.
            if (literal.size() == 128) flush();
        }
    }
    flush();
    return out;
}

// Both sides of the target must be above 0, as they are used as divisors. When both sides of the
// picture are whole multiples of the target's, or the other way round, pixels are copied
// unchanged, which keeps hard edges and exact colours. In other cases the result is averaged and
// may contain new colours.
Image scale(const Image& src, int width, int height) {
    Image out;
    out.width = width;
    out.height = height;
    out.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    const bool down = src.width % width == 0 && src.height % height == 0;
    const bool up = width % src.width == 0 && height % src.height == 0;
    if (down || up) {
        // Nearest neighbour: the middle pixel of each block, or each pixel repeated.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // From 144 to 48 the factor is 3 and column x takes source column 3x + 1, the
                // middle one. With a factor of 2 it is the second of the pair. Going up from 24 to
                // 48, columns 0 and 1 both take source column 0.
                const int sx = down ? x * (src.width / width) + src.width / width / 2
                                    : x / (width / src.width);
                const int sy = down ? y * (src.height / height) + src.height / height / 2
                                    : y / (height / src.height);
                std::memcpy(&out.rgba[(static_cast<std::size_t>(y) * width + x) * 4],
                            &src.rgba[(static_cast<std::size_t>(sy) * src.width + sx) * 4], 4);
            }
        return out;
    }
    // Area average: each target pixel covers sx..sx+fx of the source, weighted by the share of
    // each source pixel, colours weighted by their alpha.
    const double fx = static_cast<double>(src.width) / width,
                 fy = static_cast<double>(src.height) / height;
    for (int y = 0; y < height; ++y) {
        const double y0 = y * fy, y1 = (y + 1) * fy;
        for (int x = 0; x < width; ++x) {
            const double x0 = x * fx, x1 = (x + 1) * fx;
            double sum[4] = {0, 0, 0, 0}, area = 0;
            // Both limits are needed: y1 ends the span, and the height guards the last row, where
            // rounding could carry y1 slightly past the picture.
            for (int sy = static_cast<int>(y0); sy < src.height && sy < y1; ++sy) {
                const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
                if (wy <= 0) continue;
                for (int sx = static_cast<int>(x0); sx < src.width && sx < x1; ++sx) {
                    const double wx = std::min<double>(sx + 1, x1) - std::max<double>(sx, x0);
                    if (wx <= 0) continue;
                    const double wgt = wx * wy;
                    const std::uint8_t* p =
                        &src.rgba[(static_cast<std::size_t>(sy) * src.width + sx) * 4];
                    const double a = p[3] / 255.0;
                    // Weighting by alpha keeps the colour stored under transparent pixels from
                    // tinting the edges of the icon.
                    for (int c = 0; c < 3; ++c) sum[c] += p[c] * a * wgt;
                    sum[3] += a * wgt;
                    area += wgt;
                }
            }
            std::uint8_t* o = &out.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            if (area <= 0) continue;
            // A target pixel half covered by opaque red and half by transparent pixels gets alpha
            // 0.5, stored as 128, and keeps its full red of 255, since the colour is divided by
            // the alpha sum and not by the area.
            const double alpha = sum[3] / area;
            o[3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0));
            // Without any alpha there is no colour to average and the division would be by zero;
            // the pixel keeps the zeros it was created with.
            if (sum[3] > 0)
                for (int c = 0; c < 3; ++c)
                    o[c] = static_cast<std::uint8_t>(
                        std::clamp(std::lround(sum[c] / sum[3]), 0L, 255L));
        }
    }
    return out;
}

// Stops as soon as the limit is reached, so a result equal to limit means that many or more.
// Transparent pixels do not count.
int count_colors(const Image& img, int limit) {
    std::set<std::uint32_t> seen;
    for (std::size_t k = 0; k < img.rgba.size(); k += 4) {
        if (!opaque(&img.rgba[k])) continue;
        seen.insert(key_of(&img.rgba[k]));
        if (static_cast<int>(seen.size()) >= limit) break;
    }
    return static_cast<int>(seen.size());
}

// Returns four monikers in a fixed order, or six when some source has 256 or more different
// colours. Without sources the list is empty.
std::vector<Moniker> make_monikers(const std::vector<Source>& sources, const Options& options) {
    std::vector<Moniker> out;
    if (sources.empty()) return out;
    bool many_colors = false;
    // The sources themselves are counted, not the scaled pictures, whose averaging could add
    // colours or lose them.
    for (const Source& s : sources)
        if (count_colors(s.image, 256) >= 256) many_colors = true;
    std::string how;
    // Serves the colour, the monochrome and the 256-colour moniker, and also the CGA one when it
    // has to be squashed; all of them carry the same origin in how.
    const Image large = picture_for(sources, 48, 30, how);
    out.push_back({0x13C6, color4_moniker(large, options.dither), "48x30 colour " + how});
    out.push_back({0x13C1, mono_moniker(large, 0x41, options.dither), "48x30 monochrome " + how});
    // CGA: the 48 x 30 picture squashed to 14 rows, unless a 48 x 14 one is given.
    std::string cga_how;
    // Only an exact 48 x 14 source counts. Otherwise the finished 48 x 30 picture is reduced; 30
    // is no multiple of 14, so scale averages about 2.14 source rows into each new one.
    bool given = false;
    for (const Source& s : sources)
        if (s.image.width == 48 && s.image.height == 14) {
            given = true;
            out.push_back({0x03E1, mono_moniker(s.image, 0x61, options.dither),
                           "48x14 monochrome (CGA) from " + s.name});
            break;
        }
    if (!given)
        out.push_back({0x03E1, mono_moniker(scale(large, 48, 14), 0x61, options.dither),
                       "48x14 monochrome (CGA) squashed from the 48x30 picture"});
    std::string tool_how;
    const Image tool = picture_for(sources, 15, 15, tool_how);
    out.push_back({0x04C6, color4_moniker(tool, options.dither), "15x15 colour tool " + tool_how});
    if (many_colors) {
        // Each size gets a palette of its own, taken from the picture after scaling, so every
        // colour in it comes from pixels that are really stored.
        out.push_back({0x13C7, color8_moniker(large, own_palette(large), options.dither),
                       "48x30 256 colours " + how});
        out.push_back({0x04C7, color8_moniker(tool, own_palette(tool), options.dither),
                       "15x15 256 colours tool " + tool_how});
    }
    return out;
}

} // namespace icon_import
