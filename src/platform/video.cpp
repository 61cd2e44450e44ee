// The video services: the VGA picture (640 x 480 or 640 x 200 palette indices with a 16-entry
// palette of 0..63 levels), the 80 x 25 text mode of the closing screen, drawing, text output,
// images and the image-buffer allocator.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>
#include <vector>

#include "common/le_bytes.h"
#include "platform/font.h"
#include "platform/framebuffer.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "platform/video_internal.h"

namespace plat {

namespace {

// Both graphics modes and the text mode are 640 pixels wide, which is 80 columns of 8 pixels;
// enter() uses the same width for the text picture, whose 25 rows of 16 lines make it 400 high.
constexpr int screen_width = 640;
constexpr int text_columns = 80;
constexpr int text_mode_rows = 25;

// The largest image buffer the allocator hands out: far more than the whole screen needs.
constexpr int32 max_image_bytes = 16 * 1024 * 1024;

// One palette entry in the 0..63 levels that remap_palette accepts; update_rgb turns it into the
// 0..255 bytes given out by palette_rgb.
struct Level {
    std::uint8_t r, g, b;
};

// The standard 16-colour EGA/VGA levels.
constexpr std::array<Level, 16> default_palette = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

// A default cell is a grey blank on black, which is what enter() fills the text screen with.
// draw_cell and clear_cells mask the background to 0..7 when they write it.
struct Cell {
    std::uint8_t code = ' ';
    std::uint8_t color = 7; // 0..31; 16..31 blink
    std::uint8_t bk = 0;
};

// The characters inside a captured image, at their positions in it.
struct CapturedGlyph {
    int dx, dy;
    std::uint32_t glyph;
};
// Images travel through the program's own buffers (copied from one to another), so a capture is
// known again by its bytes.
struct Capture {
    std::size_t key;
    std::vector<CapturedGlyph> glyphs;
};
// Hashes the 4 header bytes and the w * h pixel bytes after them, so the buffer must hold at least
// that many. The key depends on content and not on address: a copied image is still recognised,
// while one with changed bytes is put as plain pixels without its characters.
std::size_t image_key(const uint8* buffer, int w, int h) {
    const auto n = 4 + static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    return std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(buffer), n));
}
// Images whose characters are kept: far more than the program ever holds at once.
constexpr std::size_t max_captures = 64;

// The whole screen state, reached through st(). Graphics modes use pixels, drawn and drawn_lines,
// which share the frame's dimensions; text mode uses cells and renders them on demand. Code that
// changes the visible content has to end in changed() or enter(), because the generation number is
// what tells text_pixels that its picture is old.
struct State {
    int16 mode = mode_text80;
    fb::Frame frame{};
    std::vector<std::uint8_t> pixels;                        // graphics modes
    // The text layer of the graphics modes: at the pixel where a character's cell was drawn
    // (its top left corner), the character and its colour (video::drawn_glyph), 0 elsewhere.
    std::vector<std::uint32_t> drawn;
    // Per pixel line: 0 when the line of the text layer holds no character for sure (most lines
    // hold none: characters sit at the top line of their cells), so that scrolls, fills and
    // saved images pass over it.
    std::vector<std::uint8_t> drawn_lines;
    // The text layer's part of the images captured last, the newest last.
    std::vector<Capture> captures;
    std::array<Cell, text_columns * text_mode_rows> cells{}; // text mode
    std::vector<std::uint8_t> text_picture;                  // text mode rendered, see rendered_at
    // Starts at the largest 64-bit value while generation starts at 1, so the first call of
    // text_pixels renders instead of returning an empty picture.
    std::uint64_t rendered_at = ~std::uint64_t{0};
    std::array<Level, 16> palette = default_palette;
    std::uint8_t rgb[16][3]{};
    int16 text_color = 7, color = 15, bk_color = 0;
    int cur_x = 0, cur_y = 0;
    int win_r1 = 1, win_c1 = 1, win_r2 = text_mode_rows, win_c2 = text_columns; // absolute
    int pos_row = 1, pos_col = 1; // relative to the window; pos_col may be one past its edge
    bool wrap = true;
    std::uint64_t generation = 1;
    int alloc_calls = 0;

