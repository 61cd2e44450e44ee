// Icon pictures: ICON_PIX, PIX_PARM, MAKE_DIR, TXT2INT and the names of pictures and folders.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "geos/geos_env.h"
#include "tokens/iconpix.h"

using namespace genv;
namespace fs = std::filesystem;

namespace {

// Value initialisation zeroes the token first, so a short text is padded with NUL bytes and an
// empty one gives the null token. The view keeps a length of its own, so a token may hold a NUL in
// the middle, provided the caller passes a std::string and not a plain literal.
IconId icon(std::string_view token, int16 manufacturer) {
    IconId id{};
    std::memcpy(id.token, token.data(), std::min<std::size_t>(token.size(), 4));
    id.manufacturer = manufacturer;
    return id;
}

// The folders the pictures went into, with their files (descriptor included).
std::map<std::string, std::vector<std::string>> folders_in(const std::string& host) {
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& e : fs::directory_iterator(host)) {
        // PROG lies in the same host folder but holds no pictures. Plain files are passed over
        // too, so an empty result means that no picture folder exists, even where a file bears
        // such a name.
        if (!e.is_directory() || e.path().filename() == "PROG") continue;
        auto& files = out[e.path().filename().string()];
        for (const auto& f : fs::directory_iterator(e.path()))
            files.push_back(f.path().filename().string());
        // Directory iteration has no fixed order, yet the tests index these lists. In byte order
        // "@" comes before letters and digits, which puts the descriptor first and the pictures
        // from index 1 on. Capitals sort before small letters, so ZERO precedes neg_.
        std::sort(files.begin(), files.end());
    }
    return out;
}

// The picture of an icon as written at 2026-12-22 by version 4.10, without bytes 200..203
// (the creation date and time, checked on their own).
std::string expected_picture(const IconId& id, std::string_view long_name) {
    std::string h(256, '\0');
    // Stores the low byte first. A negative value comes out as its two's complement: -2 gives FE
    // FF.
    auto put16 = [&](int at, int v) {
        h[static_cast<std::size_t>(at)] = static_cast<char>(v & 0xFF);
        h[static_cast<std::size_t>(at + 1)] = static_cast<char>(v >> 8 & 0xFF);
    };
    // Each replace puts in as many bytes as it takes out, so the string stays at 256 bytes and the
    // offsets further down remain valid.
    h.replace(0, 4, "\xC7\x45\xC1\x53");
    h.replace(4, long_name.size(), long_name);
    put16(40, 2);
    put16(44, 4);
    put16(46, 10);
    put16(48, 4);
    put16(50, 10);
    put16(52, 3);
    // The explicit length copies all four token bytes, NUL bytes included.
    h.replace(56, 4, id.token, 4);
    put16(60, id.manufacturer);
    h.replace(62, 4, "Glyf");
    const std::string notes = "Glypher 4.10 icon picture, (C) 1996-26 the Glypher authors";
    h.replace(68, notes.size(), notes);
    return h;
}

struct Pictures : Env {
    // The icon list: record 1 the null icon, then the given icons.
    void icons(const std::vector<IconId>& list) {
        int16 s;
        s = IconList::write(1, icon("", 0));
        ASSERT_EQ(s, 0);
        for (std::size_t k = 0; k < list.size(); ++k) {
            // Record 1 is taken by the null icon, so list element 0 goes to record 2 and the count
            // is one more than the size of the list.
            s = IconList::write(static_cast<int16>(k + 2), list[k]);
            ASSERT_EQ(s, 0);
        }
        nums.icon_count = static_cast<int16>(list.size() + 1);
        // With index 0 the command does not ask about a selected icon; tests that want that
        // question set the index after this call.
        nums.selected_icon_index = 0;
        nums.icons_per_folder = 64;
    }
    // n icons "I" + 3 digits, manufacturer k.
    void numbered_icons(int n) {
        std::vector<IconId> list;
        // Record number, token and manufacturer agree: record 66 is I066 with manufacturer 66. n
        // counts the null icon as well, so n records give n - 1 pictures. From 1000 on the tokens
        // repeat, but 1002 and 2 still get different file names through the manufacturer.
        for (int k = 2; k <= n; ++k) {
            char token[8];
            std::snprintf(token, sizeof token, "I%03d", k % 1000);
            list.push_back(icon(token, static_cast<int16>(k)));
        }
        icons(list);
    }
};

