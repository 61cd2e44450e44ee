// Little-endian numbers in byte spans: the one place the files' 16- and 32-bit fields are read
// and written (GEOS headers, the token database, the swap files, the settings records).
//
// u16 / u32 / put16 / put32 take an offset the caller has already checked against the span
// (a record of fixed size); u16_at / u32_at check it themselves and return false when the bytes
// are not all there, leaving the value untouched, for readers of files of any size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace le {

inline std::uint16_t u16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

inline std::uint32_t u32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(u16(bytes, at)) |
           static_cast<std::uint32_t>(u16(bytes, at + 2)) << 16;
}

inline void put16(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void put32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
    put16(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
    put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

// The signed form, as the records keep manufacturer IDs and settings words (put16 takes them
// as they are: a signed word is written as its two's complement).
inline std::int16_t s16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::int16_t>(u16(bytes, at));
}

inline bool u16_at(std::span<const std::uint8_t> bytes, std::uint64_t at, std::uint16_t& value) {
    if (at > bytes.size() || bytes.size() - at < 2) return false;
    value = u16(bytes, static_cast<std::size_t>(at));
    return true;
}

inline bool u32_at(std::span<const std::uint8_t> bytes, std::uint64_t at, std::uint32_t& value) {
    if (at > bytes.size() || bytes.size() - at < 4) return false;
    value = u32(bytes, static_cast<std::size_t>(at));
    return true;
}

} // namespace le
