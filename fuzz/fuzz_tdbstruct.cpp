// The structure of a token database, and its check. Any bytes: an error leaves nothing
// behind; a structure read names only bytes of the file (the VM header, the index, every entry
// inside the index), the entries are the index's after its dummy, in order; every item and
// block it points to lies in the file; the first live entry of an ID is the one found; a second
// read gives the same.
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "tokens/tdbcheck.h"
#include "tokens/tdbstruct.h"

namespace {

bool inside(std::span<const std::uint8_t> file, std::span<const std::uint8_t> part) {
    return part.empty() ||
           (part.data() >= file.data() && part.data() + part.size() <= file.data() + file.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file = fuzz_bytes(data, size);
    TdbStructure s;
    const TdbStructError e = read_tdb_structure(file, s);
    // The checker on the same bytes: every finding has a place and words; what it finds on the
    // open path alone it finds in the full check; a file it calls sound reads.
    const TdbCheck check = check_tdb(file);
    for (const TdbFinding& f : check.findings) FUZZ_CHECK(!f.place.empty() && !f.text.empty());
    FUZZ_CHECK(!check_tdb(file, TdbCheckDepth::open_path).fatal() || check.fatal());
    if (check.sound()) FUZZ_CHECK(e == TdbStructError::none);
    FUZZ_CHECK(!tdb_struct_error_name(e).empty());
    if (e != TdbStructError::none) {
        FUZZ_CHECK(s.entries.empty());
        return 0;
    }
    FUZZ_CHECK(s.vm_header < size);
    FUZZ_CHECK(std::uint64_t{s.index_offset} + s.index_size <= size);
    const std::size_t count = s.index_size / tdb_entry_size;
    FUZZ_CHECK(s.entries.size() == (count > 0 ? count - 1 : 0));
    for (std::size_t k = 0; k < s.entries.size(); ++k) {
        const TdbLiveEntry& entry = s.entries[k];
        FUZZ_CHECK(entry.file_offset == s.index_offset + (k + 1) * tdb_entry_size);
        FUZZ_CHECK(std::uint64_t{entry.file_offset} + tdb_entry_size <= size);
        FUZZ_CHECK(std::memcmp(entry.id.token, data + entry.file_offset, 4) == 0);
        const TdbLiveEntry* found = tdb_find_live(s, entry.id);
        FUZZ_CHECK(found != nullptr && found <= &entry);
        FUZZ_CHECK(std::memcmp(found->id.token, entry.id.token, 4) == 0 &&
                   found->id.manufacturer == entry.id.manufacturer);
        // A moniker reference holds or gives nothing; never bytes outside the file.
        if (k < 64)
            FUZZ_CHECK(inside(file, tdb_item(file, s, entry.moniker_group, entry.moniker_item)));
    }
    const std::span<const std::uint8_t> index = tdb_item(file, s, s.map_group, s.map_item);
    FUZZ_CHECK(index.data() == data + s.index_offset && index.size() == s.index_size);
    for (std::uint16_t handle = 0x20; handle < 0x20 + 12 * 64; handle += 12) {
        std::uint32_t offset = 0, block_size = 0;
        if (tdb_block(file, s, handle, offset, block_size))
            FUZZ_CHECK(std::uint64_t{offset} + block_size <= size);
    }
    TdbStructure again;
    FUZZ_CHECK(read_tdb_structure(file, again) == TdbStructError::none);
    FUZZ_CHECK(again.entries.size() == s.entries.size() && again.index_offset == s.index_offset);

    // Rename the last entry to the ID of the file's first six bytes, as the rename does when
    // that ID is not live yet.
    if (s.entries.empty() || size < 6) return 0;
    IconId to{};
    std::memcpy(to.token, data, 4);
    to.manufacturer = static_cast<int16>(data[4] | data[5] << 8);
    if (tdb_find_live(s, to)) return 0;
    const TdbLiveEntry& renamed = s.entries.back();
    std::vector<std::uint8_t> copy(data, data + size);
    std::memcpy(copy.data() + renamed.file_offset, to.token, 4);
    copy[renamed.file_offset + 4] = data[4];
    copy[renamed.file_offset + 5] = data[5];
    TdbStructure after;
    if (read_tdb_structure(copy, after) != TdbStructError::none) return 0;
    if (after.index_offset != s.index_offset || after.index_size != s.index_size) return 0;
    FUZZ_CHECK(after.entries.size() == s.entries.size());
    for (std::size_t k = 0; k < s.entries.size(); ++k) {
        const IconId expected = k + 1 == s.entries.size() ? to : s.entries[k].id;
        FUZZ_CHECK(after.entries[k].file_offset == s.entries[k].file_offset);
        FUZZ_CHECK(std::memcmp(after.entries[k].id.token, expected.token, 4) == 0 &&
                   after.entries[k].id.manufacturer == expected.manufacturer);
    }
    return 0;
}
