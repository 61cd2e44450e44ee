// Pictures made into GEOS monikers: from one or more PNG files, the set of pictures the GEOS file
// manager picks from on every common screen, each as the moniker bytes GEOS stores.
//
// The set, in this order (colour first, as GEOS's own lists have it):
//   0x13C6  48 x 30 colour, 4-bit with mask          (VGA, EGA and better)
//   0x13C1  48 x 30 monochrome                       (monochrome screens)
//   0x03E1  48 x 14 monochrome                       (CGA: the picture squashed to 14 rows)
//   0x04C6  15 x 15 colour tool, 4-bit with mask     (the file manager's name views)
//   0x13C7, 0x04C7  the same sizes in 8 bits with a palette of their own, when a picture has
//                   256 colours or more
// Each size comes from the picture of that size when there is one, else from the nearest larger
// one (the smallest that covers it; the largest when none does): nearest neighbour for exact
// multiples, an area average otherwise. 4-bit pixels take the nearest of the 16 standard
// colours; monochrome pixels are black where the luminance is below half; a pixel whose alpha
// is below half is transparent (masked; a monochrome picture with transparent pixels gets a
// mask, one without is filled in the text colour as GEOS's own are). With `dither` the colours
// and the monochrome pictures are dithered in an ordered 4 x 4 pattern. Rows are packed
// (PackBits, each row on its own) when that is shorter than the raw rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/png_file.h"

namespace icon_import {

// The sizes a picture to import may have.
constexpr int min_side = 15, max_side = 256;

struct Source {
    std::string name; // for messages
    plat::png::Image image;
};

// Reads a PNG file to import; false with a message (naming the file) when it is missing,
// unreadable, no PNG, or smaller than 15 x 15 or larger than 256 x 256.
bool read_source(const std::string& path, Source& out, std::string& error);

struct Moniker {
    std::uint16_t type;             // the list-entry word
    std::vector<std::uint8_t> bytes; // the moniker item
    std::string note;               // "48x30 colour from a.png (96x60, every second pixel)"
};

struct Options {
    bool dither = false;
};

// The monikers of the set for these pictures (at least one).
std::vector<Moniker> make_monikers(const std::vector<Source>& sources, const Options& options);

// Pieces, for the tests.
// PackBits of one row: repeat packets of 2..128 bytes, literal packets of 1..128.
std::vector<std::uint8_t> pack_row(const std::uint8_t* row, std::size_t n);
// `source` scaled to width x height (RGBA).
plat::png::Image scale(const plat::png::Image& source, int width, int height);
// The number of distinct colours of the opaque pixels, counted up to `limit`.
int count_colors(const plat::png::Image& image, int limit);

} // namespace icon_import
