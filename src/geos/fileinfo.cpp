// The file information window (FILEINFO) and its texts.
#include "geos/fileinfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/icon_id.h"
#include "common/le_bytes.h"
#include "common/picture.h"
#include "common/records.h"
#include "geos/findfile.h"
#include "geos/geosfile.h"
#include "lists/lists.h"
#include "lists/toglsel.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "ui/boxes.h"
#include "ui/helpfile.h"
#include "ui/picture.h"
#include "ui/savedarea.h"
#include "ui/toolkit.h"

namespace {

namespace files = plat::files;

// Column offsets from the window's left edge. The left field covers 11 to 33 and the right one 46
// to 70; the wide fields and the DOS name also end at 70. A change to one offset or width has to
// keep the fields of a row apart.
constexpr int16 left_value = 11, right_value = 46, dos_name_value = 59, position_value = 63;
constexpr int16 left_width = 23, right_width = 25, wide_width = 60;
// The last notes line stops short of the entry position on the same row.
constexpr int16 last_notes_width = position_value - left_value - 1;
constexpr int16 help_page = 3;

// The entry shown last (for F5 in the icon list).
int16 last_shown = 1;

// The result is the index into the button ranges in button_at, so 1 and 2 must match the order of
// the languages in those arrays.
int language() {
    return in_german() ? 2 : 1;
}

// An icon ID with the manufacturer in its five columns.
std::string id_columns(const IconId& id, TokenShown shown) {
    std::string text = icon_id_text(id, shown);
    // Keeps the comma and five columns after it, filling up with blanks: "fPIX,255" grows from 8
    // to 10 characters. The fixed length lets other text follow in a steady column.
    text.resize(text.find(',') + 6, ' ');
    return text;
}

// For fixed-length fields that need not end in a NUL: exactly n bytes are taken, and NULs become
// blanks so that the text keeps its length.
std::string shown(const char* p, std::size_t n) {
    std::string s(p, n);
    std::replace(s.begin(), s.end(), '\0', ' ');
    return s;
}

// The time comes before the date here. Both are 16-bit numbers, so the compiler would not notice a
// swap.
std::string date_time(uint16_t time, uint16_t date) {
    int16 hour, minute, second, day, month, year;
    UNPACKDT(time, date, hour, minute, second, day, month, year);
    Text<8> d, t;
    FMT_DT(hour, minute, second, day, month, year, d, t);
    return std::string(d.view()) + " " + std::string(t.view());
}

// ---------------------------------------------------------------------------- the window

struct Window {
    // Text row and column of the upper left corner, counted from 1. Drawing in the window adds its
    // offsets to these two.
    int16 top = 0, c0 = 0;
    SavedArea under; // the pixels under the window
};

void put(const Window& w, int16 row_offset, int16 column_offset, int16 field, std::string text,
         int16 color) {
    // Longer text is cut at the field, but shorter text is not padded. Clearing the old value is
    // left to draw_labels, which must run before the values are put.
    if (text.size() > static_cast<std::size_t>(field)) text.resize(static_cast<std::size_t>(field));
    PUTTEXT(static_cast<int16>(w.top + row_offset), static_cast<int16>(w.c0 + column_offset), color,
            text);
}

std::string label(int16 record) {
    const Text<384> t = HLPREC(record);
    std::string s(t.sub(1, 132));
    // Drops trailing blanks and limits the label to one column less than the window, so that text
    // starting at column offset 1 ends inside it.
    s.resize(std::min<std::size_t>(trim_right(s).size(), fileinfo::width - 1));
    return s;
}

// A groove across the window in the middle of the row.
void groove(const Window& w, int16 row_offset, int16 reach) {
    const int16 row = static_cast<int16>(w.top + row_offset);
    const int16 dy = static_cast<int16>(scr.row_height / 2);
    // The pointer is hidden while both lines are drawn, and each hide needs its matching show. The
    // lines lie one pixel row apart in the two border colours, which makes the groove.
    MOUSE_HIDE();
    SEPLINE(row, w.c0, static_cast<int16>(w.c0 + fileinfo::width - 1), reach, reach, dy,
            scr.bottom_right_line_color);
    SEPLINE(row, w.c0, static_cast<int16>(w.c0 + fileinfo::width - 1), reach, reach,
            static_cast<int16>(dy + 1), scr.top_left_line_color);
    MOUSE_SHOW();
}

void open_window(Window& w, int16 top, bool& saved) {
    w.top = top;
    w.c0 = static_cast<int16>((scr.text_columns - fileinfo::width) / 2);
    const int16 offset = static_cast<int16>(
        scr.menu_border_offset + scr.menu_text_highlight_offset + scr.menu_text_highlight_width);
    const int16 bottom = static_cast<int16>(top + fileinfo::height - 1);
    const int16 right = static_cast<int16>(w.c0 + fileinfo::width - 1);
    int16 status = 0;
    // The saved margin is the frame's offset plus its border width, so that the frame drawn by
    // DRW_BOX outside the text cells can be removed with the window. The save must come before the
    // box is drawn.
    save_area(top, bottom, w.c0, right, static_cast<int16>(offset + scr.menu_border_width), w.under,
              status);
    // Whether an image exists decides this, not the status. Without one, closing cannot bring the
    // old pixels back, and LISTINFO asks its caller to draw again.
    saved = static_cast<bool>(w.under.image);
    DRW_BOX(top, bottom, w.c0, right, offset, scr.menu_border_width);

    const std::string title = in_german() ? "DATEI-INFO" : "FILE INFO";
    PUTTEXT(top, static_cast<int16>(w.c0 + (fileinfo::width - static_cast<int>(title.size())) / 2),
            scr.emphasis_color, title);
    groove(w, 1, offset);
    PUTTEXT(static_cast<int16>(top + 2), static_cast<int16>(w.c0 + 1), scr.text_foreground_color,
            label(75));
    groove(w, 3, offset);
}

// The label rows, blank where the values stand: drawn again for every entry, so that nothing
// of the previous entry stays.
void draw_labels(const Window& w) {
    // Help records for the rows at offsets 4 to 12. A 0 gives a blank row, used for the second and
    // third line of the notes.
    const int16 labels[9] = {76, 115, 77, 78, 79, 80, 81, 0, 0};
    for (int k = 0; k < 9; ++k) {
        std::string text = labels[k] > 0 ? label(labels[k]) : "";
        text.resize(fileinfo::width - 2, ' ');
        PUTTEXT(static_cast<int16>(w.top + 4 + k), static_cast<int16>(w.c0 + 1), scr.message_color,
                text);
    }
}

void close_window(Window& w) {
    restore_area(w.under, true);
}

// "Error  6416 opening file:" and the second line.
void report(int16 code, bool opening, std::string second) {
    char number[16];
    // The number takes six columns right after the word, so code 5 gives "Error     5" and the
    // text that follows stays in place.
    std::snprintf(number, sizeof number, "%6d", static_cast<int>(code));
    Text<132> lines[2];
    std::string first = in_german() ? "Fehler" : "Error";
    first += number;
    first += ' ';
    // The German literal is split after \x94 because a hex escape swallows all hex digits behind
    // it, and the letters "ff" would count as such.
    if (opening)
        first += in_german() ? "beim Datei \x94"
                               "ffnen:"
                             : "opening file:";
    else
        first += in_german() ? "beim Datei lesen:" : "reading file:";
    lines[0] = first;
    lines[1] = second;
    // Both lines are centred as one block by the longer of the two.
    const int w = static_cast<int>(std::max(lines[0].trimmed(), lines[1].trimmed()));
    OKBOX(static_cast<int16>(scr.text_rows / 2), static_cast<int16>((scr.text_columns - w) / 2), 2,
          lines, 1);
}

// Reads list record n and its file's header and shows them; false (after the message) when
// the file cannot be read, which closes the window.
// The picture of the token, when the icons of the current icon list have pictures and the screen
// has room: between the two grooves around the button line, under the title, with lines at its
// sides; an icon without a picture leaves the place empty.
void show_picture(const Window& w, const IconId& id) {
    if (icon_pictures.by_id.empty()) return;
    // The pixel rows between the grooves at offsets 1 and 3: from just below the first one's lower
    // line to just above the second one's upper line. With a row height of 16 and the window at
    // row 5 this is 90 to 119, 30 pixel rows.
    const int top = (w.top - 1 + 1) * scr.row_height + scr.row_height / 2 + 2;
    const int bottom = (w.top - 1 + 3) * scr.row_height + scr.row_height / 2 - 1;
    const int16 height = picture_place_height, width = picture_place_width;
    if (bottom - top + 1 < height) return;
    const int16 x = static_cast<int16>(
        ((w.c0 - 1) * scr.column_width + (w.c0 + fileinfo::width - 1) * scr.column_width) / 2 -
        width / 2);
    const int16 y = static_cast<int16>(top + (bottom - top + 1 - height) / 2);
    // Without a picture the cleared place starts one pixel further left and is two wider, so that
    // the side lines of the previous entry's picture go too.
    const Picture* picture = find_picture(id);
    if (picture)
        DRW_PICT(x, y, width, height, picture, PictureFrame::sides);
    else
        DRW_PICT(static_cast<int16>(x - 1), y, static_cast<int16>(width + 2), height, nullptr,
                 PictureFrame::none);
}

// All reading comes before the first drawing, so a failure leaves the previous entry on the
// screen. An unreadable list record returns false without a message box; a failed open or read of
// the file shows one first.
bool show_entry(const Window& w, int16 n) {
    const Read<FileEntry> got = FileList::read(n);
    if (!got.ok()) return false;
    const FileEntry& e = got.entry;
    int16 status = 0;
    Text<128> folder = e.folder;
    folder.nul_to_blank();
    Text<12> dos_name = e.dos_name;
    dos_name.nul_to_blank();
    std::string path(folder.trim());
    // A folder such as "C:\" already ends in a backslash and must not get a second one.
    if (path.empty() || path.back() != '\\') path += '\\';
    path += dos_name.trim();

    // The header: four records of 64 bytes; what lies beyond the end of the file reads as zero.
    unsigned char h[geos_header::size] = {};
    files::File f;
    status = files::open_existing(f, path, 64, files::read_only);
    if (status != 0) {
        files::close(f);
        report(status, true, path.substr(0, 76));
        return false;
    }
    for (int32 r = 1; r <= 4; ++r) {
        // Record r lands at offset (r - 1) * 64, so record 3 fills bytes 128 to 191, and four
        // records fill the header. Reaching the end of the file is no error here, since the zeros
        // of the array stand for the rest.
        status = files::read_record(f, r, h + (r - 1) * 64);
        if (status == status::end_of_file) break;
        if (status != 0) {
            files::close(f);
            report(status, false, shown(e.long_name.c, 32));
            return false;
        }
    }
    files::close(f);

    // Redrawing the labels wipes the old values, so it has to come before the first put.
    draw_labels(w);
    const int16 fg = scr.text_foreground_color;
    // Folder.
    std::string shown_folder(folder.trim());
    // Keeps the end of a long path, the part that tells folders apart: of 70 characters the first
    // 13 give way to "...", which makes 3 + 57 = 60.
    if (shown_folder.size() > 60)
        shown_folder = "..." + shown_folder.substr(shown_folder.size() - 57);
    put(w, 4, left_value, wide_width, shown_folder, fg);
    // Long name and DOS name.
    std::string long_name(e.long_name.c, 32);
    // Control codes become blanks. The cast matters where char is signed: letters from 0x80 up
    // would be negative there and be blanked too.
    for (char& c : long_name)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    put(w, 5, left_value, 32, long_name, fg);
    put(w, 5, dos_name_value, 12, std::string(dos_name.view()), fg);
    // Token and attributes.
    const IconId id = icon_id_at(h, geos_header::token);
    put(w, 6, left_value, left_width, id_columns(id, TokenShown::nul_token_mark), fg);
    show_picture(w, id);
    // The template flag is the top bit of the second flag byte, which is bit 15 of the
    // little-endian word.
    put(w, 6, right_value, right_width,
        INFOATTR(e.attributes, (h[geos_header::file_flags + 1] & 0x80) != 0), fg);
    // Mark and kind.
    put(w, 7, left_value, left_width,
        std::string(e.selected ? mtext.yes_word.trim() : mtext.no_word.trim()),
        e.selected ? scr.mark_color : fg);
    put(w, 7, right_value, right_width,
        INFOKIND(dos_name, reinterpret_cast<const char*>(h + geos_header::creator)), fg);
    // Created, creator and release.
    put(w, 8, left_value, left_width,
        date_time(le::u16(h, geos_header::created_time), le::u16(h, geos_header::created_date)),
        fg);
    const std::string creator =
        id_columns(icon_id_at(h, geos_header::creator), TokenShown::blanks);
    char release[40];
    // Release and protocol numbers, in 15 columns as long as each number fits its places: 2, 1, 1,
    // 0 gives "  2.001   1-000". With the 10 columns of a four-letter creator this fills the field
    // of 25 exactly.
    std::snprintf(release, sizeof release, "%3u.%03u%4u-%03u",
                  static_cast<unsigned>(le::u16(h, geos_header::release)),
                  static_cast<unsigned>(le::u16(h, geos_header::release + 2)),
                  static_cast<unsigned>(le::u16(h, geos_header::release + 4)),
                  static_cast<unsigned>(le::u16(h, geos_header::release + 6)));
    put(w, 8, right_value, right_width, creator + release, fg);
    // DOS date and size.
    put(w, 9, left_value, left_width, date_time(e.dos_time, e.dos_date), fg);
    put(w, 9, right_value, right_width, INFOSIZE(static_cast<uint32_t>(e.size)), fg);
    // Notes and the entry's position.
    std::string notes[3];
    INFONOTE(reinterpret_cast<const char*>(h + geos_header::notes), notes);
    put(w, 10, left_value, wide_width, notes[0], fg);
    put(w, 11, left_value, wide_width, notes[1], fg);
    put(w, 12, left_value, last_notes_width, notes[2], fg);
    char position[24];
    // Entry 5 of 42 shows as "  5/ 42", seven columns wide like the field.
    std::snprintf(position, sizeof position, "%3d/%3d", static_cast<int>(n),
                  static_cast<int>(nums.file_count));
    put(w, 12, position_value, 7, position, scr.emphasis_color);
    return true;
}

bool on_program_name(int16 row, int16 column) {
    // The name starts in column 2 of the top row, so a name of 7 characters answers to columns 2
    // to 8.
    return row == 1 && column >= 2 && column <= static_cast<int>(mtext.program_name.trimmed()) + 1;
}

enum class Button { none, help, back, select, next };

Button button_at(const Window& w, int16 row, int16 column) {
    if (row != w.top + 2) return Button::none;
    const int offset = column - w.c0;
    const int l = language();
    // Both ends of a range belong to the button, and the offsets count from the window's left
    // column.
    auto in = [&](const fileinfo::Range* r) { return offset >= r[l].first && offset <= r[l].last; };
    if (in(fileinfo::help_button)) return Button::help;
    if (in(fileinfo::back_button)) return Button::back;
    if (in(fileinfo::select_button)) return Button::select;
    if (in(fileinfo::next_button)) return Button::next;
    return Button::none;
}

// Hundredths since the given time of day, across midnight.
int32 since(int32 start) {
    // A day has 8,640,000 hundredths. From 8,639,990 to 10 the difference is -8,639,980, and
    // adding a day gives the true 20. This holds for spans shorter than a day.
    int32 d = time_of_day() - start;
    return d < 0 ? d + 8640000 : d;
}

} // namespace

