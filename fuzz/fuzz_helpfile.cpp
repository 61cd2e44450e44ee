// The help file: the check takes any bytes; what it does not cover (record 2, record 1 but for
// the stored value, a partial record at the end) never changes its answer. Every text number
// names a record from 3 on, and a text is its record (a page) or the language's half followed
// by blanks.
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "ui/helpfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes = fuzz_bytes(data, size);
    const bool intact = help_checksum_ok(bytes);
    const std::size_t whole = size / help_record_length * help_record_length;
    FUZZ_CHECK(help_checksum_ok(bytes.first(whole)) == intact);
    if (whole >= 2 * help_record_length) {
        std::vector<std::uint8_t> changed(data, data + whole);
        for (std::size_t i = 0; i < 2 * help_record_length; ++i)
            if (i < 366 || i >= 374) changed[i] ^= 0x5A;
        FUZZ_CHECK(help_checksum_ok(changed) == intact);
    }

    std::uint8_t record[help_record_length];
    std::memset(record, ' ', sizeof record);
    std::memcpy(record, data, std::min<std::size_t>(size, sizeof record));
    static constexpr int16 numbers[] = {-32768, -1, 0, 1, 2, 9, 10, 11, 12, 13, 100, 113, 32767};
    for (const int16 n : numbers) {
        for (const int16 language : {int16{0}, int16{1}, int16{2}, int16{3}}) {
            const int32 r = help_record_of(n, language);
            FUZZ_CHECK(n < 1 ? r == 0 : r >= 3);
            if (n < 1) continue;
            const Text<384> text = help_text_of(n, language, record);
            if (n <= help_last_page) {
                FUZZ_CHECK(std::memcmp(text.c, record, help_record_length) == 0);
            } else {
                const int half = language == 2 ? help_text_length : 0;
                FUZZ_CHECK(std::memcmp(text.c, record + half, help_text_length) == 0);
                for (int i = help_text_length; i < help_record_length; ++i)
                    FUZZ_CHECK(text.c[i] == ' ');
            }
        }
    }
    return 0;
}
