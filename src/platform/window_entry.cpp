// The window module's side of its contract with the program: the entry the program calls, and,
// for the window backend inside the module, the program's input sinks and options. Part of the
// module only (never of the program).
#include "platform/window_module.h"

namespace plat {

namespace {

WindowHost host{};

} // namespace

// The program's options as they were when it made the backend: they do not change once the
// window is being opened, and the backend reads them only then.
Options options;

void input_key(int host_key, int modifiers) {
    host.key(host_key, modifiers);
}

void input_text(const char* utf8) {
    host.text(utf8);
}

void input_mouse_move(int x, int y) {
    host.mouse_move(x, y);
}

void input_mouse_button(int button, bool down) {
    host.mouse_button(button, down);
}

void input_quit() {
    host.quit();
}

} // namespace plat

extern "C" __attribute__((visibility("default"))) plat::DisplayBackend*
glypher_window_backend(const plat::WindowHost* from) {
    using namespace plat;
    if (!from || from->abi != window_module_abi || from->host_size != sizeof(WindowHost) ||
        from->options_size != sizeof(Options) || !from->options)
        return nullptr;
    host = *from;
    options = *from->options;
    return make_sdl_window().release();
}
