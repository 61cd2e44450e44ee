// An icon ID in the files and on the screen: the six bytes it takes in a GEOS header, the token
// database and the icon list's swap file (the four token characters, then the manufacturer ID
// little-endian), and the one text form every list, box and page shows it in ("TOKN,id": the
// four characters, a comma and the manufacturer left-aligned in decimal).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "common/records.h"

constexpr std::size_t icon_id_bytes = 6;

IconId icon_id_at(std::span<const std::uint8_t> bytes, std::size_t at);
void put_icon_id(std::span<std::uint8_t> bytes, std::size_t at, const IconId& id);

bool same_icon(const IconId& a, const IconId& b);
bool is_null_icon(const IconId& id);

// A number as the lists show a manufacturer ID: left-aligned decimal without blanks; numbers
// from -9999 down lose their sign to fit five columns, and -32768 shows as nothing.
std::string left_number(int16 value);

// How the token characters of an ID are shown.
enum class TokenShown {
    blanks,          // NUL characters as blanks
    as_stored,       // every byte as it is
    null_icon_mark,  // as blanks, the null icon (four NULs, manufacturer 0) as "<NUL>"
    nul_token_mark,  // as blanks, four NUL characters (any manufacturer) as "<NUL>"
};

// "TOKN,id", at most 10 characters.
std::string icon_id_text(const IconId& id, TokenShown shown = TokenShown::blanks);
