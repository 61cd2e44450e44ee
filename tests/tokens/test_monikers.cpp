// Moniker bitmaps decoded from hand-made items, and the choice of the picture to show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tokens/monikers.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The sixteen standard colours, for the expected pixels: '0'..'9', 'a'..'f' name them ('0'
// black, 'f' white); '.' is a pixel that shows the background.
const std::uint8_t standard[16][3] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},  {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},  {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255}};

// Low byte first. Bits above the sixteenth are dropped, so 65535 is the largest value that
// survives.
void put16(Bytes& b, int v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8 & 0xFF));
}

// A simple bitmap: the six header bytes and the row stream.
Bytes simple(int w, int h, int compaction, int type, const Bytes& rows) {
    // Rows go in unchecked and may be fewer than w and h call for; the truncated cases are made
    // that way.
    Bytes b;
    put16(b, w);
    put16(b, h);
    b.push_back(static_cast<std::uint8_t>(compaction));
    b.push_back(static_cast<std::uint8_t>(type));
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// A complex bitmap with a palette at 20 and the rows after it.
Bytes complex_bitmap(int w, int h, int compaction, int type, const Bytes& palette_rgb,
                     const Bytes& rows) {
    // Six bytes as in a simple bitmap and seven 16-bit fields make 20 bytes, which is why the
    // palette, led by its colour count, starts at 20.
    Bytes b;
    put16(b, w);
    put16(b, h);
    b.push_back(static_cast<std::uint8_t>(compaction));
    b.push_back(static_cast<std::uint8_t>(type));
    const int count = static_cast<int>(palette_rgb.size() / 3);
    put16(b, 0);                  // first row
    put16(b, h);                  // rows
    put16(b, 0);                  // device info
    // Past the two bytes of the colour count and three bytes per colour: with three colours the
    // rows start at 20 + 2 + 9 = 31.
    put16(b, 20 + 2 + 3 * count); // rows at
    put16(b, 20);                 // palette at
    put16(b, 72);
    put16(b, 72);
    put16(b, count);
    b.insert(b.end(), palette_rgb.begin(), palette_rgb.end());
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// A moniker item around a bitmap: type byte, width, height, drawing code, bitmap size.
Bytes moniker(const Bytes& bitmap, int code = 0x51, int size_delta = 0) {
    // The width and height written here stay 48 x 30 whatever the bitmap holds. The cases expect
    // pictures of the bitmap's own size, so these two fields must not decide the decoded size.
    Bytes m;
    m.push_back(0x00);
    put16(m, 48);
    put16(m, 30);
    m.push_back(static_cast<std::uint8_t>(code));
    // A positive size_delta claims more bytes than follow: a bitmap of 7 bytes with a delta of 4
    // is announced as 11.
    put16(m, static_cast<int>(bitmap.size()) + size_delta);
    m.insert(m.end(), bitmap.begin(), bitmap.end());
    return m;
}

// Turns the RGBA bytes into one string per row, to compare with the expected pixels. Alpha 0 gives
// '.' whatever the colour is; a colour outside the table, or an alpha other than 0 and 255, stays
// '?' and so matches no expected row.
std::vector<std::string> pixels_of(const Picture& p) {
    std::vector<std::string> rows;
    for (int y = 0; y < p.height; ++y) {
        std::string row;
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
            char c = '?';
            if (px[3] == 0) {
                c = '.';
            } else {
                for (int k = 0; k < 16; ++k)
                    if (px[0] == standard[k][0] && px[1] == standard[k][1] &&
                        px[2] == standard[k][2] && px[3] == 255)
                        c = "0123456789abcdef"[k];
            }
            row += c;
        }
        rows.push_back(row);
    }
    return rows;
}

// What the header of the moniker's bitmap and the check of its rows say.
MonikerResult header_says(const Bytes& item, BitmapHeader& h) {
    // Each step runs only while the result is still picture, so the first refusal is the one
    // returned. When the item is refused before its bitmap header is read, h keeps what it held.
    std::span<const std::uint8_t> bitmap;
    MonikerResult r = moniker_bitmap(item, bitmap);
    if (r == MonikerResult::picture) r = read_bitmap_header(bitmap, h);
    std::size_t work = 0;
    if (r == MonikerResult::picture) r = check_bitmap_rows(bitmap, h, work);
    return r;
}

// One item and what decoding it must give. The colour flag and pixels are compared only when the
// result is picture; refused items carry false and an empty list as fillers.
struct Case {
    const char* what;
    Bytes item;
    MonikerResult result;
    bool color;
    std::vector<std::string> pixels;
};

} // namespace

