// The platform's run-time: the chosen display backend, idle detection, presentation, quit
// requests, bells and the script runner. Internal to the platform layer (and its tests).
//
// Idle points. char_ready, read_char, the mouse services 3, 5 and 6 and get_time are the polls of
// the program. Each one delivers what the backend has (at most once a millisecond while the
// program is busy) and presents the picture when it changed (at most ~60 times a second while
// the program works). The program is waiting when it polls the same input again (or reads the
// clock several times in a row) and nothing happened in between: no drawing (the video services
// call note_activity), no file access (the file services call it), no input, no time spent
// working. Such a poll first presents what the program drew, at once, and then waits for input:
// up to 30 ms in a loop waiting for the user, otherwise up to 10 ms, and a pause on the real
// clock until its next hundredth. The polls a working program makes at each of its steps never
// wait, nor do input polls while a script has lines to play at the coming keyboard polls.
// Headless runs have no backend and never wait (on the real clock, --real-clock, such a poll
// sleeps up to 10 ms); nor does a window run wait while a script plays on the virtual clock
// (--clock).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace plat {
class DisplayBackend;
}

namespace plat::rt {

// Opens the backend chosen by the options (the window, or none in headless runs), loads the
// script, installs the signal handlers. Returns false with a message when the script does not
// parse (the message names the file and line; exit code 2) or the window cannot be opened
// (exit code 1).
bool start(std::string& error, int& exit_code);
// Shuts the backend down.
void stop();
// A window is open (not a headless run), and whether it is in full screen now.
bool window_open();
bool window_fullscreen();

// Prints the screen to standard output when it is in text mode (ANSI colours on a terminal,
// plain lines otherwise): the closing screen stays visible after the program has ended.
void print_final_screen();

// An input poll (a keyboard idle point): delivers due script events and backend input, presents
// the picture when it changed, and, when nothing happened since the previous poll, waits for
// input (never in headless runs). Throws QuitRequest once when a quit request is pending.
void poll();

// Bells rung since the start.
int bell_count();

// The exit code a script asked for (3 after a failed expect or shot), or -1.
int script_exit_code();

// The mouse cursor as the driver shows it: visible when its hide counter is 0; the position in
// picture pixels.
struct CursorState {
    bool visible = false;
    int x = 0, y = 0;
};
CursorState cursor();

// ------------------------------------------------------------------ within the platform layer

// The polls, each its own: a loop that makes one of them again with nothing done in between is
// waiting.
enum class Poll {
    key_ready,      // char_ready
    key_read,       // read_char
    mouse_position, // service 3, and 5 or 6 of a button the driver does not have
    left_presses,
    right_presses,
    left_releases,
    right_releases,
    clock, // get_time
};
// An idle point (see above). `reporting`: the poll has something to give the program (a key in
// the queue, a press or release counted), so it does not wait. Keyboard and mouse polls throw
// QuitRequest once when a quit request is pending; clock reads never throw.
void idle_point(Poll poll, bool reporting);
// The program went round a loop of polls with nothing done in between (see above), and, for
// the second, went round twice a loop that reads the mouse or waits for a key: it waits for the
// user, not for the time to pass.
bool program_waiting();
bool program_waiting_for_input();
// While the program waits: the monotonic clock's seconds (CLOCK_MONOTONIC) at the first poll
// that found it waiting, after its last work and with its picture shown; 0 while it works.
double waiting_since_seconds();
// Input arrived (sinks, script events): the next idle point does not count as idle.
void note_input();
// The quit request: window closed, SIGINT, SIGTERM, end of a headless script, `quit`.
void request_quit();
// After the quit request has been delivered and nothing is left to play (no script lines), the
// keyboard reports Esc whenever its queue is empty, so that the shutdown's waits and questions
// end instead of waiting for a user who has gone.
bool quit_flood();
// A script asks for an exit code (the first one asked for stays).
void set_script_exit_code(int code);

// The keyboard's BIOS translation. The value of a key with modifiers (KeyModifier bits) as a PC
// BIOS of a standard keyboard reports it: -1 for a combination that gives nothing, 0..255 for a
// character, 0x100 + scan code for an extended key (the console then returns 0 and the scan
// code). host_key as in backend.h (32..126: the character of the key, unshifted).
int bios_key(int host_key, int modifiers);
// Puts one key into the console's queue: a character, or 0x100 + scan code. The queue holds 15
// keys, as the BIOS buffer does; further keys are dropped.
void push_key(int value);
// Bytes waiting in the console's queue.
int key_bytes_pending();
// Empties the queue.
void keyboard_reset();

// The clock. Virtual in headless runs: it starts at `start` (YYYY-MM-DDTHH:MM:SS, empty: now) and
// advances by one hundredth with every get_time. Otherwise the local system clock.
void clock_start(bool virtual_clock, const std::string& start);
bool clock_is_virtual();
void clock_advance(std::int64_t hundredths); // virtual clock only
std::uint64_t clock_reads();                 // get_time calls so far
// The script's time base in hundredths: the virtual clock, or a monotonic clock.
std::int64_t script_time();
// The real clock: the time until its hundredths move on (at most 10 ms).
std::chrono::microseconds clock_until_next_hundredth();

// Back to the power-on state of the mouse driver (cursor hidden in the middle of 640 x 480).
void mouse_power_on();

// ------------------------------------------------------------------ for tests
namespace testing {
// Back to the state before start: no backend, no script, empty keyboard queue, mouse driver at
// power-on, the system clock, no quit request, no bells.
void reset();
// Runs with this backend (a fake) instead of the one the options choose.
void use_backend(std::unique_ptr<DisplayBackend> backend);
// Loads a script from text (as start does from the file). False with "line N: ..." on error.
bool load_script(const std::string& text, std::string& error);
// Presentations so far.
int present_count();
} // namespace testing

} // namespace plat::rt