// ---------------------------------------------------------------------------- texts

std::string INFOSIZE(uint32_t size) {
    // The three formats share a width of 11 columns, so sizes line up: 1234567 gives "  1,234,567"
    // and 999 gives eight blanks and the number. From 1,000,000,000 on the text is one column
    // wider.
    const uint32_t millions = size / 1000000, thousands = size / 1000 % 1000, units = size % 1000;
    char text[32];
    if (size > 999999)
        std::snprintf(text, sizeof text, "%3u,%03u,%03u", static_cast<unsigned>(millions),
                      static_cast<unsigned>(thousands), static_cast<unsigned>(units));
    else if (size > 999)
        std::snprintf(text, sizeof text, "    %3u,%03u", static_cast<unsigned>(thousands),
                      static_cast<unsigned>(units));
    else
        std::snprintf(text, sizeof text, "        %3u", static_cast<unsigned>(units));
    return text;
}

void INFONOTE(const char* notes, std::string lines[3]) {
    constexpr int field = geos_header::notes_length, line_width = 60;
    char text[field];
    // A copy is needed because GEOS2PC converts the text in place and the caller's header must
    // stay as read.
    std::memcpy(text, notes, field);
    // A field filled to its last byte has no NUL, so the full length is the starting value.
    int length = field;
    for (int k = 0; k < field; ++k)
        if (text[k] == '\0') {
            length = k;
            break;
        }
    GEOS2PC(text, static_cast<int16>(length));
    // Positions are 1-based: a line runs from `start` to `end`.
    auto last_blank = [&](int from, int to) {
        // Searches backwards, not beyond the field. As positions start at 1, the result 0 can mean
        // that there is no blank.
        for (int p = std::min(to, field); p >= from; --p)
            if (text[p - 1] == ' ') return p;
        return 0;
    };
    int end = 0;
    for (int k = 0; k < 3; ++k) {
        lines[k].clear();
        const int start = end + 1;
        if (start > length) continue;
        if (k == 0 && length <= line_width) {
            end = length;
        } else if (field - end > line_width) {
            // Breaks after the last blank within 60 positions. The blank stays at the end of its
            // line: with the last one at position 55, the line takes 1 to 55 and the next starts
            // at 56.
            const int blank = last_blank(start, start + line_width - 1);
            end = blank > 0 ? blank : start;
        } else {
            // The rest of the field fits one line. The min with length below cuts it back to where
            // the text ends.
            end = field;
        }
        // Bytes after the first NUL are not part of the notes.
        lines[k].assign(text + start - 1,
                        static_cast<std::size_t>(std::min(end, length) - start + 1));
    }
}

