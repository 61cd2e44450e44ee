// The settings file: any bytes give the record they hold when they are exactly one record, and
// else the record of the first start with the status of a damaged file; unpacked and packed again, the record keeps every
// field but for what unpacking means to change: option bytes become 0 or 1, the clock row keeps
// its low byte, NUL characters of the path become blanks.
#include <cstring>

#include "common/records.h"
#include "fuzz_check.h"
#include "settings/settings.h"
#include "ui/toolkit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SettingsRecord record, first_start;
    default_settings_record(first_start);
    const int16 status = settings_record_of(fuzz_bytes(data, size), record);
    const bool whole = size == settings_record_length;
    FUZZ_CHECK(status == (whole ? 0 : ini_damaged));
    for (std::size_t i = 0; i < settings_record_length; ++i)
        FUZZ_CHECK(record[i] == (whole ? data[i] : first_start[i]));

    unpack_settings(record);
    SettingsRecord again;
    std::memset(again, 0xA5, sizeof again);
    pack_settings(again);
    for (int i = 0; i < 12; ++i) FUZZ_CHECK(again[i] == (record[i] != 0 ? 1 : 0));
    for (int i = 12; i < 16; ++i) FUZZ_CHECK(again[i] == record[i]);
    const auto clock_row = static_cast<std::int8_t>(record[16]);
    FUZZ_CHECK(again[16] == record[16]);
    FUZZ_CHECK(again[17] == (clock_row < 0 ? 0xFF : 0));
    for (int i = 18; i < 146; ++i) FUZZ_CHECK(again[i] == (record[i] == 0 ? ' ' : record[i]));
    for (int i = 146; i < settings_record_length; ++i) FUZZ_CHECK(again[i] == record[i]);
    return 0;
}
