// The run-time of the platform: the one place that chooses the display backend, the idle points
// with their presentation and sleeping, quit requests, bells and the hook of the script runner.
#include "platform/runtime.h"

#include <signal.h>

#include <array>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "platform/script.h"

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr auto idle_wait = milliseconds(10);                // the longest sleep of an idle point
// The longest sleep of a loop waiting for the user: input ends it at once, and nothing on the
// screen changes more often (the clock shows whole seconds), so fewer wake-ups keep the
// program well under 1 % of a core at the menu. A timed pause keeps the shorter sleep.
constexpr auto input_wait = milliseconds(30);
constexpr auto frame_interval = microseconds(1000000 / 60); // presentation at most ~60/s
constexpr auto pump_interval = milliseconds(1); // backend input while the program is busy
// Time the program spends between two polls that shows it is working, not waiting.
constexpr auto work_gap = microseconds(500);
// Clock readings in a row, with no other poll and nothing else between, that show a program
// waiting for the time to pass.
constexpr int clock_run_waiting = 4;
// Input polls in a row, since the last activity, that do not sleep because a script has lines to
// play: enough for the keyboard poll of the loop's next turns to play them, few enough that a
// loop that never reads the keyboard still sleeps.
constexpr int script_polls_awake = 3;

// Set by the signal handlers; the only state they touch.
volatile std::sig_atomic_t signal_quit = 0;

extern "C" void on_quit_signal(int) {
    signal_quit = 1;
}

struct State {
    std::unique_ptr<DisplayBackend> backend; // null: headless, or not started
    bool activity = true;                    // something happened since the last idle point
    // Waiting: when each input poll was last made since the last activity (a count of input
    // polls, 0: not yet); a poll made before has come round the program's loop with nothing done
    // in between.
    std::array<unsigned, 7> seen_at{};
    unsigned input_polls = 0;
    int clock_run = 0;              // clock readings in a row since the last other poll or activity
    bool waiting = false;           // the program goes round a loop doing nothing but polling
    Clock::time_point waiting_since{}; // since when (its picture shown), or zero: working
    int input_loops = 0;         // such loops in a row that read the mouse or wait for a key
    Clock::time_point last_poll{};
    int awake_for_script = 0; // input polls since the last activity that skipped their sleep
    bool quit_requested = false;
    bool quit_delivered = false;
    int bells = 0;
    int script_exit = -1;
    // Presentation.
    bool presented_once = false;
    std::uint64_t presented_generation = 0;
    rt::CursorState presented_cursor;
    Clock::time_point last_present{};
    bool worked_since_present = false; // drawn or files used since the last presentation
    Clock::time_point last_pump{};
    int presents = 0;
};

State state;

void install_signal_handlers() {
    struct sigaction sa {};
    sa.sa_handler = on_quit_signal;
    sigemptyset(&sa.sa_mask);
    // A second signal of the same kind ends the program the usual way, for a program that no
    // longer polls.
    sa.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // The terminal closed: the same clean end.
    sigaction(SIGHUP, &sa, nullptr);
}

bool cursor_changed(const rt::CursorState& now) {
    const rt::CursorState& was = state.presented_cursor;
    if (now.visible != was.visible) return true;
    return now.visible && (now.x != was.x || now.y != was.y);
}

bool picture_changed() {
    return !state.presented_once || fb::generation() != state.presented_generation ||
           cursor_changed(rt::cursor());
}

void present_now() {
    const fb::Frame& f = fb::frame();
    const rt::CursorState c = rt::cursor();
    ScreenImage p{fb::pixels(), f.width, f.height, fb::palette_rgb(), c.visible, c.x, c.y};
    state.backend->present(p);
    state.presented_once = true;
    state.presented_generation = fb::generation();
    state.presented_cursor = c;
    state.last_present = Clock::now();
    state.worked_since_present = false;
    ++state.presents;
}

// The program stopped to wait: what it drew is shown now, not at the next frame tick, so that
// the finished screen of a command appears the moment the command ends. A change that is only
// the cursor following the mouse waits until a frame has passed since the last presentation
// (sleep_for_input shows it then), so that a moving mouse costs at most one picture a frame.
void present_at_stop() {
    if (!picture_changed()) return;
    if (!state.worked_since_present && Clock::now() - state.last_present < frame_interval) return;
    present_now();
}

