// Moniker lists and bitmaps of the token database.
#include "tokens/monikers.h"

#include <algorithm>

#include "common/le_bytes.h"

// Turns the raw bytes of a moniker item into an RGBA picture, or into a MonikerResult that says
// why there is none. decode_moniker chains the steps: moniker_bitmap cuts the bitmap out of the
// item, then decode_bitmap has read_bitmap_header check sizes and offsets before it expands the
// rows. A caller that wants only size and kind can stop at the header, or pass that header to
// check_bitmap_rows. No state is kept between calls. shown_before holds the order of preference,
// which choose_picture applies to decoded pictures.
const std::array<std::array<std::uint8_t, 3>, 16> geos_colors = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

namespace {

using Bytes = std::span<const std::uint8_t>;

using le::u16;

constexpr std::uint8_t text_moniker = 1;
constexpr std::uint8_t draw_bitmap_a = 0x4D, draw_bitmap_b = 0x51;
// One type byte combines these: 5Ah is 40h + 10h + 08h + 2, a complex 8-bit bitmap with a palette
// and a mask.
constexpr std::uint8_t format_mask = 0x07, complex_bit = 0x08, mask_bit = 0x10, huge_bit = 0x20,
                       palette_bit = 0x40;
enum Format { mono = 0, four_bit = 1, eight_bit = 2 };

// Unpacks PackBits from `in` until `out` is full. False when the input ends first.
bool unpack(Bytes in, std::vector<std::uint8_t>& out, std::size_t wanted) {
    out.clear();
    out.reserve(wanted);
    std::size_t at = 0;
    // A packet byte below 128 is followed by that many plus one literal bytes, any other by one
    // byte to repeat 257 - n times: 2 copies three bytes, 254 repeats one byte three times.
    while (out.size() < wanted) {
        if (at >= in.size()) return false;
        const unsigned n = in[at++];
        if (n < 128) {
            const std::size_t count = n + 1;
            if (at + count > in.size()) return false;
            out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(at),
                       in.begin() + static_cast<std::ptrdiff_t>(at + count));
            at += count;
        } else {
            if (at >= in.size()) return false;
            out.insert(out.end(), 257 - n, in[at++]);
        }
    }
    out.resize(wanted); // a run may reach past the last row
    return true;
}

// Whether unpack would fill `wanted` bytes from `in`, walking the packets only.
bool unpacks(Bytes in, std::size_t wanted, std::size_t& work) {
    // Takes the same steps and bounds tests as unpack, so that a stream accepted here also decodes
    // later. A change to one must be made in the other.
    std::size_t at = 0, produced = 0;
    while (produced < wanted) {
        // Counted before the bounds test, so a stream that runs short costs its steps too. Each
        // packet yields at least one byte, so the steps never exceed `wanted`.
        ++work;
        if (at >= in.size()) return false;
        const unsigned n = in[at++];
        if (n < 128) {
            const std::size_t count = n + 1;
            if (at + count > in.size()) return false;
            at += count;
            produced += count;
        } else {
            if (at >= in.size()) return false;
            ++at;
            produced += 257 - n;
        }
    }
    return true;
}

// The size of the row stream once unpacked. A 48 x 30 4-bit bitmap with a mask has 6 + 24 = 30
// bytes a row, 900 in all.
std::size_t rows_wanted(const BitmapHeader& h) {
    return h.row_bytes * static_cast<std::size_t>(h.stored_rows);
}

} // namespace

