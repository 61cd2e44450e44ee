// End to end: the pictures of the icons. "Select an Icon" shows the picture of the icon under
// the cursor, the file information window that of the file's token (headless, and in a real
// window under Xvfb with the real clock); --export-icons writes every picture as a PNG file.
// The pixels expected are decoded by hand from the bytes of the real database (misc): FLDR,0
// and FILE,0 have a 48 x 30 4-bit picture with a mask, PackBits-packed; FLDR,0 also a 48 x 30
// monochrome one, not packed.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e.h"
#include "screen_picture.h"
#include "support/real_tdb.h"

namespace {

namespace fs = std::filesystem;
using e2e::shows;

// Screen colours of the default palette: the darkest entry (where black pictures go), yellow,
// white, and the background.
constexpr std::uint32_t dark = 0x353535, yellow = 0xFFFF55, white = 0xFFFFFF, background = 0xB2BAA6;

// Hand-decoded first two rows of the colour pictures: '.' shows the background, '0' black,
// 'e' yellow, 'f' white.
const std::string fldr_rows[2] = {std::string(6, '.') + std::string(13, '0') + std::string(29, '.'),
                                  std::string(5, '.') + "0" + std::string(13, 'e') + "0" +
                                      std::string(28, '.')};
const std::string file_rows[2] = {
    std::string(15, '.') + std::string(18, '0') + std::string(15, '.'),
    std::string(15, '.') + "0" + std::string(16, 'f') + "0" + std::string(15, '.')};

// The screen colour each hand-decoded pixel must show.
std::uint32_t screen_color(char c) {
    switch (c) {
    case '0': return dark;
    case 'e': return yellow;
    case 'f': return white;
    default: return background;
    }
}

// The picture place rows of a screenshot against the hand-decoded rows, from pixel (x, y).
void expect_rows(const e2e::Picture& shot, int x, int y, const std::string (&rows)[2]) {
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 48; ++k)
            EXPECT_EQ(shot.at(x + k, y + r), screen_color(rows[r][static_cast<std::size_t>(k)]))
                << "row " << r << " pixel " << k;
}

// Where the icon list shows the picture, on the 640 x 480 screen: right of the title, in rows
// 3 and 4 (pixels 30..59), columns 65..70.
constexpr int list_x = 512, list_y = 30;
// The file information window (top row 9): under its title, between the grooves (pixels
// 154..183), centred.
constexpr int info_x = 288, info_y = 154;

// A folder descriptor with the token FLDR,0.
std::string descriptor() {
    std::string h(256, '\0');
    h.replace(0, 4, "\xC7\x45\xC1\x53");
    h.replace(4, 8, "GEOWORKS");
    h.replace(56, 4, "FLDR");
    h.replace(62, 4, "GLYF");
    return h;
}

// Icons -> "Read Token Database" with an empty list, then "Select an Icon" (Up from item 3).
const std::string read_and_select =
    "wait 10\nclick 1 44\nkey Enter\nwait 6000\nkey Up\nkey Enter\nwait 50\n";

struct PictureRun : ::testing::Test {
    e2e::Sandbox box;
    void SetUp() override {
        SKIP_WITHOUT_REAL_TDB();
        box.write(box.drive / "GEOWORKS" / "PRIVDATA" / "TOKEN_DA.000",
                  box.read(test_support::real_tdb_folder() + "/misc/TOKEN_DA.000"));
        box.write(box.drive / "GEOWORKS" / "@DIRNAME.000", descriptor());
        // The first run writes the settings file, so that the next ones start on the bar.
        ASSERT_EQ(box.run("wait 10\n").exit_code, 0);
    }
    e2e::Picture shot(const std::string& name) {
        e2e::Picture p;
        EXPECT_TRUE(p.load((box.root / (name + ".png")).string())) << name;
        return p;
    }
};

} // namespace

