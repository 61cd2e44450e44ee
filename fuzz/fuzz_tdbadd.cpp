// Icons added to sound databases. The bytes choose a fixture database, an ID and pictures (their
// sizes, pixels and alpha) and how many icons; each is added, some redefined or removed again:
// every result checks without a finding, its index is the old one with the change, every other
// entry keeps its pictures, and the reader finds the new pictures as they were made.
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "support/vm_file.h"
#include "tokens/iconimport.h"
#include "tokens/pictures.h"
#include "tokens/tdbcheck.h"
#include "tokens/tdbfile.h"
#include "tokens/tdbstruct.h"
#include "tokens/tdbwrite.h"

namespace {

struct Reader {
    std::span<const std::uint8_t> b;
    std::size_t at = 0;
    std::uint8_t next() { return at < b.size() ? b[at++] : 0; }
    bool more() const { return at < b.size(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in{fuzz_bytes(data, size)};
    test_support::FixtureOptions o;
    const std::uint8_t kind = in.next();
    o.free_range = kind & 1;
    o.spare = kind & 2 ? 0 : 3;
    o.double_byte = kind & 4;
    std::vector<std::uint8_t> db = test_support::sound_tdb(test_support::fixture_tokens(), o);
    for (int icon = 0; icon < 6 && in.more(); ++icon) {
        const std::uint8_t op = in.next();
        IconId id{};
        id.token[0] = 'F';
        id.token[1] = 'Z';
        id.token[2] = static_cast<char>('A' + op % 4);
        id.token[3] = 'X';
        id.manufacturer = static_cast<int16>(op >> 4);
        std::string why;
        std::vector<std::uint8_t> out;
        if (op & 8) {
            TdbStructure s;
            FUZZ_CHECK(read_tdb_structure(db, s) == TdbStructError::none);
            const bool live = tdb_find_live(s, id) != nullptr;
            FUZZ_CHECK(tdb_write::remove_token(db, id, out, why) == live);
            if (!live) continue;
            FUZZ_CHECK(tdb_file::verify_change(db, out, id, nullptr, why));
        } else {
            plat::png::Image img;
            img.width = 15 + in.next() % 50;
            img.height = 15 + in.next() % 30;
            const std::uint8_t seed = in.next(), alpha = in.next();
            for (int k = 0; k < img.width * img.height; ++k) {
                const std::uint8_t v = in.more() ? in.next() : static_cast<std::uint8_t>(k * seed);
                img.rgba.insert(img.rgba.end(), {v, static_cast<std::uint8_t>(v * 3 + seed),
                                                 static_cast<std::uint8_t>(v ^ seed),
                                                 static_cast<std::uint8_t>(k % 7 < alpha % 8 ? 0 : 255)});
            }
            std::vector<tdb_write::NewMoniker> add;
            for (const auto& m : icon_import::make_monikers({{"p", img}}, {(op & 2) != 0}))
                add.push_back({m.type, m.bytes});
            FUZZ_CHECK(tdb_write::define_token(db, id, add, out, why));
            FUZZ_CHECK(tdb_file::verify_change(db, out, id, &add, why));
            TdbStructure s;
            FUZZ_CHECK(read_tdb_structure(out, s) == TdbStructError::none);
            FUZZ_CHECK(entry_pictures(out, s, s.entries.back()).size() == add.size());
        }
        const TdbCheck c = check_tdb(out);
        FUZZ_CHECK(c.sound() && c.warnings() == (o.double_byte ? 1 : 0));
        db = std::move(out);
    }
    return 0;
}