// A script has lines that the coming keyboard polls play at once: an input poll does not sleep
// before them. An idle line counts once the program goes round a loop that reads the mouse or
// waits for a key (it holds until the loop's second turn). Clock polls always sleep: the program
// waits for the time, and the script's next line comes after the pause anyway.
bool script_lines_ready(rt::Poll poll) {
    if (poll == rt::Poll::clock || state.awake_for_script >= script_polls_awake) return false;
    switch (script::next()) {
    case script::Next::line: return true;
    case script::Next::idle: return state.waiting && state.input_loops >= 1;
    case script::Next::nothing: return false;
    }
    return false;
}

// How long the program may sleep at a poll that found nothing: in a window up to 30 ms in a loop
// waiting for the user; otherwise up to 10 ms, and a pause waiting for the time on the real clock
// not past the next hundredth (the clock shows nothing finer, so the pause ends on time). Never
// past the end of a script's wait: its next line plays on time.
Clock::time_point sleep_deadline(rt::Poll poll) {
    const auto now = Clock::now();
    auto deadline = now + (state.backend && rt::program_waiting_for_input() ? input_wait : idle_wait);
    if (poll == rt::Poll::clock && !rt::clock_is_virtual()) {
        const auto tick = now + rt::clock_until_next_hundredth();
        if (tick < deadline) deadline = tick;
    }
    if (const auto end = script::wait_ends(); end && *end < deadline) deadline = *end;
    return deadline;
}

int ms_until(Clock::time_point t) {
    const auto d = std::chrono::duration_cast<microseconds>(t - Clock::now()).count();
    return d <= 0 ? 0 : static_cast<int>((d + 999) / 1000);
}

// Waits for input until the deadline. A picture still held back (see present_at_stop) is shown
// as soon as a frame has passed.
void sleep_for_input(Clock::time_point deadline) {
    DisplayBackend& b = *state.backend;
    if (picture_changed()) {
        const auto frame_due = state.last_present + frame_interval;
        if (state.presented_once && Clock::now() < frame_due) {
            const auto until = frame_due < deadline ? frame_due : deadline;
            while (!state.activity && Clock::now() < until) b.wait_events(ms_until(until));
            if (state.activity || Clock::now() < frame_due) return;
        }
        present_now();
    }
    while (!state.activity && Clock::now() < deadline) b.wait_events(ms_until(deadline));
}

} // namespace

// ------------------------------------------------------------------ platform.h

void note_activity() {
    state.activity = true;
    state.worked_since_present = true;
}

bool quit_pending() {
    return state.quit_requested || signal_quit;
}

void bell() {
    ++state.bells;
    state.activity = true;
    if (state.backend) state.backend->beep();
}

void input_quit() {
    rt::request_quit();
}