std::string INFOATTR(uint8_t attributes, bool template_flag) {
    // The letters replace the blanks behind the dashes, so the text keeps its 12 characters:
    // attributes 0x21, read-only and archive, give "-R-A- - - - ".
    std::string text = "- - - - - - ";
    if (attributes & 0x01) text[1] = 'R';
    if (attributes & 0x20) text[3] = 'A';
    if (attributes & 0x02) text[5] = 'H';
    if (attributes & 0x04) text[7] = 'S';
    if (template_flag) text[9] = 'T';
    return text;
}

std::string INFOKIND(const Text<12>& dos_name, const char* creator) {
    static const struct {
        const char* creator;
        int16 record;
    } kinds[] = {{"DP00", 83}, {"WP00", 84}, {"ADBK", 85},    {"PLNR", 86}, {"Scrp", 87},
                 {"GEOS", 88}, {"TETR", 89}, {"WLCM", 90},    {"hlpv", 91}, {"GCAL", 92},
                 {"GFIL", 93}, {"NTKR", 94}, {"LAUN", 95},    {"BSWF", 96}, {"CARD", 97},
                 {"Vand", 98}, {"Glyf", 98}, {"\0\0\0\0", 99}};
    int16 record = 0;
    // The file name goes before the creator, so a folder descriptor gets its own kind whichever
    // program wrote it.
    if (dos_name.equals("@DIRNAME.000")) {
        record = 82;
    } else {
        // Four bytes are compared, upper and lower case apart. memcmp is needed because the last
        // table entry consists of NULs, where a string comparison would stop at once.
        for (const auto& k : kinds)
            if (std::memcmp(creator, k.creator, 4) == 0) {
                record = k.record;
                break;
            }
    }
    if (record > 0) return std::string(HLPREC(record).sub(1, 20));
    return "    Type = ? \"" + shown(creator, 4) + "\" ";
}

