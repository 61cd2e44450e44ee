// Moniker lists and bitmaps of the token database.
#include "tokens/monikers.h"

#include <algorithm>

#include "common/le_bytes.h"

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
constexpr std::uint8_t format_mask = 0x07, complex_bit = 0x08, mask_bit = 0x10, huge_bit = 0x20,
                       palette_bit = 0x40;
enum Format { mono = 0, four_bit = 1, eight_bit = 2 };
// Larger pictures than this are no icons; it also bounds the work of a damaged size.
constexpr int max_side = 1024;

// Unpacks PackBits from `in` until `out` is full. False when the input ends first.
bool unpack(Bytes in, std::vector<std::uint8_t>& out, std::size_t wanted) {
    out.clear();
    out.reserve(wanted);
    std::size_t at = 0;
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

} // namespace

MonikerResult decode_bitmap(Bytes bitmap, Picture& out) {
    if (bitmap.size() < 6) return MonikerResult::truncated;
    const int width = u16(bitmap, 0), height = u16(bitmap, 2);
    const std::uint8_t compaction = bitmap[4], type = bitmap[5];
    const int format = type & format_mask;
    if (width < 1 || height < 1 || width > max_side || height > max_side)
        return MonikerResult::format;
    if ((type & huge_bit) || compaction > 1 || format > eight_bit) return MonikerResult::format;

    std::size_t rows_at = 6;
    int stored_rows = height;
    std::array<std::array<std::uint8_t, 3>, 256> palette{};
    bool has_palette = false;
    if (type & complex_bit) {
        if (bitmap.size() < 20) return MonikerResult::truncated;
        const int first_row = u16(bitmap, 6);
        stored_rows = u16(bitmap, 8);
        rows_at = u16(bitmap, 12);
        if (first_row != 0 || stored_rows < 1 || stored_rows > height || rows_at < 20)
            return MonikerResult::format;
        if (rows_at > bitmap.size()) return MonikerResult::truncated;
        if (type & palette_bit) {
            const std::size_t at = u16(bitmap, 14);
            if (at < 20 || at + 2 > bitmap.size()) return MonikerResult::truncated;
            const std::size_t count = u16(bitmap, at);
            if (count > 256) return MonikerResult::format;
            if (at + 2 + 3 * count > bitmap.size()) return MonikerResult::truncated;
            for (std::size_t k = 0; k < count; ++k)
                for (std::size_t c = 0; c < 3; ++c) palette[k][c] = bitmap[at + 2 + 3 * k + c];
            has_palette = true;
        }
    } else if (type & palette_bit) {
        return MonikerResult::format;
    }
    // 8-bit pixels name palette entries; without a stored palette their colours are unknown.
    if (format == eight_bit && !has_palette) return MonikerResult::format;

    const std::size_t mask_bytes = (type & mask_bit) ? (width + 7) / 8 : 0;
    const std::size_t pixel_bytes = format == mono       ? (width + 7) / 8
                                    : format == four_bit ? (width + 1) / 2
                                                         : width;
    const std::size_t row_bytes = mask_bytes + pixel_bytes;
    const std::size_t wanted = row_bytes * static_cast<std::size_t>(stored_rows);
    const Bytes stream = bitmap.subspan(rows_at);

    std::vector<std::uint8_t> unpacked;
    Bytes rows;
    if (compaction == 1) {
        if (!unpack(stream, unpacked, wanted)) return MonikerResult::truncated;
        rows = unpacked;
    } else {
        if (stream.size() < wanted) return MonikerResult::truncated;
        rows = stream.first(wanted);
    }

    out.width = width;
    out.height = height;
    out.color = format != mono;
    out.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    for (int y = 0; y < stored_rows; ++y) {
        const std::uint8_t* row = rows.data() + static_cast<std::size_t>(y) * row_bytes;
        const std::uint8_t* px = row + mask_bytes;
        std::uint8_t* o = out.rgba.data() + static_cast<std::size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x, o += 4) {
            if (mask_bytes && !(row[x / 8] & (0x80 >> (x % 8)))) continue;
            const std::uint8_t* rgb;
            std::array<std::uint8_t, 3> mono_rgb;
            if (format == mono) {
                const bool black = px[x / 8] & (0x80 >> (x % 8));
                mono_rgb.fill(black ? 0 : 255);
                rgb = mono_rgb.data();
            } else if (format == four_bit) {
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

MonikerResult decode_moniker(Bytes item, Picture& out) {
    if (item.empty()) return MonikerResult::truncated;
    if (item[0] == text_moniker) return MonikerResult::text;
    if (item.size() < 8) return MonikerResult::truncated;
    const std::uint8_t code = item[5];
    if (code != draw_bitmap_a && code != draw_bitmap_b) return MonikerResult::drawing;
    const std::size_t size = u16(item, 6);
    if (8 + size > item.size()) return MonikerResult::truncated;
    return decode_bitmap(item.subspan(8, size), out);
}

std::vector<MonikerRef> read_moniker_list(Bytes list) {
    std::vector<MonikerRef> refs;
    for (std::size_t at = 0; at + 6 <= list.size(); at += 6)
        refs.push_back({u16(list, at), u16(list, at + 2), u16(list, at + 4)});
    return refs;
}

int choose_picture(std::span<const Picture> pictures) {
    int best = -1;
    auto better = [&](const Picture& p) {
        if (best < 0) return true;
        const Picture& b = pictures[static_cast<std::size_t>(best)];
        const bool p_48 = p.color && p.width == 48 && p.height == 30;
        const bool b_48 = b.color && b.width == 48 && b.height == 30;
        if (p_48 != b_48) return p_48;
        if (p.color != b.color) return p.color;
        return p.width * p.height > b.width * b.height;
    };
    for (std::size_t k = 0; k < pictures.size(); ++k)
        if (better(pictures[k])) best = static_cast<int>(k);
    return best;
}
