// ICONLIST.TXT. Any bytes: the header is line 1 exactly when it is one of ours, every line
// moves the reader on and gives at most seven icons, and each icon comes back unchanged from
// the column the dump writes for it. A list of icons as a database gives them (four token
// characters, or the null icon; manufacturer IDs that five columns hold), dumped as the
// command dumps it, is read back as the same list.
#include <cstring>
#include <string>
#include <vector>

#include "common/records.h"
#include "fuzz_check.h"
#include "tokens/iconlist_text.h"
#include "tokens/tdbscan.h"

namespace {

bool same(const IconId& a, const IconId& b) {
    return std::memcmp(a.token, b.token, 4) == 0 && a.manufacturer == b.manufacturer;
}

void read_any(std::span<const std::uint8_t> bytes) {
    std::size_t at = 0;
    Text<132> header;
    const bool ours = iconlist_text::read_header(bytes, at, header);
    FUZZ_CHECK(ours == iconlist_text::is_header(header));
    IconId icons[7];
    int count = -1;
    for (std::size_t before = at; iconlist_text::read_icon_line(bytes, at, icons, count);
         before = at) {
        FUZZ_CHECK(at > before && at <= bytes.size());
        FUZZ_CHECK(count >= 0 && count <= 7);
        for (int k = 0; k < count; ++k) {
            Text<10> column;
            iconlist_text::icon_column(icons[k], column);
            IconId back;
            FUZZ_CHECK(iconlist_text::column_icon(column.view(), back));
            if (icons[k].manufacturer > -9999) FUZZ_CHECK(same(back, icons[k]));
        }
    }
    FUZZ_CHECK(at == bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    read_any(fuzz_bytes(data, size));

    // The input as a list of icons, 6 bytes each; a token byte that is no token character
    // makes the null icon.
    std::vector<IconId> list;
    for (std::size_t i = 0; i + 6 <= size && list.size() < 500; i += 6) {
        IconId icon{};
        std::memcpy(icon.token, data + i, 4);
        icon.manufacturer = static_cast<int16>(data[i + 4] | data[i + 5] << 8);
        bool characters = true;
        for (int k = 0; k < 4; ++k) characters = characters && TDB_CHAR(data[i + k]);
        if (!characters) icon = IconId{};
        if (icon.manufacturer <= -9999) icon.manufacturer = static_cast<int16>(-icon.manufacturer / 4);
        list.push_back(icon);
    }
    std::string file = "Icon list";
    file.resize(59, ' ');
    file += "24.12.26 10:30:00\r\nIcon ID\r\n---- -----\r\n";
    for (std::size_t i = 0; i < list.size(); i += 7) {
        std::string line;
        for (std::size_t k = i; k < i + 7 && k < list.size(); ++k) {
            Text<10> column;
            iconlist_text::icon_column(list[k], column);
            line.resize(11 * (k - i), ' ');
            line += column.view();
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        file += line + "\r\n";
    }
    file += "---- -----\r\n";
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.data()),
                                              file.size());
    std::size_t at = 0;
    Text<132> header;
    FUZZ_CHECK(iconlist_text::read_header(bytes, at, header));
    std::vector<IconId> back;
    IconId icons[7];
    int count = 0;
    while (iconlist_text::read_icon_line(bytes, at, icons, count))
        back.insert(back.end(), icons, icons + count);
    FUZZ_CHECK(back.size() == list.size());
    for (std::size_t k = 0; k < list.size(); ++k) FUZZ_CHECK(same(back[k], list[k]));
    return 0;
}
