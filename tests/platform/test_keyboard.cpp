// The console's byte queue: host keys with Shift, Ctrl and Alt give the bytes a PC BIOS gives
// (0 and the scan code for extended keys), typed UTF-8 text gives code page 437, and the quit
// request surfaces once at the next keyboard poll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "platform/runtime.h"

namespace {

using namespace plat;

class Keyboard : public ::testing::Test {
  protected:
    void SetUp() override {
        options = Options{};
        rt::testing::reset();
    }
    void TearDown() override { rt::testing::reset(); }

    // Everything the console has, byte by byte.
    static std::vector<int> drain() {
        std::vector<int> bytes;
        while (char_ready()) bytes.push_back(read_char());
        return bytes;
    }
    static std::vector<int> press(int key, int mods) {
        input_key(key, mods);
        return drain();
    }
};

using Bytes = std::vector<int>;
const Bytes nothing{};
Bytes ch(int c) {
    return {c};
}
Bytes ex(int scan) {
    return {0, scan};
}

constexpr int S = mod_shift, C = mod_ctrl, A = mod_alt;

struct Row {
    const char* name;
    int key;
    Bytes plain, shift, ctrl, alt;
};

TEST_F(Keyboard, SpecialKeysGiveTheBiosCodesWithEveryModifier) {
    const std::vector<Row> table = {
        {"Enter", key_enter, ch(13), ch(13), ch(10), ex(28)},
        {"Esc", key_escape, ch(27), ch(27), ch(27), ex(1)},
        {"Tab", key_tab, ch(9), ex(15), ex(148), ex(165)},
        {"Backspace", key_backspace, ch(8), ch(8), ch(127), ex(14)},
        {"Up", key_up, ex(72), ex(72), ex(141), ex(152)},
        {"Down", key_down, ex(80), ex(80), ex(145), ex(160)},
        {"Left", key_left, ex(75), ex(75), ex(115), ex(155)},
        {"Right", key_right, ex(77), ex(77), ex(116), ex(157)},
        {"Home", key_home, ex(71), ex(71), ex(119), ex(151)},
        {"End", key_end, ex(79), ex(79), ex(117), ex(159)},
        {"PgUp", key_page_up, ex(73), ex(73), ex(132), ex(153)},
        {"PgDn", key_page_down, ex(81), ex(81), ex(118), ex(161)},
        {"Ins", key_insert, ex(82), ex(82), ex(146), ex(162)},
        {"Del", key_delete, ex(83), ex(83), ex(147), ex(163)},
        {"F11", key_f11, ex(133), ex(135), ex(137), ex(139)},
        {"F12", key_f12, ex(134), ex(136), ex(138), ex(140)},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(press(r.key, 0), r.plain);
        EXPECT_EQ(press(r.key, S), r.shift);
        EXPECT_EQ(press(r.key, C), r.ctrl);
        EXPECT_EQ(press(r.key, A), r.alt);
    }
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE("F" + std::to_string(i + 1));
        EXPECT_EQ(press(key_f1 + i, 0), ex(59 + i));
        EXPECT_EQ(press(key_f1 + i, S), ex(84 + i));
        EXPECT_EQ(press(key_f1 + i, C), ex(94 + i));
        EXPECT_EQ(press(key_f1 + i, A), ex(104 + i));
    }
}

TEST_F(Keyboard, AltWinsOverCtrlAndCtrlOverShift) {
    EXPECT_EQ(press(key_f1, C | A), ex(104));
    EXPECT_EQ(press(key_up, S | C), ex(141));
    EXPECT_EQ(press(key_delete, S | C | A), ex(163));
    EXPECT_EQ(press('x', S | C), ch(24));
    EXPECT_EQ(press('x', C | A), ex(45));
}

