// Text lines in bytes held in memory.
#include "common/text_lines.h"

#include <algorithm>
#include <cstring>

// Finds the next LF from `at` and copies the bytes before it, so repeated calls with the same `at`
// walk the buffer.
bool next_text_line(std::span<const std::uint8_t> bytes, std::size_t& at, std::string& line) {
    line.clear();
    if (at >= bytes.size()) return false;
    const std::uint8_t* start = bytes.data() + at;
    const std::size_t left = bytes.size() - at;
    const void* lf = std::memchr(start, '\n', left);
    const std::size_t length =
        lf ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - start) : left;
    line.assign(reinterpret_cast<const char*>(start), std::min(length, text_line_limit));
    // Advances by the uncut length, so a long line's rest is skipped; "ab\r\ncd" moves `at` from 0
    // to 4.
    at += lf ? length + 1 : length;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}