    // Passes false for notify, so merely creating the state does not count as activity.
    State() { enter(mode_text80, false); }

    bool text() const { return frame.text_mode; }
    int rows() const { return frame.rows; }

    // Scales 0..63 to 0..255, with the added 31 rounding to the nearest value: level 42 gives
    // (10710 + 31) / 63 = 170 and level 63 gives 255. Has to run after each palette change, since
    // readers see rgb and not palette.
    void update_rgb() {
        for (int i = 0; i < 16; ++i) {
            rgb[i][0] = static_cast<std::uint8_t>((palette[i].r * 255 + 31) / 63);
            rgb[i][1] = static_cast<std::uint8_t>((palette[i].g * 255 + 31) / 63);
            rgb[i][2] = static_cast<std::uint8_t>((palette[i].b * 255 + 31) / 63);
        }
    }

    // Sets up a mode as the BIOS and the graphics library leave it: a cleared screen, the
    // default palette and colours, the whole screen as text window.
    void enter(int16 m, bool notify = true) {
        mode = m;
        if (m == mode_text80) {
            frame = {screen_width, 400, true, 8, 16, text_mode_rows, text_columns};
            cells.fill(Cell{});
            text_color = 7;
        } else {
            // Whatever is not 640 x 480 is laid out with 200 lines, so set_video_mode must reject
            // unknown modes first. 480 lines hold 30 rows of 16 and 200 lines hold 25 rows of 8.
            int lines = m == mode_vga_640x480 ? 480 : 200;
            frame = {screen_width,           lines,       false, 8, lines == 480 ? 16 : 8,
                     lines == 480 ? 30 : 25, text_columns};
            pixels.assign(static_cast<std::size_t>(screen_width) * lines, 0);
            drawn.assign(pixels.size(), 0);
            drawn_lines.assign(static_cast<std::size_t>(lines), 0);
            text_color = 15;
        }
        color = 15;
        bk_color = 0;
        cur_x = cur_y = 0;
        win_r1 = win_c1 = 1;
        win_r2 = frame.rows;
        win_c2 = frame.columns;
        pos_row = pos_col = 1;
        wrap = true;
        palette = default_palette;
        update_rgb();
        ++generation;
        if (notify) note_activity();
    }

    // Marks the picture as altered. The drawing functions call it once after their work; the
    // colour setters do not, because a new colour affects later drawing and leaves the present
    // picture alone.
    void changed() {
        ++generation;
        note_activity();
    }

    // Drops points off the screen, which is how line() gets its clipping, and keeps the low four
    // bits of the colour so that each stored value is a valid palette index.
    void put_pixel(int x, int y, int c) {
        if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return;
        pixels[static_cast<std::size_t>(y) * frame.width + x] = static_cast<std::uint8_t>(c & 15);
    }

    // Fills the inclusive rectangle, clipped to the screen.
    void fill(int x1, int y1, int x2, int y2, int c) {
        x1 = std::max(x1, 0), y1 = std::max(y1, 0);
        x2 = std::min(x2, frame.width - 1), y2 = std::min(y2, frame.height - 1);
        if (x1 > x2 || y1 > y2) return;
        for (int y = y1; y <= y2; ++y)
            std::memset(&pixels[static_cast<std::size_t>(y) * frame.width + x1], c & 15,
                        static_cast<std::size_t>(x2 - x1 + 1));
    }

