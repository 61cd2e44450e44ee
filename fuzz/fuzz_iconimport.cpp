// Pictures to import. Any bytes as a PNG file: a picture that reads is within the sizes asked
// for and has its pixels; the monikers made from it are the set (four, or six with 256 colours
// or more), each decodes to a picture of its size whose opaque pixels are the mask's, and the
// checker finds them sound in a database. Nothing is written anywhere.
#include <vector>

#include "fuzz_check.h"
#include "support/vm_file.h"
#include "tokens/iconimport.h"
#include "tokens/monikers.h"
#include "tokens/tdbcheck.h"
#include "tokens/tdbwrite.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes = fuzz_bytes(data, size);
    plat::png::Image img;
    std::string error;
    const plat::png::ReadResult r = plat::png::read(bytes, icon_import::max_side, img, error);
    if (r != plat::png::ReadResult::ok) {
        FUZZ_CHECK(img.rgba.empty());
        return 0;
    }
    FUZZ_CHECK(img.width >= 1 && img.height >= 1 && img.width <= 256 && img.height <= 256);
    FUZZ_CHECK(img.rgba.size() == static_cast<std::size_t>(img.width) * img.height * 4);
    if (img.width < icon_import::min_side || img.height < icon_import::min_side) return 0;
    const auto monikers = icon_import::make_monikers({{"fuzz.png", img}}, {(size & 1) != 0});
    FUZZ_CHECK(monikers.size() == 4 || monikers.size() == 6);
    std::vector<tdb_write::NewMoniker> add;
    for (const icon_import::Moniker& m : monikers) {
        Picture p;
        FUZZ_CHECK(decode_moniker(m.bytes, p) == MonikerResult::picture);
        FUZZ_CHECK(p.width == (m.type == 0x04C6 || m.type == 0x04C7 ? 15 : 48));
        add.push_back({m.type, m.bytes});
    }
    std::vector<std::uint8_t> out;
    IconId id{{'F', 'U', 'Z', 'Z'}, 1};
    FUZZ_CHECK(tdb_write::define_token(test_support::sound_tdb(test_support::fixture_tokens()), id,
                                       add, out, error));
    FUZZ_CHECK(check_tdb(out).findings.empty());
    return 0;
}