namespace rt {

void note_input() {
    state.activity = true;
}

void request_quit() {
    state.quit_requested = true;
}

bool quit_flood() {
    return state.quit_delivered && script::finished();
}

void set_script_exit_code(int code) {
    if (state.script_exit < 0) state.script_exit = code;
}

bool program_waiting() {
    return state.waiting;
}

double waiting_since_seconds() {
    if (!state.waiting) return 0;
    return std::chrono::duration<double>(state.waiting_since.time_since_epoch()).count();
}

bool program_waiting_for_input() {
    // Twice: the first turn of a loop may still count polls of the loop before it.
    return state.waiting && state.input_loops >= 2;
}

void idle_point(Poll poll, bool reporting) {
    if (signal_quit) state.quit_requested = true;
    const auto now = Clock::now();

    // Is the program waiting? It is working while it draws, reads or writes files, takes input,
    // or spends time of its own between two polls. A loop that waits for the user polls the same
    // input again with nothing of that between; a loop that waits for the time reads the clock
    // again and again. Only then does a poll sleep: the several polls a working program makes
    // at each of its steps (clock, keyboard, both buttons) are never idle.
    bool repeat = false;
    if (state.activity || reporting || now - state.last_poll >= work_gap) {
        state.seen_at.fill(0);
        state.clock_run = 0;
        state.waiting = false;
        state.waiting_since = {};
        state.input_loops = 0;
        state.awake_for_script = 0;
    }
    state.activity = false;
    if (poll == Poll::clock) {
        if (++state.clock_run >= clock_run_waiting) {
            state.clock_run = 0;
            // A pause inside a loop that waits for the user (a short WAIT_FOR between its
            // polls) leaves that loop's count alone.
            state.waiting = repeat = true;
        }
    } else {
        state.clock_run = 0;
        const auto p = static_cast<std::size_t>(poll);
        if (state.seen_at[p] != 0) {
            state.waiting = repeat = true;
            // The loop: this poll and those made since its previous turn. Reading the keyboard
            // alone is the pause of a program waiting for the time, which lets Esc end the
            // pause; a loop that also reads the mouse, or waits for a key to read, waits for
            // the user.
            bool input = poll != Poll::key_ready;
            for (std::size_t q = 0; q < state.seen_at.size(); ++q)
                if (state.seen_at[q] > state.seen_at[p] &&
                    q != static_cast<std::size_t>(Poll::key_ready))
                    input = true;
            state.input_loops = input ? state.input_loops + 1 : 0;
            state.seen_at.fill(0);
        }
        state.seen_at[p] = ++state.input_polls;
    }

    // A script playing on the virtual clock is the input: its waits pass with the polls, so
    // sleeping would only slow it down.
    const bool scripted = clock_is_virtual() && !script::finished();
    // The program stops here: the screen it leaves is shown before the script looks at it.
    // The clock is read again at the end only when this poll slept or showed a picture: the
    // own work of the program is what lies between two polls.
    bool took_time = false;
    if (state.backend && repeat && !scripted) {
        present_at_stop();
        took_time = true;
    }
    if (repeat && state.waiting_since == Clock::time_point{})
        state.waiting_since = took_time ? Clock::now() : now;

    if (poll == Poll::key_ready || poll == Poll::key_read) script::keyboard_poll();

    bool sleep = repeat && !state.activity && !state.quit_requested && !scripted;
    if (sleep && script_lines_ready(poll)) {
        sleep = false;
        ++state.awake_for_script;
    }
    if (state.backend) {
        if (sleep) {
            sleep_for_input(sleep_deadline(poll));
            state.last_pump = Clock::now();
            took_time = true;
        } else {
            if (now - state.last_pump >= pump_interval) {
                state.backend->wait_events(0);
                state.last_pump = now;
                took_time = true;
            }
            if (picture_changed() &&
                (!state.presented_once || now - state.last_present >= frame_interval)) {
                present_now();
                took_time = true;
            }
        }
    } else if (options.real_clock && sleep) {
        // A headless run on the real clock: only the script's input can come, at its own time.
        std::this_thread::sleep_until(sleep_deadline(poll));
        took_time = true;
    }
    state.last_poll = took_time ? Clock::now() : now;

    if (poll != Poll::clock && state.quit_requested && !state.quit_delivered) {
        state.quit_delivered = true;
        throw QuitRequest{};
    }
}

bool start(std::string& error, int& exit_code) {
    // A given start time makes the clock virtual in a window too, so that a window run of a
    // script draws exactly what the same headless run draws.
    clock_start((options.headless && !options.real_clock) || !options.clock.empty(), options.clock);
    if (!options.script.empty()) {
        std::ifstream in(options.script, std::ios::binary);
        if (!in) {
            error = "cannot read the script " + options.script;
            exit_code = 2;
            return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        script::Script s;
        std::string why;
        if (!script::parse(text.str(), s, why)) {
            error = "script " + options.script + ", " + why;
            exit_code = 2;
            return false;
        }
        script::load(std::move(s), options.headless);
    }
    if (!options.headless && !state.backend) {
        std::string missing;
        state.backend = make_window_backend(missing);
        if (!state.backend || !state.backend->open()) {
            error = !state.backend ? missing
                    : state.backend->no_display()
                        ? "no display: set DISPLAY, or use --headless for a run without a window"
                        : "cannot open the window (--headless runs without one)";
            state.backend.reset();
            script::unload();
            exit_code = 1;
            return false;
        }
    }
    install_signal_handlers();
    // A headless run without a script has nothing to do: it ends at the first poll.
    if (options.headless && options.script.empty()) request_quit();
    state.activity = true;
    return true;
}

void stop() {
    state.backend.reset();
}

bool window_open() {
    return state.backend != nullptr;
}

bool window_fullscreen() {
    return state.backend && state.backend->fullscreen();
}

void poll() {
    idle_point(Poll::key_ready, false);
}

int bell_count() {
    return state.bells;
}

int script_exit_code() {
    return state.script_exit;
}

namespace testing {

void reset() {
    state = State{};
    signal_quit = 0;
    script::unload();
    keyboard_reset();
    mouse_power_on();
    clock_start(false, "");
}

void use_backend(std::unique_ptr<DisplayBackend> backend) {
    state.backend = std::move(backend);
}

bool load_script(const std::string& text, std::string& error) {
    script::Script s;
    if (!script::parse(text, s, error)) return false;
    script::load(std::move(s), options.headless);
    return true;
}

int present_count() {
    return state.presents;
}

} // namespace testing

} // namespace rt

} // namespace plat
