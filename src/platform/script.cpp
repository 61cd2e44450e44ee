// The script parser and runner.
#include "platform/script.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <utility>

#include "common/cp437.h"
#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/options.h"
#include "platform/runtime.h"

namespace plat::script {

namespace {

// ------------------------------------------------------------------ parsing helpers

bool blank(char c) {
    return c == ' ' || c == '\t';
}

// The result is a view into the same text; a text of nothing but blanks gives an empty view.
std::string_view trim_left(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    return s;
}

// Splits at runs of blanks, so repeated or trailing blanks give no empty tokens. The tokens are
// views into the caller's text and must not outlive it.
std::vector<std::string_view> tokens(std::string_view s) {
    std::vector<std::string_view> out;
    for (;;) {
        s = trim_left(s);
        if (s.empty()) return out;
        std::size_t n = 0;
        while (n < s.size() && !blank(s[n])) ++n;
        out.push_back(s.substr(0, n));
        s.remove_prefix(n);
    }
}

// Folds the case of ASCII letters only, independent of the locale; other bytes must match exactly.
bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The whole view must be the number: "12x", "+5" and an empty view fail, as does a value that
// overflows an int. out is written on success alone, so a failed call leaves the caller's value as
// it was.
bool number(std::string_view s, int min, int max, int& out) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < min || v > max) return false;
    out = v;
    return true;
}

std::string in_quotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// Typed text without control characters, in code page 437.
std::string typed(std::string_view utf8) {
    // Every byte of a multi-byte UTF-8 character is 0x80 or above, so this filter removes control
    // characters without breaking up such a character. A tab inside the text is dropped here, not
    // typed.
    std::string clean;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b != 0x7F) clean.push_back(c);
    }
    // Zero bytes of the converted text are left out, so the result can be shorter than the input
    // or even empty; parse refuses a line that ends up empty.
    std::string out;
    for (const char c : cp437::from_utf8(clean))
        if (c != 0) out.push_back(c);
    return out;
}