// In the masked monochrome case the mask 0xFF 0x40 clears only the ninth of the ten pixels, and
// the bits 0xAA 0x80 alternate from black. That gives "0f0f0f0f", then '.', then 'f' for a clear
// bit that the mask shows.
TEST(Monikers, DecodesEachFormatAndRefusesWhatDoesNotRead) {
    const Case cases[] = {
        {"monochrome, 1 is black",
         moniker(simple(8, 2, 0, 0x00, {0xF0, 0x81})),
         MonikerResult::picture,
         false,
         {"0000ffff", "0ffffff0"}},
        {"monochrome 10 wide with mask: two bytes a row each",
         moniker(simple(10, 1, 0, 0x10, {0xFF, 0x40, 0xAA, 0x80})),
         MonikerResult::picture,
         false,
         {"0f0f0f0f.f"}},
        {"4-bit, high nibble first, odd width",
         moniker(simple(3, 1, 0, 0x01, {0x1F, 0x40})),
         MonikerResult::picture,
         true,
         {"1f4"}},
        {"4-bit with mask, PackBits: a literal, then a run",
         // row 1: mask 0xC0, pixels 0x9E; row 2: mask 0xC0, pixels 0x22 0x22 (run of 3 x 0x22
         // after the mask byte, one byte past the row)
         moniker(simple(4, 2, 1, 0x11, {0x03, 0xC0, 0x9E, 0x00, 0xC0, 0xFE, 0x22})),
         MonikerResult::picture,
         true,
         {"9e..", "22.."}},
        {"8-bit complex with palette and mask, PackBits",
         moniker(complex_bitmap(3, 2, 1, 0x5A, {0, 0, 170, 255, 255, 85, 170, 85, 0},
                                {0x07, 0xE0, 0x00, 0x01, 0x02, 0xA0, 0x02, 0x01, 0x00})),
         MonikerResult::picture,
         true,
         {"1e6", "6.1"}},
        {"uncompressed rows cut short",
         moniker(simple(8, 3, 0, 0x00, {0xFF, 0x00})),
         MonikerResult::truncated,
         false,
         {}},
        {"PackBits stream ends inside a literal",
         moniker(simple(16, 1, 1, 0x00, {0x05, 0xFF})),
         MonikerResult::truncated,
         false,
         {}},
        {"bitmap size past the item",
         moniker(simple(8, 1, 0, 0x00, {0xFF}), 0x51, 4),
         MonikerResult::truncated,
         false,
         {}},
        {"complex header cut off",
         moniker(simple(8, 1, 0, 0x5A, {0x00, 0x00})),
         MonikerResult::truncated,
         false,
         {}},
        {"text moniker",
         Bytes{0x01, 0x05, 0x00, 0x01, 0x00, 'A', 'r', 'i', 'a', 'l'},
         MonikerResult::text,
         false,
         {}},
        {"another drawing code",
         moniker(simple(8, 1, 0, 0x00, {0xFF}), 0x61),
         MonikerResult::drawing,
         false,
         {}},
        {"kept elsewhere (huge)",
         moniker(simple(8, 1, 0, 0x20, {0xFF})),
         MonikerResult::format,
         false,
         {}},
        {"8-bit without a palette",
         moniker(simple(2, 1, 0, 0x02, {0x01, 0x02})),
         MonikerResult::format,
         false,
         {}},
        {"24-bit", moniker(simple(1, 1, 0, 0x03, {1, 2, 3})), MonikerResult::format, false, {}},
        {"zero width", moniker(simple(0, 1, 0, 0x00, {})), MonikerResult::format, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture p;
        ASSERT_EQ(decode_moniker(c.item, p), c.result);
        // The headers and the check of the rows, without decoding, say the same.
        BitmapHeader h;
        ASSERT_EQ(header_says(c.item, h), c.result);
        // A refused item has no pixels to compare, and its header may never have been read.
        if (c.result != MonikerResult::picture) continue;
        EXPECT_EQ(p.color, c.color);
        EXPECT_EQ(pixels_of(p), c.pixels);
        EXPECT_EQ(h.width, p.width);
        EXPECT_EQ(h.height, p.height);
        EXPECT_EQ(h.color, p.color);
        // Every shorter piece of a good item is refused, never read past.
        for (std::size_t n = 0; n < c.item.size(); ++n) {
            // The lengths run from 0 to one byte short of the whole. The bitmap size in the item
            // stays as written, so a cut always leaves fewer bytes than it announces. h is
            // overwritten here, so its comparison with p has to come first.
            Picture q;
            const Bytes piece(c.item.begin(), c.item.begin() + static_cast<long>(n));
            EXPECT_NE(decode_moniker(piece, q), MonikerResult::picture) << n;
            EXPECT_NE(header_says(piece, h), MonikerResult::picture) << n;
        }
    }
}

// The limit holds for each side by itself: 256 passes, while 257 is refused even when the other
// side is 1.
TEST(Monikers, PicturesLargerThanAnyIconAreLeftOut) {
    const struct {
        int w, h, type;
        MonikerResult result;
    } cases[] = {
        {256, 256, 0x00, MonikerResult::picture},
        {256, 256, 0x11, MonikerResult::picture},
        {257, 1, 0x00, MonikerResult::too_large},
        {1, 257, 0x01, MonikerResult::too_large},
        {1024, 1024, 0x00, MonikerResult::too_large},
        {65535, 65535, 0x00, MonikerResult::too_large},
        {300, 300, 0x20, MonikerResult::format}, // kept elsewhere: not a picture of its own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // Bytes in an unpacked row: the mask, if type has 0x10, at eight pixels a byte, then the
        // pixels at two a byte for 4-bit or eight for monochrome, rounded up. For 256 wide and
        // type 0x11 that is 32 + 128 = 160.
        const std::size_t row = (c.type & 0x10 ? (c.w + 7) / 8 : 0) +
                                (c.type & 1 ? (c.w + 1) / 2 : (c.w + 7) / 8);
        // The cap spares building some 536 MB for 65535 x 65535. Capped items lack most of their
        // rows, and their 70006 bytes do not fit the 16-bit size field, which holds 4470. They
        // must still give too_large and not truncated, so the dimensions have to be judged before
        // the rows.
        const Bytes item = moniker(simple(c.w, c.h, 0, c.type,
                                          Bytes(std::min<std::size_t>(row * c.h, 70000), 0xFF)));
        Picture p;
        EXPECT_EQ(decode_moniker(item, p), c.result);
        BitmapHeader h;
        EXPECT_EQ(header_says(item, h), c.result);
        if (c.result == MonikerResult::picture) {
            EXPECT_EQ(p.rgba.size(), 256u * 256u * 4u);
        }
    }
}

// The run fills eight rows and one byte of the ninth, so packets cross row ends. The expected 8 is
// thus a count of packets, not of the 64 rows.
TEST(Monikers, CheckingTheRowsCostsAStepAPacket) {
    // 64 rows of 16 bytes, packed as one run of 129 bytes and then 895 literal bytes in
    // packets of 128: 8 packets. Unpacked rows cost one step.
    Bytes rows = {0x80, 0xAA};
    for (int k = 0; k < 7; ++k) {
        // The count byte of a literal is one less than its length: 127 stands for 128 bytes, and
        // the last packet has 126 for its 127 bytes. In all 129 + 768 + 127 = 1024 bytes, exactly
        // 64 rows of 16.
        rows.push_back(k < 6 ? 127 : 894 - 6 * 128);
        rows.insert(rows.end(), k < 6 ? 128 : 895 - 6 * 128, 0x55);
    }
    const Bytes packed = simple(128, 64, 1, 0x00, rows);
    BitmapHeader h;
    ASSERT_EQ(read_bitmap_header(packed, h), MonikerResult::picture);
    std::size_t work = 0;
    EXPECT_EQ(check_bitmap_rows(packed, h, work), MonikerResult::picture);
    EXPECT_EQ(work, 8u);
    // Back to zero so that the unpacked bitmap is counted by itself.
    work = 0;
    const Bytes plain = simple(128, 64, 0, 0x00, Bytes(1024, 0));
    ASSERT_EQ(read_bitmap_header(plain, h), MonikerResult::picture);
    EXPECT_EQ(check_bitmap_rows(plain, h, work), MonikerResult::picture);
    EXPECT_EQ(work, 1u);
}

// The 13 bytes hold two entries and a stray 7, which must not become a third. Fields are low byte
// first: 0x20, 1 reads as 0x120.
TEST(Monikers, ListEntriesAreSixBytesEach) {
    const auto refs = read_moniker_list(Bytes{1, 0, 0x38, 0, 0x10, 0, 2, 0, 0x39, 0, 0x20, 1, 7});
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[1].type, 2);
    EXPECT_EQ(refs[1].group, 0x39);
    EXPECT_EQ(refs[1].item, 0x120);
}

