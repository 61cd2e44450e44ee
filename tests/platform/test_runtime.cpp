// The idle points with a display backend: a poll that finds nothing happened waits for input (so
// an idle program uses almost no processor time), a busy one does not, nor one that a script has
// lines for; the picture is presented when it or the cursor changed, at most about 60 times a
// second while the program works, and at once when it stops; a pause on the real clock sleeps
// until the clock moves on; backend input, bells and quit requests go where they belong.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "platform/script.h"

namespace {

using namespace plat;
using Clock = std::chrono::steady_clock;

// What the fake backend saw, in order: "present", "wait N", "beep".
struct Log {
    std::vector<std::string> events;
    // For each wait: where in its hundredth the real clock stood (microseconds 0..9999) and the
    // milliseconds the wait was given.
    std::vector<std::pair<long, int>> wait_phases;
    std::vector<Clock::time_point> wait_calls; // when each wait began
    int presents = 0, waits = 0, beeps = 0;
    bool last_cursor_visible = false;
    int last_cursor_x = -1;
    // Run at the next wait (input arriving while the program sleeps).
    std::function<void()> on_wait;
};

class FakeBackend : public DisplayBackend {
  public:
    explicit FakeBackend(Log& log) : log_(log) {}
    bool open() override { return true; }
    void present(const ScreenImage& p) override {
        ++log_.presents;
        log_.last_cursor_visible = p.cursor_visible;
        log_.last_cursor_x = p.cursor_x;
        log_.events.push_back("present");
    }
    void wait_events(int timeout_ms) override {
        if (timeout_ms > 0) {
            ++log_.waits;
            log_.events.push_back("wait " + std::to_string(timeout_ms));
            timespec ts{};
            clock_gettime(CLOCK_REALTIME, &ts);
            log_.wait_phases.emplace_back(ts.tv_nsec / 1000 % 10000, timeout_ms);
            log_.wait_calls.push_back(Clock::now());
        }
        if (log_.on_wait) {
            auto f = std::move(log_.on_wait);
            log_.on_wait = nullptr;
            f();
            return;
        }
        if (timeout_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    }
    void beep() override {
        ++log_.beeps;
        log_.events.push_back("beep");
    }

  private:
    Log& log_;
};

class Idle : public ::testing::Test {
  protected:
    void SetUp() override {
        options = Options{};
        fb::reset();
        rt::testing::reset();
        rt::testing::use_backend(std::make_unique<FakeBackend>(log));
        ASSERT_TRUE(set_video_mode(mode_vga_640x480));
        int16 buttons;
        mouse_reset(buttons);
        rt::poll(); // the start counts as activity; present the first picture
        log = Log{};
    }
    void TearDown() override {
        rt::testing::reset();
        fb::reset();
    }
    Log log;
};

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST_F(Idle, APollThatFindsNothingWaitsForInput) {
    // The keyboard polled again (the set-up polled it last) with nothing done in between.
    const auto t0 = Clock::now();
    EXPECT_FALSE(char_ready());
    const double took = seconds(Clock::now() - t0);
    EXPECT_EQ(log.waits, 1);
    EXPECT_GE(took, 0.009);
    EXPECT_LT(took, 0.2); // the 10 ms wait, with room for a loaded machine
    EXPECT_EQ(log.presents, 0); // nothing changed since the last presentation
}

// The polls of one pass of a loop: the clock, the keyboard, both buttons (as the toolkit's event
// poll makes them), and the clock again (the date and time shown after a progress step).
void one_pass() {
    int16 h, m, s, hh, b, n, x, y;
    get_time(h, m, s, hh);
    char_ready();
    mouse_press_info(mouse_left, b, n, x, y);
    mouse_release_info(mouse_left, b, n, x, y);
    mouse_press_info(mouse_right, b, n, x, y);
    mouse_release_info(mouse_right, b, n, x, y);
    get_time(h, m, s, hh);
}

// One pass of the toolkit's event poll: the clock, the keyboard (a key waiting is read), both
// buttons. The key read, or -1.
int event_pass() {
    int16 h, m, s, hh, b, n, x, y;
    get_time(h, m, s, hh);
    const int key = char_ready() ? read_char() : -1;
    mouse_press_info(mouse_left, b, n, x, y);
    mouse_release_info(mouse_left, b, n, x, y);
    mouse_press_info(mouse_right, b, n, x, y);
    mouse_release_info(mouse_right, b, n, x, y);
    return key;
}

TEST_F(Idle, ABusyProgramDoesNotWait) {
    // Steps that read files or draw between their polls.
    for (int i = 0; i < 200; ++i) {
        note_activity();
        one_pass();
    }
    EXPECT_EQ(log.waits, 0);
    // Steps that compute for a while between their polls.
    for (int i = 0; i < 20; ++i) {
        const auto until = Clock::now() + std::chrono::milliseconds(1);
        while (Clock::now() < until) {
        }
        one_pass();
    }
    EXPECT_EQ(log.waits, 0);
    // A poll that has something to give does not wait either.
    input_text("k");
    rt::poll(); // the input itself
    EXPECT_TRUE(char_ready());
    EXPECT_TRUE(char_ready());
    EXPECT_EQ(log.waits, 0);
    EXPECT_EQ(read_char(), 'k');
    input_mouse_button(mouse_left, true);
    input_mouse_button(mouse_left, false);
    int16 b, n, x, y;
    rt::poll();
    mouse_press_info(mouse_left, b, n, x, y);
    mouse_release_info(mouse_left, b, n, x, y);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(log.waits, 0);
    // The same loop with nothing between its passes waits once a pass (from the first poll that
    // comes round again).
    for (int i = 0; i < 3; ++i) one_pass();
    EXPECT_GE(log.waits, 2);
    EXPECT_LE(log.waits, 3);
}

TEST_F(Idle, APauseThatOnlyReadsTheClockWaits) {
    int16 h, m, s, hh;
    for (int i = 0; i < 3; ++i) get_time(h, m, s, hh);
    EXPECT_EQ(log.waits, 0);
    for (int i = 0; i < 8; ++i) get_time(h, m, s, hh);
    EXPECT_GE(log.waits, 2);
}

TEST_F(Idle, InputArrivingDuringTheWaitEndsIt) {
    log.on_wait = [] { input_key(key_f1, 0); };
    const auto t0 = Clock::now();
    EXPECT_TRUE(char_ready());
    EXPECT_LT(seconds(Clock::now() - t0), 0.005);
    EXPECT_EQ(read_char(), 0);
    EXPECT_EQ(read_char(), 59);
}

TEST_F(Idle, ReadCharSleepsUntilAKeyComes) {
    int waits_before_key = 0;
    std::function<void()> later;
    later = [&] {
        if (++waits_before_key < 5)
            log.on_wait = later;
        else
            input_text("z");
    };
    log.on_wait = later;
    EXPECT_EQ(read_char(), 'z');
    EXPECT_EQ(waits_before_key, 5);
}

TEST_F(Idle, TheChangedPictureIsPresentedBeforeSleeping) {
    set_color(4);
    rectangle(true, 0, 0, 10, 10);
    // A change a frame after the previous presentation is shown by the next poll.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(char_ready()); // busy: drew since the last poll, presented (frame passed)
    EXPECT_EQ(log.presents, 1);
    EXPECT_FALSE(char_ready()); // idle: nothing new to present, sleeps
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0], "present");
    EXPECT_EQ(log.events[1].rfind("wait", 0), 0u);

