// Where the token databases are, and Setup -> "GeoWorks Path".
#include "tokens/geospath.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "common/text_lines.h"
#include "geos/findfile.h"
#include "ui/statline.h"
#include "platform/files.h"
#include "ui/boxes.h"
#include "ui/drives.h"
#include "ui/helpfile.h"
#include "ui/lineinput.h"
#include "ui/toolkit.h"

namespace files = plat::files;

// Text columns count from 1 in put and sub, but from 0 in square brackets. For "C:\GEOWORKS" the
// scan stops at end = 11, the backslash goes to index 11, and PRIVDATA starts at column 13, which
// is end + 1 after the increment. A path such as "C:\" already has its backslash and gets no
// second one.
void LOCALTDB(const Text<128>& geoworks_path, Text<141>& path) {
    path.blank();
    path.put(1, geoworks_path.view());
    // The first blank or NUL ends the path; an empty path leaves the name alone.
    std::size_t end = 0;
    while (end < path.size && path[end] != ' ' && path[end] != '\0') ++end;
    if (end > 0) {
        if (path[end - 1] != '\\') path[end++] = '\\';
        path.put(end + 1, "PRIVDATA\\");
    }
    path.append("TOKEN_DA.000");
}

namespace {

// A line of GEOS.INI as it is compared: upper case, without any blank or NUL.
void normalise(Text<132>& line) {
    // The line is compacted in place. The write index n never overtakes the read index i, so no
    // character is overwritten before it is read; the freed tail is then blanked.
    // "SharedTokenDatabase = d:\tok" becomes "SHAREDTOKENDATABASE=D:\TOK", which lets the caller
    // compare a fixed prefix.
    UPCASE(line);
    std::size_t n = 0;
    for (std::size_t i = 0; i < line.size; ++i)
        if (line[i] != ' ' && line[i] != '\0') line[n++] = line[i];
    for (; n < line.size; ++n) line[n] = ' ';
}

} // namespace

int16 shared_tdb_of(std::span<const std::uint8_t> ini, Text<141>& path) {
    // Blanked first, so a search that reaches the end of the bytes leaves a blank path beside its
    // status.
    path.blank();
    Text<132> line;
    std::string text;
    std::size_t at = 0;
    for (;;) {
        if (!next_text_line(ini, at, text)) return status::end_of_file;
        line.blank();
        line.assign(text);
        if (line.is_blank()) continue;
        normalise(line);
        // Section headers do not matter: the first such line anywhere in the file counts.
        if (line.sub(1, 20) == "SHAREDTOKENDATABASE=") break;
    }
    // The key and its equals sign take 20 columns, so the value starts at column 21.
    path.assign(line.sub(21, line.size));
    // The test for 0 has to come first, since path[n - 1] has no meaning for an empty value. A
    // value that already ends in a backslash keeps just that one.
    const std::size_t n = path.trimmed();
    if (n == 0 || path[n - 1] != '\\') path.append("\\");
    path.append("TOKEN_DA.000");
    return status::ok;
}

void GET_STDB(const Text<128>& geoworks_path, Text<141>& path, int16& status) {
    // Failure is the preset, so the early returns below need not set it; only the search at the
    // end replaces it.
    status = status::end_of_file;
    Text<132> name;
    name.blank();
    name.assign(std::string(geoworks_path.trim()) + "\\GEOS.INI");
    files::File ini;
    if (files::open_existing(ini, name.trim(), 0, files::read_only) != 0) return;
    std::vector<uint8> bytes;
    // The limit bounds the memory a huge file could take. The file is closed before the result is
    // looked at, so neither outcome leaves it open.
    const int16 read = files::read_bytes(ini, geos_ini_limit, bytes);
    files::close(ini);
    if (read != 0) {
        // At this point the path still holds what the caller passed in, so it is cleared here.
        path.blank();
        return;
    }
    status = shared_tdb_of(bytes, path);
}

// ---------------------------------------------------------------------------- GEOS_PTH
namespace {

// Columns 3 to 78 inclusive make the width of 76. The three values must be changed together.
constexpr int16 first_column = 3, last_column = 78, width = 76;
constexpr int16 frame_offset = 4, frame_width = 3;

// The path as the dialog shows it on one row: a long path keeps its drive and its tail.
std::string shown_path(std::string_view path) {
    // The drive (2), the two dots (2) and the last 72 characters add up to 76, the full width of
    // the row.
    if (path.size() > width + 2)
        return std::string(path.substr(0, 2)) + ".." + std::string(path.substr(path.size() - 72));
    return std::string(path.substr(0, width));
}

// True when the folder holds a non-empty PRIVDATA\TOKEN_DA.000.
bool has_token_database(std::string_view test_path) {
    // The entry's size is zero before the search. Success needs all three: a find, a size above
    // zero and exactly this file name.
    bool first = true, done = false;
    DirEntry entry{};
    entry.size = 0;
    FINDFILE(first, done, entry, test_path);
    return !done && entry.size > 0 && entry.name.equals("TOKEN_DA.000");
}

// The length is capped before it is narrowed to int16, so a long text cannot wrap around. On 80
// columns a text of 20 gives 30.
int16 centred(std::size_t length) {
    const int16 n = static_cast<int16>(std::min<std::size_t>(length, 132));
    return static_cast<int16>((scr.text_columns - n) / 2);
}

} // namespace

