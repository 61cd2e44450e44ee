// The SDL2 window backend in a real window under Xvfb (xvfb-run), compared with headless runs:
// - the program runs with a window and a script, and again headless with the same script; the
//   screenshots (and the screen dumps) of both runs must be identical, byte for byte;
// - this test program runs itself under Xvfb, draws through the platform services in all three
//   picture geometries (640 x 480, 640 x 200, text mode) with the mouse cursor shown, lets the
//   run-time present them in the window, and writes the screenshots; drawn again headless, the
//   screenshots must be the same, byte for byte (the cursor never reaches them).
// Skipped only when xvfb-run is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/framebuffer.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "platform/runtime.h"

namespace fs = std::filesystem;

namespace {

bool on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        if (access((fs::path(dir) / name).c_str(), X_OK) == 0) return true;
    }
    return false;
}

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a shell command; returns its exit code (or 128 + signal).
int run(const std::string& command) {
    int status = std::system(command.c_str());
    if (status == -1) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

struct TempDir {
    fs::path path;
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "glypher-window-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

constexpr const char* clock_start = "2024-05-17T10:20:30";

// The script of both runs: start, let the program draw, put the mouse somewhere fixed (the
// cursor must not reach the screenshot), take the screenshot, print the screen, quit.
constexpr const char* script = "# window backend test\n"
                               "wait 50\n"
                               "move 12 40\n"
                               "wait 20\n"
                               "shot screen\n"
                               "dump\n"
                               "quit\n";

// One run of the program in its own folders (program folder, drive C:, screenshots): its exit
// code, standard output, and standard error after the command line.
struct ProgramRun {
    fs::path dir;
    int exit_code = -1;
    std::string out, err;
    fs::path shot() const { return dir / "shots" / "screen.png"; }
};

// SDL's X11 driver and nothing else (a fallback would not test the window). Memory that the X
// and D-Bus client libraries keep until exit is theirs, not ours, so leak checking (in sanitizer
// builds) is left to the headless runs.
std::string window_environment() {
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    asan += (asan.empty() ? "" : ":") + std::string("detect_leaks=0");
    return "env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 ASAN_OPTIONS=" + quote(asan) + " ";
}

// xvfb-run with a display of its own. -a alone always starts looking at :99, so that two runs
// starting together (ctest -j) can both take it and one fails; each test process starts looking
// somewhere else.
std::string xvfb() {
    return "xvfb-run -a -n " + std::to_string(100 + getpid() % 800) +
           " -s '-screen 0 1280x1024x24' ";
}

// `prefix` goes before the program (environment, xvfb-run), `options` after it.
ProgramRun run_program(const fs::path& dir, const fs::path& script_file, const std::string& prefix,
                       const std::string& options, const std::string& program = GLYPHER_BIN) {
    ProgramRun r;
    r.dir = dir;
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "c");
    fs::create_directories(dir / "shots");
    const std::string timeout = on_path("timeout") ? "timeout -k 10 180 " : "";
    const std::string command =
        "cd " + quote((dir / "c").string()) + " && " + prefix + timeout + quote(program) + " " +
        options + " --clock " + clock_start + " --home " + quote((dir / "home").string()) +
        " --drive C=" + quote((dir / "c").string()) + " --shots " +
        quote((dir / "shots").string()) + " --script " + quote(script_file.string()) + " >" +
        quote((dir / "stdout.txt").string()) + " 2>" + quote((dir / "stderr.txt").string()) +
        " </dev/null";
    r.exit_code = run(command);
    r.out = read_file(dir / "stdout.txt");
    r.err = command + "\n" + read_file(dir / "stderr.txt");
    return r;
}

} // namespace

TEST(WindowBackend, WindowRunShowsTheSameScreenAsAHeadlessRun) {
    if (!on_path("xvfb-run")) FAIL() << "xvfb-run is not installed (make setup installs xvfb)";
    ASSERT_TRUE(fs::exists(GLYPHER_BIN)) << GLYPHER_BIN;

    TempDir tmp;
    ASSERT_FALSE(tmp.path.empty());
    const fs::path script_file = tmp.path / "window.script";
    std::ofstream(script_file) << script;

    ProgramRun headless = run_program(tmp.path / "headless", script_file, "", "--headless");
    ASSERT_EQ(headless.exit_code, 0) << headless.err;

    // The window run, on a real X server.
    ProgramRun window =
        run_program(tmp.path / "window", script_file, window_environment() + xvfb(),
                    "--scale 1 --closing-screen");
    ASSERT_EQ(window.exit_code, 0) << window.err;

    ASSERT_TRUE(fs::exists(headless.shot())) << headless.err;
    ASSERT_TRUE(fs::exists(window.shot())) << window.err;
    const std::string a = read_file(headless.shot()), b = read_file(window.shot());
    EXPECT_GT(a.size(), 8u);
    if (a != b) {
        std::size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
        ADD_FAILURE() << "the screenshots differ: headless " << a.size() << " bytes, window "
                      << b.size() << " bytes, first difference at byte " << i << "\n"
                      << window.err;
    }
    EXPECT_EQ(headless.out, window.out) << "the screen dumps differ";
}