// ---------------------------------------------------------------------------- FILEINFO

void FILEINFO(int16 top, int16& n, int16& redraw, bool& saved) {
    // Both results are set before the early return, so the caller finds defined values for an
    // empty list as well.
    redraw = 0;
    saved = false;
    if (nums.file_count < 1) return;
    if (n < 1 || n > nums.file_count) n = 1;
    Window w;
    open_window(w, top, saved);
    // If the first entry cannot be shown, the loop below is skipped and the window closes at once.
    bool open = show_entry(w, n);

    const KeyTable& k = menu.keys;
    // held_since is the time at which BACK or NEXT was first seen held, or -1 while neither is.
    // last_step is the time of the last repeated step.
    int32 held_since = -1, last_step = 0;
    bool repeated = false;
    // Moves round the list: back from entry 1 leads to the last, forward from the last to 1. An
    // entry that cannot be shown clears `open` and so ends the loop.
    auto step = [&](int delta) {
        if (delta < 0)
            n = static_cast<int16>(n > 1 ? n - 1 : nums.file_count);
        else
            n = static_cast<int16>(n < nums.file_count ? n + 1 : 1);
        open = show_entry(w, n);
    };
    // The entry is shown again to bring its new mark on the screen, and redraw tells the caller
    // that its list no longer matches.
    auto toggle = [&] {
        int16 status = 0;
        TOGLSEL(file_list, n, status);
        redraw = -1;
        open = show_entry(w, n);
    };
    auto help = [&] {
        GY_HELP0(help_page);
        // A menu title chosen during the help closes this window too.
        if (MENU_HIT() > 0) {
            open = false;
            return;
        }
        int16 status = 0;
        WAIT_FOR(20, 0, status);
    };

    while (open) {
        int16 code = -1, kind = -1;
        GET_EVENT(code, kind);
        if (code >= 0 && kind == 1) {
            if (code == k.esc || code == 3) break;
            if (code == k.up)
                step(-1);
            else if (code == k.down)
                step(1);
            else if (code == k.enter)
                toggle();
            else if (code == k.f[1])
                help();
            continue;
        }
        // While the left button is down just the repeat is handled; ordinary clicks act on
        // release, further down.
        if (ui.left_down) {
            // A held BACK or NEXT button repeats after a short pause.
            const Button b = button_at(w, scr.left_row, scr.left_column);
            if (b != Button::back && b != Button::next) {
                // Leaving the button ends the hold, so coming back to it starts the pause anew.
                held_since = -1;
            } else if (held_since < 0) {
                held_since = time_of_day();
            } else if (since(held_since) >= 50 && since(last_step) >= 8) {
                // The first repeat comes after at least 50 hundredths of holding, later ones at
                // least 8 hundredths apart. The pass that first sees the button merely notes the
                // time, so a short click makes no step here.
                step(b == Button::back ? -1 : 1);
                last_step = time_of_day();
                repeated = true;
            }
            continue;
        }
        held_since = -1;
        if (scr.right_releases >= 1) break;
        if (scr.left_releases < 1) continue;
        // Tested before the repeat flag, so a release that counts as a menu hit closes the window
        // even after a repeat.
        if (MENU_HIT() > 0) break;
        if (repeated) {
            // The release that ends a repeat is no click of its own.
            repeated = false;
            continue;
        }
        if (on_program_name(scr.left_row, scr.left_column)) {
            help();
            continue;
        }
        switch (button_at(w, scr.left_row, scr.left_column)) {
        case Button::help: help(); break;
        case Button::back: step(-1); break;
        case Button::next: step(1); break;
        case Button::select: toggle(); break;
        case Button::none: break;
        }
    }
    close_window(w);
    // Kept for a later call from the icon list, whose cursor counts icons and not files.
    last_shown = n;
}

bool LISTINFO(ListKind kind, int16& cursor) {
    if ((kind != file_list && kind != icon_list) || nums.file_count < 1) return false;
    // The file list may have become shorter since last_shown was stored, so the value is brought
    // into range. The clamp needs a count of at least 1, which the test above ensures.
    int16 n = kind == file_list ? cursor : std::clamp<int16>(last_shown, 1, nums.file_count);
    // Centred on the screen, inside the work area.
    int16 top = static_cast<int16>((scr.text_rows - fileinfo::height) / 2 + 1);
    // The lower limit is applied first and the upper one last, so in a work area too small for the
    // window its top row still stays inside.
    top = std::min<int16>(top, static_cast<int16>(scr.work_last_row - fileinfo::height + 1));
    top = std::max<int16>(top, scr.work_first_row);
    int16 redraw = 0;
    bool saved = false;
    FILEINFO(top, n, redraw, saved);
    // The caller has to draw again when a mark changed, when the pixels under the window could not
    // be saved, or, below, when the file cursor moved. The icon list's cursor is left alone.
    bool again = redraw != 0 || !saved;
    if (kind == file_list && n != cursor) {
        cursor = n;
        again = true;
    }
    return again;
}
