// The program's icon: a GEOS document with an icon on it, 16 x 16 pixels. The window shows it
// (scaled by 3), and the build turns it into the desktop icons (16, 32 and 48 pixels, and a
// scalable picture) that are installed with the program.
#pragma once

#include <cstdint>

namespace plat::app_icon {

constexpr int size = 16;

// One character a pixel: '.' transparent, the others name a colour of `colors`.
// clang-format off
constexpr const char* pixels[size] = {
    ".KKKKKKKKKK.....",
    ".KWWWWWWWWKK....",
    ".KWWWWWWWWKWK...",
    ".KWWWWWWWWKKKK..",
    ".KWBBBBBBBBBWKS.",
    ".KWBYYYYYYYBWKS.",
    ".KWBYYRRRYYBWKS.",
    ".KWBYRYYYYYBWKS.",
    ".KWBYRYRRRYBWKS.",
    ".KWBYRYYYRYBWKS.",
    ".KWBYYRRRYYBWKS.",
    ".KWBYYYYYYYBWKS.",
    ".KWBBBBBBBBBWKS.",
    ".KWWWWWWWWWWWKS.",
    ".KKKKKKKKKKKKKS.",
    "..SSSSSSSSSSSSS.",
};
// clang-format on

struct Color {
    char name;
    std::uint8_t r, g, b;
};
// The VGA colours of the program's own palette.
constexpr Color colors[] = {
    {'K', 0, 0, 0},       {'W', 255, 255, 255}, {'B', 0, 0, 170},
    {'Y', 255, 255, 85},  {'R', 170, 0, 0},     {'S', 85, 85, 85},
};

// The colour of pixel (x, y) as 0xAARRGGBB; 0 for a transparent one.
constexpr std::uint32_t argb(int x, int y) {
    const char c = pixels[y][x];
    for (const Color& k : colors)
        if (k.name == c)
            return 0xff000000u | (std::uint32_t(k.r) << 16) | (std::uint32_t(k.g) << 8) | k.b;
    return 0;
}

} // namespace plat::app_icon