    // Bresenham, both end points included.
    void line(int x1, int y1, int x2, int y2, int c) {
        int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
        int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            put_pixel(x1, y1, c);
            if (x1 == x2 && y1 == y2) break;
            int e2 = 2 * err;
            if (e2 >= dy) err += dy, x1 += sx;
            if (e2 <= dx) err += dx, y1 += sy;
        }
    }

    // Text cells, 1-based absolute row and column.
    void draw_cell(int row, int column, std::uint8_t code) {
        if (row < 1 || row > frame.rows || column < 1 || column > frame.columns) return;
        if (text()) {
            cells[static_cast<std::size_t>(row - 1) * text_columns + column - 1] = {
                code, static_cast<std::uint8_t>(text_color & 31),
                static_cast<std::uint8_t>(bk_color & 7)};
            return;
        }
        const std::uint8_t* g = video::glyph(code, frame.cell_height);
        int fg = text_color & 15;
        int x0 = (column - 1) * frame.cell_width, y0 = (row - 1) * frame.cell_height;
        // Codes 0, 32 and 255 count as blanks: they store 0 in the text layer, which also removes
        // a character recorded at that spot before. The line's flag is left as it is, because
        // other characters may still start on the same line.
        const bool shown = !(code == ' ' || code == 0 || code == 255);
        drawn[static_cast<std::size_t>(y0) * frame.width + x0] =
            shown ? video::drawn_glyph(code, fg) : 0;
        if (shown) drawn_lines[static_cast<std::size_t>(y0)] = 1;
        for (int r = 0; r < frame.cell_height; ++r) {
            std::uint8_t* p = &pixels[static_cast<std::size_t>(y0 + r) * frame.width + x0];
            // The highest bit of a glyph row is the leftmost pixel. Unlit pixels become index 0 in
            // the graphics modes, whatever bk_color is; clear_cells, in contrast, fills with
            // bk_color.
            for (int b = 0; b < 8; ++b) p[b] = (g[r] & (0x80 >> b)) ? fg : 0;
        }
    }

    // Clears the cells of rows r1..r2, columns c1..c2 (absolute) to the background colour.
    void clear_cells(int r1, int c1, int r2, int c2) {
        if (text()) {
            for (int r = r1; r <= r2; ++r)
                for (int c = c1; c <= c2; ++c)
                    cells[static_cast<std::size_t>(r - 1) * text_columns + c - 1] = {
                        ' ', static_cast<std::uint8_t>(text_color & 31),
                        static_cast<std::uint8_t>(bk_color & 7)};
        } else {
            // Cells are 1-based and pixels 0-based with inclusive ends: columns 1..80 of 8 pixels
            // become x = 0..639. The text layer must be cleared over the same rectangle, or erased
            // characters would remain recorded in it.
            fill((c1 - 1) * frame.cell_width, (r1 - 1) * frame.cell_height,
                 c2 * frame.cell_width - 1, r2 * frame.cell_height - 1, bk_color);
            forget_text((c1 - 1) * frame.cell_width, (r1 - 1) * frame.cell_height,
                        c2 * frame.cell_width - 1, r2 * frame.cell_height - 1);
        }
    }

    // The text layer has no characters whose cells start in the rectangle (clipped).
    void forget_text(int x1, int y1, int x2, int y2) {
        x1 = std::max(x1, 0), y1 = std::max(y1, 0);
        x2 = std::min(x2, frame.width - 1), y2 = std::min(y2, frame.height - 1);
        const bool whole = x1 == 0 && x2 == frame.width - 1;
        for (int y = y1; y <= y2; ++y) {
            if (!drawn_lines[static_cast<std::size_t>(y)]) continue;
            std::fill_n(&drawn[static_cast<std::size_t>(y) * frame.width + x1], x2 - x1 + 1, 0u);
            // The flag may drop to 0 just when the full width was cleared; after a partial clear,
            // characters to the left or right may remain, so the line stays marked.
            if (whole) drawn_lines[static_cast<std::size_t>(y)] = 0;
        }
    }

    // Moves the rows of the text window up by `lines` and clears the rows that come free: the
    // same picture as that many scrolls of one row, in one pass.
    void scroll_window(int lines) {
        const int rows = win_r2 - win_r1 + 1;
        if (lines <= 0) return;
        // Clearing is enough when no row survives, and returning here keeps the moves below to
        // rows that lie inside the window.
        if (lines >= rows) {
            clear_cells(win_r1, win_c1, win_r2, win_c2);
            return;
        }
        if (text()) {
            for (int r = win_r1 + lines; r <= win_r2; ++r)
                std::copy_n(&cells[static_cast<std::size_t>(r - 1) * text_columns + win_c1 - 1],
                            win_c2 - win_c1 + 1,
                            &cells[static_cast<std::size_t>(r - 1 - lines) * text_columns +
                                   win_c1 - 1]);
        } else {
            const int x = (win_c1 - 1) * frame.cell_width, shift = lines * frame.cell_height;
            auto n = static_cast<std::size_t>((win_c2 - win_c1 + 1) * frame.cell_width);
            for (int y = (win_r1 - 1) * frame.cell_height; y < (win_r2 - lines) * frame.cell_height;
                 ++y) {
                const std::size_t to = static_cast<std::size_t>(y) * frame.width + x;
                const std::size_t from =
                    to + static_cast<std::size_t>(shift) * static_cast<std::size_t>(frame.width);
                std::memcpy(&pixels[to], &pixels[from], n);
                auto& line_to = drawn_lines[static_cast<std::size_t>(y)];
                const auto line_from = drawn_lines[static_cast<std::size_t>(y + shift)];
                if (!line_to && !line_from) continue; // both parts hold no character
                std::copy_n(&drawn[from], n, &drawn[to]);
                // The flags are combined instead of copied because the window may cover just part
                // of the line: characters outside it stay where they are and still need the flag.
                // A flag set without need costs time, but a missing one would make later clears
                // and scrolls pass over characters.
                line_to = static_cast<std::uint8_t>(line_to | line_from);
            }
        }
        clear_cells(win_r2 - lines + 1, win_c1, win_r2, win_c2);
    }

    // Renders the cells into palette indices once per generation and returns the kept picture
    // until something changes. The blink bit is masked off, so blinking text appears steady. The
    // next render overwrites the returned buffer.
    const std::uint8_t* text_pixels() {
        if (rendered_at == generation) return text_picture.data();
        text_picture.resize(static_cast<std::size_t>(frame.width) * frame.height);
        for (int row = 0; row < text_mode_rows; ++row)
            for (int col = 0; col < text_columns; ++col) {
                const Cell& cell = cells[static_cast<std::size_t>(row) * text_columns + col];
                const std::uint8_t* g = video::glyph(cell.code, 16);
                for (int r = 0; r < 16; ++r) {
                    std::uint8_t* p =
                        &text_picture[static_cast<std::size_t>(row * 16 + r) * frame.width +
                                      col * 8];
                    for (int b = 0; b < 8; ++b)
                        p[b] = (g[r] & (0x80 >> b)) ? (cell.color & 15) : cell.bk;
                }
            }
        rendered_at = generation;
        return text_picture.data();
    }
};

