// Code page 437: the screen's character set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cp437 {

// The Unicode character shown for each code: the graphic symbols for 1..31 and 127, U+0000 for 0
// and U+00A0 for 255.
extern const char32_t to_unicode[256];

// The code for a Unicode character, or -1 when code page 437 cannot hold it.
int from_unicode(char32_t ch);

// UTF-8 text to code page 437; characters the code page cannot hold are dropped.
std::string from_utf8(std::string_view utf8);
// Code page 437 bytes to UTF-8 (codes 0 and 255 become blanks).
std::string to_utf8(std::string_view bytes);
// One Unicode character as UTF-8.
std::string utf8(char32_t ch);

} // namespace cp437
