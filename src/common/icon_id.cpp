// The bytes and the text of an icon ID.
#include "common/icon_id.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/le_bytes.h"

// Converts an icon ID between its struct, its six stored bytes and its text, and compares IDs. The
// byte functions check no bounds, so the caller must provide six bytes from the offset on.
IconId icon_id_at(std::span<const std::uint8_t> bytes, std::size_t at) {
    IconId id;
    std::memcpy(id.token, bytes.data() + at, 4);
    id.manufacturer = le::s16(bytes, at + 4);
    return id;
}

void put_icon_id(std::span<std::uint8_t> bytes, std::size_t at, const IconId& id) {
    std::memcpy(bytes.data() + at, id.token, 4);
    le::put16(bytes, at + 4, static_cast<std::uint16_t>(id.manufacturer));
}

bool same_icon(const IconId& a, const IconId& b) {
    return std::memcmp(a.token, b.token, 4) == 0 && a.manufacturer == b.manufacturer;
}

namespace {
bool nul_token(const IconId& id) {
    return std::all_of(id.token, id.token + 4, [](char c) { return c == '\0'; });
}
} // namespace

bool is_null_icon(const IconId& id) {
    return id.manufacturer == 0 && nul_token(id);
}

std::string left_number(int16 value) {
    if (value == -32768) return {};
    char buffer[8];
    // Negation happens in int: -12345 gives "12345", while -9998 keeps its sign.
    std::snprintf(buffer, sizeof buffer, "%d",
                  value <= -9999 ? -static_cast<int>(value) : static_cast<int>(value));
    return buffer;
}

std::string icon_id_text(const IconId& id, TokenShown shown) {
    std::string text;
    // Four NULs with manufacturer 5 give "<NUL>,5" under nul_token_mark, but four blanks and ",5"
    // under null_icon_mark.
    if ((shown == TokenShown::null_icon_mark && is_null_icon(id)) ||
        (shown == TokenShown::nul_token_mark && nul_token(id))) {
        text = "<NUL>";
    } else {
        // The explicit length matters because the token has no terminator and may hold NULs.
        text.assign(id.token, 4);
        if (shown != TokenShown::as_stored) std::replace(text.begin(), text.end(), '\0', ' ');
    }
    text += ',';
    text += left_number(id.manufacturer);
    return text;
}