TEST_F(Keyboard, CharacterKeysWithCtrlAndAlt) {
    // Ctrl+letter is 1..26, Alt+letter the letter key's scan code.
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    const int scans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                           49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    for (int i = 0; i < 26; ++i) {
        SCOPED_TRACE(std::string(1, letters[i]));
        EXPECT_EQ(press(letters[i], C), ch(i + 1));
        EXPECT_EQ(press(letters[i], A), ex(scans[i]));
        EXPECT_EQ(press(letters[i], C | S), ch(i + 1));
    }
    // The digit row: Alt gives 120..131, Ctrl only on 2, 6 and -.
    const std::string row = "1234567890-=";
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(std::string(1, row[i]));
        EXPECT_EQ(press(row[i], A), ex(120 + i));
    }
    EXPECT_EQ(press('2', C), ex(3));
    EXPECT_EQ(press('6', C), ch(30));
    EXPECT_EQ(press('-', C), ch(31));
    EXPECT_EQ(press('1', C), nothing);
    EXPECT_EQ(press('=', C), nothing);
    // Punctuation keys.
    EXPECT_EQ(press('[', C), ch(27));
    EXPECT_EQ(press('\\', C), ch(28));
    EXPECT_EQ(press(']', C), ch(29));
    EXPECT_EQ(press(';', C), nothing);
    EXPECT_EQ(press('[', A), ex(26));
    EXPECT_EQ(press(';', A), ex(39));
    EXPECT_EQ(press('/', A), ex(53));
    EXPECT_EQ(press(' ', C), ch(32));
    EXPECT_EQ(press(' ', A), ch(32));
    // Keypad * and + reported by their character.
    EXPECT_EQ(press('*', C), ex(150));
    EXPECT_EQ(press('+', A), ex(78));
}

TEST_F(Keyboard, PlainAndShiftedCharactersComeOnlyAsText) {
    EXPECT_EQ(press('a', 0), nothing);
    EXPECT_EQ(press('a', S), nothing);
    EXPECT_EQ(press(' ', 0), nothing);
    // The translation itself knows them (scripts use it).
    EXPECT_EQ(rt::bios_key('a', 0), 'a');
    EXPECT_EQ(rt::bios_key('a', S), 'A');
    EXPECT_EQ(rt::bios_key('1', S), '!');
    EXPECT_EQ(rt::bios_key('A', 0), 'A');
    EXPECT_EQ(rt::bios_key('!', A), 0x100 | 120); // Alt+Shift+1
}

TEST_F(Keyboard, TypedTextBecomesCodePage437) {
    input_text("äöüßÄÖÜ");
    EXPECT_EQ(drain(), (Bytes{132, 148, 129, 225, 142, 153, 154}));
    // Characters code page 437 lacks are dropped; control characters are no text.
    input_text("a€b\tc\x01");
    EXPECT_EQ(drain(), (Bytes{'a', 'b', 'c'}));
    // A byte of 128..255 reads as its unsigned value.
    input_text("é");
    EXPECT_EQ(drain(), ch(130));
}

TEST_F(Keyboard, TheBufferHoldsFifteenKeys) {
    for (int i = 0; i < 20; ++i) input_key(key_up, 0);
    const Bytes got = drain();
    EXPECT_EQ(got.size(), 30u); // 15 extended keys of two bytes
    input_text("abcdefghijklmnopqrst");
    EXPECT_EQ(drain().size(), 15u);
}

TEST_F(Keyboard, NoKeyMeansNotReady) {
    EXPECT_FALSE(char_ready());
    input_key(key_f1, 0);
    EXPECT_TRUE(char_ready());
    EXPECT_EQ(rt::key_bytes_pending(), 2);
    EXPECT_EQ(read_char(), 0);
    EXPECT_TRUE(char_ready());
    EXPECT_EQ(read_char(), 59);
    EXPECT_FALSE(char_ready());
}

TEST_F(Keyboard, QuitRequestIsThrownOnceByTheNextInputPoll) {
    input_text("x");
    input_quit();
    EXPECT_TRUE(quit_pending());
    // The clock is no input poll.
    int16 h, m, s, hh;
    EXPECT_NO_THROW(get_time(h, m, s, hh));
    EXPECT_THROW(char_ready(), QuitRequest);
    EXPECT_NO_THROW(char_ready());
    int16 b, x, y;
    EXPECT_NO_THROW(mouse_status(b, x, y));
    // The key typed before is still there; afterwards the console reports Esc so that the
    // shutdown does not wait for a user who has gone.
    EXPECT_EQ(read_char(), 'x');
    EXPECT_TRUE(char_ready());
    EXPECT_EQ(read_char(), 27);
    EXPECT_TRUE(quit_pending());
}

TEST_F(Keyboard, QuitRequestReachesAMousePollFirst) {
    input_quit();
    int16 b, c, x, y;
    EXPECT_THROW(mouse_press_info(mouse_left, b, c, x, y), QuitRequest);
    EXPECT_NO_THROW(char_ready());
}

TEST_F(Keyboard, ReadCharThrowsWhenTheQuitComesWhileWaiting) {
    input_quit();
    EXPECT_THROW(read_char(), QuitRequest);
}

} // namespace
