// Pictures made into monikers: PNG files of every kind, the set of sizes and how each is made,
// colours, monochrome and masks, packed rows, and the round trip through the decoder and the
// export.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/png_file.h"
#include "support/png_bytes.h"
#include "support/temp_drive.h"
#include "tokens/iconimport.h"
#include "tokens/monikers.h"

using namespace test_support;
using plat::png::Image;
using test_support::png_file;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The 16 colours in stripes, a transparent top-left corner.
Image stripes(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    // Every byte starts at zero, so a pixel the loop skips stays fully transparent.
    img.rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Leaves out ten pixels in the corner: four in row 0, then three, two and one.
            if (x + y < 4) continue;
            std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            // Each row starts two colours further on than the row above, so neighbours differ both
            // across and down: pixel (3, 1) takes colour 5, the one above it colour 3. A row of 48
            // holds each colour three times, apart from the corner.
            const auto& c = geos_colors[static_cast<std::size_t>((x + 2 * y) % 16)];
            std::copy(c.begin(), c.end(), p);
            p[3] = 255;
        }
    return img;
}

// Gives the first moniker of that type, or null when the set has none. The pointer goes into the
// caller's vector, so it holds only while that vector lives unchanged.
const icon_import::Moniker* of_type(const std::vector<icon_import::Moniker>& m, unsigned type) {
    for (const auto& x : m)
        if (x.type == type) return &x;
    return nullptr;
}

// Compares size first, then pixel by pixel. Alpha counts only as below 128 or not, and colour only
// where the expected pixel is opaque, since a masked pixel's colour is not seen. A failed ASSERT
// leaves this helper only; the calling test runs on.
void expect_same_pixels(const Picture& p, const Image& img, const char* what) {
    ASSERT_EQ(p.width, img.width) << what;
    ASSERT_EQ(p.height, img.height) << what;
    for (std::size_t k = 0; k < p.rgba.size(); k += 4) {
        ASSERT_EQ(p.rgba[k + 3] >= 128, img.rgba[k + 3] >= 128) << what << " pixel " << k / 4;
        if (img.rgba[k + 3] >= 128) {
            ASSERT_TRUE(std::equal(&p.rgba[k], &p.rgba[k] + 3, &img.rgba[k])) << what << " pixel " << k / 4;
        }
    }
}

TEST(IconImport, APictureInTheSixteenColoursReadsBackPixelExact) {
    const Image img = stripes(48, 30);
    const auto m = icon_import::make_monikers({{"a.png", img}}, {});
    ASSERT_EQ(m.size(), 4u); // 16 colours: no 8-bit pictures
    EXPECT_EQ(m[0].type, 0x13C6);
    EXPECT_EQ(m[1].type, 0x13C1);
    EXPECT_EQ(m[2].type, 0x03E1);
    EXPECT_EQ(m[3].type, 0x04C6);
    Picture p;
    ASSERT_EQ(decode_moniker(m[0].bytes, p), MonikerResult::picture);
    expect_same_pixels(p, img, "48x30 colour");
    EXPECT_EQ(m[0].note, "48x30 colour from a.png");
    // The moniker's header as GEOS's own: type, cached size, draw bitmap, 4-bit with mask.
    EXPECT_EQ(m[0].bytes[0], 0x46);
    EXPECT_EQ(m[0].bytes[5], 0x51);
    EXPECT_EQ(m[0].bytes[8 + 5], 0x11);
    // The 48x14 picture comes from the same 48x30 source: the width stays and only the rows are
    // reduced, which the note has to say.
    ASSERT_EQ(decode_moniker(m[2].bytes, p), MonikerResult::picture);
    EXPECT_EQ(p.width, 48);
    EXPECT_EQ(p.height, 14);
    EXPECT_NE(m[2].note.find("squashed"), std::string::npos);
    // With no second source given, the 15-pixel-wide picture is also made from the 48x30 one, here
    // by averaging.
    ASSERT_EQ(decode_moniker(m[3].bytes, p), MonikerResult::picture);
    EXPECT_EQ(p.width, 15);
    EXPECT_NE(m[3].note.find("area average"), std::string::npos) << m[3].note;
}