// Answers of the Yes/No boxes: the focus starts on No.
const std::string yes = "key Right\nkey Enter\n";
const std::string no = "key Enter\n";

// At 10:30:00 on the 22nd: (37800 * 22) & FFFFh = B070h.
const std::string stem = "22B070";

} // namespace

TEST(IconPixText, Txt2IntTakesASignAndAtMostFiveDigits) {
    // Every text refused here yields 3840. Trailing blanks are accepted, leading or inner ones are
    // not. The limit applies to digits, not to the value: "012345" fails with six of them although
    // 12345 would fit, while "-32767" passes because the sign is not counted.
    const std::pair<const char*, int16> cases[] = {
        {"100", 100},    {"+100", 100},    {"-5", -5},     {"32767", 32767},
        {"32768", 3840}, {"64  ", 64},     {"  64", 3840}, {"6 4", 3840},
        {"12a", 3840},   {"-", 3840},      {"+", 3840},    {"", 3840},
        {"    ", 3840},  {"012345", 3840}, {"00260", 260}, {"-32767", -32767},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(TXT2INT(text), value) << '"' << text << '"';
}

TEST(IconPixText, NamesOfPicturesAndFolders) {
    // A name is the token, the manufacturer as four hex digits and the counter as a three-digit
    // extension. Dot, blank, asterisk and byte 81h turn into "_", while "@" and small letters
    // stay. Manufacturer 10 becomes 000A and -1 becomes FFFF.
    const struct {
        IconId id;
        int16 counter;
        const char* name;
    } pictures[] = {
        {icon("FI.E", 10), 0, "FI_E000A.000"},
        {icon("abZ9", 0), 7, "abZ90000.007"},
        {icon("@ \x81*", -1), 999, "@___FFFF.999"},
        {icon("ABCD", 32767), 12, "ABCD7FFF.012"},
    };
    for (const auto& p : pictures) {
        Text<12> name;
        PIX_NAME(p.id, p.counter, name);
        EXPECT_EQ(name.str(), p.name);
    }

    Text<6> s;
    // Only the low 16 bits are used, so the leading 1 of 12750h is lost and 2750 follows the day.
    PIX_STEM("21", 1, 0, 0, 21, s); // 3600 * 21 = 75600 = 12750h
    EXPECT_EQ(s.str(), "212750");
    PIX_STEM("22", 10, 30, 0, 22, s);
    EXPECT_EQ(s.str(), stem);
    PIX_STEM(" 1", 0, 0, 0, 1, s); // blanks become "0"
    EXPECT_EQ(s.str(), "010000");

    // The first six characters are the stem. MAKE_DIR overwrites the rest with the two-digit
    // number and blanks, and the caller reads the finished name from the same variable.
    Text<12> folder = make_text<12>("22B070XXYYZZ");
    TempDir t;
    map_drives(t.path);
    // Preset to a value other than success, so the check for 0 shows that MAKE_DIR really sets the
    // status.
    int16 status = 99;
    MAKE_DIR(folder, 7, "C:\\", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(folder.view(), "22B07007    ");
    EXPECT_TRUE(fs::is_directory(t / "22B07007"));
    // MAKE_DIR reports an existing folder as an error. ICON_PIX nevertheless goes on to use such a
    // folder, as a later test shows.
    MAKE_DIR(folder, 7, "C:\\", status);
    EXPECT_EQ(status, dos_error::access_denied); // there already
    MAKE_DIR(folder, 100, "C:\\", status);       // outside 0..99: number 0
    EXPECT_EQ(folder.view(), "22B07000    ");
    EXPECT_EQ(status, 0);
    // A name that no shell would take literally is still only a folder name.
    Text<12> odd = make_text<12>("A&B;C|");
    // Six characters fill the stem, so the folder asked for is "A&B;C|01". The call has to fail
    // and leave nothing of that name on the host.
    MAKE_DIR(odd, 1, "C:\\", status);
    EXPECT_NE(status, 0);
    EXPECT_FALSE(fs::exists(t / "A&B;C|01"));
}

TEST_F(Pictures, OneHundredFiftyIconsFillThreeFoldersOf64) {
    setup(yes);
    numbered_icons(150);
    ASSERT_TRUE(returns([] { ICON_PIX(); }));
    const auto folders = folders_in(t.path);
    ASSERT_EQ(folders.size(), 3u);
    // 150 records less the null icon are 149 pictures: 64 + 64 + 21.
    const std::size_t counts[] = {64, 64, 21};
    int n = 0;
    for (const auto& [name, files] : folders) {
        EXPECT_EQ(name, stem + "0" + std::to_string(n + 1));
        EXPECT_EQ(files.size(), counts[n] + 1) << name; // and the descriptor
        ASSERT_FALSE(files.empty());
        EXPECT_EQ(files.front(), "@DIRNAME.000");
        const std::string d = read_file(t / (name + "/@DIRNAME.000"));
        ASSERT_EQ(d.size(), 256u);
        // The folder name has eight characters; the ninth byte compared is the NUL that ends it.
        EXPECT_EQ(d.substr(4, 9), name + std::string(1, '\0'));
        // The length is given because the text ends in a NUL byte that a plain literal would lose.
        EXPECT_EQ(d.substr(56, 6), std::string("fPIX\xFF\0", 6));
        ++n;
    }
    // Icon 2 is the first picture of folder 01, icon 66 the first of 02, 150 the last of 03.
    const auto& first = folders.at(stem + "01");
    EXPECT_EQ(first[1], "I0020002.000");
    EXPECT_EQ(folders.at(stem + "02")[1], "I0660042.000");
    EXPECT_EQ(folders.at(stem + "03").back(), "I1500096.000");

    const std::string p = read_file(t / (stem + "01/I0020002.000"));
    ASSERT_EQ(p.size(), 256u);
    std::string without_time = p;
    // The four date and time bytes are blanked for the comparison with expected_picture, which
    // leaves them zero.
    without_time.replace(200, 4, 4, '\0');
    EXPECT_EQ(without_time, expected_picture(icon("I002", 2), "I002,2"));
    // Low byte first. The casts keep a byte above 7Fh from being sign-extended and setting the
    // upper bits of the result.
    const unsigned date = static_cast<unsigned char>(p[200]) | static_cast<unsigned char>(p[201])
                                                                   << 8;
    const unsigned time = static_cast<unsigned char>(p[202]) | static_cast<unsigned char>(p[203])
                                                                   << 8;
    EXPECT_EQ(date, (2026u - 1980) << 9 | 12 << 5 | 22);
    // The shift drops the five bits of the seconds, leaving the hour above six bits of minutes: 10
    // * 64 + 30 = 670.
    EXPECT_EQ(time >> 5, 10u << 6 | 30); // 10:30, seconds aside
    // The progress box and the path line are gone again.
    EXPECT_TRUE(mtest::row_text(22).find("I150") == std::string::npos);
}

TEST_F(Pictures, TenThousandIconsNeedNoMoreThan99Folders) {
    // P becomes (10000 - 1) / 99 + 1 = 102: 9,999 pictures in 98 folders (the last of 3).
    setup(yes);
    // At 64 pictures each, 9,999 pictures would need 157 folders, but the folder number has two
    // digits only. The command therefore raises the fill for this run.
    numbered_icons(10000);
    ASSERT_TRUE(returns([] { ICON_PIX(); }));
    const auto folders = folders_in(t.path);
    ASSERT_EQ(folders.size(), 99u);
    // 102 pictures and the descriptor. Ninety-eight such folders take 9,996 pictures, so folder 99
    // gets the last 3.
    EXPECT_EQ(folders.begin()->second.size(), 103u);
    EXPECT_EQ(folders.rbegin()->first, stem + "99");
    EXPECT_EQ(folders.rbegin()->second.size(), 9999u - 98 * 102 + 1);
}

TEST_F(Pictures, SameNamesGetCountersNulTokensAndNegativeIdsAsSpecified) {
    setup(yes);
    // The first three tokens all become AB_C in a file name, so only the counter tells them apart.
    // The token with a NUL inside gets no picture; ZERO does, so manufacturer 0 alone is no reason
    // to skip an icon.
    icons({icon("AB.C", 1), icon("AB_C", 1), icon("AB C", 1), icon(std::string("N\0LL", 4), 5),
           icon("neg!", -2), icon("ZERO", 0)});
    ASSERT_TRUE(returns([] { ICON_PIX(); }));
    const auto folders = folders_in(t.path);
    ASSERT_EQ(folders.size(), 1u);
    const std::string dir = t / (stem + "01/");
    EXPECT_EQ(folders.begin()->second,
              (std::vector<std::string>{"@DIRNAME.000", "AB_C0001.000", "AB_C0001.001",
                                        "AB_C0001.002", "ZERO0000.000", "neg_FFFE.000"}));
    EXPECT_EQ(read_file(dir + "AB_C0001.000").substr(4, 32),
              std::string("AB.C,1").append(26, '\0'));
    // A counter above 0 is also added to the long name, while the first picture of a name goes
    // without. The field is compared over its full 32 bytes: 11 characters and 21 NUL bytes.
    EXPECT_EQ(read_file(dir + "AB_C0001.001").substr(4, 32),
              std::string("AB_C,1 -001").append(21, '\0'));
    EXPECT_EQ(read_file(dir + "AB_C0001.002").substr(4, 32),
              std::string("AB C,1 -002").append(21, '\0'));
    const std::string negative = read_file(dir + "neg_FFFE.000");
    // The long name shows asterisks for a negative manufacturer, but the header still holds the
    // true value: -2 as FE FF.
    EXPECT_EQ(negative.substr(4, 32), std::string("neg!,*****").append(22, '\0'));
    EXPECT_EQ(negative.substr(56, 6), std::string("neg!\xFE\xFF", 6));
}

TEST_F(Pictures, OnlyTheSelectedIconOrAllOfThem) {
    // Yes to "only the selected icon": one picture and no progress box.
    setup("expect 13 Make the picture of the selected icon only?\n" + yes +
          "expect 13 IconPictures for 1 Icon(s). May I start?\n" + yes);
    numbered_icons(10);
    nums.selected_icon_index = 5;
    ASSERT_TRUE(returns([] { ICON_PIX(); }));
    EXPECT_TRUE(mtest::script_ok());
    auto folders = folders_in(t.path);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders.begin()->second, (std::vector<std::string>{"@DIRNAME.000", "I0050005.000"}));

    // No: all nine; Esc at the first question ends without a folder.
    fs::remove_all(t / (stem + "01"));
    setup(no + "expect 13 IconPictures for 9 Icon(s). May I start?\n" + yes);
    numbered_icons(10);
    nums.selected_icon_index = 5;
    ASSERT_TRUE(returns([] { ICON_PIX(); }));
    EXPECT_TRUE(mtest::script_ok());
    folders = folders_in(t.path);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders.begin()->second.size(), 10u);

    // The stem is the same in each run, so a folder left over from the last one would spoil the
    // check for no folders.
    fs::remove_all(t / (stem + "01"));
    // The first answer cancels the question about the selected icon. The second says Yes to it and
    // then No to the start, since Enter alone takes the preset No.
    for (const std::string answer : {"key Esc\n", "key Right\nkey Enter\nkey Enter\n"}) {
        setup(answer);
        numbered_icons(10);
        nums.selected_icon_index = 5;
        ASSERT_TRUE(returns([] { ICON_PIX(); }));
        EXPECT_TRUE(folders_in(t.path).empty()) << answer;
    }
}