// Counts the bytes that are not continuation bytes (10xxxxxx): "é" is C3 A9 and counts as 1.
// Malformed sequences are not detected.
int utf8_length(std::string_view s) {
    int n = 0;
    for (const char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// The name is compared without regard to case. The key is a host key that still has to go through
// rt::bios_key, not a value for the queue.
struct NamedKey {
    const char* name;
    int key;
};
// Space needs a name because blanks separate the names on a key line and key_value takes only
// characters above ' ' as themselves.
constexpr NamedKey named_keys[] = {
    {"Enter", key_enter},    {"Esc", key_escape}, {"Tab", key_tab},    {"Backspace", key_backspace},
    {"Space", ' '},          {"Up", key_up},      {"Down", key_down},  {"Left", key_left},
    {"Right", key_right},    {"Home", key_home},  {"End", key_end},    {"PgUp", key_page_up},
    {"PgDn", key_page_down}, {"Ins", key_insert}, {"Del", key_delete}, {"F1", key_f1},
    {"F2", key_f2},          {"F3", key_f3},      {"F4", key_f4},      {"F5", key_f5},
    {"F6", key_f6},          {"F7", key_f7},      {"F8", key_f8},      {"F9", key_f9},
    {"F10", key_f10},        {"F11", key_f11},    {"F12", key_f12},
};

// The name is the cell form of the command; parse adds "xy" to it for the pixel form, so a new
// entry here gives both. The button of "move" has no effect.
struct MouseCommand {
    const char* name;
    MouseOp op;
    int button;
};
constexpr MouseCommand mouse_commands[] = {
    {"click", MouseOp::click, 0},     {"rclick", MouseOp::click, 1},
    {"press", MouseOp::press, 0},     {"rpress", MouseOp::press, 1},
    {"release", MouseOp::release, 0}, {"rrelease", MouseOp::release, 1},
    {"move", MouseOp::move, 0},
};

// The largest screen: 30 rows of 80 columns, 640 x 480 pixels.
constexpr int max_rows = 30, max_columns = 80, max_x = 639, max_y = 479;
// 8,640,000 hundredths, the limit of one wait line; consecutive waits are added up in 64 bits and
// may go beyond it.
constexpr int max_wait = 100 * 60 * 60 * 24; // a day

} // namespace

// Returns a value as rt::push_key takes it (a character, or 0x100 + scan code), or -1 with the
// reason in why. Modifier prefixes come off first; the rest is tried as a key name, then as one
// ASCII character, then as one character of code page 437.
int key_value(std::string_view name, std::string& why) {
    const std::string_view full = name;
    int mods = 0;
    // Goes round until a pass strips nothing, so prefixes may stand in any order: "Ctrl+Shift+F1"
    // loses Ctrl+ in the first pass and Shift+ in the second. A prefix must have something after
    // it, so "Ctrl++" is Ctrl with the plus key, while "Ctrl+" alone ends as an unknown key.
    for (bool more = true; more;) {
        more = false;
        for (const auto& [prefix, bit] : {std::pair<std::string_view, int>{"Shift+", mod_shift},
                                          {"Ctrl+", mod_ctrl},
                                          {"Alt+", mod_alt}}) {
            if (name.size() > prefix.size() && iequal(name.substr(0, prefix.size()), prefix)) {
                mods |= bit;
                name.remove_prefix(prefix.size());
                more = true;
            }
        }
    }
    int host = -1;
    for (const auto& k : named_keys)
        if (iequal(name, k.name)) host = k.key;
    if (host < 0 && name.size() == 1 && name[0] > ' ' && name[0] < 0x7F) host = name[0];
    if (host < 0 && utf8_length(name) == 1) {
        // "é" becomes the single byte 0x82, so the key value is 130. A conversion that does not
        // give exactly one byte becomes -1 and is refused by the same test as values below 0x80.
        const std::string code = cp437::from_utf8(name);
        const int c = code.size() == 1 ? static_cast<unsigned char>(code[0]) : -1;
        if (c < 0x80) {
            why = in_quotes(full) + " is no character of code page 437";
            return -1;
        }
        // These characters bypass rt::bios_key, which is where modifiers are applied, so a
        // modifier would be lost without notice.
        if (mods != 0) {
            why = in_quotes(full) + ": Shift, Ctrl and Alt go only with keys of a US PC keyboard";
            return -1;
        }
        return c;
    }
    if (host < 0) {
        why = "unknown key " + in_quotes(full);
        return -1;
    }
    const int value = rt::bios_key(host, mods);
    if (value < 0) why = in_quotes(full) + " gives no key code on a PC keyboard";
    return value;
}

// Stops at the first bad line and names it in error. The actions before that line are then already
// in out, so out is meaningful only after true. Names and texts are copied into the actions; the
// views used on the way point into the caller's text.
bool parse(std::string_view text, Script& out, std::string& error) {
    out.actions.clear();
    int line_no = 0;
    // The test of line_no lets an empty text through once, which gives an empty script and true. A
    // newline at the very end starts no further line, since the loop breaks as soon as the text is
    // used up.
    while (!text.empty() || line_no == 0) {
        ++line_no;
        std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        // Takes the carriage return off lines that end in CR LF; otherwise it would become part of
        // the last argument or of an expected text.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        // Returns false so that a branch can report and leave parse in one statement.
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(line_no) + ": " + why;
            return false;
        };

        line = trim_left(line);
        // A '#' starts a comment only as the first character after the blanks; further on it
        // belongs to the arguments or the text.
        if (line.empty() || line.front() == '#') {
            if (text.empty()) break;
            continue;
        }
        std::size_t n = 0;
        while (n < line.size() && !blank(line[n])) ++n;
        const std::string_view cmd = line.substr(0, n);
        // Kept with its leading blank because type takes its text literally, from just after the
        // one separating blank.
        const std::string_view rest = line.substr(n); // empty or starts with a blank
        const std::vector<std::string_view> args = tokens(rest);

        Action a;
        a.line = line_no;
        bool known = false;

        if (cmd == "key") {
            known = true;
            a.kind = Kind::key;
            if (args.empty()) return fail("key needs one or more key names");
            for (const auto& name : args) {
                std::string why;
                const int v = key_value(name, why);
                if (v < 0) return fail(why);
                a.keys.push_back(v);
            }
        } else if (cmd == "type") {
            known = true;
            a.kind = Kind::key;
            // Drops one blank only: "type" followed by two blanks and "a" types a space and then
            // a. Trailing blanks are typed too.
            const std::string_view t = rest.empty() ? rest : rest.substr(1);
            if (t.empty()) return fail("type needs a text");
            // The cast keeps codes from 0x80 on positive; as a signed char, 0x82 would go into the
            // queue as -126.
            for (const char c : typed(t)) a.keys.push_back(static_cast<unsigned char>(c));
            if (a.keys.empty()) return fail("type: no character of the text is in code page 437");
        } else if (cmd == "wait") {
            known = true;
            a.kind = Kind::wait;
            if (args.size() != 1 || !number(args[0], 0, max_wait, a.hundredths))
                return fail("wait needs a number of hundredths 0.." + std::to_string(max_wait));
        } else if (cmd == "shot") {
            known = true;
            a.kind = Kind::shot;
            if (args.size() != 1) return fail("shot needs one name (without blanks)");
            a.name = std::string(args[0]);
            // run_shot joins the name to the shots directory, so a slash would put the picture in
            // some other directory.
            if (a.name.find('/') != std::string::npos || a.name == "." || a.name == "..")
                return fail("shot: the name " + in_quotes(a.name) + " is no file name");
        } else if (cmd == "idle") {
            known = true;
            a.kind = Kind::idle;
            if (!args.empty()) return fail("idle takes nothing after it");
        } else if (cmd == "dump") {
            known = true;
            a.kind = Kind::dump;
            if (!args.empty()) return fail("dump takes nothing after it");
        } else if (cmd == "mark") {
            known = true;
            a.kind = Kind::mark;
            if (args.size() > 1) return fail("mark takes at most one name (without blanks)");
            if (!args.empty()) a.name = std::string(args[0]);
        } else if (cmd == "quit") {
            known = true;
            a.kind = Kind::quit;
            if (!args.empty()) return fail("quit takes nothing after it");
        } else if (cmd == "expect") {
            known = true;
            a.kind = Kind::expect;
            std::string_view r = trim_left(rest);
            std::size_t m = 0;
            while (m < r.size() && !blank(r[m])) ++m;
            std::string_view where = r.substr(0, m);
            const std::size_t colon = where.find(':');
            // "3:12" sets row 3 and column 12; "3:" fails because an empty view is no number.
            // Without a colon the column is not written, and run_expect then searches the whole
            // row.
            const bool row_ok =
                m > 0 && number(where.substr(0, colon), 1, max_rows, a.row) &&
                (colon == std::string_view::npos ||
                 number(where.substr(colon + 1), 1, max_columns, a.column));
            if (!row_ok)
                return fail("expect needs a row 1.." + std::to_string(max_rows) +
                            " (or row:column, column 1.." + std::to_string(max_columns) +
                            ") and a text");
            // As with type, one blank separates and the rest is literal, so leading and trailing
            // blanks of the expected text count.
            const std::string_view t = r.substr(m).empty() ? r.substr(m) : r.substr(m + 1);
            if (t.empty()) return fail("expect needs a text after the row");
            a.text = std::string(t);
        } else {
            // The comparison is with the whole command word, so "clickxy" is not taken for "click"
            // with something after it.
            for (const auto& mc : mouse_commands) {
                const std::string base = mc.name;
                const bool cells = cmd == base, pixels = cmd == base + "xy";
                if (!cells && !pixels) continue;
                known = true;
                a.kind = Kind::mouse;
                a.op = mc.op;
                a.button = mc.button;
                a.pixels = pixels;
                if (cells) {
                    // In this form a is the row and b the column, the vertical value first; in the
                    // pixel form a is x and b is y. run_mouse relies on this order.
                    if (args.size() != 2 || !number(args[0], 1, max_rows, a.a) ||
                        !number(args[1], 1, max_columns, a.b))
                        return fail(base + " needs a row 1.." + std::to_string(max_rows) +
                                    " and a column 1.." + std::to_string(max_columns));
                } else {
                    if (args.size() != 2 || !number(args[0], 0, max_x, a.a) ||
                        !number(args[1], 0, max_y, a.b))
                        return fail(base + "xy needs x 0.." + std::to_string(max_x) + " and y 0.." +
                                    std::to_string(max_y));
                }
                break;
            }
        }
        if (!known) return fail("unknown command " + in_quotes(cmd));
        out.actions.push_back(std::move(a));
        if (text.empty()) break;
    }
    return true;
}

