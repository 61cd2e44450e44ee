// Text lines in bytes held in memory, split as the file services read the lines of a file:
// a line ends at LF, a CR before the LF is dropped, the last line may have no end, and a line
// longer than text_line_limit bytes is cut there (the rest of it is dropped).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

constexpr std::size_t text_line_limit = 65536;

// The line that starts at byte `at`, without its end; `at` moves to the next line. False (the
// line empty) when no bytes are left.
bool next_text_line(std::span<const std::uint8_t> bytes, std::size_t& at, std::string& line);
