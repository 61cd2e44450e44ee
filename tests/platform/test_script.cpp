// Scripts: the parser (every kind of line, every kind of bad line with its number) and the
// runner's pacing (one input event per keyboard poll with a quiet poll between, waits on the
// virtual clock, dumps, expects, shots, the quit request at the end).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "platform/script.h"

namespace {

using namespace plat;
namespace fs = std::filesystem;
using script::Kind;
using script::MouseOp;

// Packs an extended key, which the program reads as a 0 byte and then a scan code, into one int.
// Bit 8 keeps it apart from the plain codes 0..255: ext(59) is 0x13B, while the plain code 59 is
// ';'. Runner::poll_key builds the same form.
constexpr int ext(int scan) {
    return 0x100 | scan;
}

// ------------------------------------------------------------------ parser

TEST(ScriptParser, ReadsEveryKindOfLine) {
    const std::string text = "# a comment\n"
                             "\n"
                             "   key F1 Shift+Tab a\r\n"
                             "type Grüße!  \n"
                             "click 2 3\n"
                             "rreleasexy 639 479\n"
                             "move 30 80\n"
                             "  # indented comment\n"
                             "wait 150\n"
                             "shot main-menu\n"
                             "dump\n"
                             "expect 12 Help  page\n"
                             "mark\n"
                             "mark after-read\n"
                             "idle\n"
                             "quit";
    script::Script s;
    std::string error;
    ASSERT_TRUE(script::parse(text, s, error)) << error;
    ASSERT_EQ(s.actions.size(), 13u);
    const auto& a = s.actions;
    EXPECT_EQ(a[0].kind, Kind::key);
    EXPECT_EQ(a[0].line, 3);
    // The last key is a plain 'a', so the carriage return at the end of that line is not taken as
    // part of the name.
    EXPECT_EQ(a[0].keys, (std::vector<int>{ext(59), ext(15), 'a'}));
    EXPECT_EQ(a[1].kind, Kind::key);
    // The rest of the line, trailing blanks included, in code page 437.
    EXPECT_EQ(a[1].keys, (std::vector<int>{'G', 'r', 129, 225, 'e', '!', ' ', ' '}));
    EXPECT_EQ(a[2].kind, Kind::mouse);
    EXPECT_EQ(a[2].op, MouseOp::click);
    EXPECT_EQ(a[2].button, 0);
    EXPECT_FALSE(a[2].pixels);
    // Cell positions stay as written, row first and then column; they become pixels when the
    // runner plays the line.
    EXPECT_EQ(a[2].a, 2);
    EXPECT_EQ(a[2].b, 3);
    // The command name is taken apart: the leading r picks button 1, the trailing xy says that the
    // numbers are pixels, so a is x here and not a row.
    EXPECT_EQ(a[3].op, MouseOp::release);
    EXPECT_EQ(a[3].button, 1);
    EXPECT_TRUE(a[3].pixels);
    EXPECT_EQ(a[3].a, 639);
    EXPECT_EQ(a[4].op, MouseOp::move);
    EXPECT_EQ(a[5].kind, Kind::wait);
    EXPECT_EQ(a[5].hundredths, 150);
    EXPECT_EQ(a[5].line, 9);
    EXPECT_EQ(a[6].kind, Kind::shot);
    EXPECT_EQ(a[6].name, "main-menu");
    EXPECT_EQ(a[7].kind, Kind::dump);
    EXPECT_EQ(a[8].kind, Kind::expect);
    EXPECT_EQ(a[8].row, 12);
    // The two blanks inside the expected text are kept, as a row of the screen is compared with
    // them in place.
    EXPECT_EQ(a[8].text, "Help  page");
    EXPECT_EQ(a[9].kind, Kind::mark);
    EXPECT_EQ(a[9].name, "");
    EXPECT_EQ(a[10].kind, Kind::mark);
    EXPECT_EQ(a[10].name, "after-read");
    EXPECT_EQ(a[11].kind, Kind::idle);
    EXPECT_EQ(a[12].kind, Kind::quit);
    EXPECT_EQ(a[12].line, 16);
}

TEST(ScriptParser, KeyNames) {
    // Named keys and modifiers ignore case, single characters do not: "enter" is 13 like "Enter",
    // but "a" and "A" differ. In "Shift++" the first plus joins the modifier and the second is the
    // key. "ä" is two bytes of UTF-8 and still one key, 132 in code page 437.
    const struct {
        const char* name;
        int value;
    } cases[] = {
        {"Enter", 13},
        {"enter", 13},
        {"Esc", 27},
        {"Tab", 9},
        {"Backspace", 8},
        {"Space", 32},
        {"Up", ext(72)},
        {"Down", ext(80)},
        {"Left", ext(75)},
        {"Right", ext(77)},
        {"Home", ext(71)},
        {"End", ext(79)},
        {"PgUp", ext(73)},
        {"PgDn", ext(81)},
        {"Ins", ext(82)},
        {"Del", ext(83)},
        {"F1", ext(59)},
        {"F10", ext(68)},
        {"F11", ext(133)},
        {"F12", ext(134)},
        {"Shift+F1", ext(84)},
        {"Ctrl+F12", ext(138)},
        {"Alt+F4", ext(107)},
        {"Ctrl+Up", ext(141)},
        {"Alt+PgDn", ext(161)},
        {"Ctrl+Alt+Del", ext(163)},
        {"Shift+Tab", ext(15)},
        {"Ctrl+C", 3},
        {"ctrl+c", 3},
        {"Alt+x", ext(45)},
        {"a", 'a'},
        {"A", 'A'},
        {"Shift+a", 'A'},
        {"+", '+'},
        {"Shift++", '+'},
        {"#", '#'},
        {"ä", 132},
        {"ß", 225},
        {"Alt+!", ext(120)},
        {"Ctrl+Enter", 10},
        {"Ctrl+2", ext(3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_EQ(script::key_value(c.name, why), c.value) << why;
    }
    // Each of these fails for its own cause, such as an unknown name, a modifier with no key after
    // it or a character outside code page 437. "Ctrl+1" is well formed but has no code, unlike
    // "Ctrl+2" above.
    for (const char* bad : {"Enter2", "Ctrl+", "Ctrl+1", "Ctrl+ä", "ab", "☃", "F13", "Hyper+a"}) {
        SCOPED_TRACE(bad);
        std::string why;
        EXPECT_EQ(script::key_value(bad, why), -1);
        EXPECT_FALSE(why.empty());
    }
}

TEST(ScriptParser, ABadLineNamesItsNumber) {
    const struct {
        const char* line;
        const char* reason; // a part of the message
    } cases[] = {
        {"press", "row"},
        {"jump 1 2", "unknown command"},
        {"key", "key name"},
        {"key F1 F13", "F13"},
        {"key Ctrl+1", "no key code"},
        {"type", "text"},
        {"type ☃", "code page 437"},
        {"click 2", "row"},
        {"click 0 5", "row"},
        {"click 31 5", "row"},
        {"click 2 81", "column"},
        {"rclick 2 x", "column"},
        {"clickxy 640 0", "x 0..639"},
        {"movexy 0 480", "y 0..479"},
        {"click 1 2 3", "row"},
        {"wait", "hundredths"},
        {"wait -1", "hundredths"},
        {"wait 1.5", "hundredths"},
        {"shot", "name"},
        {"shot a b", "name"},
        {"shot dir/name", "no file name"},
        {"dump now", "nothing after"},
        {"mark a b", "at most one name"},
        {"idle 5", "nothing after"},
        {"quit 0", "nothing after"},
        {"expect 3", "text"},
        {"expect x Hello", "row"},
        {"expect 0 Hello", "row"},
        {"expect 3:81 Hello", "column"},
        {"expect 3: Hello", "column"},
        {"Key F1", "unknown command"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The comment, the good key line and the blank line put the tested line at number 4. The
        // good line after it shows that one bad line fails the whole script.
        const std::string text = "# header\nkey a\n\n" + std::string(c.line) + "\nkey b\n";
        script::Script s;
        std::string error;
        EXPECT_FALSE(script::parse(text, s, error));
        // rfind with position 0 can match at the very start only, so this checks that the message
        // begins with the line number.
        EXPECT_EQ(error.rfind("line 4: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(ScriptParser, AnEmptyScriptIsFine) {
    script::Script s;
    std::string error;
    EXPECT_TRUE(script::parse("", s, error));
    EXPECT_TRUE(script::parse("\n# nothing\n\n", s, error));
    EXPECT_TRUE(s.actions.empty());
}

// ------------------------------------------------------------------ runner

class Runner : public ::testing::Test {
  protected:
    // The virtual clock starts at a fixed time and moves with the polls, so tests can check waits
    // to the hundredth without spending them. The 640x480 mode gives 30 rows of cells 8 pixels
    // wide and 16 high, on which the mouse positions and dump sizes below depend.
    void SetUp() override {
        options = Options{};
        options.headless = true;
        fb::reset();
        rt::testing::reset();
        rt::clock_start(true, "2026-12-22T10:00:00");
        ASSERT_TRUE(set_video_mode(mode_vga_640x480));
        int16 buttons;
        mouse_reset(buttons);
    }
    void TearDown() override {
        rt::testing::reset();
        fb::reset();
        // The options are global and some tests set a script, a shots folder or a window, so they
        // go back to their defaults for the next test.
        options = Options{};
    }

    void load(const std::string& text) {
        std::string error;
        ASSERT_TRUE(rt::testing::load_script(text, error)) << error;
    }

    // One keyboard poll as the program makes it: the key, if one is ready, else -1.
    static int poll_key() {
        // char_ready is the call that lets the script play, so a QuitRequest can come out of here.
        // An extended key is two bytes read in one go: F1 gives 0 and 59, returned as 0x13B, equal
        // to ext(59).
        if (!char_ready()) return -1;
        int b = read_char();
        if (b == 0) b = 0x100 | read_char();
        return b;
    }

    // The script's time in hundredths of a second, the unit of the wait lines, so differences
    // compare with them directly.
    static std::int64_t now() { return rt::script_time(); }
};

TEST_F(Runner, OneInputEventPerPollWithAQuietPollBetween) {
    load("key a F1\ntype xy\nclick 2 3\n");
    std::vector<int> got;
    // Four keys take polls 1, 3, 5 and 7, with a quiet poll after each. The ninth poll plays the
    // click, which gives -1 as well because it puts nothing into the keyboard.
    for (int i = 0; i < 9; ++i) got.push_back(poll_key());
    EXPECT_EQ(got, (std::vector<int>{'a', -1, ext(59), -1, 'x', -1, 'y', -1, -1}));
    // The click came at the last of those polls, at the centre of row 2, column 3.
    int16 b, n, x, y;
    mouse_release_info(mouse_left, b, n, x, y);
    EXPECT_EQ(n, 1);
    // Column 3 starts at pixel 16 and its centre is 4 further on, so x is 20. Row 2 starts at
    // pixel 16 and its centre is 8 further on, so y is 24.
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 24);
    mouse_press_info(mouse_left, b, n, x, y);
    EXPECT_EQ(n, 1);
    // The program gets one more poll for the click, then the end of the script is the quit
    // request, thrown once.
    EXPECT_EQ(poll_key(), -1);
    EXPECT_FALSE(quit_pending());
    EXPECT_THROW(poll_key(), QuitRequest);
    EXPECT_TRUE(script::finished());
    // Once the quit request has been thrown, a poll finds Esc (27) instead of a second exception,
    // so a program that is shutting down gets out of its loops.
    EXPECT_EQ(poll_key(), 27);
    // -1 means that the script asks for no exit code of its own; a failed expect or shot sets 3.
    EXPECT_EQ(rt::script_exit_code(), -1);
}

TEST_F(Runner, NothingIsPlayedWhileTheProgramHasKeysToRead) {
    load("key F2\nkey b\n");
    ASSERT_TRUE(char_ready());
    // F2 is waiting as two unread bytes. If these further polls played on, 'b' would join them and
    // the count below would be 3 instead of 2.
    EXPECT_TRUE(char_ready());
    EXPECT_TRUE(char_ready());
    EXPECT_EQ(rt::key_bytes_pending(), 2);
    EXPECT_EQ(read_char(), 0);
    EXPECT_EQ(read_char(), 60);
    EXPECT_EQ(poll_key(), -1);
    EXPECT_EQ(poll_key(), 'b');
}

TEST_F(Runner, WaitDelaysTheNextLineOnTheVirtualClock) {
    load("key a\nwait 50\nkey b\nwait 30\n");
    const std::int64_t start = now();
    ASSERT_EQ(poll_key(), 'a');
    // A loop that reads the clock once per pass, as the clock display does.
    int passes = 0;
    int key = -1;
    // The bound on the passes turns a wait that does not end into a failed check rather than a
    // hanging test.
    while (key < 0 && passes < 1000) {
        int16 h, m, s, hh;
        get_time(h, m, s, hh);
        key = poll_key();
        ++passes;
    }
    EXPECT_EQ(key, 'b');
    EXPECT_GE(now() - start, 50);
    EXPECT_LE(now() - start, 52);
    // Passing 50 hundredths takes about as many passes, which shows that the clock moves on in
    // small steps and does not jump to the end of the wait.
    EXPECT_GE(passes, 49);
    // A loop that never reads the clock gets through a wait as well; the end waits too.
    const std::int64_t at_b = now();
    passes = 0;
    // The last line is a wait, so the quit request at the end of the script may come only after
    // its 30 hundredths. The exception leaves the loop; passes reaching 1000 would mean that it
    // did not come.
    try {
        while (passes < 1000) {
            poll_key();
            ++passes;
        }
    } catch (const QuitRequest&) {
    }
    EXPECT_GE(now() - at_b, 30);
    EXPECT_LE(now() - at_b, 32);
    EXPECT_LT(passes, 1000);
}

TEST_F(Runner, WaitsInARowAddUp) {
    // After an event (the key) and where the script starts with them, on a loop that reads the
    // clock once per pass.
    for (const char* text : {"key a\nwait 3000\nwait 3000\nwait 40\nkey b\n",
                             "wait 3000\nwait 3000\nwait 40\nkey b\n"}) {
        SCOPED_TRACE(text);
        // The second script needs a fresh runtime and clock, or it would start with what the first
        // one left behind.
        rt::testing::reset();
        rt::clock_start(true, "2026-12-22T10:00:00");
        load(text);
        const std::int64_t start = now();
        int key = -1;
        for (int pass = 0; pass < 10000 && key != 'b'; ++pass) {
            int16 h, m, s, hh;
            get_time(h, m, s, hh);
            key = poll_key();
        }
        EXPECT_EQ(key, 'b');
        // 3000 + 3000 + 40 = 6040 hundredths. If the waits ran side by side, the key would come
        // after about 3000; the four hundredths of slack allow for the polls around them.
        EXPECT_GE(now() - start, 6040);
        EXPECT_LE(now() - start, 6044);
    }
}

// The polls of one pass of a loop that waits for the user: keyboard, both buttons.
void waiting_pass() {
    int16 b, n, x, y;
    // The result is dropped and the key is not read, so a key from the script stays queued where
    // the test can see it with key_bytes_pending.
    char_ready();
    mouse_release_info(mouse_left, b, n, x, y);
    mouse_release_info(mouse_right, b, n, x, y);
}

TEST_F(Runner, IdleHoldsTheScriptUntilTheProgramWaitsForTheUser) {
    load("idle\nkey a\n");
    // Working: drawing or files between the polls; a pause that reads only the clock and lets
    // Esc end it: not waiting for the user.
    for (int i = 0; i < 50; ++i) {
        // Noting activity before the polls marks the pass as work, so coming round the loop 50
        // times does not count as waiting for the user.
        note_activity();
        waiting_pass();
    }
    for (int i = 0; i < 50; ++i) {
        int16 h, m, s, hh;
        get_time(h, m, s, hh);
        // This loop asks for the clock and the keyboard but not for the buttons, which sets it
        // apart from waiting_pass. A key played too early in the loop before would still be unread
        // and would turn up here.
        EXPECT_EQ(poll_key(), -1);
    }
    EXPECT_EQ(rt::key_bytes_pending(), 0);
    // The program comes round its loop with nothing done: the key follows in the third pass,
    // also when the loop pauses between its passes (a short pause that reads the clock).
    int passes = 0;
    for (; passes < 10 && rt::key_bytes_pending() == 0; ++passes) {
        waiting_pass();
        int16 h, m, s, hh;
        // Six clock reads in a row look like a pause. They must not make the runner forget the
        // passes it has already seen, or the idle line would hold for ever in such a loop.
        for (int k = 0; k < 6; ++k) get_time(h, m, s, hh);
    }
    // The count goes up after a pass and before the next check for a key, so 3 means that the key
    // arrived during the third pass.
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(read_char(), 'a');
}

TEST_F(Runner, ReadCharWaitsThroughTheScript) {
    load("move 5 5\nwait 20\nclickxy 7 9\nkey Esc\n");
    const std::int64_t start = now();
    // A single call has to carry the script through the move, the wait and the click until a key
    // comes, since the test makes no polls of its own in between.
    EXPECT_EQ(read_char(), 27);
    EXPECT_GE(now() - start, 20);
    int16 b, n, x, y;
    mouse_release_info(mouse_left, b, n, x, y);
    // The click was played on the way to the key and is still there to be asked for. Its position
    // was given in pixels, so it comes back unchanged as 7 and 9.
    EXPECT_EQ(n, 1);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
}

TEST_F(Runner, DumpPrintsTheScreenTextAndTheBells) {
    set_text_position(2, 3);
    set_text_color(15);
    out_text("Hello");
    load("dump\nkey a\ndump\n");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(poll_key(), 'a'); // the first dump and the key come at the same poll
    bell();
    bell();
    EXPECT_EQ(poll_key(), -1); // the second dump
    const std::string out = ::testing::internal::GetCapturedStdout();
    std::vector<std::string> lines;
    std::size_t p = 0;
    while (p < out.size()) {
        const std::size_t e = out.find('\n', p);
        lines.push_back(out.substr(p, e - p));
        p = e + 1;
    }
    // A dump is 30 rows, the bell line and the separator, 32 lines in all. The second one
    // therefore starts at index 32, with its bell line at 62 and its separator at 63.
    ASSERT_EQ(lines.size(), 2u * 32u);
    // Text put at row 2, column 3 has two blanks before it; with the 5 letters and 73 blanks after
    // them the row is 80 wide.
    EXPECT_EQ(lines[1], "  Hello" + std::string(73, ' '));
    EXPECT_EQ(lines[0], std::string(80, ' '));
    EXPECT_EQ(lines[30], "bell 0");
    EXPECT_EQ(lines[31], "----");
    EXPECT_EQ(lines[62], "bell 2");
    EXPECT_EQ(lines[63], "----");
}

TEST_F(Runner, AFailedExpectEndsTheRunWithExitCodeThree) {
    set_text_position(5, 1);
    out_text("Select an Icon");
    // Without a column an expect looks for its text anywhere in the row, so "an Icon" is found
    // inside "Select an Icon". The second line fails at the same poll, as an expect that holds
    // takes no poll of its own.
    load("expect 5 an Icon\nexpect 5 a Folder\nkey a\n");
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(poll_key(), QuitRequest);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(rt::script_exit_code(), 3);
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    EXPECT_NE(err.find("a Folder"), std::string::npos) << err;
    // The message shows what the row really held beside the text that was wanted, so a failed run
    // can be understood from its error output.
    EXPECT_NE(err.find("Select an Icon"), std::string::npos) << err;
    // The rest of the script is not played.
    EXPECT_EQ(poll_key(), 27);
}

TEST_F(Runner, ShotWritesAPngIntoTheShotsFolder) {
    char tmpl[] = "/tmp/glypher-shots-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    // mkdtemp has made the outer folder and written its name into tmpl, but "sub" does not exist
    // yet, so the shot has to create it.
    const fs::path dir = fs::path(tmpl) / "sub";
    options.shots = dir.string();
    load("shot first\n");
    EXPECT_THROW(poll_key(), QuitRequest); // the end of the script comes at the same poll
    std::ifstream in(dir / "first.png", std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    // A PNG file starts with the byte 0x89 and then the letters PNG, hence the comparison from the
    // second byte on.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    EXPECT_EQ(rt::script_exit_code(), -1);
    fs::remove_all(tmpl);
}

TEST_F(Runner, AShotThatCannotBeWrittenEndsTheRun) {
    // No folder can be made in /proc, even by root, so the shot fails whoever runs the test.
    options.shots = "/proc/no-such-folder";
    load("shot x\n");
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(poll_key(), QuitRequest);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(rt::script_exit_code(), 3);
    EXPECT_NE(err.find("line 1"), std::string::npos) << err;
}

TEST_F(Runner, QuitLineAndLinesAfterIt) {
    load("quit\nwait 10\ndump\n");
    EXPECT_THROW(poll_key(), QuitRequest);
    // The quit line throws while the wait and the dump are still to be played, so the script is
    // not finished at this point.
    EXPECT_FALSE(script::finished());
    // The shutdown runs on: the script still plays (no Esc yet), then ends.
    ::testing::internal::CaptureStdout();
    // Polls give -1 while the rest of the script plays: at least ten for the wait, then the dump.
    // After that the end of the script gives Esc, which ends the loop; the quit request is not
    // thrown again.
    int polls = 0;
    while (poll_key() < 0 && polls < 100) ++polls;
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_GE(polls, 10);
    EXPECT_NE(out.find("----"), std::string::npos);
}

TEST_F(Runner, MouseLinesPressAndReleaseSeparately) {
    load("press 1 1\nmove 1 10\nrrelease 3 3\nrelease 1 20\n");
    int16 b, n, x, y;
    poll_key();
    mouse_status(b, x, y);
    EXPECT_EQ(b, 1);
    // The centre of column c is at x = 8 * (c - 1) + 4: column 1 gives 4, column 10 gives 76 and
    // column 20 gives 156. Row 1 has its centre at y = 8.
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 8);
    poll_key();
    poll_key(); // move
    mouse_status(b, x, y);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(x, 76);
    // Two lines are left, each with a quiet poll before it, which makes four polls. The release of
    // the right button must count nothing, as that button was not down.
    for (int i = 0; i < 4; ++i) poll_key(); // rrelease (right is up: nothing), release
    mouse_release_info(mouse_right, b, n, x, y);
    EXPECT_EQ(n, 0);
    mouse_release_info(mouse_left, b, n, x, y);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(x, 156);
    EXPECT_EQ(b, 0);
}

TEST_F(Runner, WithAWindowTheUserCarriesOnAfterTheScript) {
    // Without headless, the end of the script hands over to the user: further polls find nothing,
    // where a headless run would throw the quit request and then give Esc.
    options.headless = false;
    rt::clock_start(false, "");
    load("key a\n");
    EXPECT_EQ(poll_key(), 'a');
    for (int i = 0; i < 5; ++i) EXPECT_EQ(poll_key(), -1);
    EXPECT_TRUE(script::finished());
    EXPECT_FALSE(quit_pending());
}

// ------------------------------------------------------------------ start

struct ScriptFile {
    fs::path path;
    explicit ScriptFile(const std::string& text) {
        char tmpl[] = "/tmp/glypher-script-XXXXXX";
        // mkstemp creates the file and fills in its name. The temporary stream on that path writes
        // the text and closes at the end of its statement, so the whole script is on disk when the
        // constructor returns. The object must live until rt::start has read the file, as its
        // destructor removes it.
        const int fd = mkstemp(tmpl);
        path = tmpl;
        std::ofstream(path) << text;
        close(fd);
    }
    ~ScriptFile() { fs::remove(path); }
};

TEST_F(Runner, StartRefusesABadScriptWithExitCodeTwo) {
    rt::testing::reset();
    ScriptFile f("key a\n# fine\nclick 1\n");
    options.script = f.path.string();
    std::string error;
    int code = 0;
    EXPECT_FALSE(rt::start(error, code));
    EXPECT_EQ(code, 2);
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
    EXPECT_NE(error.find(f.path.string()), std::string::npos) << error;

    options.script = "/no/such/script";
    // A script that cannot be read gets the same code as one that cannot be parsed.
    EXPECT_FALSE(rt::start(error, code));
    EXPECT_EQ(code, 2);
}

TEST_F(Runner, AHeadlessRunWithoutAScriptEndsAtTheFirstPoll) {
    rt::testing::reset();
    std::string error;
    int code = 0;
    ASSERT_TRUE(rt::start(error, code)) << error;
    // With neither a user nor a script nothing could ever end the run, so the start succeeds with
    // the quit request already pending and the first poll throws it.
    EXPECT_TRUE(quit_pending());
    EXPECT_THROW(char_ready(), QuitRequest);
    rt::stop();
}

TEST_F(Runner, EndSignalsAreQuitRequests) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        rt::testing::reset();
        // 100000 hundredths keep the script far from its end, so a quit request here can come from
        // the signal alone.
        ScriptFile f("wait 100000\n");
        options.script = f.path.string();
        std::string error;
        int code = 0;
        ASSERT_TRUE(rt::start(error, code)) << error;
        EXPECT_NO_THROW(char_ready());
        // raise returns after the handler has run, so the request can be checked at once. The next
        // poll throws it and the one after that does not.
        std::raise(signal);
        EXPECT_TRUE(quit_pending()) << signal;
        EXPECT_THROW(char_ready(), QuitRequest) << signal;
        EXPECT_NO_THROW(char_ready());
        rt::stop();
    }
}

// ------------------------------------------------------------------ the real program

struct ProgramRun {
    // Stays -1 when the temporary folder cannot be made, and is set to -1 when the shell does not
    // exit normally.
    int exit_code = -1;
    std::string out, err;
};

// Runs the program headless with the script text and the extra options.
ProgramRun run_headless(const std::string& script_text, const std::string& extra = "",
                        const std::string& clock = "--clock 2026-12-22T10:30:00") {
    ProgramRun r;
    char tmpl[] = "/tmp/glypher-run-XXXXXX";
    if (!mkdtemp(tmpl)) return r;
    const fs::path dir = tmpl;
    std::ofstream(dir / "script.txt") << script_text;
    // The run has the temporary folder as its current folder, home, drive C and shots folder.
    // timeout stops a hung program after 60 s, and kills it 5 s later if it is still there. The
    // extra options stand outside the quotes, so they may be several or none.
    const std::string command =
        "cd '" + dir.string() +
        "' && timeout -k 5 60 '" GLYPHER_BIN "' --headless " + clock + " --home '" + dir.string() + "' --drive 'C=" + dir.string() + "' --shots '" + dir.string() +
        "' --script '" + (dir / "script.txt").string() + "' " + extra + " >'" +
        (dir / "out.txt").string() + "' 2>'" + (dir / "err.txt").string() + "' </dev/null";
    const int status = std::system(command.c_str());
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // Both outputs have to be read before the folder that holds them is removed.
    r.out = slurp(dir / "out.txt");
    r.err = slurp(dir / "err.txt");
    fs::remove_all(dir);
    return r;
}

double child_cpu_seconds() {
    rusage u{};
    // Counts children that have ended and been waited for, which std::system does. The difference
    // of two calls around run_headless is thus the processor time of that run, with its shell and
    // timeout.
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST(ScriptRun, OnTheRealClockAHeadlessRunWaitsInRealTimeAndSleeps) {
    ASSERT_TRUE(fs::exists(GLYPHER_BIN)) << GLYPHER_BIN;
    const double cpu0 = child_cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    // The third argument replaces the default --clock option; the later call leaves the default in
    // place, so that both clocks are asked for and the program refuses.
    ProgramRun r = run_headless("idle\nwait 40\nwait 40\nidle\ndump\n", "-FL", "--real-clock");
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = child_cpu_seconds() - cpu0;
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("bell 0\n----\n"), std::string::npos) << r.out;
    // The two waits add up to 80 hundredths of the program's clock, counted from the hundredth
    // they are reached in: at least 0.79 s of real time.
    EXPECT_GE(wall, 0.79);
    // A loop that polled without sleeping would use nearly the whole wall time; half of it leaves
    // room for starting up.
    EXPECT_LT(cpu, 0.5 * wall) << "cpu " << cpu << " s in " << wall << " s";
    // The real clock and a start time for the virtual one exclude each other.
    r = run_headless("dump\n", "--real-clock");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("--real-clock"), std::string::npos) << r.err;
}

TEST(ScriptRun, TheProgramEndsWithTheExitCodeTheScriptAsksFor) {
    ASSERT_TRUE(fs::exists(GLYPHER_BIN)) << GLYPHER_BIN;
    // A bad line: the run does not start.
    ProgramRun r = run_headless("key Esc\nwait 10\nclick 3\ndump\n");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // A failed expect (-FL: without the closing screen the program prints nothing itself).
    r = run_headless("wait 10\nexpect 30 no such text\ndump\n", "-FL");
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // Marks: a line each on standard error with the monotonic clock's seconds, in order, and the
    // peak memory.
    r = run_headless("mark start\nwait 10\nmark\n", "-FL");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    double first = 0, second = 0;
    char name[2][16] = {};
    const std::size_t at = r.err.find("mark start ");
    ASSERT_NE(at, std::string::npos) << r.err;
    long peak[2] = {};
    double done[2] = {};
    // A mark line has a name, a time, the peak memory and one more time, so two lines give 8
    // values. %15s leaves room for the terminator in the 16 bytes, and the newline in the format
    // matches the end of the first line.
    ASSERT_EQ(std::sscanf(r.err.c_str() + at, "mark %15s %lf %ld %lf\nmark %15s %lf %ld %lf",
                          name[0], &first, &peak[0], &done[0], name[1], &second, &peak[1],
                          &done[1]),
              8)
        << r.err;
    EXPECT_GT(peak[0], 0);
    EXPECT_GE(peak[1], peak[0]);
    EXPECT_GT(done[1], 0);
    EXPECT_LE(done[1], second);
    // A mark without a name prints "-", which keeps the number of fields the same for both lines.
    EXPECT_STREQ(name[1], "-");
    EXPECT_GT(first, 0);
    EXPECT_GE(second, first);
    // A dump: the rows of the screen, 80 characters each, the bells, the separator; nothing else
    // goes to standard output.
    r = run_headless("wait 10\ndump\n", "-FL");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::istringstream lines(r.out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_GE(rows.size(), 27u) << r.out;
    EXPECT_EQ(rows.back(), "----");
    EXPECT_EQ(rows[rows.size() - 2], "bell 0");
    // 30 rows in the 640x480 mode or 25 in text mode, plus the bell line and the separator.
    EXPECT_TRUE(rows.size() == 32u || rows.size() == 27u) << rows.size();
    for (std::size_t i = 0; i + 2 < rows.size(); ++i) {
        int chars = 0;
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so a character of
        // two or three bytes counts once.
        for (const char c : rows[i])
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
        EXPECT_EQ(chars, 80) << "row " << i + 1 << ": " << rows[i];
    }
}

TEST(ScriptRun, ClosingTheTerminalOrTerminatingEndsCleanly) {
    // The running program gets the signal while it waits for input: it ends with code 0 and
    // removes its swap files, as when the user exits.
    ASSERT_TRUE(fs::exists(GLYPHER_BIN)) << GLYPHER_BIN;
    for (int signal : {SIGHUP, SIGTERM}) {
        char tmpl[] = "/tmp/glypher-run-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        const fs::path dir = tmpl;
        // 6000000 hundredths are 16 hours and 40 minutes on the program's clock, so the signal and
        // not the end of the script closes it.
        std::ofstream(dir / "script.txt") << "wait 6000000\n";
        const std::string home = dir.string(), drive = "C=" + dir.string(),
                          script = (dir / "script.txt").string();
        // The program is started directly and not through a shell, so pid is its own and the
        // signal reaches it. If exec fails, _exit ends the child without running the test
        // program's own exit handlers a second time.
        pid_t pid = ::fork();
        if (pid == 0) {
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0), ::dup2(null, 1), ::dup2(null, 2);
            ::execl(GLYPHER_BIN, GLYPHER_BIN, "--headless", "--home", home.c_str(), "--drive",
                    drive.c_str(), "--script", script.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(pid, 0);
        auto swap_files = [&] {
            int n = 0;
            for (const auto& e : fs::directory_iterator(dir))
                if (e.path().extension() == ".SWP") ++n;
            return n;
        };
        // Waits up to 30 s for the four swap files, the sign that the program is up. A signal that
        // came before the program handles it would kill it by default, and the exit check below
        // would fail.
        for (int tries = 0; tries < 3000 && swap_files() < 4; ++tries) ::usleep(10000);
        // A failure here does not leave the test, so the child is still signalled and waited for.
        EXPECT_EQ(swap_files(), 4) << "the program did not start";
        ::usleep(100000); // into its wait for input
        ::kill(pid, signal);
        int st = 0;
        ASSERT_EQ(::waitpid(pid, &st, 0), pid);
        // A process killed by a signal fails WIFEXITED, so this passes only when the program has
        // left by itself with code 0.
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "signal " << signal << ": " << st;
        EXPECT_EQ(swap_files(), 0) << "signal " << signal;
        fs::remove_all(dir);
    }
}

TEST(ScriptRun, AHeadlessRunWithoutAScriptEndsAtOnce) {
    ASSERT_TRUE(fs::exists(GLYPHER_BIN)) << GLYPHER_BIN;
    char tmpl[] = "/tmp/glypher-run-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    const std::string dir = tmpl;
    const std::string command = "cd '" + dir +
                                "' && timeout -k 5 60 '" GLYPHER_BIN "' --headless --home '" + dir +
                                "' --drive 'C=" + dir + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // Removed before the checks, so that a failed one leaves no folder behind. Had timeout stopped
    // the program, its own exit code would not be 0 and the last check would fail.
    fs::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
