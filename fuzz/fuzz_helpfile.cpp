// The help file: the check takes any bytes and agrees with a plain model of the checksum; with
// the model's value stored a file of three or more records is intact whatever records 1 and 2
// and a partial record at the end hold, and with another value it is not. Every text number names a record from 3 on, and a text is its
// record (a page) or the language's half followed by blanks.
#include <cstdio>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "ui/helpfile.h"

namespace {

// Records 3 to the last, each up to its last non-blank byte; then the last record read once
// more: the last record of the file, or record 1 when there is no record 3.
std::uint32_t model_sum(const std::vector<std::uint8_t>& file) {
    const std::size_t records = file.size() / help_record_length;
    auto trimmed_sum = [&](std::size_t k) {
        const std::uint8_t* r = file.data() + (k - 1) * help_record_length;
        int n = help_record_length;
        while (n > 0 && r[n - 1] == ' ') --n;
        std::uint32_t sum = 0;
        for (int i = 0; i < n; ++i) sum += r[i];
        return sum;
    };
    std::uint32_t sum = 0;
    for (std::size_t k = 3; k <= records; ++k) sum += trimmed_sum(k);
    return sum + trimmed_sum(records >= 3 ? records : 1);
}

void store(std::vector<std::uint8_t>& file, std::uint32_t sum) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(sum));
    std::memcpy(file.data() + 366, digits, 8);
}

bool model_intact(const std::vector<std::uint8_t>& file) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(model_sum(file)));
    return std::memcmp(file.data() + 366, digits, 8) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes = fuzz_bytes(data, size);
    const bool intact = help_checksum_ok(bytes);
    const std::size_t whole = size / help_record_length * help_record_length;
    FUZZ_CHECK(help_checksum_ok(bytes.first(whole)) == intact);
    if (whole < help_record_length) {
        FUZZ_CHECK(!intact);
    } else {
        std::vector<std::uint8_t> file(data, data + whole);
        FUZZ_CHECK(intact == model_intact(file));
        // From record 3 on the stored digits are not summed: with the model's value stored the
        // file is intact, whatever records 1 and 2 hold and whatever partial record follows;
        // with another value it is not.
        if (whole >= 3 * help_record_length) {
            const std::uint32_t sum = model_sum(file);
            store(file, sum);
            FUZZ_CHECK(help_checksum_ok(file));
            for (std::size_t i = 0; i < 2 * help_record_length; ++i)
                if (i < 366 || i >= 374) file[i] ^= 0x5A;
            FUZZ_CHECK(help_checksum_ok(file));
            file.insert(file.end(), data, data + (size - whole));
            FUZZ_CHECK(help_checksum_ok(file));
            store(file, sum + 1 + data[0]);
            FUZZ_CHECK(!help_checksum_ok(file));
        }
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
