// Scripts: the input of a run written down, one line per event, for headless runs (the test
// harness) and for window runs (after the script the user carries on). See the README for the
// language; the whole file is parsed before the run starts.
//
// Pacing. The runner plays at keyboard polls (char_ready, read_char) whose console queue is
// empty, so the program has read every key delivered before:
// - an input line (a key of a `key` line, a character of a `type` line, a mouse line, `quit`)
//   delivers one event; the next input event waits for the next keyboard poll but one, so that
//   the single poll with which many loops throw away a pending click cannot swallow it;
// - `wait N` makes the following line due N hundredths after the wait is reached (the virtual
//   clock of headless runs; a keyboard poll that comes without a reading of the clock since the
//   previous one moves the virtual clock on by one hundredth while a wait is pending, so that
//   every loop gets through a wait); waits in a row add up;
// - `idle` holds the following lines until the program waits for the user with nothing left to
//   do (rt::program_waiting_for_input at a keyboard poll);
// - while lines are ready to play (next()), the program's input polls do not sleep before them;
// - `shot`, `dump` and `expect` run at the first keyboard poll after the previous input event,
//   together with any further lines of their kind;
// - at the end of a headless script the runner makes a quit request.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::script {

enum class Kind { key, mouse, wait, idle, shot, dump, mark, expect, quit };
enum class MouseOp { click, press, release, move };

struct Action {
    Kind kind = Kind::dump;
    int line = 0;          // line number in the file, for messages
    std::vector<int> keys; // key: one value per key or character (see rt::push_key)
    MouseOp op = MouseOp::move;
    int button = 0;      // 0 left, 1 right
    bool pixels = false; // a, b are x, y pixels instead of row, column
    int a = 0, b = 0;
    int hundredths = 0; // wait
    std::string name;   // shot
    int row = 0;        // expect
    int column = 0;     // expect R:C (0: anywhere in the row)
    std::string text;   // expect (UTF-8)
};

struct Script {
    std::vector<Action> actions;
};

// Parses a whole script. False with "line N: reason" for the first line that does not parse.
bool parse(std::string_view text, Script& out, std::string& error);
// One name of a `key` line ("F1", "Shift+Tab", "a", "Ctrl+C", "ä") as a key value for
// rt::push_key; -1 with a reason.
int key_value(std::string_view name, std::string& why);

// The runner: one script per run. `headless`: the end of the script is a quit request.
void load(Script script, bool headless);
void unload();
bool loaded();
// Nothing is left to play (the end was reached, or a failed expect or shot stopped the run).
bool finished();
// Called at every keyboard poll: plays what is due.
void keyboard_poll();

// What the coming keyboard polls play, for the idle points: `line`, a line that needs no time to
// pass (input, `dump`, `shot`, `expect`, `quit`, the end of the script); `idle`, an idle line;
// `nothing` while a wait runs, while the program has not read the last key, and after the end.
enum class Next { nothing, idle, line };
Next next();
// When the running wait ends on the real clock (a poll that sleeps wakes then); nothing when no
// wait runs or the clock is virtual.
std::optional<std::chrono::steady_clock::time_point> wait_ends();

} // namespace plat::script
