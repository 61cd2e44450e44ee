// The DOS console: "character ready" and "read without echo" over a byte queue that the backend's
// keys and text (and the script runner) fill exactly as a PC BIOS of a standard (101-key)
// keyboard fills its buffer: an extended key arrives as 0 followed by its scan code.
//
// The BIOS translation (INT 16h, enhanced keyboard) chooses one of four values per key: Alt
// before Ctrl before Shift. Grey cursor keys give their scan code behind a 0 (the BIOS puts E0
// there; the console hands 0 to the program, as every program written for DOS expects).
#include <array>
#include <cstring>
#include <deque>
#include <string>

#include "common/cp437.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/runtime.h"

namespace plat {

namespace {

constexpr int none = -1;
constexpr int ext(int scan) {
    return 0x100 | scan;
}

struct Codes {
    int normal, shift, ctrl, alt;
};

// The keys of the main block that carry a character, by their unshifted character (US layout),
// with the scan code the Alt combinations report.
struct CharKey {
    char ch;
    char shifted;
    int ctrl; // none, a control character, or ext() for Ctrl+2
    int alt;
};

constexpr CharKey char_keys[] = {
    {'1', '!', none, ext(0x78)},  {'2', '@', ext(0x03), ext(0x79)}, {'3', '#', none, ext(0x7A)},
    {'4', '$', none, ext(0x7B)},  {'5', '%', none, ext(0x7C)},      {'6', '^', 0x1E, ext(0x7D)},
    {'7', '&', none, ext(0x7E)},  {'8', '*', none, ext(0x7F)},      {'9', '(', none, ext(0x80)},
    {'0', ')', none, ext(0x81)},  {'-', '_', 0x1F, ext(0x82)},      {'=', '+', none, ext(0x83)},
    {'q', 'Q', 0x11, ext(0x10)},  {'w', 'W', 0x17, ext(0x11)},      {'e', 'E', 0x05, ext(0x12)},
    {'r', 'R', 0x12, ext(0x13)},  {'t', 'T', 0x14, ext(0x14)},      {'y', 'Y', 0x19, ext(0x15)},
    {'u', 'U', 0x15, ext(0x16)},  {'i', 'I', 0x09, ext(0x17)},      {'o', 'O', 0x0F, ext(0x18)},
    {'p', 'P', 0x10, ext(0x19)},  {'[', '{', 0x1B, ext(0x1A)},      {']', '}', 0x1D, ext(0x1B)},
    {'a', 'A', 0x01, ext(0x1E)},  {'s', 'S', 0x13, ext(0x1F)},      {'d', 'D', 0x04, ext(0x20)},
    {'f', 'F', 0x06, ext(0x21)},  {'g', 'G', 0x07, ext(0x22)},      {'h', 'H', 0x08, ext(0x23)},
    {'j', 'J', 0x0A, ext(0x24)},  {'k', 'K', 0x0B, ext(0x25)},      {'l', 'L', 0x0C, ext(0x26)},
    {';', ':', none, ext(0x27)},  {'\'', '"', none, ext(0x28)},     {'`', '~', none, ext(0x29)},
    {'\\', '|', 0x1C, ext(0x2B)}, {'z', 'Z', 0x1A, ext(0x2C)},      {'x', 'X', 0x18, ext(0x2D)},
    {'c', 'C', 0x03, ext(0x2E)},  {'v', 'V', 0x16, ext(0x2F)},      {'b', 'B', 0x02, ext(0x30)},
    {'n', 'N', 0x0E, ext(0x31)},  {'m', 'M', 0x0D, ext(0x32)},      {',', '<', none, ext(0x33)},
    {'.', '>', none, ext(0x34)},  {'/', '?', none, ext(0x35)},      {' ', ' ', ' ', ' '},
};

// Keypad keys that the window reports by their character (they have no unshifted main-block key
// on the US layout): grey *, + (the keypad's - and / share their character with the main
// block, whose codes win).
constexpr CharKey keypad_keys[] = {
    {'*', '*', ext(0x96), ext(0x37)},
    {'+', '+', ext(0x90), ext(0x4E)},
};

const CharKey* find_char_key(int ch, bool& shifted) {
    shifted = false;
    for (const auto& k : char_keys)
        if (k.ch == ch) return &k;
    for (const auto& k : keypad_keys)
        if (k.ch == ch) return &k;
    // A shifted character stands for its key with Shift (scripts name keys so: "Alt+!").
    shifted = true;
    for (const auto& k : char_keys)
        if (k.shifted == ch) return &k;
    return nullptr;
}

Codes special_codes(int key) {
    switch (key) {
    case key_enter: return {0x0D, 0x0D, 0x0A, ext(0x1C)};
    case key_escape: return {0x1B, 0x1B, 0x1B, ext(0x01)};
    case key_tab: return {0x09, ext(0x0F), ext(0x94), ext(0xA5)};
    case key_backspace: return {0x08, 0x08, 0x7F, ext(0x0E)};
    case key_up: return {ext(0x48), ext(0x48), ext(0x8D), ext(0x98)};
    case key_down: return {ext(0x50), ext(0x50), ext(0x91), ext(0xA0)};
    case key_left: return {ext(0x4B), ext(0x4B), ext(0x73), ext(0x9B)};
    case key_right: return {ext(0x4D), ext(0x4D), ext(0x74), ext(0x9D)};
    case key_home: return {ext(0x47), ext(0x47), ext(0x77), ext(0x97)};
    case key_end: return {ext(0x4F), ext(0x4F), ext(0x75), ext(0x9F)};
    case key_page_up: return {ext(0x49), ext(0x49), ext(0x84), ext(0x99)};
    case key_page_down: return {ext(0x51), ext(0x51), ext(0x76), ext(0xA1)};
    case key_insert: return {ext(0x52), ext(0x52), ext(0x92), ext(0xA2)};
    case key_delete: return {ext(0x53), ext(0x53), ext(0x93), ext(0xA3)};
    case key_f11: return {ext(0x85), ext(0x87), ext(0x89), ext(0x8B)};
    case key_f12: return {ext(0x86), ext(0x88), ext(0x8A), ext(0x8C)};
    default: break;
    }
    if (key >= key_f1 && key <= key_f10) {
        const int i = key - key_f1;
        return {ext(0x3B + i), ext(0x54 + i), ext(0x5E + i), ext(0x68 + i)};
    }
    return {none, none, none, none};
}

int pick(const Codes& c, int modifiers) {
    if (modifiers & mod_alt) return c.alt;
    if (modifiers & mod_ctrl) return c.ctrl;
    if (modifiers & mod_shift) return c.shift;
    return c.normal;
}

// The console's queue: keys as the BIOS buffer holds them, each one or two bytes.
struct Key {
    std::array<uint8, 2> bytes{};
    int count = 0; // bytes left: 1 or 2
    int next = 0;  // index of the next byte
};
constexpr std::size_t buffer_keys = 15;
std::deque<Key> queue;
int pending_bytes = 0;

} // namespace

namespace rt {

int bios_key(int host_key, int modifiers) {
    if (host_key >= 'A' && host_key <= 'Z') {
        host_key += 'a' - 'A';
        modifiers |= mod_shift;
    }
    if (host_key >= 32 && host_key <= 126) {
        bool shifted = false;
        const CharKey* k = find_char_key(host_key, shifted);
        if (!k) return none;
        if (shifted) modifiers |= mod_shift;
        return pick({static_cast<unsigned char>(k->ch), static_cast<unsigned char>(k->shifted),
                     k->ctrl, k->alt},
                    modifiers);
    }
    return pick(special_codes(host_key), modifiers);
}

void push_key(int value) {
    if (value < 0 || value > 0x1FF) return;
    if (queue.size() >= buffer_keys) return; // the BIOS buffer is full: the key is lost
    Key k;
    if (value & 0x100) {
        k.bytes = {0, static_cast<uint8>(value & 0xFF)};
        k.count = 2;
    } else {
        k.bytes = {static_cast<uint8>(value), 0};
        k.count = 1;
    }
    pending_bytes += k.count;
    queue.push_back(k);
    note_input();
}

int key_bytes_pending() {
    return pending_bytes;
}

void keyboard_reset() {
    queue.clear();
    pending_bytes = 0;
}

} // namespace rt

void input_key(int host_key, int modifiers) {
    // Plain and shifted characters come as text, which follows the host's keyboard layout; a
    // printable key is a key only with Ctrl or Alt.
    if (host_key >= 32 && host_key <= 126 && !(modifiers & (mod_ctrl | mod_alt))) return;
    const int value = rt::bios_key(host_key, modifiers);
    if (value >= 0) rt::push_key(value);
}

void input_text(const char* utf8) {
    if (!utf8) return;
    // Typed text carries no control characters (those are keys); NUL would read as the start of
    // an extended key.
    std::string clean;
    for (const char* p = utf8; *p; ++p) {
        const auto b = static_cast<unsigned char>(*p);
        if (b >= 0x20 && b != 0x7F) clean.push_back(*p);
    }
    for (const char c : cp437::from_utf8(clean)) {
        const auto code = static_cast<unsigned char>(c);
        if (code != 0) rt::push_key(code);
    }
}

bool char_ready() {
    rt::idle_point(rt::Poll::key_ready, pending_bytes > 0);
    return pending_bytes > 0 || rt::quit_flood();
}

uint8 read_char() {
    for (;;) {
        rt::idle_point(rt::Poll::key_read, pending_bytes > 0);
        if (pending_bytes > 0) {
            Key& k = queue.front();
            const uint8 b = k.bytes[static_cast<std::size_t>(k.next++)];
            --pending_bytes;
            if (--k.count == 0) queue.pop_front();
            return b;
        }
        if (rt::quit_flood()) return 27;
    }
}

} // namespace plat