// The header is built in a local and copied out only at the end, so on any failure `out` holds the
// defaults.
MonikerResult read_bitmap_header(Bytes bitmap, BitmapHeader& out) {
    out = BitmapHeader{};
    if (bitmap.size() < 6) return MonikerResult::truncated;
    const int width = u16(bitmap, 0), height = u16(bitmap, 2);
    const std::uint8_t compaction = bitmap[4], type = bitmap[5];
    const int format = type & format_mask;
    if (width < 1 || height < 1) return MonikerResult::format;
    // Tested before the size limit, so a large bitmap in an unreadable format is reported as
    // format and not as too_large.
    if ((type & huge_bit) || compaction > 1 || format > eight_bit) return MonikerResult::format;
    if (width > max_picture_side || height > max_picture_side) return MonikerResult::too_large;

    BitmapHeader h;
    h.width = width;
    h.height = height;
    h.color = format != mono;
    h.format = format;
    h.packed = compaction == 1;
    h.rows_at = 6;
    h.stored_rows = height;
    if (type & complex_bit) {
        if (bitmap.size() < 20) return MonikerResult::truncated;
        const int first_row = u16(bitmap, 6);
        h.stored_rows = u16(bitmap, 8);
        h.rows_at = u16(bitmap, 12);
        // Fewer rows than the height may be stored, but they must start at the top. Rows may not
        // begin inside the 20-byte header.
        if (first_row != 0 || h.stored_rows < 1 || h.stored_rows > height || h.rows_at < 20)
            return MonikerResult::format;
        // Keeps the later subspan(rows_at) within the bitmap. An offset equal to the size passes
        // here and leaves an empty stream, which the row checks then reject.
        if (h.rows_at > bitmap.size()) return MonikerResult::truncated;
        if (type & palette_bit) {
            const std::size_t at = u16(bitmap, 14);
            // The lower bound also keeps palette_at from being 0, the value that means no palette.
            if (at < 20 || at + 2 > bitmap.size()) return MonikerResult::truncated;
            const std::size_t count = u16(bitmap, at);
            if (count > 256) return MonikerResult::format;
            if (at + 2 + 3 * count > bitmap.size()) return MonikerResult::truncated;
            h.palette_at = at;
        }
    } else if (type & palette_bit) {
        // The palette's offset is a field of the complex header, so a simple bitmap has no place
        // to name one.
        return MonikerResult::format;
    }
    // 8-bit pixels name palette entries; without a stored palette their colours are unknown.
    if (format == eight_bit && h.palette_at == 0) return MonikerResult::format;

    // Widths are rounded up to whole bytes: 51 pixels take 7 mask bytes, then 7 bytes in
    // monochrome, 26 in 4-bit or 51 in 8-bit.
    h.mask_bytes = (type & mask_bit) ? (width + 7) / 8 : 0;
    const std::size_t pixel_bytes = format == mono       ? (width + 7) / 8
                                    : format == four_bit ? (width + 1) / 2
                                                         : width;
    h.row_bytes = h.mask_bytes + pixel_bytes;
    out = h;
    return MonikerResult::picture;
}

// `h` must come from a successful read_bitmap_header on the same bitmap, as rows_at is used here
// without another check.
MonikerResult check_bitmap_rows(Bytes bitmap, const BitmapHeader& h, std::size_t& work) {
    const Bytes stream = bitmap.subspan(h.rows_at);
    const std::size_t wanted = rows_wanted(h);
    if (h.packed) return unpacks(stream, wanted, work) ? MonikerResult::picture
                                                       : MonikerResult::truncated;
    // Unpacked rows need only a comparison of sizes, hence a single step whatever the size.
    ++work;
    return stream.size() < wanted ? MonikerResult::truncated : MonikerResult::picture;
}