// ------------------------------------------------------------------ the runner

namespace {

// The progress of one script. Once done is set no further line is played, although the script
// stays loaded until unload or the next load.
struct Runner {
    bool active = false;
    bool headless = false;
    bool done = false;
    Script script;
    std::size_t pos = 0;       // the next line
    std::size_t key_index = 0; // the next key of a key line
    // In the hundredths of rt::script_time; no line is played before it. The smallest value means
    // that there is no wait, so the first line can run at the first poll.
    std::int64_t due = std::numeric_limits<std::int64_t>::min();
    bool gap = false; // the next input event waits one keyboard poll
    // The count of get_time calls at the previous keyboard poll; a different count now shows that
    // the program read the clock in between.
    std::uint64_t last_reads = 0;
    int bells_at_dump = 0;
};

Runner runner;

// Prints the rows, then the bells since the previous dump and a closing line of dashes. With 5
// bells so far and 3 at the last dump it prints "bell 2". The flush lets a reader at the other end
// of a pipe see the dump at once.
bool run_dump() {
    for (const std::string& row : fb::drawn_text()) {
        std::fputs(row.c_str(), stdout);
        std::fputc('\n', stdout);
    }
    const int bells = rt::bell_count();
    std::fprintf(stdout, "bell %d\n----\n", bells - runner.bells_at_dump);
    runner.bells_at_dump = bells;
    std::fflush(stdout);
    return true;
}

// A time stamp on standard error: "mark NAME SECONDS PEAK DONE" (NAME "-" when the line gives
// none): the seconds of the monotonic clock with nine decimals; the process's peak resident
// memory so far in kilobytes (0 where the system does not tell it); and the seconds at which the
// program began to wait, its work done and its picture shown (the time itself while it works).
// A benchmark times what happens between two lines, and sees its memory, from the program's own
// side; after an idle line, DONE leaves out the pauses of the loop in which the wait was seen.
long peak_kilobytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld", &kb) == 1) break;
    std::fclose(status);
    return kb;
}