TEST(IconImport, ExportThenImportGivesTheSameBytes) {
    TempDir dir;
    // One source for each of the two colour sizes, so neither colour picture is scaled and the
    // export loses nothing by it.
    const auto first = icon_import::make_monikers({{"a.png", stripes(48, 30)}, {"t.png", stripes(15, 15)}}, {});
    // Each exported picture imported again, at its size, gives the same moniker.
    std::vector<icon_import::Source> again;
    // Only the two colour pictures go out and come back, in the order of the first sources. The
    // rest of the second set is made from them anew, so the comparison at the end covers the
    // derived pictures too.
    for (unsigned type : {0x13C6u, 0x04C6u}) {
        Picture p;
        ASSERT_EQ(decode_moniker(of_type(first, type)->bytes, p), MonikerResult::picture);
        const std::string path = dir / ("p" + std::to_string(type) + ".png");
        std::string error;
        ASSERT_TRUE(plat::png::write(path, p.width, p.height, p.rgba.data(), true, error)) << error;
        icon_import::Source s;
        ASSERT_TRUE(icon_import::read_source(path, s, error)) << error;
        again.push_back(s);
    }
    const auto second = icon_import::make_monikers(again, {});
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t k = 0; k < first.size(); ++k) EXPECT_EQ(second[k].bytes, first[k].bytes) << k;
}

TEST(IconImport, EveryKindOfPngReads) {
    TempDir dir;
    struct Kind {
        const char* what;
        Bytes png;
    };
    const int w = 16, h = 16;
    Bytes gray1, rgb16, pal4, gray_alpha, rgb_trns;
    // Builds the raw rows of all five kinds at once. Each row begins with a 0, PNG's filter type
    // for bytes stored as they are. The 1-bit row then needs 16 / 8 = 2 bytes.
    for (int y = 0; y < h; ++y) {
        gray1.push_back(0);
        gray1.push_back(static_cast<std::uint8_t>(y % 2 ? 0xF0 : 0x0F));
        gray1.push_back(0x55);
        rgb16.push_back(0);
        pal4.push_back(0);
        gray_alpha.push_back(0);
        rgb_trns.push_back(0);
        for (int x = 0; x < w; ++x) {
            // 16-bit samples are stored high byte first, so the value goes in the first byte and
            // the low byte is 0.
            for (int c = 0; c < 3; ++c) rgb16.insert(rgb16.end(), {static_cast<std::uint8_t>(x * 16), 0});
            // Two pixels share a byte, the left one in the high half, hence a push at even x only.
            // The indices run 0, 1, 2 to stay within the three palette entries: x = 2 gives 0x20.
            if (x % 2 == 0) pal4.push_back(static_cast<std::uint8_t>((x % 3) << 4 | ((x + 1) % 3)));
            gray_alpha.insert(gray_alpha.end(), {static_cast<std::uint8_t>(y * 16), static_cast<std::uint8_t>(x < 8 ? 0 : 255)});
            // Red equals x, so only column 0 is black, the colour that the last of the kinds
            // declares transparent.
            rgb_trns.insert(rgb_trns.end(), {static_cast<std::uint8_t>(x), 0, 0});
        }
    }
    const Kind kinds[] = {
        {"grey 1-bit", png_file(w, h, 1, 0, gray1)},
        {"RGB 16-bit", png_file(w, h, 16, 2, rgb16)},
        {"palette 4-bit", png_file(w, h, 4, 3, pal4, {255, 0, 0, 0, 255, 0, 0, 0, 255})},
        {"grey with alpha", png_file(w, h, 8, 4, gray_alpha)},
        {"RGB with a transparent colour", png_file(w, h, 8, 2, rgb_trns, {}, {0, 0, 0, 0, 0, 0})},
    };
    for (const Kind& k : kinds) {
        const std::string path = dir / "k.png";
        write_file(path, std::string(k.png.begin(), k.png.end()));
        icon_import::Source s;
        std::string error;
        ASSERT_TRUE(icon_import::read_source(path, s, error)) << k.what << ": " << error;
        EXPECT_EQ(s.image.width, w) << k.what;
        EXPECT_EQ(s.image.rgba.size(), static_cast<std::size_t>(w * h * 4)) << k.what;
        // No kind has more than 16 colours, so the set stays at four, without 8-bit pictures.
        EXPECT_EQ(icon_import::make_monikers({s}, {}).size(), 4u) << k.what;
    }
    // Alpha below half is transparent: the grey picture's left half is masked.
    write_file(dir / "a.png", std::string(kinds[3].png.begin(), kinds[3].png.end()));
    icon_import::Source s;
    std::string error;
    ASSERT_TRUE(icon_import::read_source(dir / "a.png", s, error));
    Picture p;
    ASSERT_EQ(decode_moniker(icon_import::make_monikers({s}, {})[3].bytes, p), MonikerResult::picture);
    // The alpha of the first and the last pixel of the top row, 15 pixels wide: one from each half
    // of the source.
    EXPECT_EQ(p.rgba[3], 0);
    EXPECT_EQ(p.rgba[14 * 4 + 3], 255);
}