TEST_F(Pictures, EscBetweenPicturesAsksAndResumesWithTheRest) {
    // Esc arrives while the pictures are written; No resumes, asking again for the rest, Yes
    // to that writes them all.
    setup(yes + "key Esc\nexpect 13 Stop making icon pictures?\n" + no +
          "expect 13 Icon(s). May I start?\n" + yes);
    numbered_icons(200);
    ASSERT_TRUE(returns([] { ICON_PIX(); }));
    EXPECT_TRUE(mtest::script_ok());
    auto folders = folders_in(t.path);
    // Each folder also holds a descriptor, which is taken off to count pictures only.
    std::size_t total = 0;
    for (const auto& [name, files] : folders) total += files.size() - 1;
    EXPECT_EQ(total, 199u);
    EXPECT_EQ(folders.size(), 4u); // 64, 64, 64, 7: the fill goes on across the pause

    // Yes to the stop question: the pictures written so far stay, no more come.
    for (const auto& [name, files] : folders) fs::remove_all(t / name);
    setup(yes + "key Esc\nexpect 13 Stop making icon pictures?\n" + yes);
    numbered_icons(200);
    ASSERT_TRUE(returns([] { ICON_PIX(); }));
    EXPECT_TRUE(mtest::script_ok());
    total = 0;
    for (const auto& [name, files] : folders_in(t.path)) total += files.size() - 1;
    // Only bounds are checked: some pictures were written before the stop, but not all 199.
    EXPECT_GT(total, 0u);
    EXPECT_LT(total, 199u);
}