// The single state is built on the first call, already in text mode, so the functions below need
// no separate initialisation.
State& st() {
    static State state;
    return state;
}

} // namespace

// ---------------------------------------------------------------- modes

bool set_video_mode(int16 mode) {
    State& s = st();
    if (mode == mode_startup || mode == mode_text80) {
        s.enter(mode_text80);
        return true;
    }
    if (options.no_vga16) return false;
    if (mode == mode_vga_640x480 && options.video_lines == 200) return false;
    if (mode != mode_vga_640x480 && mode != mode_vga_640x200) return false;
    s.enter(mode);
    return true;
}

// Text mode reports 0 x 0 pixels although its rendered frame is 640 x 400; callers get the text
// size from the column and row fields.
VideoConfig get_video_config() {
    const State& s = st();
    VideoConfig c{};
    c.x_pixels = s.text() ? 0 : static_cast<int16>(s.frame.width);
    c.y_pixels = s.text() ? 0 : static_cast<int16>(s.frame.height);
    c.text_columns = static_cast<int16>(s.frame.columns);
    c.text_rows = static_cast<int16>(s.frame.rows);
    c.colors = 16;
    c.adapter = options.adapter_ega ? adapter_ega : adapter_vga;
    c.mode = s.mode;
    return c;
}

// ---------------------------------------------------------------- colours