namespace {

// A screen dump of xwd (the X window dump format: a header of big-endian 32-bit fields, the
// colour map, the pixels), in 24- or 32-bit true colour.
struct Screen {
    int width = 0, height = 0;
    std::string data;
    std::size_t start = 0, line = 0;
    bool lsb_first = true;
    std::uint32_t rgb(int x, int y) const {
        const std::size_t at = start + static_cast<std::size_t>(y) * line + x * 4u;
        const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(data[at + i]); };
        const std::uint32_t v = lsb_first ? b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24
                                          : b(3) | b(2) << 8 | b(1) << 16 | b(0) << 24;
        return v & 0xffffffu;
    }
};

bool read_xwd(const std::string& d, Screen& s) {
    if (d.size() < 100) return false;
    auto field = [&](int k) {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<std::uint8_t>(d[4 * k + i]);
        return v;
    };
    // header size, version 7, ZPixmap, ..., bits per pixel (11), bytes per line (12), colours (19)
    if (field(1) != 7 || field(2) != 2 || field(11) != 32) return false;
    s.width = static_cast<int>(field(4));
    s.height = static_cast<int>(field(5));
    s.lsb_first = field(7) == 0;
    s.line = field(12);
    s.start = field(0) + field(19) * 12u;
    s.data = d;
    return d.size() >= s.start + s.line * static_cast<std::size_t>(s.height);
}

// What the window shows, as the X server has it, is the picture: every pixel outside the mouse
// cursor in its palette colour, in the place and at the size the window gives it (scale 1; the
// 640 x 400 text mode and the 640 x 200 mode, each row twice, in the middle of 480 lines).
void expect_window_shows_picture(const fs::path& dir, const char* step) {
    SCOPED_TRACE(step);
    if (!on_path("xwd")) return; // the screenshots below still compare the pictures
    const fs::path dump = dir / "window.xwd";
    ASSERT_EQ(run("xwd -name Glypher -silent >" + quote(dump.string())), 0);
    Screen window;
    ASSERT_TRUE(read_xwd(read_file(dump), window));
    ASSERT_EQ(window.width, 640);
    ASSERT_EQ(window.height, 480);
    const plat::fb::Frame& f = plat::fb::frame();
    const std::uint8_t* pixels = plat::fb::pixels();
    const auto* rgb = plat::fb::palette_rgb();
    const plat::rt::CursorState cursor = plat::rt::cursor();
    const int repeat = f.height == 200 ? 2 : 1, top = (480 - f.height * repeat) / 2;
    int wrong = 0;
    std::string first;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            if (cursor.visible && x >= cursor.x && x < cursor.x + 12 && y >= cursor.y &&
                y < cursor.y + 17)
                continue;
            const auto* c = rgb[pixels[y * f.width + x] & 15];
            const std::uint32_t want = std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2];
            for (int k = 0; k < repeat; ++k)
                if (window.rgb(x, top + y * repeat + k) != want && wrong++ == 0)
                    first = std::to_string(x) + ", " + std::to_string(y);
        }
    EXPECT_EQ(wrong, 0) << "pixels that differ, the first at " << first;
}

