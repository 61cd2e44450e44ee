// The clock: the virtual clock of headless runs advances one hundredth per reading of the time
// and rolls the date over at midnight; the system clock gives the local time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/options.h"
#include "platform/platform.h"
#include "platform/runtime.h"

namespace {

using namespace plat;

// One reading of the clock, date and time together, so that a test can compare the whole of it at
// once.
struct Stamp {
    int16 year, month, day, hour, minute, second, hundredths;
};

// The date is read first because get_time moves the virtual clock on after taking its value. At
// 23:59:59.99 the other order would pair that time with the date of the next day.
Stamp read_clock() {
    Stamp s{};
    get_date(s.year, s.month, s.day);
    get_time(s.hour, s.minute, s.second, s.hundredths);
    return s;
}

void expect_stamp(const Stamp& s, int y, int mo, int d, int h, int mi, int se, int hh) {
    EXPECT_EQ(s.year, y);
    EXPECT_EQ(s.month, mo);
    EXPECT_EQ(s.day, d);
    EXPECT_EQ(s.hour, h);
    EXPECT_EQ(s.minute, mi);
    EXPECT_EQ(s.second, se);
    EXPECT_EQ(s.hundredths, hh);
}

class ClockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The options are shared by the whole process, so each test here starts from default ones
        // whatever ran before it.
        options = Options{};
        rt::testing::reset();
    }
    void TearDown() override { rt::testing::reset(); }
};

TEST_F(ClockTest, EveryReadingOfTheVirtualTimeAdvancesOneHundredth) {
    rt::clock_start(true, "2026-12-22T10:30:00");
    expect_stamp(read_clock(), 2026, 12, 22, 10, 30, 0, 0);
    expect_stamp(read_clock(), 2026, 12, 22, 10, 30, 0, 1);
    // Reading the date does not move the clock.
    int16 y, m, d;
    get_date(y, m, d);
    get_date(y, m, d);
    expect_stamp(read_clock(), 2026, 12, 22, 10, 30, 0, 2);
    // The three readings so far gave .00, .01 and .02. These 96 give .03 to .98, which leaves .99
    // for the next one.
    for (int i = 0; i < 96; ++i) read_clock();
    expect_stamp(read_clock(), 2026, 12, 22, 10, 30, 0, 99);
    expect_stamp(read_clock(), 2026, 12, 22, 10, 30, 1, 0);
    // The last reading gave 10:30:01.00 and left the clock at 10:30:01.01. Adding 5999 hundredths,
    // or 59.99 seconds, brings it to 10:31:01.00.
    rt::clock_advance(59 * 100 + 99);
    expect_stamp(read_clock(), 2026, 12, 22, 10, 31, 1, 0);
    // The readings add up as 2 + 1 + 96 + 2 + 1 = 102; neither get_date nor clock_advance counts
    // as one.
    EXPECT_EQ(rt::clock_reads(), 102u);
}

TEST_F(ClockTest, TheDateRollsOverAtMidnight) {
    struct Case {
        const char* start;
        int y, mo, d; // the day after
    };
    // The years 2028 and 2000 have a 29 February, 2000 because it divides by 400; 2027 has none,
    // so its 28 February leads to 1 March.
    const Case cases[] = {
        {"2026-12-22T23:59:59", 2026, 12, 23}, {"2026-12-31T23:59:59", 2027, 1, 1},
        {"2028-02-28T23:59:59", 2028, 2, 29},  {"2027-02-28T23:59:59", 2027, 3, 1},
        {"2000-02-28T23:59:59", 2000, 2, 29},  {"2026-04-30T23:59:59", 2026, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        rt::clock_start(true, c.start);
        // Adding 99 hundredths reaches 23:59:59.99. The first reading returns that last moment and
        // its own step carries the clock over midnight, which the second reading shows.
        rt::clock_advance(99);
        Stamp before = read_clock();
        EXPECT_EQ(before.hour, 23);
        EXPECT_EQ(before.hundredths, 99);
        expect_stamp(read_clock(), c.y, c.mo, c.d, 0, 0, 0, 0);
    }
}

TEST_F(ClockTest, WithoutAStartTheVirtualClockBeginsNow) {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    rt::clock_start(true, "");
    const Stamp s = read_clock();
    EXPECT_EQ(s.year, tm.tm_year + 1900);
    const int now = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    const int got = s.hour * 3600 + s.minute * 60 + s.second;
    EXPECT_LE(std::abs(got - now) % (24 * 3600), 2);
}

TEST_F(ClockTest, TheSystemClockGivesTheLocalTime) {
    // A start time given with the system clock has no effect: the readings below must match the
    // time of the host.
    rt::clock_start(false, "2026-12-22T10:30:00");
    EXPECT_FALSE(rt::clock_is_virtual());
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    const Stamp s = read_clock();
    EXPECT_EQ(s.year, tm.tm_year + 1900);
    EXPECT_EQ(s.month, tm.tm_mon + 1);
    const int now = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    const int got = s.hour * 3600 + s.minute * 60 + s.second;
    EXPECT_LE(std::abs(got - now) % (24 * 3600), 2);
    EXPECT_GE(s.hundredths, 0);
    EXPECT_LE(s.hundredths, 99);
    // Advancing is for the virtual clock only.
    rt::clock_advance(100 * 3600);
    const Stamp later = read_clock();
    const int then = later.hour * 3600 + later.minute * 60 + later.second;
    // The advance asked for one hour, so a clock that obeyed it would differ by about 3600. Adding
    // a day before taking the remainder covers midnight: from 86399 to 0 the result is 1.
    EXPECT_LE((then - got + 24 * 3600) % (24 * 3600), 2);
}

TEST_F(ClockTest, TheSystemClockKeepsStepWithTheLocalTimeAcrossSeconds) {
    // Readings over two changes of the second, as fast as the program polls: each agrees with
    // the local time of the system clock read around it, and none goes back.
    rt::clock_start(false, "");
    auto local_second = [](std::time_t t) {
        std::tm tm{};
        localtime_r(&t, &tm);
        return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    };
    // A last of -1 means no reading yet, so the first reading passes the order check and is not
    // counted as a change.
    int changes = 0, last = -1;
    while (changes < 2) {
        timespec before{}, after{};
        clock_gettime(CLOCK_REALTIME, &before);
        int16 hour, minute, second, hundredths;
        get_time(hour, minute, second, hundredths);
        clock_gettime(CLOCK_REALTIME, &after);
        // All three values are hundredths since midnight: 10:30:00.05 becomes 3780005. The bounds
        // cut their nanoseconds down to whole hundredths, because rounding up could place the
        // lower bound above a correct reading.
        const int got = (hour * 3600 + minute * 60 + second) * 100 + hundredths;
        const int from = local_second(before.tv_sec) * 100 + static_cast<int>(before.tv_nsec / 10'000'000);
        const int to = local_second(after.tv_sec) * 100 + static_cast<int>(after.tv_nsec / 10'000'000);
        if (to < from) return; // midnight or a step of the system clock: nothing to compare
        ASSERT_GE(got, from);
        ASSERT_LE(got, to);
        ASSERT_GE(got, last);
        if (last >= 0 && got / 100 != last / 100) ++changes;
        last = got;
    }
}

} // namespace