MonikerResult decode_bitmap(Bytes bitmap, Picture& out) {
    BitmapHeader h;
    if (const MonikerResult r = read_bitmap_header(bitmap, h); r != MonikerResult::picture)
        return r;
    // All 256 entries exist and start black, so a pixel value past the stored count still indexes
    // inside the array.
    std::array<std::array<std::uint8_t, 3>, 256> palette{};
    if (h.palette_at != 0) {
        const std::size_t count = u16(bitmap, h.palette_at);
        for (std::size_t k = 0; k < count; ++k)
            for (std::size_t c = 0; c < 3; ++c)
                palette[k][c] = bitmap[h.palette_at + 2 + 3 * k + c];
    }

    const std::size_t wanted = rows_wanted(h);
    const Bytes stream = bitmap.subspan(h.rows_at);
    std::vector<std::uint8_t> unpacked;
    // A view of either `unpacked` or the bitmap itself, so both must outlive the pixel loop. `out`
    // is not touched until the rows are known to be complete.
    Bytes rows;
    if (h.packed) {
        if (!unpack(stream, unpacked, wanted)) return MonikerResult::truncated;
        rows = unpacked;
    } else {
        if (stream.size() < wanted) return MonikerResult::truncated;
        rows = stream.first(wanted);
    }

    const int width = h.width, format = h.format;
    const std::size_t mask_bytes = h.mask_bytes, row_bytes = h.row_bytes;
    out.width = width;
    out.height = h.height;
    out.color = h.color;
    // Everything starts transparent. Pixels the mask leaves out and rows below stored_rows are
    // never written and keep alpha 0.
    out.rgba.assign(static_cast<std::size_t>(width) * h.height * 4, 0);
    for (int y = 0; y < h.stored_rows; ++y) {
        const std::uint8_t* row = rows.data() + static_cast<std::size_t>(y) * row_bytes;
        const std::uint8_t* px = row + mask_bytes;
        std::uint8_t* o = out.rgba.data() + static_cast<std::size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x, o += 4) {
            // A set mask bit means the pixel is drawn, the highest bit being the leftmost: x = 10
            // tests 20h in byte 1.
            if (mask_bytes && !(row[x / 8] & (0x80 >> (x % 8)))) continue;
            const std::uint8_t* rgb;
            std::array<std::uint8_t, 3> mono_rgb;
            if (format == mono) {
                const bool black = px[x / 8] & (0x80 >> (x % 8));
                mono_rgb.fill(black ? 0 : 255);
                rgb = mono_rgb.data();
            } else if (format == four_bit) {
                // The high nibble is the left pixel of a pair: 4Fh gives colour 4 at an even x and
                // colour 15 at the next.
                const int index = (x % 2 == 0) ? px[x / 2] >> 4 : px[x / 2] & 15;
                rgb = geos_colors[static_cast<std::size_t>(index)].data();
            } else {
                rgb = palette[px[x]].data();
            }
            o[0] = rgb[0];
            o[1] = rgb[1];
            o[2] = rgb[2];
            o[3] = 255;
        }
    }
    return MonikerResult::picture;
}

MonikerResult moniker_bitmap(Bytes item, Bytes& bitmap) {
    bitmap = {};
    if (item.empty()) return MonikerResult::truncated;
    // Tested before the length, so a text moniker shorter than 8 bytes is still reported as text.
    if (item[0] == text_moniker) return MonikerResult::text;
    if (item.size() < 8) return MonikerResult::truncated;
    const std::uint8_t code = item[5];
    if (code != draw_bitmap_a && code != draw_bitmap_b) return MonikerResult::drawing;
    const std::size_t size = u16(item, 6);
    // Bytes after the bitmap are allowed and ignored. A size too small for a bitmap header passes
    // here and is rejected by read_bitmap_header.
    if (8 + size > item.size()) return MonikerResult::truncated;
    bitmap = item.subspan(8, size);
    return MonikerResult::picture;
}

MonikerResult decode_moniker(Bytes item, Picture& out) {
    Bytes bitmap;
    if (const MonikerResult r = moniker_bitmap(item, bitmap); r != MonikerResult::picture)
        return r;
    return decode_bitmap(bitmap, out);
}

std::vector<MonikerRef> read_moniker_list(Bytes list) {
    std::vector<MonikerRef> refs;
    for (std::size_t at = 0; at + 6 <= list.size(); at += 6)
        refs.push_back({u16(list, at), u16(list, at + 2), u16(list, at + 4)});
    return refs;
}

bool shown_before(int width, int height, bool color, int other_width, int other_height,
                  bool other_color) {
    const bool is_48 = color && width == 48 && height == 30;
    const bool other_48 = other_color && other_width == 48 && other_height == 30;
    // This rule outranks area: a 48 x 30 colour picture goes before a 64 x 40 colour one. Equal
    // pictures give false both ways, as sorting requires.
    if (is_48 != other_48) return is_48;
    if (color != other_color) return color;
    return width * height > other_width * other_height;
}

int choose_picture(std::span<const Picture> pictures) {
    int best = -1;
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        const Picture& p = pictures[k];
        if (best < 0) {
            best = static_cast<int>(k);
            continue;
        }
        const Picture& b = pictures[static_cast<std::size_t>(best)];
        // Only a strictly better picture replaces the best so far, which keeps the first of
        // equals.
        if (shown_before(p.width, p.height, p.color, b.width, b.height, b.color))
            best = static_cast<int>(k);
    }
    return best;
}