int16 set_text_color(int16 color) {
    int16 old = st().text_color;
    st().text_color = color;
    return old;
}
int16 get_text_color() {
    return st().text_color;
}

int16 set_color(int16 color) {
    int16 old = st().color;
    st().color = color;
    return old;
}
int16 get_color() {
    return st().color;
}

int16 set_bk_color(int16 color) {
    int16 old = st().bk_color;
    st().bk_color = color;
    return old;
}

// The value packs red in the low byte, then green, then blue, each 0..63: 0x3F2A15 means red 21,
// green 42, blue 63. An index outside 0..15, a level above 63 or a set bit above the blue byte is
// refused before anything changes. Pixels hold indices, so what is already drawn takes the new
// colour.
bool remap_palette(int16 index, int32 value) {
    if (index < 0 || index > 15 || value < 0) return false;
    int r = value & 0xFF, g = (value >> 8) & 0xFF, b = (value >> 16) & 0xFF;
    if (r > 63 || g > 63 || b > 63 || (value >> 24) != 0) return false;
    State& s = st();
    s.palette[index] = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                        static_cast<std::uint8_t>(b)};
    s.update_rgb();
    s.changed();
    return true;
}

// ---------------------------------------------------------------- drawing

void clear_screen(int16 target) {
    State& s = st();
    if (target == clear_window)
        s.clear_cells(s.win_r1, s.win_c1, s.win_r2, s.win_c2);
    else if (s.text())
        s.clear_cells(1, 1, s.frame.rows, s.frame.columns);
    else {
        s.fill(0, 0, s.frame.width - 1, s.frame.height - 1, s.bk_color);
        s.forget_text(0, 0, s.frame.width - 1, s.frame.height - 1);
    }
    // The position is relative to the text window, so after clearing the whole screen it is the
    // window's top left corner, which need not be the screen's.
    s.pos_row = s.pos_col = 1;
    s.changed();
}

void move_to(int16 x, int16 y) {
    st().cur_x = x;
    st().cur_y = y;
}

// The current point moves to the end given here even in text mode, where nothing is drawn, so
// successive calls draw a connected line. The point itself is not clipped.
void line_to(int16 x, int16 y) {
    State& s = st();
    if (!s.text()) s.line(s.cur_x, s.cur_y, x, y, s.color);
    s.cur_x = x;
    s.cur_y = y;
    s.changed();
}

void rectangle(bool fill, int16 x1, int16 y1, int16 x2, int16 y2) {
    State& s = st();
    if (s.text()) return;
    int ax = std::min(x1, x2), bx = std::max(x1, x2), ay = std::min(y1, y2), by = std::max(y1, y2);
    if (fill) {
        s.fill(ax, ay, bx, by, s.color);
    } else {
        // The outline is four fills one pixel thick, each clipped by itself: an edge that lies off
        // the screen is not drawn, and it is not moved to the screen's border either.
        s.fill(ax, ay, bx, ay, s.color);
        s.fill(ax, by, bx, by, s.color);
        s.fill(ax, ay, ax, by, s.color);
        s.fill(bx, ay, bx, by, s.color);
    }
    s.changed();
}