TEST_F(Pictures, AFolderThatCannotBeMadeIsReportedAndAnExistingOneIsUsed) {
    // A file holds the name of folder 01: the command stops with the folder's name and code.
    setup(yes + "expect 13 Error     5! Folder \"C:\\" + stem + "01\"\nkey Enter\n");
    write_file(t / (stem + "01"), "in the way");
    numbered_icons(5);
    ASSERT_TRUE(returns([] { ICON_PIX(); }));
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(plat::rt::bell_count(), 1);
    EXPECT_TRUE(folders_in(t.path).empty());
    ::unlink((t / (stem + "01")).c_str());

    // A folder of that name from an earlier run keeps its descriptor and gets the pictures,
    // beside the ones it has, under new counters.
    setup(yes);
    make_dir(t / (stem + "01"));
    write_file(t / (stem + "01/@DIRNAME.000"), "mine");
    write_file(t / (stem + "01/I0020002.000"), "older picture");
    numbered_icons(5);
    ASSERT_TRUE(returns([] { ICON_PIX(); }));
    const auto folders = folders_in(t.path);
    ASSERT_EQ(folders.size(), 1u);
    // Counter 000 of I002 is taken on disk, so the new picture moves on to 001. The other icons
    // find their names free and start at 000.
    EXPECT_EQ(folders.begin()->second,
              (std::vector<std::string>{"@DIRNAME.000", "I0020002.000", "I0020002.001",
                                        "I0030003.000", "I0040004.000", "I0050005.000"}));
    EXPECT_EQ(read_file(t / (stem + "01/@DIRNAME.000")), "mine");
    EXPECT_EQ(read_file(t / (stem + "01/I0020002.000")), "older picture");
}