TEST_F(PictureRun, SelectAnIconShowsThePictureOfTheIconUnderTheCursor) {
    // Type-ahead to FLDR, then Home (the null icon: no picture) and type-ahead to FILE.
    auto r = box.run("wait 10\nclick 1 44\nkey Enter\nwait 6000\nkey Up\nshot before\n"
                     "key Enter\nwait 50\ntype FLDR\nwait 5\nshot fldr\nkey Home\nwait 5\n"
                     "shot null\ntype FILE\nwait 5\nshot file\ndump\nkey Esc\nwait 5\nshot gone\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 1u) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "Select an Icon"));
    EXPECT_TRUE(shows(r.screens[0], "FLDR,0"));

    expect_rows(shot("fldr"), list_x, list_y, fldr_rows);
    expect_rows(shot("file"), list_x, list_y, file_rows);
    // The null icon's place is empty, inside a frame; with the list the frame goes, and the
    // screen is as it was before.
    const e2e::Picture null_shot = shot("null"), before = shot("before"), gone = shot("gone");
    for (int y = list_y; y < list_y + 30; ++y)
        for (int x = list_x; x < list_x + 48; ++x) ASSERT_EQ(null_shot.at(x, y), background);
    EXPECT_NE(null_shot.at(list_x - 1, list_y - 1), background);
    for (int y = list_y - 1; y <= list_y + 30; ++y)
        for (int x = list_x - 1; x <= list_x + 48; ++x) ASSERT_EQ(gone.at(x, y), before.at(x, y));
    // Left without a choice, the message line says so.
    EXPECT_GT(gone.find(29, "No icon chosen"), 0);
}

TEST_F(PictureRun, FileInformationShowsThePictureOfTheFilesToken) {
    // The list of C:\GEOWORKS (folders mode: its descriptor), F5.
    auto r = box.run(read_and_select + "key Esc\nwait 5\nclick 1 32\nkey Enter\nwait 20\n" +
                     "key F5\nwait 10\nshot info\ndump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 1u) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "Icon:     FLDR,0"));
    expect_rows(shot("info"), info_x, info_y, fldr_rows);
}

TEST_F(PictureRun, TheChangeIconQuestionShowsThePictureOfTheIconToBeWritten) {
    // FLDR,0 chosen, the descriptor of C:\GEOWORKS listed and marked, Icons -> "Change Icon in
    // File(s)": the picture stands centred above the question box (pixels 185..214).
    auto r = box.run(read_and_select + "type FLDR\nkey Enter\nkey Esc\nwait 5\n" +
                     "click 1 32\nkey Enter\nwait 20\nkey Enter\nkey Esc\nwait 5\n" +
                     "click 1 44\nkey Down\nkey Enter\nwait 10\nshot question\ndump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 1u) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "selected file(s) to Icon: \"FLDR,0    \"?")) << r.out;
    expect_rows(shot("question"), 296, 185, fldr_rows);
}

TEST_F(PictureRun, ARenamedIconKeepsItsPicture) {
    // FLDR,0 chosen and renamed to QQQQ,7 (Icons -> "Rename Icon in Token Database", four down
    // past the disabled "Change Icon in File(s)"); back at "Select an Icon" (four up), QQQQ
    // shows the folder picture.
    std::string clear_field;
    for (int k = 0; k < 10; ++k) clear_field += "key Del\n";
    auto r = box.run(read_and_select + "type FLDR\nkey Enter\nkey Esc\nwait 10\n" +
                     "key Down\nkey Down\nkey Down\nkey Down\nkey Enter\nwait 5\n" + clear_field +
                     "type QQQQ,7\nkey Enter\ntype y\nwait 10\ndump\nkey Enter\nwait 10\n" +
                     "key Up\nkey Up\nkey Up\nkey Up\nkey Enter\nwait 50\ntype QQQQ\nwait 5\n" +
                     "shot renamed\ndump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 2u) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "Icon renamed: FLDR,0 -> QQQQ,7")) << r.out;
    EXPECT_TRUE(shows(r.screens[1], "QQQQ,7")) << r.out;
    expect_rows(shot("renamed"), list_x, list_y, fldr_rows);
}

TEST_F(PictureRun, ThePictureFollowsTheCursorInARealWindowWithTheRealClock) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    bool have_xvfb = false;
    for (std::size_t at = 0; at <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', at), dirs.size());
        if (access((dirs.substr(at, end - at) + "/xvfb-run").c_str(), X_OK) == 0) have_xvfb = true;
        at = end + 1;
    }
    if (!have_xvfb)
        FAIL() << "xvfb-run is not installed: the window cannot be tested (package xvfb)";
    // Real hundredths: the read of the database and each step get time enough.
    box.write(box.root / "window.script",
              "wait 50\nclick 1 44\nkey Enter\nwait 300\nkey Up\nkey Enter\nwait 50\n"
              "type FLDR\nwait 30\nshot fldr\nkey Home\ntype FILE\nwait 30\nshot file\nquit\n");
    const int status = e2e::run_in_window(box, "window.script", "");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << box.read(box.root / "window.err");
    expect_rows(shot("fldr"), list_x, list_y, fldr_rows);
    expect_rows(shot("file"), list_x, list_y, file_rows);
}

namespace {

struct Rgba {
    int width = 0, height = 0;
    std::vector<std::uint8_t> px;
    bool load(const fs::path& path) {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
        image.format = PNG_FORMAT_RGBA;
        px.resize(PNG_IMAGE_SIZE(image));
        const bool ok = png_image_finish_read(&image, nullptr, px.data(), 0, nullptr) != 0;
        width = static_cast<int>(image.width);
        height = static_cast<int>(image.height);
        return ok;
    }
    // 'f' opaque white, '0' opaque black, 'e' opaque yellow, '.' transparent, '?' other.
    char at(int x, int y) const {
        const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * width + x) * 4];
        if (p[3] == 0) return '.';
        if (p[3] != 255) return '?';
        const std::uint32_t c = static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
        return c == 0 ? '0' : c == 0xFFFFFF ? 'f' : c == 0xFFFF55 ? 'e' : '?';
    }
    std::string row(int y) const {
        std::string s;
        for (int x = 0; x < width; ++x) s += at(x, y);
        return s;
    }
};

