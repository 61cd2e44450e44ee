// The platform's run-time: the chosen display backend, idle detection, presentation, quit
// requests, bells and the script runner. Internal to the platform layer (and its tests).
#pragma once

#include <cstdint>
#include <string>

namespace plat::rt {

// Opens the backend chosen by the options (window, or nothing in headless runs), loads the
// script, installs the signal handlers. Returns false with a message when the window cannot
// be opened or the script does not parse (the message then names the line; exit code 2).
bool start(std::string& error, int& exit_code);
// Shuts the backend down.
void stop();

// An input poll: delivers due script events and backend input, presents the picture when it
// changed (at most ~60 times a second), and, when nothing happened since the previous poll,
// waits up to 10 ms for input (never in headless runs). Throws QuitRequest once when a quit
// request is pending.
void poll();

// Bells rung since the start.
int bell_count();

// The exit code a script asked for (3 after a failed expect), or -1.
int script_exit_code();

} // namespace plat::rt
