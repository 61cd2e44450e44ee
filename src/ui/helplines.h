// The line breaking of the help text box GY_HELP0, on its own so that the build tool
// mkhelp can check with the same rule that every help page fits its box.
//
// A page is broken into lines of at most `width` characters: a line ends at the first carriage
// return (code 13) within its reach, otherwise at the last blank within its reach, otherwise after
// its first character (a word longer than the line). The part that fits entirely is the last line.
// A carriage return breaks the line even when the rest of the page would fit on it, as the edge
// cases of the help file reader require ("breaks there even if the line would fit"; two in a row
// give an empty line).
#pragma once

#include <cstdint>

struct HelpLine {
    std::int16_t start, end; // 1-based positions in the text; end = start - 1 for an empty line
    bool last;
};

// Breaks text[1..len] (`text` points at position 1) into lines; stores at most max_lines of them
// and returns the number of lines the page needs (at least 1: an empty page is one empty line).
inline std::int16_t HLPLINES(const char* text, std::int16_t len, std::int16_t width,
                             HelpLine* lines, std::int16_t max_lines) {
    if (width < 1) width = 1;
    std::int16_t count = 0;
    std::int32_t start = 1;
    for (;;) {
        std::int32_t end = start + width - 1;
        std::int32_t reach = end < len ? end : len;
        std::int32_t cr = 0;
        for (std::int32_t p = start; p <= reach; ++p)
            if (text[p - 1] == '\r') {
                cr = p;
                break;
            }
        bool last = false;
        if (cr > 0) {
            end = cr;
        } else if (end >= len) {
            last = true;
            end = len;
        } else {
            std::int32_t p = end;
            while (p >= start && text[p - 1] != ' ') --p;
            end = p >= start ? p : start;
        }
        if (count < max_lines)
            lines[count] = {static_cast<std::int16_t>(start), static_cast<std::int16_t>(end), last};
        ++count;
        if (last) return count;
        start = end + 1;
    }
}