TEST_F(Pictures, AFileThatCannotBeCreatedEndsTheCommandWithItsPath) {
    // The counters of one name run out: 1000 pictures of the same name exist already.
    setup(yes);
    make_dir(t / (stem + "01"));
    // Uses up all three-digit counters for icon 2, the first one to be written.
    for (int c = 0; c <= 999; ++c) {
        char name[16];
        std::snprintf(name, sizeof name, "I0020002.%03d", c);
        write_file(t / (stem + "01/" + name), "x");
    }
    // The path reported ends in .100, which is I0020002.1000 cut to the twelve characters of a
    // file name. The code is right-aligned in five columns, hence the two blanks before 6415.
    setup(yes + "expect 13 Error  6415! File \"C:\\" + stem + "01\\I0020002.100\"\nkey Enter\n");
    numbered_icons(5);
    ASSERT_TRUE(returns([] { ICON_PIX(); }));
    EXPECT_TRUE(mtest::script_ok());
    // Icons 3 to 5 have free names, yet no picture of theirs appears: the first failure ends the
    // command.
    EXPECT_EQ(folders_in(t.path).begin()->second.size(), 1001u); // and the new descriptor
}

// ---------------------------------------------------------------------------- PIX_PARM

struct Parameters : Env {
    int16 result = 99;
    bool run(const std::string& script) {
        setup(script);
        // The input field opens with this value, so the scripts need two Backspace keys to empty
        // it. The flag below is cleared so that a later true can only come from the call.
        nums.icons_per_folder = 64;
        opt.settings_changed = false;
        return returns([&] { PIX_PARM(result); });
    }
};