void ellipse_fill(int16 x1, int16 y1, int16 x2, int16 y2) {
    State& s = st();
    if (s.text()) return;
    // A point is inside when (dx / (A + 1))^2 + (dy / (B + 1))^2 <= 1, with dx and dy its
    // doubled distances from the centre, in exact integers: 128 bits, since a box as wide as
    // the whole int16 range makes the products overflow 64 bits.
    using wide = __int128;
    const int ax = std::min(x1, x2), bx = std::max(x1, x2);
    const int ay = std::min(y1, y2), by = std::max(y1, y2);
    const wide a1 = bx - ax + 1, b1 = by - ay + 1;
    // Multiplying the inequality through by both squared sizes avoids division. In a box of 4 x 4
    // the limit is 256; the top row has dy = -3, leaving 256 - 144 = 112. Its corner needs 9 * 16
    // = 144 and is outside, while the next pixel needs 16 and is inside, so that row fills just
    // its two middle pixels.
    const wide limit = a1 * a1 * b1 * b1;
    for (int y = std::max(ay, 0); y <= std::min(by, s.frame.height - 1); ++y) {
        const wide dy = 2 * y - (ay + by);
        const wide rest = limit - dy * dy * a1 * a1;
        if (rest < 0) continue;
        int first = -1, last = -2;
        for (int x = std::max(ax, 0); x <= std::min(bx, s.frame.width - 1); ++x) {
            const wide dx = 2 * x - (ax + bx);
            if (dx * dx * b1 * b1 <= rest) {
                if (first < 0) first = x;
                last = x;
            } else if (first >= 0) {
                // The inside points of a row are contiguous, so the first outside point after them
                // ends the search.
                break;
            }
        }
        if (first >= 0) s.fill(first, y, last, y, s.color);
    }
    s.changed();
}

// ---------------------------------------------------------------- text output

void set_text_position(int16 row, int16 column) {
    State& s = st();
    s.pos_row = std::clamp<int>(row, 1, s.win_r2 - s.win_r1 + 1);
    s.pos_col = std::clamp<int>(column, 1, s.win_c2 - s.win_c1 + 1);
}

// After a row has been filled the column is one past the window's width, such as 81 in a window of
// 80. Passing that back to set_text_position clamps it to 80.
void get_text_position(int16& row, int16& column) {
    row = static_cast<int16>(st().pos_row);
    column = static_cast<int16>(st().pos_col);
}

// Wrapping waits until a character needs the next row: 80 characters in a window of 80 leave the
// position at column 81, and the 81st moves on. The bottom right cell can therefore be filled
// without a scroll. Each byte is drawn as a glyph, line feeds and other control codes included.
void out_text(std::string_view text) {
    State& s = st();
    const int width = s.win_c2 - s.win_c1 + 1, height = s.win_r2 - s.win_r1 + 1;
    for (char ch : text) {
        if (s.pos_col > width) {
            // With wrapping off, the position stays one past the edge and the rest of the text is
            // dropped until the position is set again.
            if (!s.wrap) continue; // cut at the window's right edge
            s.pos_col = 1;
            if (++s.pos_row > height) {
                s.scroll_window(1);
                s.pos_row = height;
            }
        }
        s.draw_cell(s.win_r1 + s.pos_row - 1, s.win_c1 + s.pos_col - 1,
                    static_cast<std::uint8_t>(ch));
        ++s.pos_col;
    }
    s.changed();
}

bool set_wrap(bool on) {
    bool old = st().wrap;
    st().wrap = on;
    return old;
}

// Corners may come in either order and are clamped to the screen, so the window always has at
// least one cell. The screen content is not touched; the text position returns to the window's
// first cell.
void set_text_window(int16 row1, int16 column1, int16 row2, int16 column2) {
    State& s = st();
    int r1 = std::clamp<int>(row1, 1, s.frame.rows), r2 = std::clamp<int>(row2, 1, s.frame.rows);
    int c1 = std::clamp<int>(column1, 1, s.frame.columns);
    int c2 = std::clamp<int>(column2, 1, s.frame.columns);
    s.win_r1 = std::min(r1, r2), s.win_r2 = std::max(r1, r2);
    s.win_c1 = std::min(c1, c2), s.win_c2 = std::max(c1, c2);
    s.pos_row = s.pos_col = 1;
}

void get_text_window(int16& row1, int16& column1, int16& row2, int16& column2) {
    const State& s = st();
    row1 = static_cast<int16>(s.win_r1), column1 = static_cast<int16>(s.win_c1);
    row2 = static_cast<int16>(s.win_r2), column2 = static_cast<int16>(s.win_c2);
}

