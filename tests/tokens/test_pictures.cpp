// The pictures of token database entries: from a small built database, from the real ones, and
// the names of exported pictures.
#include <gtest/gtest.h>

#include <cstring>

#include <fstream>
#include <iterator>

#include "support/real_tdb.h"
#include "support/temp_drive.h"
#include "support/vm_file.h"
#include "tokens/export.h"
#include "tokens/pictures.h"

using namespace test_support;

namespace {

// The header says 48 x 30 whatever the bitmap's own size is; the tests expect a picture to take
// its size from the bitmap. The size word is written at offset 6, the current end, so the append
// after it relies on put16 lengthening the vector.
Bytes moniker_item(const Bytes& bitmap) {
    Bytes m = {0x00, 48, 0, 30, 0, 0x51};
    put16(m, 6, static_cast<unsigned>(bitmap.size()));
    m.insert(m.end(), bitmap.begin(), bitmap.end());
    return m;
}

// Copies exactly four bytes, NULs included, so token must point at four readable bytes and its
// length is never looked for.
IconId id(const char* token, int16 manufacturer) {
    IconId i{};
    std::memcpy(i.token, token, 4);
    i.manufacturer = manufacturer;
    return i;
}

} // namespace

TEST(EntryPictures, EachReadableMonikerOfTheListAndTheFirstEntryOfAnIdWins) {
    // ABCD,1: a text moniker, an 8 x 1 monochrome picture and a 2 x 1 colour one. EFGH,2: its
    // list names an item that does not exist. ABCD,1 again: a monochrome picture only.
    TokenDb db({{"ABCD", 1}, {"EFGH", 2}, {"ABCD", 1}, {"NONE", 3, 0, 0}});
    const auto g = db.group;
    const auto text = db.vm.add_item(g, {0x01, 5, 0, 1, 0, 'A', 'r', 'i', 'a', 'l'});
    const auto mono = db.vm.add_item(g, moniker_item({8, 0, 1, 0, 0, 0x00, 0xF0}));
    const auto colour = db.vm.add_item(g, moniker_item({2, 0, 1, 0, 0, 0x01, 0x1F}));
    auto list = [&](std::initializer_list<std::uint16_t> items) {
        Bytes b;
        for (auto item : items) {
            const std::size_t at = b.size();
            put16(b, at, 0);
            put16(b, at + 2, g);
            put16(b, at + 4, item);
        }
        return db.vm.add_item(g, b);
    };
    const auto first = list({text, mono, colour}), missing = list({0x7FF0}), second = list({mono});
    Bytes& index = db.vm.item(g, db.index);
    // Index records are 24 bytes apart, and the first entry's is at 24, not 0. EFGH, with k = 2,
    // gets its list's group at 54 and item at 56, while NONE is left without a list. This has to
    // come before build(), or the file would lack the links.
    for (auto [k, item] : {std::pair{1, first}, {2, missing}, {3, second}}) {
        put16(index, 24 * k + 6, g);
        put16(index, 24 * k + 8, item);
    }
    const Bytes file = db.build();

    TdbStructure s;
    ASSERT_EQ(read_tdb_structure(file, s), TdbStructError::none);
    ASSERT_EQ(s.entries.size(), 4u);
    const auto pictures = entry_pictures(file, s, s.entries[0]);
    // The text moniker is passed over without ending the list, and the two pictures after it keep
    // their list order.
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_FALSE(pictures[0].color);
    EXPECT_EQ(pictures[1].width, 2);
    EXPECT_TRUE(entry_pictures(file, s, s.entries[1]).empty());
    EXPECT_TRUE(entry_pictures(file, s, s.entries[3]).empty());

    // find_picture takes nothing but an id, so the kept pictures live in a store that the tests
    // share. It is emptied here and again at the end, so that no pictures carry over from one test
    // to another.
    clear_pictures();
    // The first and third entries have a picture. Both are ABCD,1, so the count of 2 is one of
    // entries, not of distinct ids.
    EXPECT_EQ(keep_file_pictures(file), 2);
    const Picture* kept = find_picture(id("ABCD", 1));
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->color); // the colour picture of the first entry, not the second's
    EXPECT_EQ(find_picture(id("EFGH", 2)), nullptr);
    move_picture(id("ABCD", 1), id("WXYZ", 9));
    EXPECT_EQ(find_picture(id("ABCD", 1)), nullptr);
    ASSERT_NE(find_picture(id("WXYZ", 9)), nullptr);
    EXPECT_TRUE(find_picture(id("WXYZ", 9))->color);
    EXPECT_EQ(keep_file_pictures(Bytes(4096, 0)), -1);
    clear_pictures();
}