// Draws one picture in each geometry and writes its screenshot into dir; with a window, each
// picture is shown with the mouse cursor for a moment first, and the window must show it.
void draw_pictures(const fs::path& dir, bool window) {
    using namespace plat;
    auto show = [&](const char* step) {
        if (!window) return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
        while (std::chrono::steady_clock::now() < until) char_ready();
        expect_window_shows_picture(dir, step);
    };
    auto shot = [&](const char* name) {
        std::string error;
        ASSERT_TRUE(fb::write_png((dir / name).string(), error)) << error;
    };
    int16 buttons = 0;

    ASSERT_TRUE(set_video_mode(mode_vga_640x480));
    mouse_reset(buttons);
    for (int16 c = 0; c < 16; ++c) {
        set_color(c);
        rectangle(true, static_cast<int16>(c * 40), 0, static_cast<int16>(c * 40 + 39), 59);
    }
    ASSERT_TRUE(remap_palette(2, 21L * 65536 + 10 * 256 + 45));
    set_color(2);
    ellipse_fill(100, 100, 400, 300);
    set_color(14);
    rectangle(false, 5, 70, 634, 474);
    move_to(10, 470);
    line_to(630, 80);
    set_text_color(15);
    set_text_position(10, 20);
    out_text("Glypher \x84\x94\x81 \x01\x02\x03 window test");
    mouse_set_position(320, 200);
    mouse_show();
    show("640 x 480");
    shot("vga480.png");
    mouse_set_position(0, 0); // the arrow at the picture's edge
    show("the cursor moved to the corner");
    shot("vga480-corner.png");
    // Changes of a few rows, the cursor hidden, a colour changed: only what changed is drawn
    // again, and nothing is left behind.
    set_color(9);
    rectangle(true, 300, 250, 310, 252);
    mouse_hide();
    show("three rows changed, the cursor hidden");
    ASSERT_TRUE(remap_palette(9, 63L * 65536 + 63 * 256 + 0));
    show("a colour changed");

    ASSERT_TRUE(set_video_mode(mode_vga_640x200));
    mouse_reset(buttons);
    set_color(4);
    rectangle(true, 0, 0, 639, 99);
    set_color(11);
    ellipse_fill(200, 50, 440, 190);
    set_text_color(14);
    set_text_position(2, 2);
    out_text("640 x 200: every row shown twice");
    mouse_set_position(630, 190);
    mouse_show();
    show("640 x 200");
    shot("vga200.png");

    ASSERT_TRUE(set_video_mode(mode_text80));
    set_text_color(14);
    set_text_position(1, 1);
    out_text("The closing screen in text mode");
    set_text_color(16 + 12); // blinking, shown steady
    set_text_position(25, 60);
    out_text("80 x 25 cells");
    show("text mode");
    shot("text.png");
}

void reset_platform(bool headless) {
    plat::options = plat::Options{};
    plat::options.headless = headless;
    plat::options.scale = 1;
    plat::fb::reset();
    plat::rt::testing::reset();
}

constexpr const char* child_variable = "GLYPHER_WINDOW_TEST_DIR";

} // namespace

TEST(WindowBackend, PlatformPicturesInAWindowAreTheSameAsHeadless) {
    if (const char* child_dir = std::getenv(child_variable)) {
        // The child under Xvfb: the real window backend.
        reset_platform(false);
        std::string error;
        int exit_code = 0;
        ASSERT_TRUE(plat::rt::start(error, exit_code)) << error;
        draw_pictures(child_dir, true);
        EXPECT_GE(plat::rt::testing::present_count(), 4); // each picture shown
        plat::rt::stop();
        reset_platform(true);
        return;
    }
    if (!on_path("xvfb-run")) FAIL() << "xvfb-run is not installed (make setup installs xvfb)";

    TempDir tmp;
    ASSERT_FALSE(tmp.path.empty());
    const fs::path headless = tmp.path / "headless", window = tmp.path / "window";
    fs::create_directories(headless);
    fs::create_directories(window);

    reset_platform(true);
    draw_pictures(headless, false);
    reset_platform(true);

    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    const std::string timeout = on_path("timeout") ? "timeout -k 10 180 " : "";
    const std::string command =
        window_environment() + child_variable + "=" + quote(window.string()) + " " + xvfb() +
        timeout + quote(self) +
        " --gtest_filter=WindowBackend.PlatformPicturesInAWindowAreTheSameAsHeadless >" +
        quote((tmp.path / "child.log").string()) + " 2>&1 </dev/null";
    ASSERT_EQ(run(command), 0) << command << "\n" << read_file(tmp.path / "child.log");

    for (const char* name : {"vga480.png", "vga480-corner.png", "vga200.png", "text.png"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(window / name)) << read_file(tmp.path / "child.log");
        const std::string a = read_file(headless / name), b = read_file(window / name);
        EXPECT_GT(a.size(), 100u);
        EXPECT_TRUE(a == b) << "the screenshots differ";
    }
}