// A monochrome row from its six bytes as the database holds them: 1 is black.
std::string mono_row(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        for (int bit = 7; bit >= 0; --bit) s += (b >> bit & 1) ? '0' : 'f';
    return s;
}

} // namespace

TEST(EndToEndExport, EveryPictureBecomesAPngAndThePageListsEveryIcon) {
    SKIP_WITHOUT_REAL_TDB();
    e2e::Sandbox box;
    const std::string misc = test_support::real_tdb_folder() + "/misc/TOKEN_DA.000";
    const fs::path out = box.root / "icons";
    auto r = box.run("", "--export-icons '" + out.string() + "' --tdb '" + misc + "'");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.out.find("394 pictures of 90 icons (90 with pictures)") != std::string::npos)
        << r.out;

    // FLDR,0: its four pictures under their names; no temporary file is left.
    for (const char* name : {"FLDR_0_48x30.png", "FLDR_0_48x30_mono.png", "FLDR_0_48x14_mono.png",
                             "FLDR_0_32x20_mono.png", "CLK_24_0_48x30.png", "index.html"})
        EXPECT_TRUE(fs::exists(out / name)) << name;
    int files = 0;
    for (const auto& e : fs::directory_iterator(out)) {
        ++files;
        EXPECT_EQ(e.path().string().find(".part"), std::string::npos) << e.path();
    }
    EXPECT_EQ(files, 395);

    Rgba colour, mono;
    ASSERT_TRUE(colour.load(out / "FLDR_0_48x30.png"));
    ASSERT_EQ(colour.width, 48);
    ASSERT_EQ(colour.height, 30);
    EXPECT_EQ(colour.row(0), fldr_rows[0]); // masked pixels are transparent
    EXPECT_EQ(colour.row(1), fldr_rows[1]);
    ASSERT_TRUE(mono.load(out / "FLDR_0_48x30_mono.png"));
    EXPECT_EQ(mono.row(0), mono_row({0x03, 0xFF, 0xE0, 0x00, 0x00, 0x00}));
    EXPECT_EQ(mono.row(3), mono_row({0x0D, 0x55, 0x5F, 0xFF, 0xFF, 0xF0}));
    EXPECT_EQ(mono.row(6), mono_row({0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xCE}));
    EXPECT_EQ(mono.row(29), mono_row({0x1F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}));

    // The page: one table row per icon, in list order, each with its ID.
    const std::string page = box.read(out / "index.html");
    std::size_t rows = 0;
    for (std::size_t at = 0; (at = page.find("<tr>", at)) != std::string::npos; ++at) ++rows;
    EXPECT_EQ(rows, 90u);
    EXPECT_NE(page.find("<td class=\"id\">FLDR,0</td>"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"id\">CLK$,0</td>"), std::string::npos);
    EXPECT_NE(page.find("src=\"FLDR_0_48x30.png\""), std::string::npos);
    EXPECT_LT(page.find(">DESK,0<"), page.find(">FLDR,0<"));
}