void run_mark(const Action& a) {
    // The time is taken before the memory figure is read and anything is printed, so that this
    // work does not count in the stamp.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double waiting = rt::waiting_since_seconds();
    std::fprintf(stderr, "mark %s %lld.%09ld %ld ", a.name.empty() ? "-" : a.name.c_str(),
                 static_cast<long long>(now.tv_sec), static_cast<long>(now.tv_nsec),
                 peak_kilobytes());
    if (waiting > 0)
        std::fprintf(stderr, "%.9f\n", waiting);
    else
        std::fprintf(stderr, "%lld.%09ld\n", static_cast<long long>(now.tv_sec),
                     static_cast<long>(now.tv_nsec));
    std::fflush(stderr);
}

bool run_shot(const Action& a) {
    namespace fs = std::filesystem;
    const fs::path dir = options.shots.empty() ? fs::path(".") : fs::path(options.shots);
    std::error_code ec;
    // An error here is not reported by itself; it shows when write_png cannot create the file.
    fs::create_directories(dir, ec);
    std::string error;
    if (fb::write_png((dir / (a.name + ".png")).string(), error)) return true;
    std::fprintf(stderr, "glypher: script line %d: shot %s: %s\n", a.line, a.name.c_str(),
                 error.c_str());
    return false;
}