// The window on desktops of several sizes, with no window manager (the hardest case for full
// screen): its size and place as the X server has them, the picture and its black borders in
// full screen, the note when the scale is lowered, the window icon, and a terminal left quiet
// after the window session.
TEST(WindowBackend, WindowFitsTheDesktopAndCarriesTheIcon) {
    if (!on_path("xvfb-run")) FAIL() << "xvfb-run is not installed (make setup installs xvfb)";
    if (!on_path("xwininfo") || !on_path("xprop") || !on_path("xwd"))
        GTEST_SKIP() << "xwininfo, xprop or xwd is not installed";
    struct Case {
        const char* screen;
        const char* options;
        const char* geometry; // as xwininfo -tree shows it
        const char* note;     // on standard error, "" for none
        int x, y, w, h;       // full screen: the picture on the display, black around it
    } cases[] = {
        {"1280x1024", "--scale 3", "1280x960+0+32", "using --scale 2", 0, 0, 0, 0},
        {"1280x1024", "", "1280x960+0+32", "", 0, 0, 0, 0},
        {"800x600", "--scale 1", "640x480+80+60", "", 0, 0, 0, 0},
        {"640x480", "--scale 2", "597x447+21+16", "smaller than 640 x 480", 0, 0, 0, 0},
        {"1280x1024", "--fullscreen", "1280x1024+0+0", "", 0, 32, 1280, 960},
        {"1024x768", "--fullscreen --scale 1", "1024x768+0+0", "", 192, 144, 640, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.options);
        TempDir tmp;
        ASSERT_FALSE(tmp.path.empty());
        for (const char* d : {"home", "c", "config"}) fs::create_directories(tmp.path / d);
        std::ofstream(tmp.path / "s.script") << "wait 200\nquit\n";
        // The program, and beside it a look at its window once it is there.
        const std::string program =
            quote(GLYPHER_BIN) + " " + c.options + " --home " + quote((tmp.path / "home").string()) +
            " --drive C=" + quote((tmp.path / "c").string()) + " --script " +
            quote((tmp.path / "s.script").string()) + " >" + quote((tmp.path / "out").string()) +
            " 2>" + quote((tmp.path / "err").string());
        const std::string look =
            "for i in $(seq 50); do xwininfo -name Glypher >/dev/null 2>&1 && break; sleep 0.1; "
            "done; sleep 0.5; xwininfo -root -tree | grep '\"Glypher\"' >" +
            quote((tmp.path / "tree").string()) + "; xprop -name Glypher -notype 32c " +
            "_NET_WM_ICON | cut -c1-60 >" + quote((tmp.path / "icon").string()) +
            "; xwd -root -silent >" + quote((tmp.path / "screen.xwd").string());
        const std::string command =
            "XDG_CONFIG_HOME=" + quote((tmp.path / "config").string()) + " " +
            window_environment() + "xvfb-run -a -n " + std::to_string(100 + getpid() % 800) +
            " -s '-screen 0 " + c.screen + "x24' sh -c " +
            quote(program + " & " + look + "; wait $!") + " </dev/null";
        // Two Xvfb servers starting together (ctest -j) may race for one display number; the
        // loser's program finds no display. That is the test bed, not the program: try again.
        int code = -1;
        for (int attempt = 0; attempt < 3; ++attempt) {
            code = run(command);
            if (code != 1) break; // 1: no window could be opened

        }
        ASSERT_EQ(code, 0) << command << "\n" << read_file(tmp.path / "err");
        const std::string tree = read_file(tmp.path / "tree"), err = read_file(tmp.path / "err");
        EXPECT_NE(tree.find(std::string(" ") + c.geometry + " "), std::string::npos) << tree;
        if (c.note[0])
            EXPECT_NE(err.find(c.note), std::string::npos) << err;
        else
            EXPECT_EQ(err, "");
        EXPECT_EQ(read_file(tmp.path / "icon").rfind("_NET_WM_ICON = 48, 48, ", 0), 0u)
            << read_file(tmp.path / "icon");
        EXPECT_EQ(read_file(tmp.path / "out"), "") << "the terminal stays quiet";
        if (c.w == 0) continue;
        // Full screen: the picture where it belongs, black borders around it.
        const std::string xwd = read_file(tmp.path / "screen.xwd");
        Screen display;
        ASSERT_TRUE(read_xwd(xwd, display)) << xwd.size() << " bytes of screen dump";
        const int mx = c.x + c.w / 2, my = c.y + c.h / 2;
        struct Probe {
            int x, y;
            bool black;
        } probes[] = {
            {mx, c.y, false},          {mx, c.y - 1, true},          {mx, c.y + c.h - 1, false},
            {mx, c.y + c.h, true},     {c.x, my, false},             {c.x - 1, my, true},
            {c.x + c.w - 1, my, false}, {c.x + c.w, my, true},
        };
        for (const Probe& p : probes) {
            if (p.x < 0 || p.y < 0 || p.x >= display.width || p.y >= display.height) continue;
            EXPECT_EQ(display.rgb(p.x, p.y) == 0, p.black) << "at " << p.x << ", " << p.y;
        }
    }
}

