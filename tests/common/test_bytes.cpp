// Little-endian fields in byte spans and the icon ID's bytes and text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/icon_id.h"
#include "common/le_bytes.h"

// Pins down the byte order and bounds of the little-endian helpers, then the stored and printed
// forms of an icon ID. Guard bytes around the written fields show that nothing beside them
// changes, and preset values show that a refused read leaves its output alone.
TEST(LittleEndian, WordsRoundTripLowByteFirst) {
    std::vector<std::uint8_t> b(8, 0xEE);
    le::put16(b, 1, 0xA1B2);
    le::put32(b, 3, 0xC1D2E3F4u);
    EXPECT_EQ(b, (std::vector<std::uint8_t>{0xEE, 0xB2, 0xA1, 0xF4, 0xE3, 0xD2, 0xC1, 0xEE}));
    EXPECT_EQ(le::u16(b, 1), 0xA1B2);
    EXPECT_EQ(le::u32(b, 3), 0xC1D2E3F4u);
    // Overwrites the guard and the first byte of the earlier word; -2 is stored as FE FF and must
    // come back with its sign.
    le::put16(b, 0, static_cast<std::uint16_t>(int16{-2}));
    EXPECT_EQ(le::s16(b, 0), -2);
}

TEST(LittleEndian, CheckedReadsStopAtTheEndAndLeaveTheValue) {
    const std::vector<std::uint8_t> b{1, 2, 3, 4, 5};
    std::uint16_t w = 7;
    std::uint32_t d = 7;
    EXPECT_TRUE(le::u16_at(b, 3, w));
    EXPECT_EQ(w, 0x0504);
    EXPECT_TRUE(le::u32_at(b, 1, d));
    EXPECT_EQ(d, 0x05040302u);
    // Back to a known value, so that a failed read which wrote anything would show below.
    w = 7, d = 7;
    // With five bytes, offset 4 has only one left. The two huge offsets wrap past zero when 2 is
    // added, so a check of the form at + 2 <= size would wrongly accept them.
    for (std::uint64_t at : {std::uint64_t{4}, std::uint64_t{5}, std::uint64_t{6},
                             ~std::uint64_t{0}, ~std::uint64_t{0} - 1})
        EXPECT_FALSE(le::u16_at(b, at, w)) << at;
    // Offset 2 leaves three bytes, one too few; the last offset plus 4 wraps round to 1.
    for (std::uint64_t at : {std::uint64_t{2}, std::uint64_t{5}, ~std::uint64_t{0} - 2})
        EXPECT_FALSE(le::u32_at(b, at, d)) << at;
    EXPECT_EQ(w, 7);
    EXPECT_EQ(d, 7u);
}

TEST(IconIdBytes, TokenThenManufacturerLittleEndian) {
    std::vector<std::uint8_t> b(8, 0);
    put_icon_id(b, 1, IconId{{'f', 'P', 'I', 'X'}, -2});
    EXPECT_EQ(b, (std::vector<std::uint8_t>{0, 'f', 'P', 'I', 'X', 0xFE, 0xFF, 0}));
    const IconId back = icon_id_at(b, 1);
    EXPECT_TRUE(same_icon(back, IconId{{'f', 'P', 'I', 'X'}, -2}));
}

TEST(IconIdText, EveryFormOfTheTokenAndTheManufacturer) {
    struct Case {
        IconId id;
        TokenShown shown;
        std::string text;
    };
    // The same zero token prints differently by mode: null_icon_mark needs manufacturer 0 as well
    // to give <NUL>, nul_token_mark does not. The as_stored text is built with length 7 because it
    // contains a NUL. At the low end -9998 keeps its sign, -9999 prints as 9999 and -32768 prints
    // nothing after the comma.
    const Case cases[] = {
        {{{'A', 'B', 'C', 'D'}, 7}, TokenShown::blanks, "ABCD,7"},
        {{{'A', '\0', 'C', '\0'}, 12}, TokenShown::blanks, "A C ,12"},
        {{{'A', '\0', 'C', 'D'}, 12}, TokenShown::as_stored, std::string("A\0CD,12", 7)},
        {{{0, 0, 0, 0}, 0}, TokenShown::null_icon_mark, "<NUL>,0"},
        {{{0, 0, 0, 0}, 5}, TokenShown::null_icon_mark, "    ,5"},
        {{{0, 0, 0, 0}, 5}, TokenShown::nul_token_mark, "<NUL>,5"},
        {{{0, 0, 0, 0}, 0}, TokenShown::blanks, "    ,0"},
        {{{'W', 'X', 'Y', 'Z'}, -9998}, TokenShown::blanks, "WXYZ,-9998"},
        {{{'W', 'X', 'Y', 'Z'}, -9999}, TokenShown::blanks, "WXYZ,9999"},
        {{{'W', 'X', 'Y', 'Z'}, -32768}, TokenShown::blanks, "WXYZ,"},
        {{{'W', 'X', 'Y', 'Z'}, 32767}, TokenShown::blanks, "WXYZ,32767"},
    };
    for (const Case& c : cases) EXPECT_EQ(icon_id_text(c.id, c.shown), c.text) << c.text;
}
