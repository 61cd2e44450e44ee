// Icon pictures on the screen. The screen has sixteen palette entries, which the user may
// change in the colour editor; a picture is drawn in them, every colour as the nearest entry of
// the current colour table, so that it takes part in everything the screen does (boxes saved and
// put back over it, screenshots, screen dumps) like any other drawing.
#pragma once

#include <cstdint>

#include "common/picture.h"
#include "common/status.h"

// The place a window gives a picture, in pixels: the size of the pictures GEOS shows in its
// file windows; larger pictures are scaled down into it.
constexpr int16 picture_place_width = 48, picture_place_height = 30;

// The frame drawn just outside a picture's rectangle: none, a sunken 1-pixel frame all round,
// or only its left and right lines (where lines above and below are there already).
enum class PictureFrame { none, full, sides };

// The palette index that shows red, green, blue (0..255) best with the current colour table.
int16 nearest_color(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Draws the picture into the pixel rectangle at (x, y) of width x height: the rectangle filled
// with text_background_color, the picture centred in it, pixel for pixel when it fits, else
// scaled down to fit with its proportions kept; pixels of alpha 0 stay background. A null
// picture leaves the rectangle empty. The frame, if any, lies outside the rectangle.
void DRW_PICT(int16 x, int16 y, int16 width, int16 height, const Picture* picture,
              PictureFrame frame);
