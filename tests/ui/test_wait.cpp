// The pauses WAIT_FOR and WAIT_TIL on the virtual clock (one hundredth per reading): their
// statuses, their lengths, Esc, and a pause across midnight; and BEEP.
#include "toolkit_env.h"

namespace {

// The tests share one pattern: read the clock, run a pause, then compare the time taken with the
// length asked for. Since reading the clock also moves it on, upper limits leave a few hundredths
// of slack. The status argument works both ways: wait_esc on entry lets Esc end the pause and
// comes back if it did, while a full pause returns 0. The fixture restarts the clock at 10:30:00
// for each test. The constant is one day in hundredths: 24 * 60 * 60 * 100.
constexpr int32 day = 8640000;

struct Wait : tk::Screen {};

// A reading below the start means midnight has passed, so one day is added: from 8639900 to 50
// gives 150. This holds only for spans shorter than a day.
int32 elapsed_since(int32 start) {
    int32 now = time_of_day();
    if (now < start) now += day;
    return now - start;
}

TEST_F(Wait, TimeOfDayInHundredths) {
    tk::start("2024-03-01T10:30:15");
    EXPECT_EQ(time_of_day(), 10 * 360000 + 30 * 6000 + 15 * 100);
    EXPECT_EQ(time_of_day(), 10 * 360000 + 30 * 6000 + 15 * 100 + 1);
}

TEST_F(Wait, HundredthsSecondsMinutes) {
    struct Case {
        int32 amount;
        int16 unit;
        int32 hundredths;
    };
    // Units 0 and 1 both count hundredths, 2 counts seconds, and 3 to 5 count minutes.
    const Case cases[] = {{150, 0, 150}, {150, 1, 150}, {2, 2, 200},
                          {1, 3, 6000},  {1, 4, 6000},  {1, 5, 6000}};
    for (const Case& c : cases) {
        int32 start = time_of_day();
        int16 status = 0;
        WAIT_FOR(c.amount, c.unit, status);
        EXPECT_EQ(status, 0);
        int32 took = elapsed_since(start);
        EXPECT_GE(took, c.hundredths) << c.amount << " unit " << c.unit;
        EXPECT_LE(took, c.hundredths + 3) << c.amount << " unit " << c.unit;
    }
}

TEST_F(Wait, BadArgumentsReturnAtOnce) {
    struct Case {
        int32 amount;
        int16 unit;
        int16 status;
    };
    // A bad unit outranks a negative amount: {-1, -1} gives 2 and {-1, 6} gives 3, not 1. A zero
    // amount is no error, but its unit is still checked.
    const Case cases[] = {{5, 7, 3}, {-1, 0, 1},  {5, -1, 2}, {0, 0, 0},
                          {0, 9, 3}, {-1, -1, 2}, {-1, 6, 3}};
    for (const Case& c : cases) {
        int32 start = time_of_day();
        int16 status = wait_esc;
        WAIT_FOR(c.amount, c.unit, status);
        EXPECT_EQ(status, c.status) << c.amount << " unit " << c.unit;
        EXPECT_LE(elapsed_since(start), 2) << c.amount << " unit " << c.unit;
    }
}

TEST_F(Wait, EscEndsTheWaitWhenAllowed) {
    plat::rt::push_key(27);
    int32 start = time_of_day();
    int16 status = wait_esc;
    WAIT_FOR(500, 0, status);
    EXPECT_EQ(status, wait_esc);
    EXPECT_LE(elapsed_since(start), 3);
    EXPECT_FALSE(plat::char_ready());
}

TEST_F(Wait, OtherKeysAreReadAndDiscarded) {
    plat::rt::push_key('a');
    plat::rt::push_key(0x100 + 59); // F1
    int32 start = time_of_day();
    int16 status = wait_esc;
    WAIT_FOR(100, 0, status);
    EXPECT_EQ(status, 0);
    EXPECT_GE(elapsed_since(start), 100);
    EXPECT_FALSE(plat::char_ready());
}

TEST_F(Wait, EscIsNotReadWhenNotAllowed) {
    plat::rt::push_key(27);
    int32 start = time_of_day();
    int16 status = 0;
    WAIT_FOR(100, 0, status);
    EXPECT_EQ(status, 0);
    EXPECT_GE(elapsed_since(start), 100);
    EXPECT_TRUE(plat::char_ready()); // still waiting in the console's queue
}

TEST_F(Wait, AcrossMidnight) {
    tk::start("2024-03-01T23:59:59");
    int16 status = 0;
    // 8639900 + 150 passes the end of the day by 50, the lowest reading accepted below.
    WAIT_FOR(150, 0, status); // from 23:59:59.00 to 00:00:00.50
    EXPECT_EQ(status, 0);
    int32 now = time_of_day();
    EXPECT_GE(now, 50);
    EXPECT_LE(now, 53);
    int16 y, m, d;
    plat::get_date(y, m, d);
    EXPECT_EQ(d, 2);
}

TEST_F(Wait, UntilATimeAfterAGivenStart) {
    int32 start = time_of_day();
    int16 status = 0;
    WAIT_FOR(40, 0, status);
    // The target counts from start, not from this call, so the 40 already spent are part of the
    // 100.
    WAIT_TIL(start, 100, 0, status); // 60 more hundredths
    EXPECT_EQ(status, 0);
    int32 took = elapsed_since(start);
    EXPECT_GE(took, 100);
    EXPECT_LE(took, 103);

    // A start long past: at once.
    int32 before = time_of_day();
    WAIT_TIL(before - 1000, 100, 0, status);
    EXPECT_LE(elapsed_since(before), 2);

    // The unit is not validated: anything but 0, 1 and 2 counts minutes.
    start = time_of_day();
    WAIT_TIL(start, 1, 9, status);
    EXPECT_GE(elapsed_since(start), 6000);
    EXPECT_LE(elapsed_since(start), 6003);
    start = time_of_day();
    WAIT_TIL(start, 1, 2, status);
    EXPECT_GE(elapsed_since(start), 100);
    EXPECT_LE(elapsed_since(start), 103);
}

TEST_F(Wait, UntilAcrossMidnightAndWithEsc) {
    tk::start("2024-03-01T23:59:59");
    int32 start = time_of_day();
    int16 status = 0;
    WAIT_TIL(start, 2, 2, status);
    EXPECT_EQ(status, 0);
    EXPECT_GE(time_of_day(), 100);
    EXPECT_LE(time_of_day(), 104);

    plat::rt::push_key(27);
    start = time_of_day();
    // The finished pause above left 0 here, which would keep Esc from ending the next one.
    status = wait_esc;
    WAIT_TIL(start, 5, 2, status);
    EXPECT_EQ(status, wait_esc);
    EXPECT_LE(elapsed_since(start), 3);
}

TEST_F(Wait, BeepRingsTheBell) {
    int before = plat::rt::bell_count();
    BEEP();
    EXPECT_EQ(plat::rt::bell_count(), before + 1);
}

} // namespace
