// Icon pictures drawn in the palette.
#include "ui/picture.h"

#include <algorithm>
#include <vector>

#include "common/le_bytes.h"
#include "platform/platform.h"
#include "ui/toolkit.h"

namespace {

// The current colour of each palette index as 0..255 levels; false for an index no colour role
// names (its colour is not known here).
struct Palette {
    int rgb[16][3];
    bool known[16];
};

Palette current_palette() {
    Palette p{};
    for (int k = 1; k <= 16; ++k) {
        const int index = color_role(k);
        if (index < 0 || index > 15) continue;
        for (int c = 0; c < 3; ++c)
            p.rgb[index][c] = std::clamp<int>(scr.color_table[k][c], 0, 63) * 255 / 63;
        p.known[index] = true;
    }
    return p;
}

int16 nearest(const Palette& p, int r, int g, int b) {
    int16 best = 0;
    long best_distance = -1;
    for (int16 i = 0; i < 16; ++i) {
        if (!p.known[i]) continue;
        // Weighted by how strongly the eye sees each component.
        const long dr = p.rgb[i][0] - r, dg = p.rgb[i][1] - g, db = p.rgb[i][2] - b;
        const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (best_distance < 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

void line(int x1, int y1, int x2, int y2) {
    plat::move_to(static_cast<int16>(x1), static_cast<int16>(y1));
    plat::line_to(static_cast<int16>(x2), static_cast<int16>(y2));
}

} // namespace

int16 nearest_color(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return nearest(current_palette(), red, green, blue);
}

void DRW_PICT(int16 x, int16 y, int16 width, int16 height, const Picture* picture,
              PictureFrame frame) {
    if (width < 1 || height < 1) return;
    // The rectangle is built in memory and put on the screen in one piece.
    std::vector<uint8> image(
        static_cast<std::size_t>(plat::image_size(0, 0, width - 1, height - 1)));
    le::put16(image, 0, static_cast<uint16_t>(width));
    le::put16(image, 2, static_cast<uint16_t>(height));
    uint8* out = image.data() + 4;
    std::fill(out, out + static_cast<std::size_t>(width) * height,
              static_cast<uint8>(scr.text_background_color & 15));
    if (picture && picture->width > 0 && picture->height > 0 &&
        picture->rgba.size() >= static_cast<std::size_t>(picture->width) * picture->height * 4) {
        const int pw = picture->width, ph = picture->height;
        int ow = pw, oh = ph;
        if (ow > width || oh > height) {
            // The larger of the two reductions, so that both sides fit.
            if (static_cast<long>(pw) * height > static_cast<long>(ph) * width) {
                ow = width;
                oh = std::max(1, static_cast<int>(static_cast<long>(ph) * width / pw));
            } else {
                oh = height;
                ow = std::max(1, static_cast<int>(static_cast<long>(pw) * height / ph));
            }
        }
        const int left = (width - ow) / 2, top = (height - oh) / 2;
        const Palette palette = current_palette();
        // Consecutive pixels mostly repeat a colour: remember the last one mapped.
        std::uint32_t last_rgb = 0xFFFFFFFF;
        int16 last_index = 0;
        for (int oy = 0; oy < oh; ++oy) {
            const int sy = static_cast<int>((static_cast<long>(oy) * 2 + 1) * ph / (2L * oh));
            for (int ox = 0; ox < ow; ++ox) {
                const int sx = static_cast<int>((static_cast<long>(ox) * 2 + 1) * pw / (2L * ow));
                const std::uint8_t* s =
                    picture->rgba.data() + (static_cast<std::size_t>(sy) * pw + sx) * 4;
                if (s[3] == 0) continue;
                const std::uint32_t rgb = s[0] | s[1] << 8 | s[2] << 16;
                if (rgb != last_rgb) {
                    last_rgb = rgb;
                    last_index = nearest(palette, s[0], s[1], s[2]);
                }
                out[static_cast<std::size_t>(top + oy) * width + left + ox] =
                    static_cast<uint8>(last_index);
            }
        }
    }
    MOUSE_HIDE();
    plat::put_image(x, y, image.data(), plat::put_copy);
    if (frame != PictureFrame::none) {
        // Sunken: dark on the top and left, light on the bottom and right.
        const int x1 = x - 1, y1 = y - 1, x2 = x + width, y2 = y + height;
        const int16 previous = plat::set_color(scr.bottom_right_line_color);
        if (frame == PictureFrame::full) {
            line(x1, y1, x2, y1);
            line(x1, y1, x1, y2);
        } else {
            line(x1, y, x1, y2 - 1);
        }
        plat::set_color(scr.top_left_line_color);
        if (frame == PictureFrame::full) {
            line(x1 + 1, y2, x2, y2);
            line(x2, y1 + 1, x2, y2);
        } else {
            line(x2, y, x2, y2 - 1);
        }
        plat::set_color(previous);
    }
    MOUSE_SHOW();
}
