// The pixels under a box drawn over the screen: saved before the box is drawn and put back when
// it goes. When there was no memory to save them, the area can be erased in the background
// colour instead, so that nothing of the box stays behind.
#pragma once

#include "common/status.h"
#include "platform/platform.h"

struct SavedArea {
    plat::ImageBuffer image;                // empty when nothing is saved
    int16 x1 = 0, y1 = 0, x2 = -1, y2 = -1; // the pixel rectangle (x2 < x1: none yet)
    int clock_cover = 0;                    // the part of the clock it covers (clock_cover)
};

// Saves the pixels of text rows first_row..last_row and columns first_column..last_column,
// grown by `grow` pixels on every side (the rectangle of CELL2PIX), with the mouse pointer
// hidden. False when there was no memory: nothing is saved and the status holds the
// allocation's code. A rectangle of image size 0 saves nothing and is no failure. The box drawn
// there covers the part of the clock it reaches (clock_cover) until restore_area.
bool save_area(int16 first_row, int16 last_row, int16 first_column, int16 last_column, int16 grow,
               SavedArea& area, int16& status);

// Puts the saved pixels back; when nothing was saved and `erase_unsaved` is set, fills the
// rectangle with the text background colour. The saved pixels are freed, and the clock is drawn
// whole at its next refresh when the area covered part of it.
void restore_area(SavedArea& area, bool erase_unsaved);