TEST_F(Parameters, OutOfRangeRingsAPlusSignIsTakenAndYesStoresTheValue) {
    // 2 is below the minimum and 261 above the maximum; each rings once and stays in the field,
    // which is why the next entry starts with one and then three Backspace keys. +100 is in range
    // and leads to the question.
    ASSERT_TRUE(run("expect 14 Icon pictures per folder\n"
                    "expect 16 Minimum = 3. Maximum = 260. Enter the new value:\n"
                    "key Backspace\nkey Backspace\ntype 2\nkey Enter\n"
                    "key Backspace\ntype 261\nkey Enter\n"
                    "key Backspace\nkey Backspace\nkey Backspace\ntype +100\nkey Enter\n"
                    "expect 19 You entered 100. Is this correct?\n" +
                    yes));
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(plat::rt::bell_count(), 2);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(nums.icons_per_folder, 100);
    EXPECT_TRUE(opt.settings_changed);
    // The box is gone.
    EXPECT_EQ(mtest::row_text(16).find("Minimum"), std::string::npos);
}

TEST_F(Parameters, TheSameValueEscAndNoChangeNothing) {
    // One Backspace and a 5 turn 64 into 65. No goes back to the input, which needs an Esc of its
    // own; Esc at the question leaves at once.
    const std::string cases[] = {
        "key Enter\n",                                           // the value it has
        "key Esc\n",                                             // cancelled
        "key Backspace\ntype 5\nkey Enter\n" + no + "key Esc\n", // No, then Esc
        "key Backspace\ntype 5\nkey Enter\nkey Esc\n",           // -1 from the question
    };
    for (const auto& script : cases) {
        ASSERT_TRUE(run(script)) << script;
        EXPECT_EQ(result, 0) << script;
        EXPECT_EQ(nums.icons_per_folder, 64) << script;
        EXPECT_FALSE(opt.settings_changed) << script;
        EXPECT_EQ(plat::rt::bell_count(), 0) << script;
    }
}

TEST_F(Parameters, GermanTexts) {
    // Backspace and 0 turn 64 into 60. The question shows the number in three columns, hence the
    // two blanks before 60.
    setup("expect 16 Minimum = 3. Maximum = 260. Neuer Wert eingeben:\n"
          "key Backspace\ntype 0\nkey Enter\n"
          "expect 19 Du hast  60 eingegeben. Stimmt es?\n" +
          yes);
    nums.language = 2;
    nums.icons_per_folder = 64;
    ASSERT_TRUE(returns([&] { PIX_PARM(result); }));
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(nums.icons_per_folder, 60);

    setup("expect 13 IconBilder f\xC3\xBCr 2 Icon(s). Darf ich anfangen?\n" + yes +
          "expect 13 Fehler     5! Ordner \"C:\\" + stem + "01\"\nkey Enter\n");
    nums.language = 2;
    write_file(t / (stem + "01"), "in the way");
    // Three equal icons and no null icon, yet the question speaks of 2: record 1 is left out of
    // the count whatever it holds.
    for (int16 k = 1; k <= 3; ++k) ASSERT_EQ(IconList::write(k, icon("ABCD", 1)), 0);
    nums.icon_count = 3;
    nums.icons_per_folder = 64;
    ASSERT_TRUE(returns([] { ICON_PIX(); }));
    EXPECT_TRUE(mtest::script_ok());
}
