// The pictures of token database entries. Any bytes as a moniker item, a bitmap or a moniker
// list: a picture that reads has a size inside its limits and exactly its pixels, and its header
// and the check of its rows say so without decoding; a list has one entry for every whole six
// bytes, as the bytes say; the chosen picture is one of them. Bytes that read as a token
// database give each live entry's pictures, each one whole, and the picture chosen from the
// headers is the one chosen among them, within the limits of work and memory.
#include <cstring>
#include <vector>

#include "common/picture.h"
#include "fuzz_check.h"
#include "tokens/monikers.h"
#include "tokens/pictures.h"
#include "tokens/tdbstruct.h"

namespace {

void check(const Picture& p) {
    FUZZ_CHECK(p.width >= 1 && p.height >= 1 && p.width <= max_picture_side &&
               p.height <= max_picture_side);
    FUZZ_CHECK(p.rgba.size() == static_cast<std::size_t>(p.width) * p.height * 4);
}

// The header and the rows say what the decoding says.
void check_header(std::span<const std::uint8_t> bitmap, MonikerResult decoded, const Picture& p) {
    BitmapHeader h;
    MonikerResult r = read_bitmap_header(bitmap, h);
    std::size_t work = 0;
    if (r == MonikerResult::picture) r = check_bitmap_rows(bitmap, h, work);
    FUZZ_CHECK(r == decoded);
    FUZZ_CHECK(work <= bitmap.size() + 1);
    if (r == MonikerResult::picture)
        FUZZ_CHECK(h.width == p.width && h.height == p.height && h.color == p.color);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes = fuzz_bytes(data, size);
    std::vector<Picture> pictures;
    Picture moniker;
    const MonikerResult as_moniker = decode_moniker(bytes, moniker);
    if (as_moniker == MonikerResult::picture) {
        check(moniker);
        pictures.push_back(moniker);
    }
    std::span<const std::uint8_t> inner;
    if (moniker_bitmap(bytes, inner) == MonikerResult::picture)
        check_header(inner, as_moniker, moniker);
    Picture bitmap;
    const MonikerResult as_bitmap = decode_bitmap(bytes, bitmap);
    if (as_bitmap == MonikerResult::picture) {
        check(bitmap);
        pictures.push_back(bitmap);
    }
    check_header(bytes, as_bitmap, bitmap);
    const std::vector<MonikerRef> list = read_moniker_list(bytes);
    FUZZ_CHECK(list.size() == size / 6);
    for (std::size_t k = 0; k < list.size(); ++k) {
        const std::uint8_t* e = data + 6 * k;
        FUZZ_CHECK(list[k].type == (e[0] | e[1] << 8) && list[k].group == (e[2] | e[3] << 8) &&
                   list[k].item == (e[4] | e[5] << 8));
    }
    const int chosen = choose_picture(pictures);
    FUZZ_CHECK(pictures.empty() ? chosen == -1
                                : chosen >= 0 && chosen < static_cast<int>(pictures.size()));

    TdbStructure s;
    if (read_tdb_structure(bytes, s) != TdbStructError::none) return 0;
    PictureReader reader(bytes, s);
    for (std::size_t k = 0; k < s.entries.size() && k < 16; ++k) {
        const std::vector<Picture> of_entry = entry_pictures(bytes, s, s.entries[k]);
        for (const Picture& p : of_entry) check(p);
        const int c = choose_picture(of_entry);
        FUZZ_CHECK(of_entry.empty() ? c == -1 : c >= 0 && c < static_cast<int>(of_entry.size()));
        PictureChoice chosen;
        const bool has = reader.choose(s.entries[k], chosen);
        // Pictures the limits left out of entry_pictures may be the chosen one.
        std::size_t all_bytes = 0;
        for (const Picture& p : of_entry) all_bytes += p.rgba.size();
        const std::size_t largest = std::size_t{max_picture_side} * max_picture_side * 4;
        if (reader.counts().cut_short > 0 || all_bytes + largest > PictureLimits{}.entry_decoded)
            continue;
        FUZZ_CHECK(has == (c >= 0));
        if (!has) continue;
        const Picture& expected = of_entry[static_cast<std::size_t>(c)];
        Picture p;
        std::size_t decoded = 0;
        FUZZ_CHECK(reader.decode(chosen, p, decoded));
        FUZZ_CHECK(p.width == expected.width && p.height == expected.height &&
                   p.color == expected.color && p.rgba == expected.rgba);
    }
    FUZZ_CHECK(reader.counts().work <= PictureLimits{}.file_work + (std::size_t{1} << 17));
    return 0;
}