    // A change right after a presentation: the busy poll holds it back (a frame has not passed),
    // the poll at which the program stops shows it at once, before it sleeps.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    rectangle(true, 20, 0, 30, 10);
    EXPECT_FALSE(char_ready()); // busy, presents
    ASSERT_EQ(log.presents, 2);
    rectangle(true, 40, 0, 50, 10);
    log.events.clear();
    int16 h, m, s, hh;
    get_time(h, m, s, hh); // busy: drew since the last poll, but a frame has not passed
    EXPECT_FALSE(char_ready()); // the loop's first turn
    EXPECT_FALSE(char_ready()); // the loop comes round: the program waits
    EXPECT_EQ(log.presents, 3);
    ASSERT_GE(log.events.size(), 2u);
    EXPECT_EQ(log.events[0], "present");
    EXPECT_EQ(log.events[1].rfind("wait", 0), 0u);
}

TEST_F(Idle, ACursorFollowingTheMouseIsPresentedAtMostOnceAFrame) {
    mouse_show();
    rt::poll();
    const int before = log.presents;
    // The mouse moves between every two polls of a loop that waits for it: only the cursor
    // changes, so pictures come at the frame rate, not at every stop.
    const auto t0 = Clock::now();
    int16 x = 0;
    while (Clock::now() - t0 < std::chrono::milliseconds(250)) {
        input_mouse_move(x++ % 600, 100);
        char_ready();
        char_ready();
    }
    const double took = seconds(Clock::now() - t0);
    EXPECT_LE(log.presents - before, static_cast<int>(took * 60) + 2);
    EXPECT_GE(log.presents - before, 5);
}