TEST(WindowBackend, WithoutADisplayTheProgramRefusesAndWritesNothing) {
    ASSERT_TRUE(fs::exists(GLYPHER_BIN)) << GLYPHER_BIN;
    TempDir tmp;
    ASSERT_FALSE(tmp.path.empty());
    const fs::path script_file = tmp.path / "quit.script";
    std::ofstream(script_file) << "wait 10\nquit\n";
    const std::string asan = "ASAN_OPTIONS=detect_leaks=0 ";
    // One line says which display and why, without the display library's own complaints.
    const struct {
        const char* what;
        std::string prefix;
        const char* err;
    } cases[] = {
        {"no DISPLAY", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + asan,
         "glypher: no display: set DISPLAY, or use --headless for a run without a window\n"},
        {"a display that is not there",
         "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR DISPLAY=:1987 " + asan,
         "glypher: cannot open display :1987 (no display server answers there); use --headless "
         "for a run without a window\n"},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = tmp.path / std::to_string(k++);
        ProgramRun r = run_program(dir, script_file, c.prefix, "");
        EXPECT_EQ(r.exit_code, 1) << r.err;
        // (The helper puts the command line first.)
        EXPECT_TRUE(r.err.ends_with("\n" + std::string(c.err))) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(fs::is_empty(dir / "home")) << "the refused run wrote into its program folder";
        EXPECT_TRUE(fs::is_empty(dir / "c"));
    }
    // Asked for by name, SDL's invisible driver is the user's choice.
    ProgramRun r = run_program(tmp.path / "asked", script_file,
                               "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen " + asan,
                               "--scale 1");
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

// A copy of the program with its window module missing or broken beside it: it says what is
// missing and that --headless runs without it, exits with 1 and writes nothing. With the real
// module beside the copy, the window is found and the copy goes on to look for a display.
TEST(WindowBackend, WithoutItsWindowModuleTheProgramRefusesAndWritesNothing) {
    ASSERT_TRUE(fs::exists(GLYPHER_BIN)) << GLYPHER_BIN;
    const fs::path built_module = fs::path(GLYPHER_BIN).parent_path() / "glypher-window.so";
    ASSERT_TRUE(fs::exists(built_module)) << built_module;
    TempDir tmp;
    ASSERT_FALSE(tmp.path.empty());
    const fs::path bin = tmp.path / "bin", program = bin / "glypher", module = bin / "glypher-window.so";
    fs::create_directories(bin);
    fs::copy_file(GLYPHER_BIN, program);
    const fs::path script_file = tmp.path / "quit.script";
    std::ofstream(script_file) << "wait 10\nquit\n";
    enum class Module { none, junk, real };
    const struct {
        const char* what;
        Module module;
        std::string message; // the start of the last line of standard error
    } cases[] = {
        {"no module", Module::none,
         "glypher: the window module glypher-window.so is missing (looked for " + module.string()},
        {"a module that is no library", Module::junk,
         "glypher: cannot load the window module " + module.string() + ": "},
        {"the module beside the copy", Module::real,
         "glypher: no display: set DISPLAY, or use --headless for a run without a window"},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(module);
        if (c.module == Module::junk) std::ofstream(module) << "not a shared library\n";
        if (c.module == Module::real) fs::copy_file(built_module, module);
        const fs::path dir = tmp.path / std::to_string(k++);
        ProgramRun r = run_program(dir, script_file,
                                   "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
                                   "ASAN_OPTIONS=detect_leaks=0 ",
                                   "", program.string());
        EXPECT_EQ(r.exit_code, 1) << r.err;
        const std::size_t last = r.err.rfind('\n', r.err.size() - 2);
        const std::string line = r.err.substr(last + 1);
        EXPECT_EQ(line.rfind(c.message, 0), 0u) << r.err;
        if (c.module != Module::real) {
            EXPECT_TRUE(line.ends_with("or use --headless for a run without a window\n")) << line;
        }
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(fs::is_empty(dir / "home")) << "the refused run wrote into its program folder";
        EXPECT_TRUE(fs::is_empty(dir / "c"));
    }
}
