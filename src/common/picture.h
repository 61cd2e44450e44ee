// Icon pictures: a picture as the program keeps it (red, green, blue and alpha bytes per pixel,
// row by row; alpha 0 shows the background, 255 draws the pixel), and the pictures of the icons
// of the current icon list, one per icon ID, for the windows that show the icon under the cursor
// or the icon of a file.
//
// The store keeps each icon's chosen picture undecoded (its bitmap's bytes and the decoder that
// reads them) and decodes it the first time a window looks it up. The decoded pictures together
// stay under a budget: past it, those decoded earlier are dropped and decoded again when shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "common/records.h"

struct Picture {
    int width = 0, height = 0;
    bool color = false;             // false: a monochrome picture
    std::vector<std::uint8_t> rgba; // width * height * 4 bytes
};

// A picture not decoded yet: its bytes (`size` bytes at `at` of a pool of bytes the pictures of
// one database share) and the decoder, which gives false when they do not read.
struct PictureSource {
    std::shared_ptr<const std::vector<std::uint8_t>> pool;
    std::size_t at = 0, size = 0;
    bool (*decode)(std::span<const std::uint8_t> bytes, Picture& out) = nullptr;
};

struct KeptPicture {
    Picture picture;      // decoded when `decoded`
    PictureSource source; // empty for a picture kept decoded
    bool decoded = false;
};

// The pictures of the current icon list: the chosen picture of each icon ID that has one. The
// token commands fill it when they read an icon list; the windows look pictures up.
struct PictureStore {
    std::unordered_map<std::uint64_t, KeptPicture> by_id; // key: the six ID bytes
    bool loaded = false; // holds what the current token databases gave (maybe nothing)
    std::size_t decoded_bytes = 0; // RGBA bytes of the pictures decoded now
    std::size_t decodes = 0;       // pictures decoded since the store was emptied
};
extern PictureStore icon_pictures;

// The most RGBA bytes the store keeps decoded at once (about 5,000 pictures of 48 x 30).
constexpr std::size_t picture_store_budget = 32u << 20;

// The picture of the ID, decoded now if it was not, or nullptr. The pointer holds until the
// next call that changes the store (a look-up may drop the other decoded pictures).
const Picture* find_picture(const IconId& id);
// Keeps the picture for the ID unless the ID has one already (the first entry of an ID wins,
// as it does when GEOS looks a token up). True when it was kept.
bool keep_picture(const IconId& id, Picture picture);
// The same for a picture decoded when first looked up.
bool keep_picture_source(const IconId& id, PictureSource source);
// The picture of `from` now belongs to `to` (a renamed icon); nothing when `from` has none or
// `to` already has one.
void move_picture(const IconId& from, const IconId& to);
// Empties the store (loaded becomes false).
void clear_pictures();