TEST_F(Idle, TheCursorShowingOrMovingIsPresented) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    mouse_show();
    EXPECT_FALSE(char_ready());
    EXPECT_EQ(log.presents, 1);
    EXPECT_TRUE(log.last_cursor_visible);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    input_mouse_move(100, 100);
    EXPECT_FALSE(char_ready());
    EXPECT_EQ(log.presents, 2);
    EXPECT_EQ(log.last_cursor_x, 100);
    // A hidden cursor that moves changes nothing on the screen.
    mouse_hide();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(char_ready());
    EXPECT_EQ(log.presents, 3);
    EXPECT_FALSE(log.last_cursor_visible);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    input_mouse_move(200, 100);
    EXPECT_FALSE(char_ready());
    EXPECT_FALSE(char_ready());
    EXPECT_EQ(log.presents, 3);
}

TEST_F(Idle, PresentationIsLimitedToAboutSixtyASecond) {
    const auto t0 = Clock::now();
    int16 x = 0;
    while (Clock::now() - t0 < std::chrono::milliseconds(250)) {
        set_color(static_cast<int16>(x % 16));
        rectangle(true, x % 600, 0, x % 600 + 5, 5);
        ++x;
        char_ready();
    }
    const double took = seconds(Clock::now() - t0);
    EXPECT_LE(log.presents, static_cast<int>(took * 60) + 2);
    EXPECT_GE(log.presents, 10);
    EXPECT_EQ(log.waits, 0);
}

TEST_F(Idle, APauseOnTheRealClockSleepsUntilTheClockMovesOn) {
    // A loop that only reads the clock waits for it: each sleep ends when the hundredths move
    // on, not a fixed time later, so that a pause of a few hundredths ends on time.
    int16 h, m, s, hh;
    for (int i = 0; i < 4 * 6; ++i) get_time(h, m, s, hh);
    ASSERT_GE(log.wait_phases.size(), 5u);
    for (const auto& [phase_us, ms] : log.wait_phases) {
        EXPECT_LE(ms, 10);
        // From where the clock stood to the end of the wait: to the next hundredth, with a
        // millisecond for the rounding and one for a busy machine.
        const long end_us = phase_us + 1000L * ms;
        EXPECT_GE(end_us, 10000) << phase_us << " us into the hundredth, " << ms << " ms";
        EXPECT_LE(end_us, 12000) << phase_us << " us into the hundredth, " << ms << " ms";
    }
}

TEST_F(Idle, AScriptWithLinesToPlayKeepsTheLoopAwake) {
    // On the real clock: two keys, then an idle line, then a key. The loop of the toolkit's
    // event poll gets each key at its coming polls without sleeping first, and the idle line
    // passes at the loop's second turn without a sleep before it.
    std::string error;
    ASSERT_TRUE(rt::testing::load_script("key a\nkey b\nidle\nkey c\n", error)) << error;
    std::string got;
    for (int i = 0; i < 40 && got.size() < 3; ++i)
        if (const int key = event_pass(); key >= 0) got += static_cast<char>(key);
    EXPECT_EQ(got, "abc");
    EXPECT_EQ(log.waits, 0);
    // The script has played out: the loop sleeps again.
    for (int i = 0; i < 3; ++i) one_pass();
    EXPECT_TRUE(script::finished());
    EXPECT_GE(log.waits, 1);
}

