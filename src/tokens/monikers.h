// The pictures of a token database entry: its moniker list, each moniker's bitmap decoded into
// a Picture, and the one picture the windows show.
//
// A moniker list is an array of 6-byte entries (u16 moniker type, u16 group, u16 item: the
// database item of one moniker). A moniker item starts with its type byte, u16 width and
// u16 height; a picture moniker then has a drawing code (4Dh or 51h), the u16 size of the bitmap
// and the bitmap: u16 width, u16 height, u8 compaction (0 none, 1 PackBits), u8 type (bits 0-2
// the format: 0 monochrome, 1 4-bit, 2 8-bit; 08h complex, 10h a mask with each row, 20h kept
// elsewhere, 40h a palette). A complex bitmap has a 20-byte header (after the six bytes: first
// row, rows, device info, offset of the rows, offset of the palette, x and y resolution; offsets
// from the bitmap's first byte) and a palette of u16 count and count RGB triples. Each row is
// the mask bytes, then the pixel bytes; PackBits runs over the whole row stream.
//
// Every length is checked against the item: a moniker that does not read (a text moniker,
// another drawing code, a cut-off bitmap, a format this reader does not know) gives no picture.
// Nor does a bitmap larger than any icon (over max_picture_side in either direction).
//
// The headers alone tell a picture's size and kind: a reader chooses among the bitmaps of a list
// by their headers (read_bitmap_header), checks that the chosen one's rows are all there without
// unpacking them (check_bitmap_rows), and decodes only that one.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "common/picture.h"

// The standard sixteen colours of 4-bit pictures, as red, green, blue.
extern const std::array<std::array<std::uint8_t, 3>, 16> geos_colors;

// Why a moniker gave no picture (for tests and the export's counts).
enum class MonikerResult {
    picture,
    text,      // a text moniker (type byte 1)
    drawing,   // a drawing code other than a plain bitmap
    truncated, // a length runs past the item, or the rows past the bitmap
    format,    // a bitmap format, compaction or layout this reader does not read
    too_large, // wider or higher than max_picture_side
};

// The largest icons GEOS draws are 64 x 40; a bitmap beyond this in either direction is no icon
// and is left out (it also bounds the memory and work of a damaged size).
constexpr int max_picture_side = 256;

// What a bitmap's header says, read without its rows.
struct BitmapHeader {
    int width = 0, height = 0;
    bool color = false;
    int format = 0;              // 0 monochrome, 1 4-bit, 2 8-bit
    bool packed = false;         // PackBits
    int stored_rows = 0;         // rows stored (from the top); the rest stay clear
    std::size_t rows_at = 0;     // offset of the row stream in the bitmap
    std::size_t mask_bytes = 0, row_bytes = 0; // of one row
    std::size_t palette_at = 0;  // offset of the palette's count word; 0: none
};

// Reads the header of a bitmap that starts at its width word and is `bitmap.size()` bytes long;
// every check of the decoding but those of the rows.
MonikerResult read_bitmap_header(std::span<const std::uint8_t> bitmap, BitmapHeader& out);
// Whether the rows of the bitmap are all there, without unpacking them. `work` grows by the
// packets looked at (at most the bytes of the rows).
MonikerResult check_bitmap_rows(std::span<const std::uint8_t> bitmap, const BitmapHeader& header,
                                std::size_t& work);
// The bitmap of a picture moniker item (its bytes inside the item), or why there is none.
MonikerResult moniker_bitmap(std::span<const std::uint8_t> item,
                             std::span<const std::uint8_t>& bitmap);

// Decodes one moniker item.
MonikerResult decode_moniker(std::span<const std::uint8_t> item, Picture& out);
// Decodes a bitmap that starts at its width word and is `bitmap.size()` bytes long.
MonikerResult decode_bitmap(std::span<const std::uint8_t> bitmap, Picture& out);

// One entry of a moniker list.
struct MonikerRef {
    std::uint16_t type, group, item;
};
// The entries of a moniker list item (a partial last entry is dropped).
std::vector<MonikerRef> read_moniker_list(std::span<const std::uint8_t> list);

// Whether a picture of this size and kind is shown before one of the other: the 48 x 30 colour
// one first, then colour ones before monochrome ones, then the larger (by area).
bool shown_before(int width, int height, bool color, int other_width, int other_height,
                  bool other_color);
// The picture to show of an entry's pictures: the 48 x 30 colour one when there is one, else
// the largest colour one, else the largest monochrome one (the first of equal sizes). -1 when
// there is none.
int choose_picture(std::span<const Picture> pictures);
