// End to end: "Picture Parameters" in the Setup menu and its value in GLYPHER4.INI.
#include <gtest/gtest.h>

#include <string>

#include "e2e.h"

namespace {

using e2e::shows;

// Enter opens Path/Drive, Left goes round to Setup, whose item 3 is "Picture Parameters".
const std::string picture_parameters =
    "wait 10\nkey Enter\nkey Left\nkey Down\nkey Down\nkey Enter\n";
const std::string yes = "key Right\nkey Enter\n";

// A settings record with the defaults, so that the program opens on the menu bar.
std::string settings(int per_folder) {
    std::string r(194, '\0');
    const unsigned char options[12] = {0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0};
    for (int k = 0; k < 12; ++k) r[static_cast<std::size_t>(k)] = static_cast<char>(options[k]);
    auto put16 = [&](std::size_t at, int v) {
        r[at] = static_cast<char>(v & 0xff);
        r[at + 1] = static_cast<char>(v >> 8);
    };
    put16(12, 1);
    put16(14, per_folder);
    put16(16, 2);
    std::string path = "C:\\GEOWORKS";
    path.resize(128, ' ');
    r.replace(18, 128, path);
    const unsigned char colors[16][3] = {{44, 46, 41}, {44, 46, 41}, {13, 13, 13}, {63, 63, 63},
                                         {31, 31, 31}, {61, 61, 56}, {21, 21, 21}, {45, 10, 21},
                                         {63, 63, 63}, {45, 10, 63}, {63, 63, 21}, {58, 58, 21},
                                         {0, 31, 55},  {0, 28, 32},  {48, 0, 0},   {63, 63, 63}};
    for (int k = 0; k < 16; ++k)
        for (int c = 0; c < 3; ++c) r[146 + 3 * k + c] = static_cast<char>(colors[k][c]);
    return r;
}

int per_folder_saved(const e2e::Sandbox& box) {
    const std::string r = box.read(box.home / "GLYPHER4.INI");
    if (r.size() < 16) return -1;
    return static_cast<unsigned char>(r[14]) | static_cast<unsigned char>(r[15]) << 8;
}

} // namespace

TEST(PictureParameters, ANewValueIsAskedForAndSavedWithTheSettings) {
    // 2 rings the bell; 100 is asked for, accepted, and "Save these parameters as Default"
    // (item 7, enabled now) writes it into GLYPHER4.INI.
    e2e::Sandbox box;
    box.write(box.home / "GLYPHER4.INI", settings(64));
    auto r = box.run(picture_parameters + "dump\nkey Backspace\nkey Backspace\ntype 2\n" +
                     "key Enter\nkey Backspace\ntype 100\nkey Enter\ndump\n" + yes +
                     "key Down\nkey Down\nkey Down\nkey Down\nkey Enter\nwait 10\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 2u) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "Icon pictures per folder"));
    EXPECT_TRUE(shows(r.screens[0], "Minimum = 3. Maximum = 260. Enter the new value:"));
    EXPECT_TRUE(shows(r.screens[1], "You entered 100. Is this correct?"));
    ASSERT_EQ(r.bells.size(), 2u);
    EXPECT_EQ(r.bells[1], r.bells[0] + 1);
    EXPECT_EQ(per_folder_saved(box), 100);
}

TEST(PictureParameters, EscAndTheSameValueLeaveTheSettingsAlone) {
    e2e::Sandbox box;
    box.write(box.home / "GLYPHER4.INI", settings(64));
    // Save stays disabled: Down from item 3 lands on item 4 and runs nothing here.
    for (const std::string input : {"key Esc\n", "key Enter\n"}) {
        auto r = box.run(picture_parameters + input + "dump\n");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        ASSERT_EQ(r.screens.size(), 1u) << r.out;
        EXPECT_FALSE(shows(r.screens[0], "Is this correct?"));
        EXPECT_FALSE(shows(r.screens[0], "Enter the new value:"));
        EXPECT_TRUE(shows(r.screens[0], "Picture Parameters")); // the pull-down is back
        EXPECT_EQ(per_folder_saved(box), 64);
    }
}