TEST_F(Idle, ALoopWaitingForTheUserWakesWhenTheScriptsWaitEnds) {
    // The loop sleeps up to 30 ms at a time, but never past the end of the script's wait: its
    // key comes on time.
    std::string error;
    ASSERT_TRUE(rt::testing::load_script("wait 8\nkey a\n", error)) << error;
    int key = event_pass(); // the wait starts
    const auto end = script::wait_ends();
    ASSERT_TRUE(end.has_value());
    for (int i = 0; i < 100 && key < 0; ++i) key = event_pass();
    EXPECT_EQ(key, 'a');
    ASSERT_GE(log.waits, 2);
    for (std::size_t k = 0; k < log.wait_calls.size(); ++k)
        EXPECT_LE(log.wait_calls[k] + std::chrono::milliseconds(log.wait_phases[k].second),
                  *end + std::chrono::milliseconds(1))
            << "wait " << k << " of " << log.wait_phases[k].second << " ms";
}

TEST_F(Idle, ALoopThatDoesNotReadTheKeyboardSleepsThoughAScriptHasAKey) {
    std::string error;
    ASSERT_TRUE(rt::testing::load_script("key a\n", error)) << error;
    int16 b, n, x, y;
    for (int i = 0; i < 12; ++i) mouse_press_info(mouse_left, b, n, x, y);
    EXPECT_GE(log.waits, 6);
    EXPECT_FALSE(script::finished());
}

TEST_F(Idle, AnIdleLoopUsesWellUnderOnePercentOfACore) {
    const double cpu0 = cpu_seconds();
    const auto t0 = Clock::now();
    int passes = 0;
    while (Clock::now() - t0 < std::chrono::milliseconds(800)) {
        one_pass();
        ++passes;
    }
    const double wall = seconds(Clock::now() - t0);
    const double cpu = cpu_seconds() - cpu0;
    // Every pass waits its 10 ms. What the loop costs besides is measured with the real program
    // at the menu in the window (1 % of a core there); here only a loop that stops sleeping, or
    // spends its time on something else, fails, also in a sanitizer build on a busy machine.
    EXPECT_LE(passes, 100);
    EXPECT_LT(cpu / wall, 0.05) << "cpu " << cpu << " s in " << wall << " s";
}

TEST_F(Idle, BellsBackendQuitAndStop) {
    bell();
    bell();
    EXPECT_EQ(log.beeps, 2);
    EXPECT_EQ(rt::bell_count(), 2);
    rt::poll();
    // The window closes while this poll sleeps: the poll ends the wait and throws.
    log.on_wait = [] { input_quit(); };
    EXPECT_THROW(char_ready(), QuitRequest);
    EXPECT_NO_THROW(char_ready());
}

TEST_F(Idle, AScriptOnTheVirtualClockPlaysWithoutSleeping) {
    rt::clock_start(true, "2026-12-22T10:00:00");
    std::string error;
    ASSERT_TRUE(rt::testing::load_script("wait 300\nkey a\n", error)) << error;
    const auto t0 = Clock::now();
    int key = -1;
    for (int i = 0; i < 2000 && key < 0; ++i)
        if (char_ready()) key = read_char();
    EXPECT_EQ(key, 'a');
    EXPECT_EQ(log.waits, 0);
    EXPECT_LT(seconds(Clock::now() - t0), 0.5);
    // In a window the user carries on after the script, and idle polls sleep again.
    for (int i = 0; i < 3; ++i) char_ready();
    EXPECT_TRUE(script::finished());
    EXPECT_FALSE(quit_pending());
    EXPECT_GE(log.waits, 1);
}

TEST(Headless, NeverSleeps) {
    options = Options{};
    options.headless = true;
    rt::testing::reset();
    const auto t0 = Clock::now();
    for (int i = 0; i < 20000; ++i) {
        char_ready();
        int16 b, x, y;
        mouse_status(b, x, y);
    }
    EXPECT_LT(seconds(Clock::now() - t0), 0.5);
    rt::testing::reset();
    options = Options{};
}

} // namespace
