// The pixels under a box.
#include "ui/savedarea.h"

#include "ui/toolkit.h"

// Keeps the pixels under a box in a SavedArea and puts them back later; restore_area works from
// the rectangle, image and clock cover that save_area left there.
bool save_area(int16 first_row, int16 last_row, int16 first_column, int16 last_column, int16 grow,
               SavedArea& area, int16& status) {
    CELL2PIX(first_row, last_row, first_column, last_column, grow, area.y1, area.y2, area.x1,
             area.x2);
    area.image = {};
    status = 0;
    // An area used again gives up its earlier clock cover before the new one overwrites it.
    clock_uncover(area.clock_cover);
    area.clock_cover = clock_cover(area.x1, area.y1, area.x2, area.y2);
    const int32 size = plat::image_size(area.x1, area.y1, area.x2, area.y2);
    if (size <= 0) return true;
    area.image = plat::alloc_image(size, status);
    if (!area.image) {
        // False therefore never comes with status 0.
        if (status == 0) status = 8;
        return false;
    }
    MOUSE_HIDE();
    plat::get_image(area.x1, area.y1, area.x2, area.y2, area.image.data());
    MOUSE_SHOW();
    return true;
}

void restore_area(SavedArea& area, bool erase_unsaved) {
    // A default area (x1 0, x2 -1) fails the width test, so nothing is erased.
    const bool erase = !area.image && erase_unsaved && area.x2 >= area.x1 && area.y2 >= area.y1;
    if (area.image || erase) {
        MOUSE_HIDE();
        if (area.image) {
            plat::put_image(area.x1, area.y1, area.image.data(), plat::put_copy);
        } else {
            const int16 previous = plat::set_color(scr.text_background_color);
            plat::rectangle(true, area.x1, area.y1, area.x2, area.y2);
            plat::set_color(previous);
        }
        MOUSE_SHOW();
    }
    // The rectangle stays set: a second call with erase_unsaved would fill it.
    area.image = {};
    clock_uncover(area.clock_cover);
    area.clock_cover = 0;
}