// Moves the content and leaves the text position where it is. Zero or negative counts move
// nothing.
void scroll_text_window_up(int16 lines) {
    st().scroll_window(lines);
    st().changed();
}

// ---------------------------------------------------------------- images

int32 image_size(int16 x1, int16 y1, int16 x2, int16 y2) {
    std::int64_t w = std::abs(x2 - x1) + 1, h = std::abs(y2 - y1) + 1;
    return static_cast<int32>(std::min<std::int64_t>(4 + w * h, INT32_MAX));
}

// Writes width and height as 16-bit little-endian numbers, then the pixels row by row. The buffer
// must have the room image_size gives for the same corners. Points off the screen, and all points
// in text mode, are stored as 0 so that the layout stays complete.
void get_image(int16 x1, int16 y1, int16 x2, int16 y2, uint8* buffer) {
    State& s = st();
    int ax = std::min(x1, x2), bx = std::max(x1, x2), ay = std::min(y1, y2), by = std::max(y1, y2);
    int w = bx - ax + 1, h = by - ay + 1;
    // put_image reads the two sizes as signed 16-bit numbers, so anything larger could not be read
    // back. The buffer is left unwritten in that case.
    if (!buffer || w > INT16_MAX || h > INT16_MAX) return;
    const std::span<uint8> size(buffer, 4);
    le::put16(size, 0, static_cast<uint16_t>(w));
    le::put16(size, 2, static_cast<uint16_t>(h));
    uint8* out = buffer + 4;
    for (int y = ay; y <= by; ++y)
        for (int x = ax; x <= bx; ++x) {
            bool on = !s.text() && x >= 0 && y >= 0 && x < s.frame.width && y < s.frame.height;
            *out++ = on ? s.pixels[static_cast<std::size_t>(y) * s.frame.width + x] : 0;
        }
    // The characters go with the image, so that they are there again wherever it is put.
    Capture c{image_key(buffer, w, h), {}};
    if (!s.text())
        for (int y = std::max(ay, 0); y <= std::min(by, s.frame.height - 1); ++y)
            for (int x = std::max(ax, 0);
                 s.drawn_lines[static_cast<std::size_t>(y)] && x <= std::min(bx, s.frame.width - 1);
                 ++x)
                if (const std::uint32_t g = s.drawn[static_cast<std::size_t>(y) * s.frame.width + x])
                    c.glyphs.push_back({x - ax, y - ay, g});
    // Of two captures with identical bytes the later one stands, and it moves to the end of the
    // list. That end is the last to be dropped once max_captures is reached.
    std::erase_if(s.captures, [&](const Capture& k) { return k.key == c.key; });
    if (s.captures.size() >= max_captures) s.captures.erase(s.captures.begin());
    s.captures.push_back(std::move(c));
}

