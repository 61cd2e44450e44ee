// The pictures of token database entries. Any bytes as a moniker item, a bitmap or a moniker
// list: a picture that reads has a size inside its limits and exactly its pixels; a list has one
// entry for every whole six bytes, as the bytes say; the chosen picture is one of them. Bytes
// that read as a token database give each live entry's pictures, each one whole.
#include <cstring>
#include <vector>

#include "common/picture.h"
#include "fuzz_check.h"
#include "tokens/monikers.h"
#include "tokens/pictures.h"
#include "tokens/tdbstruct.h"

namespace {

void check(const Picture& p) {
    FUZZ_CHECK(p.width >= 1 && p.height >= 1 && p.width <= 65535 && p.height <= 65535);
    FUZZ_CHECK(p.rgba.size() == static_cast<std::size_t>(p.width) * p.height * 4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes = fuzz_bytes(data, size);
    std::vector<Picture> pictures;
    Picture moniker;
    if (decode_moniker(bytes, moniker) == MonikerResult::picture) {
        check(moniker);
        pictures.push_back(moniker);
    }
    Picture bitmap;
    if (decode_bitmap(bytes, bitmap) == MonikerResult::picture) {
        check(bitmap);
        pictures.push_back(bitmap);
    }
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
    for (std::size_t k = 0; k < s.entries.size() && k < 16; ++k) {
        const std::vector<Picture> of_entry = entry_pictures(bytes, s, s.entries[k]);
        for (const Picture& p : of_entry) check(p);
        const int c = choose_picture(of_entry);
        FUZZ_CHECK(of_entry.empty() ? c == -1 : c >= 0 && c < static_cast<int>(of_entry.size()));
    }
    return 0;
}
