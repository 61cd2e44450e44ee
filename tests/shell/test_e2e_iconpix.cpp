// End to end: "Picture Parameters" in the Setup menu and its value in GLYPHER4.INI.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e.h"
#include "support/settings_record.h"

namespace {

using e2e::shows;

// Enter opens Path/Drive, Left goes round to Setup, whose item 3 is "Picture Parameters".
const std::string picture_parameters =
    "wait 10\nkey Enter\nkey Left\nkey Down\nkey Down\nkey Enter\n";
const std::string yes = "key Right\nkey Enter\n";

// A settings record with the defaults, so that the program opens on the menu bar.
std::string settings(int per_folder) {
    return test_support::settings_record({.icons_per_folder = per_folder});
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

namespace {

// ICONLIST.TXT with the null icon first, then the icons given as "TTTT,m" texts, seven to a
// line of 11-column cells.
std::string icon_list_file(const std::vector<std::string>& icons) {
    std::string first(58, 'x');
    std::string text = first + " 22.12.26 10:30:00\r\n";
    std::vector<std::string> all = {"<NUL>,0"};
    all.insert(all.end(), icons.begin(), icons.end());
    for (std::size_t i = 0; i < all.size(); i += 7) {
        std::string line;
        for (std::size_t k = i; k < all.size() && k < i + 7; ++k) {
            std::string cell = all[k];
            cell.resize(11, ' ');
            line += cell;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + "\r\n";
    }
    return text;
}

// Icons: Enter opens Path/Drive, Right twice reaches Icons, Up goes round to its last item.
const std::string create_pictures = "wait 10\nkey Enter\nkey Right\nkey Right\nkey Up\nkey Enter\n";

} // namespace

TEST(IconPictures, SixtyNineIconsGoIntoTwoNewPictureFolders) {
    e2e::Sandbox box;
    box.write(box.home / "GLYPHER4.INI", settings(64));
    std::vector<std::string> icons = {"FI.E,10"};
    for (int k = 3; k <= 70; ++k)
        icons.push_back("I" + std::to_string(100 + k) + "," + std::to_string(k));
    box.write(box.drive / "ICONLIST.TXT", icon_list_file(icons));
    auto r = box.run(create_pictures + "dump\n" + yes + "wait 1000\ndump\n", "FA");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 2u) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "IconPictures for 69 Icon(s). May I start?")) << r.out;
    EXPECT_FALSE(shows(r.screens[1], "May I start?"));
    EXPECT_FALSE(shows(r.screens[1], "Writing icon pictures")); // the progress box is gone

    // Two folders of one stem: the day, then four hexadecimal digits; 64 and 5 pictures.
    std::vector<std::filesystem::path> folders;
    for (const auto& e : std::filesystem::directory_iterator(box.drive))
        if (e.is_directory()) folders.push_back(e.path());
    std::sort(folders.begin(), folders.end());
    ASSERT_EQ(folders.size(), 2u);
    const std::string first = folders[0].filename().string();
    EXPECT_EQ(first.size(), 8u);
    EXPECT_EQ(first.substr(0, 2), "22");
    EXPECT_EQ(first.substr(6), "01");
    EXPECT_EQ(folders[1].filename().string(), first.substr(0, 6) + "02");
    const std::size_t counts[] = {64, 5};
    for (int f = 0; f < 2; ++f) {
        std::size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(folders[f])) {
            (void)e;
            ++n;
        }
        EXPECT_EQ(n, counts[f] + 1) << folders[f]; // the pictures and the descriptor
        const std::string d = box.read(folders[f] / "@DIRNAME.000");
        ASSERT_EQ(d.size(), 256u);
        EXPECT_EQ(d.substr(56, 6), std::string("fPIX\xFF\0", 6));
    }

    // The picture of FI.E,10: every byte but the creation date and time.
    std::string p = box.read(folders[0] / "FI_E000A.000");
    ASSERT_EQ(p.size(), 256u);
    std::string expected(256, '\0');
    expected.replace(0, 4, "\xC7\x45\xC1\x53");
    expected.replace(4, 7, "FI.E,10");
    const unsigned char words[] = {2, 0, 0, 0, 4, 0, 10, 0, 4, 0, 10, 0, 3, 0};
    expected.replace(40, 14, reinterpret_cast<const char*>(words), 14);
    expected.replace(56, 6, std::string("FI.E\x0A\0", 6));
    expected.replace(62, 4, "Glyf");
    const std::string notes = "Glypher 4.10 icon picture, (C) 1996-26 the Glypher authors";
    expected.replace(68, notes.size(), notes);
    const std::string created = p.substr(200, 4);
    p.replace(200, 4, 4, '\0');
    EXPECT_EQ(p, expected);
    const unsigned date =
        static_cast<unsigned char>(created[0]) | static_cast<unsigned char>(created[1]) << 8;
    EXPECT_EQ(date, (2026u - 1980) << 9 | 12 << 5 | 22);
}