TEST(IconImport, PicturesThatAreRefused) {
    TempDir dir;
    std::string error;
    icon_import::Source s;
    EXPECT_FALSE(icon_import::read_source(dir / "missing.png", s, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
    write_file(dir / "text.png", "not a picture at all");
    EXPECT_FALSE(icon_import::read_source(dir / "text.png", s, error));
    EXPECT_NE(error.find("no PNG"), std::string::npos) << error;
    // 14 pixels and the filter byte make rows of 15 bytes. Only the width is too small; the height
    // of 20 would pass.
    const Bytes small = png_file(14, 20, 8, 0, Bytes(20 * 15, 0));
    write_file(dir / "small.png", std::string(small.begin(), small.end()));
    EXPECT_FALSE(icon_import::read_source(dir / "small.png", s, error));
    EXPECT_NE(error.find("at least 15x15"), std::string::npos) << error;
    // One pixel over the widest allowed, while the height of 15 is just enough, so the width alone
    // causes the refusal.
    const Bytes large = png_file(257, 15, 8, 0, Bytes(15 * 258, 0));
    write_file(dir / "large.png", std::string(large.begin(), large.end()));
    EXPECT_FALSE(icon_import::read_source(dir / "large.png", s, error));
    EXPECT_NE(error.find("at most 256x256"), std::string::npos) << error;
    Bytes cut = png_file(20, 20, 8, 0, Bytes(20 * 21, 7));
    cut.resize(cut.size() - 40);
    write_file(dir / "cut.png", std::string(cut.begin(), cut.end()));
    EXPECT_FALSE(icon_import::read_source(dir / "cut.png", s, error));
}

TEST(IconImport, SizesScalingMonochromeAndManyColours) {
    // Twice the size: every second pixel, said so.
    Image big = stripes(96, 60);
    auto m = icon_import::make_monikers({{"big.png", big}}, {});
    EXPECT_NE(m[0].note.find("nearest neighbour"), std::string::npos) << m[0].note;
    Picture p;
    ASSERT_EQ(decode_moniker(m[0].bytes, p), MonikerResult::picture);
    // Pixel (7, 5) must come from (15, 11), the lower right of its 2x2 block in the big picture.
    // Only red is compared.
    EXPECT_EQ(p.rgba[(5 * 48 + 7) * 4], big.rgba[((5 * 2 + 1) * 96 + 7 * 2 + 1) * 4]);
    // Monochrome by luminance: white stays white, dark blue turns black.
    Image two = stripes(48, 30);
    // Overwrites the whole picture, the transparent corner included: the left 24 columns in colour
    // 15, the others in colour 1.
    for (std::size_t k = 0; k < two.rgba.size(); k += 4) {
        const bool left = (k / 4) % 48 < 24;
        const auto& c = geos_colors[left ? 15 : 1];
        std::copy(c.begin(), c.end(), &two.rgba[k]);
        two.rgba[k + 3] = 255;
    }
    m = icon_import::make_monikers({{"two.png", two}}, {});
    ASSERT_EQ(decode_moniker(m[1].bytes, p), MonikerResult::picture);
    EXPECT_EQ(p.rgba[0], 255);
    // Pixel 30 of the top row, right of the edge at column 24.
    EXPECT_EQ(p.rgba[30 * 4], 0);
    EXPECT_EQ(m[1].bytes[5], 0x4D); // no transparent pixel: filled, as GEOS's own
    // With --dither a mid grey becomes a pattern of black and white.
    for (std::size_t k = 0; k < two.rgba.size(); k += 4) std::fill_n(&two.rgba[k], 3, 128);
    icon_import::Options dither;
    dither.dither = true;
    m = icon_import::make_monikers({{"grey.png", two}}, dither);
    ASSERT_EQ(decode_moniker(m[1].bytes, p), MonikerResult::picture);
    // Half of the pixels would be black for an even grey; the test allows anything between 360 and
    // 1080 of the 1440, so it doesn't depend on the exact pattern.
    int black = 0;
    for (std::size_t k = 0; k < p.rgba.size(); k += 4) black += p.rgba[k] == 0;
    EXPECT_GT(black, 48 * 30 / 4);
    EXPECT_LT(black, 48 * 30 * 3 / 4);
    // 256 colours and more: the 8-bit pictures too, with their own palette.
    Image photo;
    photo.width = 48;
    photo.height = 30;
    // Red and blue wrap at 256 while green rises slowly to 239. Two pixels with the same red are
    // at least 256 apart and so differ in green: all 1440 colours are distinct.
    for (int k = 0; k < 48 * 30; ++k)
        photo.rgba.insert(photo.rgba.end(), {static_cast<std::uint8_t>(k * 7), static_cast<std::uint8_t>(k / 6), static_cast<std::uint8_t>(k * 3), 255});
    ASSERT_GE(icon_import::count_colors(photo, 256), 256);
    m = icon_import::make_monikers({{"photo.png", photo}}, {});
    // Must be an ASSERT, as the lines below index m[4] and m[5].
    ASSERT_EQ(m.size(), 6u);
    EXPECT_EQ(m[4].type, 0x13C7);
    EXPECT_EQ(m[5].type, 0x04C7);
    ASSERT_EQ(decode_moniker(m[4].bytes, p), MonikerResult::picture);
    // Counts the pixels whose three channel differences add up to less than 48: 10 + 20 + 15 = 45
    // counts. An 8-bit picture can't hold 1440 colours, so an exact match is impossible; more than
    // 1296 pixels must be close.
    int close = 0;
    for (std::size_t k = 0; k < p.rgba.size(); k += 4)
        close += std::abs(p.rgba[k] - photo.rgba[k]) + std::abs(p.rgba[k + 1] - photo.rgba[k + 1]) +
                     std::abs(p.rgba[k + 2] - photo.rgba[k + 2]) < 48;
    EXPECT_GT(close, 48 * 30 * 9 / 10);
}

// Unpacks each row with a small decoder of its own and compares. The rows cover one long run, no
// run at all, a run beyond 128, short runs between single bytes, and a single byte.
TEST(IconImport, PackedRowsAreShorterAndStayInTheirRow) {
    const Bytes rows[] = {
        Bytes(24, 0), Bytes{1, 2, 3, 4, 5}, Bytes(200, 9), Bytes{7, 7, 1, 7, 7, 7, 2, 2, 3}, Bytes{5},
    };
    for (const Bytes& row : rows) {
        const Bytes packed = icon_import::pack_row(row.data(), row.size());
        Bytes out;
        for (std::size_t at = 0; at < packed.size();) {
            const unsigned n = packed[at++];
            ASSERT_NE(n, 0x80u); // runs of at most 128
            // A control byte n below 128 is followed by n + 1 bytes to copy; above 128, the next
            // byte is repeated 257 - n times.
            if (n < 128) {
                out.insert(out.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
                           packed.begin() + static_cast<std::ptrdiff_t>(at + n + 1));
                at += n + 1;
            } else {
                out.insert(out.end(), 257 - n, packed[at++]);
            }
        }
        EXPECT_EQ(out, row);
        // The worst case is one control byte for every 128 bytes begun: 5 bytes may grow to 6, and
        // 200 to 202.
        EXPECT_LE(packed.size(), row.size() + row.size() / 128 + 1);
    }
    // 0xE9 is 233, and 257 - 233 = 24 repeats of the zero.
    EXPECT_EQ(icon_import::pack_row(Bytes(24, 0).data(), 24), (Bytes{0xE9, 0}));
}

} // namespace
