// The token database scan. Any bytes: the windows of records 2, 3, ... cover the file once, and
// an icon entry is found at a candidate exactly when the file's bytes there (zero past the end)
// are one: a marker, four token characters. The renaming changes the six ID bytes of the
// entries of the icon renamed (from window position 9 on, within one record), and no other
// byte; the file keeps its length.
#include <cstring>
#include <vector>

#include "common/records.h"
#include "fuzz_check.h"
#include "tokens/tdbscan.h"

namespace {

std::uint8_t at(std::span<const std::uint8_t> file, std::uint64_t offset) {
    return offset < file.size() ? file[offset] : 0;
}

// Candidate k of the file (file offset 254 + 8k), read straight from the bytes.
bool entry_at(std::span<const std::uint8_t> file, std::uint64_t offset, IconId& id) {
    for (int b = 0; b < 4; ++b) id.token[b] = static_cast<char>(at(file, offset + b));
    id.manufacturer = static_cast<int16>(at(file, offset + 4) | at(file, offset + 5) << 8);
    const std::uint8_t marker = at(file, offset + 6);
    if (marker != tdb_marker_a && marker != tdb_marker_b) return false;
    for (int b = 0; b < 4; ++b)
        if (!TDB_CHAR(static_cast<std::uint8_t>(id.token[b]))) return false;
    return true;
}

bool same(const IconId& a, const IconId& b) {
    return std::memcmp(a.token, b.token, 4) == 0 && a.manufacturer == b.manufacturer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file = fuzz_bytes(data, size);
    std::uint8_t window[tdb_window_length];
    int32 records = 0;
    IconId from{};
    bool any = false;
    for (int32 r = 2; tdb_window_of(file, r, window); ++r) {
        records = r;
        for (int16 i = 1; i <= tdb_last_candidate; i = static_cast<int16>(i + tdb_candidate_step)) {
            const std::uint64_t offset = static_cast<std::uint64_t>(r - 1) * 256 - 2 + (i - 1);
            IconId a{}, b{};
            const bool in_window = tdb_window_entry(window, i, a);
            FUZZ_CHECK(in_window == entry_at(file, offset, b));
            if (!in_window) continue;
            FUZZ_CHECK(same(a, b));
            FUZZ_CHECK(offset + 6 < size); // the marker is in the file
            if (!any && i > 1) {
                from = a;
                any = true;
            }
        }
    }
    FUZZ_CHECK(records == (size > 256 ? static_cast<int32>((size + 255) / 256) : 0));
    if (!any) return 0;

    // Rename the first entry's icon to the ID of the file's first six bytes.
    IconId to{};
    std::memcpy(to.token, data, 4);
    to.manufacturer = static_cast<int16>(data[4] | data[5] << 8);
    std::vector<std::uint8_t> copy(data, data + size);
    std::vector<bool> may_change(size, false);
    for (int32 r = 2; tdb_window_of(copy, r, window); ++r) {
        bool put = false;
        for (int16 i = 1 + tdb_candidate_step; i <= tdb_last_candidate;
             i = static_cast<int16>(i + tdb_candidate_step)) {
            const std::uint64_t offset = static_cast<std::uint64_t>(r - 1) * 256 - 2 + (i - 1);
            IconId before{};
            const bool was = entry_at(copy, offset, before) && same(before, from);
            const bool renamed = tdb_rename_entry(window, i, from, to);
            FUZZ_CHECK(renamed == was);
            if (!renamed) continue;
            for (int b = 0; b < 6; ++b) may_change[offset + b] = true;
            put = true;
        }
        if (!put) continue;
        // As the scan writes a record back: only the bytes the file has.
        const std::size_t start = static_cast<std::size_t>(r - 1) * 256;
        const std::size_t present = std::min<std::size_t>(size - start, 256);
        std::memcpy(copy.data() + start, window + 2, present);
    }
    FUZZ_CHECK(copy.size() == size);
    for (std::size_t k = 0; k < size; ++k)
        if (!may_change[k]) FUZZ_CHECK(copy[k] == data[k]);
    for (int32 r = 2; tdb_window_of(copy, r, window); ++r)
        for (int16 i = 1 + tdb_candidate_step; i <= tdb_last_candidate;
             i = static_cast<int16>(i + tdb_candidate_step)) {
            const std::uint64_t offset = static_cast<std::uint64_t>(r - 1) * 256 - 2 + (i - 1);
            IconId id{};
            if (offset < size && may_change[offset]) FUZZ_CHECK(std::memcmp(copy.data() + offset, to.token, 4) == 0);
            if (!same(from, to) && tdb_window_entry(window, i, id)) FUZZ_CHECK(!same(id, from));
        }
    return 0;
}