// The part of a UTF-8 row from the 1-based character column on.
std::string_view from_column(std::string_view row, int column) {
    // Each step passes one leading byte and its continuation bytes: in "é=1", column 2 starts at
    // byte 2 and gives "=1". A column past the end gives an empty view, which matches no expected
    // text.
    std::size_t at = 0;
    for (int c = 1; c < column && at < row.size(); ++c)
        do ++at;
        while (at < row.size() && (static_cast<unsigned char>(row[at]) & 0xC0) == 0x80);
    return row.substr(at);
}

// Without a column the text may stand anywhere in the row; with one it must begin exactly there. A
// failure prints what the row reads and returns false, on which keyboard_poll ends the run.
bool run_expect(const Action& a) {
    const std::vector<std::string> rows = fb::drawn_text();
    const std::string where =
        std::to_string(a.row) + (a.column > 0 ? ":" + std::to_string(a.column) : "");
    // parse allows rows up to the largest screen, but the current mode may have fewer; without
    // this test the index below would run past the end.
    if (a.row > static_cast<int>(rows.size())) {
        std::fprintf(stderr, "glypher: script line %d: expect %s \"%s\": the screen has %d rows\n",
                     a.line, where.c_str(), a.text.c_str(), static_cast<int>(rows.size()));
        return false;
    }
    const std::string& row = rows[static_cast<std::size_t>(a.row - 1)];
    const bool found = a.column > 0 ? from_column(row, a.column).starts_with(a.text)
                                    : row.find(a.text) != std::string::npos;
    if (found) return true;
    std::fprintf(stderr, "glypher: script line %d: expect %s \"%s\": row %d reads \"%s\"\n",
                 a.line, where.c_str(), a.text.c_str(), a.row, row.c_str());
    return false;
}

void run_mouse(const Action& a) {
    int x = a.a, y = a.b;
    // Aims at the middle of the cell: with cells of 8 x 16, row 2, column 3 gives x = 2 * 8 + 4 =
    // 20 and y = 16 + 8 = 24. The frame is read when the line is played, so the cell size is that
    // of the mode then in use.
    if (!a.pixels) {
        const fb::Frame& f = fb::frame();
        x = (a.b - 1) * f.cell_width + f.cell_width / 2;
        y = (a.a - 1) * f.cell_height + f.cell_height / 2;
    }
    // The move comes first so that the button event happens at the new position.
    input_mouse_move(x, y);
    switch (a.op) {
    case MouseOp::click:
        input_mouse_button(a.button, true);
        input_mouse_button(a.button, false);
        break;
    case MouseOp::press: input_mouse_button(a.button, true); break;
    case MouseOp::release: input_mouse_button(a.button, false); break;
    case MouseOp::move: break;
    }
    rt::note_input();
}

// The waits from the current line on, added up, start now.
void take_waits(std::int64_t now) {
    auto& acts = runner.script.actions;
    // With no wait at the current line, due keeps its old value.
    if (runner.pos >= acts.size() || acts[runner.pos].kind != Kind::wait) return;
    // With now at 1000, "wait 50" and "wait 30" give 1080, and the position moves past both lines.
    runner.due = now;
    while (runner.pos < acts.size() && acts[runner.pos].kind == Kind::wait) {
        runner.due += acts[runner.pos].hundredths;
        ++runner.pos;
    }
}

// Ends the run after a failed shot or expect, in a window as well as headless. An exit code set
// earlier stays.
void stop_run() {
    runner.done = true;
    rt::set_script_exit_code(3);
    rt::request_quit();
}

} // namespace

// Starts from a fresh Runner, so nothing of an earlier script carries over. Taking the current
// read count keeps earlier get_time calls from looking like a clock read at the first poll.
void load(Script script, bool headless) {
    runner = Runner{};
    runner.script = std::move(script);
    runner.active = true;
    runner.headless = headless;
    runner.last_reads = rt::clock_reads();
}

void unload() {
    runner = Runner{};
}

bool loaded() {
    return runner.active;
}

// Also true when no script is loaded, and after a failed line has cut the script short.
bool finished() {
    return !runner.active || runner.done;
}

