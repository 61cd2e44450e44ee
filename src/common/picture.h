// Icon pictures: a picture as the program keeps it (red, green, blue and alpha bytes per pixel,
// row by row; alpha 0 shows the background, 255 draws the pixel), and the pictures of the icons
// of the current icon list, one per icon ID, for the windows that show the icon under the cursor
// or the icon of a file.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "common/records.h"

struct Picture {
    int width = 0, height = 0;
    bool color = false;             // false: a monochrome picture
    std::vector<std::uint8_t> rgba; // width * height * 4 bytes
};

// The pictures of the current icon list: the chosen picture of each icon ID that has one. The
// token commands fill it when they read an icon list; the windows look pictures up.
struct PictureStore {
    std::unordered_map<std::uint64_t, Picture> by_id; // key: the six ID bytes
    bool loaded = false; // holds what the current token databases gave (maybe nothing)
};
extern PictureStore icon_pictures;

// The picture of the ID, or nullptr.
const Picture* find_picture(const IconId& id);
// Keeps the picture for the ID unless the ID has one already (the first entry of an ID wins,
// as it does when GEOS looks a token up). True when it was kept.
bool keep_picture(const IconId& id, Picture picture);
// The picture of `from` now belongs to `to` (a renamed icon); nothing when `from` has none or
// `to` already has one.
void move_picture(const IconId& from, const IconId& to);
// Empties the store (loaded becomes false).
void clear_pictures();
