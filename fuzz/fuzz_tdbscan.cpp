// The token database scan. Any bytes: the windows of records 2, 3, ... cover the file once, and
// an icon entry is found at a candidate exactly when the file's bytes there (zero past the end)
// are one: a marker, four token characters.
#include <cstring>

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
        }
    }
    FUZZ_CHECK(records == (size > 256 ? static_cast<int32>((size + 255) / 256) : 0));
    return 0;
}
