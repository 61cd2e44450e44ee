// The program's side of the window module: finds glypher-window.so relative to the program's own
// file, loads it at the first window, and makes the window backend through its entry.
#include "platform/window_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef GLYPHER_WINDOW_MODULE_DIR
#define GLYPHER_WINDOW_MODULE_DIR "../lib/glypher"
#endif

namespace plat {

namespace {

constexpr const char* headless_hint = "or use --headless for a run without a window";

// The folder of the program's own file (symbolic links followed), or "" when the system does not
// tell.
std::string program_folder() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    const std::string path(buf, static_cast<std::size_t>(n));
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : slash == 0 ? "/" : path.substr(0, slash);
}

// Where the module is looked for, in this order: beside the program (the build tree, a portable
// copy), and where the installation puts it relative to the program. Never the current folder
// or the library search path.
std::vector<std::string> module_paths() {
    const std::string folder = program_folder();
    if (folder.empty()) return {};
    const std::string base = folder == "/" ? "" : folder;
    const std::filesystem::path installed =
        std::filesystem::path(base + "/" GLYPHER_WINDOW_MODULE_DIR "/") / window_module_name;
    return {base + "/" + window_module_name, installed.lexically_normal().string()};
}

// The loaded module's entry; the module stays loaded for the rest of the run, as the backends
// it made live in it.
WindowEntry entry = nullptr;
std::string entry_path;

bool load_module(std::string& error) {
    if (entry) return true;
    const std::vector<std::string> paths = module_paths();
    std::string path;
    for (const std::string& p : paths)
        if (::access(p.c_str(), F_OK) == 0) {
            path = p;
            break;
        }
    if (path.empty()) {
        std::string looked;
        for (const std::string& p : paths) looked += (looked.empty() ? "" : " and ") + p;
        error = std::string("the window module ") + window_module_name + " is missing" +
                (looked.empty() ? std::string(" (the program cannot tell its own folder)")
                                : " (looked for " + looked + ")") +
                ": reinstall glypher, " + headless_hint;
        return false;
    }
    // Bound lazily, as a library linked to the program would be: binding SDL and its fifty
    // libraries at once would cost the window's start time. The module itself leaves nothing
    // unresolved (its link checks that).
    void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        // The loader's reason, without the path it often starts with.
        const char* reason = ::dlerror();
        std::string why = reason ? reason : "unknown error";
        if (why.starts_with(path + ": ")) why.erase(0, path.size() + 2);
        error = "cannot load the window module " + path + ": " + why +
                ": install SDL2 (libSDL2-2.0.so.0) or reinstall glypher, " + headless_hint;
        return false;
    }
    void* symbol = ::dlsym(handle, window_module_entry);
    if (!symbol) {
        ::dlclose(handle);
        error = path + " is not glypher's window module (it has no " + window_module_entry +
                "): reinstall glypher, " + headless_hint;
        return false;
    }
    entry = reinterpret_cast<WindowEntry>(symbol);
    entry_path = path;
    return true;
}

} // namespace

std::unique_ptr<DisplayBackend> make_window_backend(std::string& error) {
    if (!load_module(error)) return nullptr;
    const WindowHost host{window_module_abi,
                          sizeof(WindowHost),
                          sizeof(Options),
                          input_key,
                          input_text,
                          input_mouse_move,
                          input_mouse_button,
                          input_quit,
                          &options};
    std::unique_ptr<DisplayBackend> backend(entry(&host));
    if (!backend)
        error = "the window module " + entry_path +
                " belongs to another build of glypher: reinstall glypher, " + headless_hint;
    return backend;
}

} // namespace plat
