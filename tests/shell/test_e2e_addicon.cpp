// End to end: an icon made from a picture and added to the real database (misc) is listed by
// "Read Token Database" with its picture, and "Change Icon in File(s)" gives it to a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e.h"
#include "screen_picture.h"
#include "support/real_tdb.h"
#include "tokens/iconimport.h"
#include "tokens/tdbcheck.h"
#include "tokens/tdbwrite.h"

namespace {

using e2e::shows;

// Screen colours of the default palette: the darkest entry (where black pictures go), yellow,
// white, and the background.
constexpr std::uint32_t dark = 0x353535, yellow = 0xFFFF55, white = 0xFFFFFF, background = 0xB2BAA6;

// The picture: a black frame around yellow, a white middle, the top-left corner transparent.
char pixel_kind(int x, int y) {
    if (x + y < 6) return '.';
    if (x == 0 || y == 0 || x == 47 || y == 29) return '0';
    if (x > 16 && x < 32 && y > 8 && y < 22) return 'f';
    return 'e';
}
std::uint32_t screen_color(char c) {
    return c == '0' ? dark : c == 'e' ? yellow : c == 'f' ? white : background;
}
plat::png::Image the_picture() {
    plat::png::Image img;
    img.width = 48;
    img.height = 30;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 48; ++x) {
            const char c = pixel_kind(x, y);
            const std::uint8_t v[4][4] = {{0, 0, 0, 255}, {255, 255, 85, 255}, {255, 255, 255, 255}, {0, 0, 0, 0}};
            const int k = c == '0' ? 0 : c == 'e' ? 1 : c == 'f' ? 2 : 3;
            img.rgba.insert(img.rgba.end(), v[k], v[k] + 4);
        }
    return img;
}

std::string descriptor() {
    std::string h(256, '\0');
    h.replace(0, 4, "\xC7\x45\xC1\x53");
    h.replace(4, 8, "GEOWORKS");
    h.replace(56, 4, "FLDR");
    h.replace(62, 4, "GLYF");
    return h;
}

const std::string read_and_select =
    "wait 10\nclick 1 44\nkey Enter\nwait 6000\nkey Up\nkey Enter\nwait 50\n";

} // namespace

TEST(EndToEndAddIcon, AnAddedIconIsListedWithItsPictureAndGivenToAFile) {
    SKIP_WITHOUT_REAL_TDB();
    e2e::Sandbox box;
    const std::string old = box.read(test_support::real_tdb_folder() + "/misc/TOKEN_DA.000");
    std::vector<tdb_write::NewMoniker> monikers;
    for (const auto& m : icon_import::make_monikers({{"mine.png", the_picture()}}, {}))
        monikers.push_back({m.type, m.bytes});
    IconId id{{'M', 'I', 'N', 'E'}, 77};
    std::vector<std::uint8_t> added;
    std::string why;
    ASSERT_TRUE(tdb_write::define_token(std::vector<std::uint8_t>(old.begin(), old.end()), id,
                                        monikers, added, why))
        << why;
    ASSERT_TRUE(check_tdb(added).sound());
    box.write(box.drive / "GEOWORKS" / "PRIVDATA" / "TOKEN_DA.000", std::string(added.begin(), added.end()));
    box.write(box.drive / "GEOWORKS" / "@DIRNAME.000", descriptor());
    ASSERT_EQ(box.run("wait 10\n").exit_code, 0);

    // Listed, with its picture right of the list's title.
    auto r = box.run(read_and_select + "type MINE\nwait 5\nshot mine\ndump\n" +
                     "key Enter\nkey Esc\nwait 5\nclick 1 32\nkey Enter\nwait 20\nkey Enter\n" +
                     "key Esc\nwait 5\nclick 1 44\nkey Down\nkey Enter\nwait 10\ndump\n" +
                     "type y\nwait 50\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 2u) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "MINE,77")) << r.out;
    e2e::Picture shot;
    ASSERT_TRUE(shot.load((box.root / "mine.png").string()));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ(shot.at(512 + x, 30 + y), screen_color(pixel_kind(x, y))) << x << "," << y;
    // Change Icon gives it to the folder's descriptor.
    EXPECT_TRUE(shows(r.screens[1], "selected file(s) to Icon: \"MINE,77   \"?")) << r.out;
    const std::string header = box.read(box.drive / "GEOWORKS" / "@DIRNAME.000");
    ASSERT_GE(header.size(), 62u);
    EXPECT_EQ(header.substr(56, 6), std::string("MINE") + '\x4D' + '\0');
}
