// The window backend lives in a module of its own, glypher-window.so, that the program loads with
// dlopen when it opens a window: the program itself does not link SDL, so a headless run never
// maps SDL or the many libraries SDL brings with it (display servers, sound, D-Bus). This is the
// contract between the two; it is internal to the platform layer.
//
// The module is built from sdl_window.cpp and window_entry.cpp only, exports nothing but its
// entry, and is linked so that every symbol it uses is found in SDL or the C and C++ run-time
// libraries: whatever it needs from the program comes through WindowHost.
#pragma once

#include <memory>

#include "platform/backend.h"
#include "platform/options.h"

namespace plat {

// The module's file name, and the name of its entry.
inline constexpr const char* window_module_name = "glypher-window.so";
inline constexpr const char* window_module_entry = "glypher_window_backend";

// Raised whenever WindowHost or DisplayBackend changes, so that a module of another build is
// refused instead of called.
inline constexpr int window_module_abi = 2;

// What the window needs from the program: its input sinks and its options.
struct WindowHost {
    int abi;                  // window_module_abi of the program
    unsigned host_size;       // sizeof(WindowHost) of the program
    unsigned options_size;    // sizeof(Options) of the program
    void (*key)(int host_key, int modifiers);
    void (*text)(const char* utf8);
    void (*mouse_move)(int x, int y);
    void (*mouse_button)(int button, bool down);
    void (*quit)();
    const Options* options;   // read when the backend is made
};

// The module's entry: a new window backend (not yet opened) that the caller owns, or null when
// the host is of another build.
using WindowEntry = DisplayBackend* (*)(const WindowHost* host);

// In the module: the SDL2 window (sdl_window.cpp).
std::unique_ptr<DisplayBackend> make_sdl_window();

} // namespace plat
