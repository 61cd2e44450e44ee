// The number and date texts as tables: FMT_I4, FMT_I5, LEFTNUM5, LEFTNUM4, FMT_DT.
#include <gtest/gtest.h>

#include <string>

#include "ui/toolkit.h"

namespace {

// The result is left-justified in four columns, and values outside 0 to 9999 give stars. Only a
// zero_fill of exactly 1 fills with zeros; 2 and -1 act like 0.
TEST(Format, FmtI4) {
    struct Case {
        int32 value;
        int16 zero_fill;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "0   "},    {42, 0, "42  "},      {42, 1, "0042"},    {0, 1, "0000"},
        {7, 1, "0007"},    {100, 0, "100 "},     {1005, 0, "1005"},  {9999, 0, "9999"},
        {9999, 1, "9999"}, {10000, 0, "****"},   {10000, 1, "****"}, {-1, 0, "****"},
        {-1, 1, "****"},   {-4242, 0, "****"},   {42, 2, "42  "},    {42, -1, "42  "},
        {305, 1, "0305"},  {1000000, 0, "****"},
    };
    for (const Case& c : cases) {
        Text<4> out;
        // Old characters in the field make it visible if FMT_I4 does not write all four places.
        out = "????";
        FMT_I4(c.value, c.zero_fill, out);
        EXPECT_EQ(std::string(out.view()), c.text) << c.value << " zero fill " << c.zero_fill;
    }
}

// The range here is 0 to 99999 and there is no zero filling. 10203 checks that zeros inside a
// number are kept.
TEST(Format, FmtI5) {
    struct Case {
        int32 value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0    "},     {5, "5    "},      {400, "400  "}, {32767, "32767"},
        {99999, "99999"}, {100000, "*****"}, {-5, "*****"},  {10203, "10203"},
    };
    for (const Case& c : cases) {
        Text<5> out;
        FMT_I5(c.value, out);
        EXPECT_EQ(std::string(out.view()), c.text) << c.value;
    }
}

// The sign is kept down to -9998. From -9999 on only the digits appear, so -12000 reads "12000"
// and cannot be told from 12000. The value -32768, which has no positive counterpart in int16,
// gives blanks.
TEST(Format, LeftNum5) {
    struct Case {
        int16 value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0    "},      {7, "7    "},     {-1, "-1   "},     {-45, "-45  "},
        {-9998, "-9998"},  {-9999, "9999 "}, {-12000, "12000"}, {-32767, "32767"},
        {-32768, "     "}, {32767, "32767"}, {1234, "1234 "},   {10000, "10000"},
    };
    for (const Case& c : cases) {
        Text<5> out;
        out = "?????";
        LEFTNUM5(c.value, out);
        EXPECT_EQ(std::string(out.view()), c.text) << c.value;
    }
}

// Gives the same texts as FMT_I4 without zero filling, including the stars for values outside 0 to
// 9999.
TEST(Format, LeftNum4) {
    struct Case {
        int32 value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0   "}, {9, "9   "}, {123, "123 "}, {9999, "9999"}, {10000, "****"}, {-1, "****"},
    };
    for (const Case& c : cases) {
        Text<4> out;
        LEFTNUM4(c.value, out);
        EXPECT_EQ(std::string(out.view()), c.text) << c.value;
    }
}

// The order is day, month, year, with two digits each. The year shows only its last two digits, so
// 2024 and 124 both give "24", and 2000 gives "00".
TEST(Format, FmtDt) {
    struct Case {
        int16 hour, minute, second, day, month, year;
        const char* date;
        const char* time;
    };
    const Case cases[] = {
        {9, 5, 7, 1, 3, 2024, "01.03.24", "09:05:07"},
        {23, 59, 58, 31, 12, 1999, "31.12.99", "23:59:58"},
        {0, 0, 0, 1, 1, 1980, "01.01.80", "00:00:00"},
        {12, 30, 2, 15, 6, 124, "15.06.24", "12:30:02"}, // years counted from 1900
        {10, 0, 0, 9, 9, 2000, "09.09.00", "10:00:00"},
        {1, 2, 3, 4, 5, 95, "04.05.95", "01:02:03"},
    };
    for (const Case& c : cases) {
        Text<8> date, time;
        FMT_DT(c.hour, c.minute, c.second, c.day, c.month, c.year, date, time);
        EXPECT_EQ(std::string(date.view()), c.date);
        EXPECT_EQ(std::string(time.view()), c.time);
    }
}

} // namespace