// Plays what is due at a keyboard poll. Lines that give no input (dump, mark, shot, expect, a met
// idle) run on in the same call; the first input event ends it, so a call delivers at most one
// key, mouse line or quit.
void keyboard_poll() {
    if (!runner.active || runner.done) return;
    const std::uint64_t reads = rt::clock_reads();
    const bool clock_read = reads != runner.last_reads;
    runner.last_reads = reads;
    // Returns before the gap is cleared, so the free poll after a key is counted only once the
    // program has emptied the queue.
    if (rt::key_bytes_pending() > 0) return; // the program has not read the last key yet

    // For "key a b", one poll queues a; the first poll that finds the queue empty again clears the
    // gap and gives nothing; the next one queues b. The program thus sees an empty keyboard
    // between two events.
    const bool may_input = !runner.gap;
    runner.gap = false;
    const std::int64_t now = rt::script_time();
    auto& acts = runner.script.actions;
    for (;;) {
        // A program that reads the clock already moves virtual time by its get_time calls, so it
        // is advanced here only when no read was made; otherwise the wait would run out too early.
        if (now < runner.due) {
            // Waiting. A loop that does not read the clock still moves virtual time on.
            if (rt::clock_is_virtual() && !clock_read) rt::clock_advance(1);
            return;
        }
        // A window run simply goes on without the script; a headless one has no user to end it, so
        // the quit is requested here.
        if (runner.pos >= acts.size()) {
            if (!may_input) return; // the program gets one poll for the last event
            runner.done = true;
            if (runner.headless) rt::request_quit();
            return;
        }
        Action& a = acts[runner.pos];
        switch (a.kind) {
        case Kind::wait:
            // Back to the top, where the new due time is tested: "wait 0" goes straight on to the
            // next line.
            take_waits(now);
            continue;
        case Kind::idle:
            // The position stays on this line, so the question is put again at each poll until the
            // program waits for the user.
            if (!rt::program_waiting_for_input()) return;
            ++runner.pos;
            continue;
        case Kind::dump:
            run_dump();
            ++runner.pos;
            continue;
        case Kind::mark:
            run_mark(a);
            ++runner.pos;
            continue;
        case Kind::shot:
            if (!run_shot(a)) return stop_run();
            ++runner.pos;
            continue;
        case Kind::expect:
            if (!run_expect(a)) return stop_run();
            ++runner.pos;
            continue;
        case Kind::quit:
            if (!may_input) return;
            rt::request_quit();
            ++runner.pos;
            break;
        case Kind::key:
            if (!may_input) return;
            rt::push_key(a.keys[runner.key_index++]);
            // More keys follow on this line: the position stays and key_index remembers the next
            // one for a later poll.
            if (runner.key_index < a.keys.size()) {
                runner.gap = true;
                return;
            }
            runner.key_index = 0;
            ++runner.pos;
            break;
        case Kind::mouse:
            if (!may_input) return;
            run_mouse(a);
            ++runner.pos;
            break;
        }
        // Reached after a complete input event alone; the other lines continue or return above.
        runner.gap = true;
        // Waits after an event count from the event itself, not from the later poll that would
        // reach them: a key at 1000 followed by "wait 50" makes the next line due at 1050.
        take_waits(now);
        return;
    }
}

// Tells what the coming keyboard poll would meet, without changing the runner. Past the last line
// it still answers line, because one more poll is needed to finish the run.
Next next() {
    if (!runner.active || runner.done || rt::key_bytes_pending() > 0) return Next::nothing;
    if (rt::script_time() < runner.due) return Next::nothing;
    const auto& acts = runner.script.actions;
    if (runner.pos < acts.size() && acts[runner.pos].kind == Kind::idle) return Next::idle;
    return Next::line;
}

// The moment a running wait ends on the real clock, or nothing when no wait is running or the
// clock is virtual, where sleeping would not bring the end nearer.
std::optional<std::chrono::steady_clock::time_point> wait_ends() {
    if (!runner.active || runner.done || rt::clock_is_virtual()) return std::nullopt;
    // Also keeps the initial due, the smallest 64-bit value, out of the multiplication below,
    // where it would overflow.
    if (rt::script_time() >= runner.due) return std::nullopt;
    // script_time counts hundredths of the steady clock.
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(runner.due * 10));
}

} // namespace plat::script
