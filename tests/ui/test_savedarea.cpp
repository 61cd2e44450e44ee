// The pixels under a box: put back when saved; without memory erased, or left as the box drew
// them.
#include "ui/savedarea.h"

#include "toolkit_env.h"

namespace {

struct Saved : tk::Screen {};

TEST_F(Saved, PutBackErasedOrLeft) {
    struct Case {
        bool memory, erase_unsaved;
        int inside; // the colour of the area afterwards
    } cases[] = {
        {true, false, 3},  // the picture under the box is back
        {true, true, 3},   // erasing is only for what could not be saved
        {false, true, 8},  // the background colour
        {false, false, 5}, // the box stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.memory << c.erase_unsaved);
        tk::start(); // counts the allocations from 0 again
        plat::set_color(3);
        plat::rectangle(true, 0, 0, 639, 479);
        plat::options.fail_alloc = c.memory ? 0 : 1;
        SavedArea area;
        int16 status = -1;
        EXPECT_EQ(save_area(5, 6, 10, 19, 2, area, status), c.memory);
        EXPECT_EQ(status, c.memory ? 0 : 8);
        // Rows 5..6, columns 10..19, grown by 2 pixels.
        EXPECT_EQ(area.x1, 9 * 8 - 2);
        EXPECT_EQ(area.y1, 4 * 16 - 2);
        EXPECT_EQ(area.x2, 19 * 8 + 1);
        EXPECT_EQ(area.y2, 6 * 16 + 1);
        plat::options.fail_alloc = 0;
        plat::set_color(5);
        plat::rectangle(true, area.x1, area.y1, area.x2, area.y2);
        restore_area(area, c.erase_unsaved);
        EXPECT_FALSE(area.image);
        EXPECT_EQ(tk::count(c.inside, area.x1, area.y1, area.x2, area.y2),
                  (area.x2 - area.x1 + 1) * (area.y2 - area.y1 + 1));
        EXPECT_EQ(tk::px(area.x1 - 1, area.y1), 3); // nothing outside
        EXPECT_EQ(tk::px(area.x2 + 1, area.y2 + 1), 3);
    }
}

} // namespace