// Accepts buffers laid out as get_image writes them and clips each pixel to the screen. put_copy
// replaces the pixels, while put_or merges the index bits: 5 over 2 gives 7.
void put_image(int16 x, int16 y, const uint8* buffer, int16 action) {
    State& s = st();
    if (!buffer || s.text() || (action != put_copy && action != put_or)) return;
    const std::span<const uint8> size(buffer, 4);
    int w = le::s16(size, 0);
    int h = le::s16(size, 2);
    if (w <= 0 || h <= 0) return;
    const uint8* in = buffer + 4;
    for (int r = 0; r < h; ++r) {
        int py = y + r;
        if (py < 0 || py >= s.frame.height) continue;
        for (int c = 0; c < w; ++c) {
            int px = x + c;
            if (px < 0 || px >= s.frame.width) continue;
            std::uint8_t& p = s.pixels[static_cast<std::size_t>(py) * s.frame.width + px];
            std::uint8_t v = in[static_cast<std::size_t>(r) * w + c] & 15;
            p = action == put_or ? static_cast<std::uint8_t>(p | v) : v;
        }
    }
    // A copy covers what was there, so the characters starting under it are forgotten first. With
    // put_or the old pixels still contribute, and the old characters stay recorded. This has to
    // come before the image's own characters are entered below.
    if (action == put_copy) s.forget_text(x, y, x + w - 1, y + h - 1);
    const std::size_t key = image_key(buffer, w, h);
    for (const Capture& k : s.captures) {
        if (k.key != key) continue;
        for (const CapturedGlyph& g : k.glyphs) {
            const int gx = x + g.dx, gy = y + g.dy;
            // The offsets are checked against the image's size as well as the screen, so a capture
            // that matched by key alone cannot place characters outside this image.
            if (g.dx < w && g.dy < h && gx >= 0 && gy >= 0 && gx < s.frame.width &&
                gy < s.frame.height)
            {
                s.drawn[static_cast<std::size_t>(gy) * s.frame.width + gx] = g.glyph;
                // Without this flag, forget_text and scroll_window would take the line for empty
                // and leave the character behind.
                s.drawn_lines[static_cast<std::size_t>(gy)] = 1;
            }
        }
    }
    s.changed();
}

// status is 8 on failure, with no bytes in the returned buffer, and 0 on success. Each call is
// counted, refused ones too, so options.fail_alloc = 3 makes the third call since the last reset
// fail.
ImageBuffer alloc_image(int32 size, int16& status) {
    ImageBuffer buf;
    int call = ++st().alloc_calls;
    status = 8;
    if ((options.fail_alloc > 0 && call == options.fail_alloc) || size < 0 ||
        size > max_image_bytes)
        return buf;
    // A request for 0 bytes still gets one byte, so that success can be told from failure by the
    // pointer; size stays 0. The memory starts zeroed, and nothrow turns exhaustion into a null
    // pointer, which the next line handles.
    buf.bytes.reset(new (std::nothrow) uint8[size > 0 ? size : 1]());
    if (!buf.bytes) return buf;
    buf.size = size;
    status = 0;
    return buf;
}

// ---------------------------------------------------------------- internal and framebuffer

namespace video {

// Just the low byte of the code counts, which keeps the table index in 0..255. A height other than
// 8 selects the 16-line font.
const std::uint8_t* glyph(int code, int height) {
    code &= 0xFF;
    return height == 8 ? font::glyphs_8x8[code] : font::glyphs_8x16[code];
}

const std::uint32_t* drawn_text() {
    const State& s = st();
    return s.text() ? nullptr : s.drawn.data();
}

// Takes 0-based positions, unlike draw_cell. On false the three outputs keep what the caller put
// in them, and print_final_screen presets them to a blank for that case.
bool text_cell(int row, int column, std::uint8_t& code, std::uint8_t& fg, std::uint8_t& bg) {
    const State& s = st();
    if (!s.text() || row < 0 || column < 0 || row >= text_mode_rows || column >= text_columns)
        return false;
    const Cell& c = s.cells[static_cast<std::size_t>(row) * text_columns + column];
    code = c.code;
    fg = c.color & 15;
    bg = c.bk;
    return true;
}

} // namespace video

namespace fb {

const Frame& frame() {
    return st().frame;
}

// The pointer leads into the state's own storage: graphics drawing shows through it directly,
// whereas text mode needs a new call to render changes. A mode change may move the storage, so
// fetch the pointer again after one.
const std::uint8_t* pixels() {
    State& s = st();
    return s.text() ? s.text_pixels() : s.pixels.data();
}

const std::uint8_t (*palette_rgb())[3] {
    return st().rgb;
}

std::uint64_t generation() {
    return st().generation;
}

// Returns to a cleared text screen and restarts the allocation count, so options.fail_alloc counts
// from the first call again. The generation keeps rising, so an earlier rendered picture is not
// mistaken for the current one.
void reset() {
    State& s = st();
    s.enter(mode_text80);
    s.alloc_calls = 0;
}

} // namespace fb

} // namespace plat
