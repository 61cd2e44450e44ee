// The platform the toolkit stands on: the VGA screen, the mouse driver, the DOS console, the
// clock and the image-buffer allocator. This header is the one narrow interface to them; the
// backends (window, headless) and the script runner stay behind it.
//
// All coordinates are screen pixels (0-based) or text rows and columns (1-based, relative to the
// current text window), exactly as the graphics library of the original machine counted them.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "common/status.h"

namespace plat {

// ---------------------------------------------------------------- video modes
enum VideoMode : int16 {
    mode_startup = -1,  // the mode that was active at program start: 80 x 25 text
    mode_text80 = 3,
    mode_vga_640x200 = 14,
    mode_vga_640x480 = 18,
};

enum Adapter : int16 {
    adapter_mda = 1,
    adapter_cga = 2,
    adapter_ega = 4,
    adapter_mcga = 8,
    adapter_vga = 16,
    adapter_olivetti_vga = 128,
};

struct VideoConfig {
    int16 x_pixels, y_pixels;        // 0 in text mode
    int16 text_columns, text_rows;   // 80 x 30 at 640 x 480
    int16 colors;                    // 16
    int16 adapter;                   // Adapter
    int16 mode;                      // VideoMode
};

// Sets a mode; false when the mode cannot be set (then nothing changes).
bool set_video_mode(int16 mode);
VideoConfig get_video_config();

// ---------------------------------------------------------------- colours
// "set" returns the previous value. In text mode a text colour of 16..31 blinks.
int16 set_text_color(int16 color);
int16 get_text_color();
int16 set_color(int16 color);  // drawing colour for lines, rectangles, ellipses
int16 get_color();
// Colour behind cleared areas (palette index); returns the previous one.
int16 set_bk_color(int16 color);

// Palette entry 0..15 to blue * 65536 + green * 256 + red, each level 0..63.
// Returns false when the value is refused (levels above 63, index out of range).
bool remap_palette(int16 index, int32 value);

// ---------------------------------------------------------------- drawing
enum ClearTarget : int16 { clear_all = 0, clear_window = 2 };
void clear_screen(int16 target = clear_all);
void move_to(int16 x, int16 y);
void line_to(int16 x, int16 y);  // inclusive end points; moves the current point
void rectangle(bool fill, int16 x1, int16 y1, int16 x2, int16 y2);
void ellipse_fill(int16 x1, int16 y1, int16 x2, int16 y2);  // inside the bounding box

// ---------------------------------------------------------------- text output
void set_text_position(int16 row, int16 column);
void get_text_position(int16& row, int16& column);
// Writes the bytes (code page 437) from the text position in the text colour, each cell's
// background in palette index 0, and advances the position.
void out_text(std::string_view text);
bool set_wrap(bool on);  // returns the previous state
void set_text_window(int16 row1, int16 column1, int16 row2, int16 column2);
void get_text_window(int16& row1, int16& column1, int16& row2, int16& column2);
// Moves the text window's rows up by `lines` (default one) and clears the rows that come free.
void scroll_text_window_up(int16 lines = 1);

// ---------------------------------------------------------------- images
// Bytes needed to capture the inclusive rectangle: a 4-byte header and one byte per pixel.
int32 image_size(int16 x1, int16 y1, int16 x2, int16 y2);
void get_image(int16 x1, int16 y1, int16 x2, int16 y2, uint8* buffer);
enum PutAction : int16 { put_copy = 3, put_or = 2 };
void put_image(int16 x, int16 y, const uint8* buffer, int16 action);

// An image buffer from the one allocation service. Owned; freed when it goes out of scope.
struct ImageBuffer {
    std::unique_ptr<uint8[]> bytes;
    int32 size = 0;
    uint8* data() { return bytes.get(); }
    const uint8* data() const { return bytes.get(); }
    explicit operator bool() const { return bytes != nullptr; }
};
// Status 0 on success; otherwise a positive code (8: not enough memory) and an empty buffer.
ImageBuffer alloc_image(int32 size, int16& status);

// ---------------------------------------------------------------- DOS console
// A quit request (window closed, SIGINT, SIGTERM, end of a headless script) surfaces as this
// exception at the next input poll, once; it unwinds the running command to main.
struct QuitRequest {};

bool char_ready();  // "character ready"; an idle point
uint8 read_char();  // "read without echo": waits for a byte
bool quit_pending();  // a quit request has been made (delivered or not)

// ---------------------------------------------------------------- mouse driver
enum MouseButton : int16 { mouse_left = 0, mouse_right = 1 };
// Service 0: resets the driver (cursor hidden, counters cleared, cursor centred). Returns -1
// when a driver is installed, with the number of buttons.
int16 mouse_reset(int16& buttons);
void mouse_show();  // service 1: hide counter + 1 (visible at 0)
void mouse_hide();  // service 2: hide counter - 1
// Service 3: button bits (bit 0 left, bit 1 right) and the current position.
void mouse_status(int16& buttons, int16& x, int16& y);
void mouse_set_position(int16 x, int16 y);  // service 4
// Service 5 / 6: the button state bits, the number of presses (releases) of the button since the
// last call, which the call resets, and the position of the last press (release).
void mouse_press_info(int16 button, int16& buttons, int16& count, int16& x, int16& y);
void mouse_release_info(int16 button, int16& buttons, int16& count, int16& x, int16& y);
// True when a press or release of either button is counted and not yet taken by service 5 or
// 6, or a button is down; takes nothing. A mouse poll, as service 3.
bool mouse_event_pending();
void mouse_x_range(int16 min_x, int16 max_x);  // service 7
void mouse_y_range(int16 min_y, int16 max_y);  // service 8

// ---------------------------------------------------------------- clock
// DOS time of day and date; an idle point. Headless runs read a virtual clock.
void get_time(int16& hour, int16& minute, int16& second, int16& hundredths);
void get_date(int16& year, int16& month, int16& day);

// ---------------------------------------------------------------- misc
void bell();  // one short tone
// Marks that the program did something (file access and the like), so the next poll does
// not count as idle. Drawing and input mark it themselves.
void note_activity();

} // namespace plat