TEST(EndToEndExport, AMissingOrUnreadableDatabaseEndsWithExitCode1) {
    e2e::Sandbox box;
    box.write(box.root / "not-a-database", std::string(4096, 'x'));
    struct {
        std::string options, message;
    } cases[] = {
        {"--tdb '" + (box.root / "missing").string() + "'", "cannot read the token database"},
        {"--tdb '" + (box.root / "not-a-database").string() + "'",
         "is not a token database this program can read"},
        // No --tdb: the GeoWorks path of the settings, C:\GEOWORKS, has none.
        {"", "cannot read the token database C:\\GEOWORKS\\PRIVDATA\\TOKEN_DA.000"},
    };
    for (const auto& c : cases) {
        auto r = box.run("", "--export-icons '" + (box.root / "icons").string() + "' " + c.options);
        EXPECT_EQ(r.exit_code, 1) << c.options;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(box.root / "icons" / "index.html"));
    }
}

namespace {

// ICONLIST.TXT with these icon lines (the layout the dump writes).
std::string icon_list_file(const std::string& icons) {
    const std::string rule =
        "---- ----- ---- ----- ---- ----- ---- ----- ---- ----- ---- ----- ---- -----";
    return std::string(58, ' ') + " 21.12.26 09:00:00\r\n" +
           "Icon ID    Icon ID    Icon ID    Icon ID    Icon ID    Icon ID    Icon ID\r\n" + rule +
           "\r\n" + icons + "\r\n" + rule + "\r\n";
}

} // namespace

TEST(EndToEndPictures, AListFromTheTextFileTakesItsPicturesFromTheDatabaseIn640x480Only) {
    // With FA the list comes from ICONLIST.TXT; the token database of the GeoWorks path gives
    // the pictures when it is there. Without it the screen is the one of a list without
    // pictures; in 640 x 200 there is no room, and the screens are the same either way.
    SKIP_WITHOUT_REAL_TDB();
    const std::string script =
        "wait 100\nclick 1 44\nkey Enter\nwait 50\ntype FLDR\nwait 5\nshot list\n";
    auto run = [&](bool database, const std::string& video) {
        e2e::Sandbox box;
        box.write(box.drive / "ICONLIST.TXT", icon_list_file("FILE,0     FLDR,0     DESK,0"));
        if (database)
            box.write(box.drive / "GEOWORKS" / "PRIVDATA" / "TOKEN_DA.000",
                      box.read(test_support::real_tdb_folder() + "/misc/TOKEN_DA.000"));
        EXPECT_EQ(box.run("wait 10\n").exit_code, 0);
        auto r = box.run(script, "FA " + video);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        e2e::Picture p;
        EXPECT_TRUE(p.load((box.root / "list.png").string()));
        return p;
    };
    const e2e::Picture with = run(true, ""), without = run(false, "");
    expect_rows(with, list_x, list_y, fldr_rows);
    EXPECT_NE(with.rgb, without.rgb);
    for (int y = list_y - 1; y <= list_y + 30; ++y)
        for (int x = list_x - 1; x <= list_x + 48; ++x) ASSERT_EQ(without.at(x, y), background);
    EXPECT_EQ(run(true, "--video 640x200").rgb, run(false, "--video 640x200").rgb);
}