// Colour 48 x 30 wins even over a larger colour picture. Without one, the largest colour picture
// is taken, ahead of a monochrome 48 x 30; monochrome ones count only when there is no colour at
// all. Of equal sizes the first wins, and an empty list gives -1.
TEST(Monikers, ChoosesTheColourPictureOf48By30ElseTheLargest) {
    struct Size {
        bool color;
        int w, h;
    };
    const struct {
        std::vector<Size> sizes;
        int chosen;
    } cases[] = {
        {{}, -1},
        {{{false, 64, 40}, {true, 32, 20}, {true, 48, 30}, {true, 64, 40}}, 2},
        {{{false, 48, 30}, {true, 32, 20}, {true, 15, 15}}, 1},
        {{{true, 15, 15}, {true, 64, 40}, {true, 64, 40}}, 1},
        {{{false, 32, 20}, {false, 64, 40}, {false, 48, 14}}, 1},
        {{{false, 48, 30}, {true, 48, 30}}, 1},
    };
    for (const auto& c : cases) {
        std::vector<Picture> pictures;
        for (const Size& s : c.sizes) {
            // The pixels stay empty: the choice has to come from the colour flag and the size
            // alone.
            Picture p;
            p.color = s.color;
            p.width = s.w;
            p.height = s.h;
            pictures.push_back(p);
        }
        // The result is an index into the vector, so the pictures must be in the same order as the
        // sizes.
        EXPECT_EQ(choose_picture(pictures), c.chosen);
    }
}
