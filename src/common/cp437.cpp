// Code page 437: the table of the screen's character set and the conversions to and from UTF-8.
#include "common/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace cp437 {

const char32_t to_unicode[256] = {
    // 0..31: NUL and the graphic symbols the screen shows for the control codes.
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, // NUL ☺ ☻ ♥ ♦ ♣ ♠ •
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, // ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, // ► ◄ ↕ ‼ ¶ § ▬ ↨
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, // ↑ ↓ → ← ∟ ↔ ▲ ▼
    // 32..126: ASCII.
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, //   ! " # $ % & '
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, // ( ) * + , - . /
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, // 0 1 2 3 4 5 6 7
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, // 8 9 : ; < = > ?
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, // @ A B C D E F G
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, // H I J K L M N O
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, // P Q R S T U V W
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, // X Y Z [ \ ] ^ _
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, // ` a b c d e f g
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, // h i j k l m n o
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, // p q r s t u v w
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, // x y z { | } ~ ⌂
    // 128..255.
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // Ç ü é â ä à å ç
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // ê ë è ï î ì Ä Å
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // É æ Æ ô ö ò û ù
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, // ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // á í ó ú ñ Ñ ª º
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // ¿ ⌐ ¬ ½ ¼ ¡ « »
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // ░ ▒ ▓ │ ┤ ╡ ╢ ╖
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // └ ┴ ┬ ├ ─ ┼ ╞ ╟
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // α ß Γ π Σ σ µ τ
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, // Φ Θ Ω δ ∞ φ ε ∩
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0, // ° ∙ · √ ⁿ ² ■ NBSP
};

namespace {

// Characters that the code page shows with the glyph of another character: the glyph at 225
// serves as German sharp s and as Greek beta, the one at 230 as micro sign and Greek mu, and so
// on.
constexpr std::pair<char32_t, unsigned char> aliases[] = {
    {0x03B2, 225}, // β
    {0x03BC, 230}, // μ
    {0x2126, 234}, // Ω ohm sign
    {0x2211, 228}, // ∑ n-ary summation
    {0x220F, 227}, // ∏ n-ary product
    {0x03D5, 237}, // ϕ phi symbol
    {0x2205, 237}, // ∅ empty set
    {0x2208, 238}, // ∈ element of
};

constexpr char32_t invalid = 0xFFFFFFFF;

struct Entry {
    char32_t ch;
    unsigned char code;
};

// Every character above ASCII with its code, sorted by character; built once.
constexpr std::size_t table_size = 31 + 1 + 128 + std::size(aliases);

const std::array<Entry, table_size>& upper_table() {
    static const auto table = [] {
        std::array<Entry, table_size> t{};
        std::size_t n = 0;
        for (int c = 1; c < 32; ++c) t[n++] = {to_unicode[c], static_cast<unsigned char>(c)};
        t[n++] = {to_unicode[127], 127};
        for (int c = 128; c < 256; ++c) t[n++] = {to_unicode[c], static_cast<unsigned char>(c)};
        for (const auto& [ch, code] : aliases) t[n++] = {ch, code};
        std::sort(t.begin(), t.end(), [](const Entry& a, const Entry& b) { return a.ch < b.ch; });
        return t;
    }();
    return table;
}

// Decodes the character at the start of `in` (not empty) into `ch` and returns the number of bytes
// it takes. A byte that does not begin a well-formed sequence (stray continuation byte, overlong
// form, surrogate, value beyond U+10FFFF, cut-off sequence) gives ch = invalid and a length of 1,
// so that decoding resumes at the next byte.
std::size_t decode_one(std::string_view in, char32_t& ch) {
    const auto b0 = static_cast<unsigned char>(in[0]);
    if (b0 < 0x80) {
        ch = b0;
        return 1;
    }
    std::size_t len;
    char32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, min = 0x80, ch = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, min = 0x800, ch = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, min = 0x10000, ch = b0 & 0x07;
    } else {
        ch = invalid;
        return 1;
    }
    if (in.size() < len) {
        ch = invalid;
        return 1;
    }
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(in[i]);
        if ((b & 0xC0) != 0x80) {
            ch = invalid;
            return 1;
        }
        ch = (ch << 6) | (b & 0x3F);
    }
    if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        ch = invalid;
        return 1;
    }
    return len;
}

} // namespace

int from_unicode(char32_t ch) {
    // ASCII, NUL and the control characters stand for themselves.
    if (ch < 0x80) return static_cast<int>(ch);
    if (ch == 0x00A0) return 255;
    const auto& t = upper_table();
    const auto it = std::lower_bound(t.begin(), t.end(), ch,
                                     [](const Entry& e, char32_t c) { return e.ch < c; });
    if (it != t.end() && it->ch == ch) return it->code;
    return -1;
}

std::string from_utf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        char32_t ch;
        const std::size_t used = decode_one(utf8, ch);
        utf8.remove_prefix(used);
        if (ch == invalid) continue;
        const int code = from_unicode(ch);
        if (code >= 0) out.push_back(static_cast<char>(code));
    }
    return out;
}

std::string to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char b : bytes) {
        const auto code = static_cast<unsigned char>(b);
        if (code == 0 || code == 255)
            out.push_back(' ');
        else if (code < 0x80 && code >= 32 && code != 127)
            out.push_back(static_cast<char>(code));
        else
            out += utf8(to_unicode[code]);
    }
    return out;
}

std::string utf8(char32_t ch) {
    std::string out;
    if (ch >= 0xD800 && ch <= 0xDFFF) return out; // surrogates are no characters
    if (ch < 0x80) {
        out.push_back(static_cast<char>(ch));
    } else if (ch < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else if (ch < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else if (ch <= 0x10FFFF) {
        out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
    return out;
}

} // namespace cp437
