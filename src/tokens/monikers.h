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
};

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

// The picture to show of an entry's pictures: the 48 x 30 colour one when there is one, else
// the largest colour one, else the largest monochrome one (the first of equal sizes). -1 when
// there is none.
int choose_picture(std::span<const Picture> pictures);