TEST(EntryPictures, EveryLiveEntryOfTheRealDatabasesWithAMonikerListHasAPicture) {
    SKIP_WITHOUT_REAL_TDB();
    const struct {
        const char* name;
        int entries, with_picture;
    } cases[] = {{"misc", 90, 90}, {"windemo", 29, 29}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = read_real_tdb(c.name);
        TdbStructure s;
        ASSERT_EQ(read_tdb_structure(file, s), TdbStructError::none);
        EXPECT_EQ(static_cast<int>(s.entries.size()), c.entries);
        for (const TdbLiveEntry& e : s.entries) {
            // A group of 0 marks an entry without a moniker list, from which no picture is
            // expected.
            if (e.moniker_group == 0) continue;
            EXPECT_FALSE(entry_pictures(file, s, e).empty())
                << std::string(e.id.token, 4) << "," << e.id.manufacturer;
        }
        clear_pictures();
        EXPECT_EQ(keep_file_pictures(file), c.with_picture);
        clear_pictures();
    }
}

TEST(ExportNames, TokenManufacturerSizeKindAndRepeat) {
    Picture colour, mono;
    // Only colour sets the flag; the _mono names below rely on false being the default.
    colour.color = true;
    colour.width = mono.width = 48;
    colour.height = mono.height = 30;
    // Letters and digits of the token stay; the other bytes here, even the underscore, become an
    // underscore and two upper-case hex digits, so '$' gives _24 and a NUL _00. repeat counts from
    // 0, which adds nothing, while 1 adds _2.
    const struct {
        IconId icon;
        const Picture& picture;
        int repeat;
        const char* name;
    } cases[] = {
        {id("FLDR", 0), colour, 0, "FLDR_0_48x30.png"},
        {id("FLDR", 0), mono, 0, "FLDR_0_48x30_mono.png"},
        {id("FLDR", 0), colour, 1, "FLDR_0_48x30_2.png"},
        {id("FLDR", 0), mono, 2, "FLDR_0_48x30_mono_3.png"},
        {id("CLK$", -1), colour, 0, "CLK_24_-1_48x30.png"},
        {id("a b_", 16431), colour, 0, "a_20b_5F_16431_48x30.png"},
        {id("\0\0\0\x94", 7), mono, 0, "_00_00_00_94_7_48x30_mono.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(picture_file_name(c.icon, c.picture, c.repeat), c.name);
}

TEST(ExportPage, IdsAsTheScreenShowsThemAndIconsWithoutPictures) {
    // "Ä<&" and a NUL (code page 437 8Eh, HTML's reserved characters) with a monochrome 8 x 1
    // picture; "NONE" without a moniker list.
    TokenDb db({{std::string("\x8E<&\0", 4), 1}, {"NONE", 2, 0, 0}});
    // The drawing code is 0x4D here, not the 0x51 of moniker_item, and a picture is expected all
    // the same.
    Bytes mono = {0x00, 8, 0, 1, 0, 0x4D};
    const Bytes bitmap = {8, 0, 1, 0, 0, 0x00, 0xA5};
    put16(mono, 6, static_cast<unsigned>(bitmap.size()));
    mono.insert(mono.end(), bitmap.begin(), bitmap.end());
    const auto item = db.vm.add_item(db.group, mono);
    Bytes list;
    put16(list, 0, 0);
    put16(list, 2, db.group);
    put16(list, 4, item);
    const auto list_item = db.vm.add_item(db.group, list);
    // Only the first record, at 24, is linked to the list; NONE stays as built and gives the row
    // without a picture.
    put16(db.vm.item(db.group, db.index), 24 + 6, db.group);
    put16(db.vm.item(db.group, db.index), 24 + 8, list_item);
    TempDir dir;
    std::vector<ExportSource> sources{{"built", db.build()}};
    std::FILE* quiet = std::fopen("/dev/null", "w");
    ASSERT_EQ(export_icons(sources, dir.path + "/out", quiet, quiet), 0);
    std::fclose(quiet);
    std::ifstream in(dir.path + "/out/index.html");
    const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The page shows 8Eh as the UTF-8 bytes C3 84, '<' and '&' as entities, and the NUL as a
    // space. The file name is made from the raw token bytes instead: 8E, 3C, 26, 00.
    EXPECT_NE(page.find("<td class=\"id\">\xC3\x84&lt;&amp; ,1</td>"), std::string::npos) << page;
    EXPECT_NE(page.find("src=\"_8E_3C_26_00_1_8x1_mono.png\""), std::string::npos) << page;
    EXPECT_NE(page.find("<td class=\"id\">NONE,2</td><td>(no picture)</td>"), std::string::npos);
    EXPECT_TRUE(std::ifstream(dir.path + "/out/_8E_3C_26_00_1_8x1_mono.png").good());
}