// The candidate lives in work and the edited row in field; strs.geoworks_path is written only
// after a Yes. Each way out of the loop is a break, so the clean-up at the end always runs.
// Another round starts from the text in field.
void GEOS_PTH(int16& result) {
    result = 0;
    const bool german = in_german();
    // The box takes three rows about the middle. With 30 text rows it covers 14 to 16, and
    // messages open at row 19.
    const int16 top = static_cast<int16>((scr.text_rows - 2) / 2);
    const int16 message_row = static_cast<int16>(top + 2 + 3);

    DRW_BOX(top, static_cast<int16>(top + 2), first_column, last_column, frame_offset, frame_width);
    const Text<384> title_record = HLPREC(73);
    Text<48> title;
    title.assign(title_record.sub(1, 48));
    PUTTEXT(top, static_cast<int16>(first_column + (width - title.trimmed()) / 2),
            scr.text_highlight_color, title.trim());
    PUTTEXT(static_cast<int16>(top + 1), first_column, scr.text_foreground_color,
            shown_path(strs.geoworks_path.trim()));
    const Text<384> hint = HLPREC(13);
    STATLINE(hint.trim());

    Text<128> work = strs.geoworks_path;
    Text<width> field;
    field.assign(work.sub(1, width));
    for (;;) {
        int16 length = width, exit_key = 0;
        int16 typed = static_cast<int16>(field.trimmed());
        int16 mode = std::max<int16>(typed, 2);
        EDITLINE(length, static_cast<int16>(top + 2), first_column, scr.text_foreground_color,
                 exit_key, mode, typed, field);
        // Esc, a right click and a click on a menu title end the dialog.
        if (exit_key == menu.keys.esc) break;
        // Another key that ends the input (Tab, an arrow, a click beside it) offers it again,
        // with what was typed.
        if (exit_key != menu.keys.enter) continue;

        work.blank();
        work.put(1, field.view());
        UPCASE(work);
        const std::size_t n = work.trimmed();
        // One closing backslash is dropped, because the folder below adds its own: "C:\GEOS\" is
        // checked as "C:\GEOS\PRIVDATA\".
        if (n > 0 && work[n - 1] == '\\') work[n - 1] = ' ';
        // An unchanged field ends the dialog without storing. A stored path longer than the 76
        // editable columns is therefore not cut short by merely pressing Enter.
        if (work.sub(1, width) == strs.geoworks_path.sub(1, width)) break;

        const std::string folder = std::string(work.trim()) + "\\PRIVDATA\\";
        if (!has_token_database(folder + "TOKEN_DA.000")) {
            std::string text = german ? "Token_Da nicht in " + folder + " gefunden!"
                                      : "Token_Da not found in " + folder;
            Text<76> line[1];
            line[0].assign(text);
            OKBOX(message_row, centred(line[0].trimmed()), 1, line, 0);
            if (ui.menu_clicked) break;
            // The upper-cased text goes back into the field to be corrected.
            field.assign(work.sub(1, width));
            continue;
        }

        std::string question;
        // The words around the path add 9 characters in English and 10 in German, so 69 is the
        // longest path that stays within 79 columns. A longer one is shown alone.
        if (work.trimmed() <= 69)
            question =
                std::string(german ? "Ist" : "Is") + " \"" + std::string(work.trim()) + "\" OK?";
        else
            question = std::string(work.sub(1, width));
        // -1 stands for no answer and ends the dialog. An answer other than -1 or 1 falls through
        // to another round of editing.
        int16 answer = -1;
        YNBOX(message_row, centred(make_text<132>(question).trimmed()), scr.text_foreground_color,
              scr.text_background_color, question, 0, answer);
        if (ui.menu_clicked || answer == -1) break;
        if (answer == 1) {
            strs.geoworks_path = work;
            result = 1;
            opt.settings_changed = true;
            break;
        }
        field.assign(work.sub(1, width));
    }

    STATLINE(" ");
    FILL_BOX(top, static_cast<int16>(top + 2), first_column, last_column, frame_offset, frame_width,
             scr.text_background_color);
}
