// Changing the icon of the marked files (CHGICON), its notes rule and its change note.
#include "geos/chgicon.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/icon_id.h"
#include "common/picture.h"
#include "geos/geosfile.h"
#include "ui/statline.h"
#include "lists/lists.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "ui/boxes.h"
#include "ui/helpfile.h"
#include "ui/picture.h"
#include "ui/savedarea.h"
#include "ui/toolkit.h"

namespace {

namespace files = plat::files;

bool all_nul(const char* p, int n) {
    return std::all_of(p, p + n, [](char c) { return c == '\0'; });
}

// The icon as the change note shows it: a blank and the four characters, or "<NUL>".
std::string note_token(const IconId& icon) {
    if (all_nul(icon.token, 4)) return "<NUL>";
    return " " + std::string(icon.token, 4);
}

// The manufacturer filling the five places the change note keeps for it.
std::string note_number(int16 value) {
    std::string text = left_number(value);
    text.resize(5, ' ');
    return text;
}

// Right-aligned in 5 columns.
std::string right_number(int32 value) {
    char text[16];
    std::snprintf(text, sizeof text, "%5d", static_cast<int>(value));
    return text;
}

std::string folder_path(const FileEntry& f) {
    Text<128> folder = f.folder;
    folder.nul_to_blank();
    std::string path(folder.trim());
    if (path.empty() || path.back() != '\\') path += '\\';
    Text<12> name = f.dos_name;
    name.nul_to_blank();
    path += name.trim();
    return path;
}

// ---------------------------------------------------------------------------- progress window

struct Progress {
    bool open = false;
    int16 top = 0, bottom = 0, left = 0, right = 0, offset = 0, width = 0;
    SavedArea under; // the pixels under the window
    // The paths not drawn yet (at most a window's rows of them) and when the rows were drawn
    // last: the window shows the paths of the files changed at most at the frame rate, scrolled
    // by as many rows as came in meanwhile, and all of them before the result is shown.
    std::vector<std::string> pending;
    std::chrono::steady_clock::time_point drawn_at{};
};

void open_progress(Progress& p, const IconId& icon) {
    p.left = static_cast<int16>(scr.work_first_column + 1);
    p.right = static_cast<int16>(scr.work_last_column - 1);
    const int room = scr.work_last_row - scr.work_first_row + 1;
    const int height = std::min(1 + std::max<int>(nums.selected_count, 1), room);
    p.top = static_cast<int16>(scr.work_first_row + (room - height) / 2);
    p.bottom = static_cast<int16>(p.top + height - 1);
    p.offset = static_cast<int16>(scr.menu_border_offset + scr.menu_text_highlight_offset +
                                  scr.menu_text_highlight_width);
    p.width = scr.menu_border_width;

    // The pixels under the window come back when it goes; without memory for them the window
    // is erased instead.
    int16 status = 0;
    save_area(p.top, p.bottom, p.left, p.right, static_cast<int16>(p.offset + p.width), p.under,
              status);
    DRW_BOX(p.top, p.bottom, p.left, p.right, p.offset, p.width);

    std::string title = in_german() ? "\x8E"
                                      "ndere jetzt"
                                    : "Changing";
    title += right_number(nums.selected_count);
    title += ' ';
    title += in_german() ? "Datei(en) auf Icon:" : "selected file(s) to Icon:";
    title += " \"" + icon_id_text(icon) + '"';
    const int w = p.right - p.left + 1;
    if (static_cast<int>(title.size()) > w) title.resize(static_cast<std::size_t>(w));
    PUTTEXT(p.top, static_cast<int16>(p.left + (w - static_cast<int>(title.size())) / 2),
            scr.text_highlight_color, title);
    // The groove under the title.
    MOUSE_HIDE();
    SEPLINE(p.top, p.left, p.right, p.offset, p.offset, static_cast<int16>(scr.row_height - 2),
            scr.bottom_right_line_color);
    SEPLINE(p.top, p.left, p.right, p.offset, p.offset, static_cast<int16>(scr.row_height - 1),
            scr.top_left_line_color);
    MOUSE_SHOW();
    p.open = true;
}

// Scrolls the rows under the title up by the paths waiting and writes them into the last rows.
void draw_paths(Progress& p) {
    if (!p.open || p.pending.empty()) return;
    const int w = p.right - p.left + 1;
    int16 r1, c1, r2, c2;
    plat::get_text_window(r1, c1, r2, c2);
    MOUSE_HIDE();
    plat::set_text_window(static_cast<int16>(p.top + 1), p.left, p.bottom, p.right);
    plat::scroll_text_window_up(static_cast<int16>(p.pending.size()));
    plat::set_text_window(r1, c1, r2, c2);
    MOUSE_SHOW();
    auto row = static_cast<int16>(p.bottom - static_cast<int>(p.pending.size()) + 1);
    for (const std::string& path : p.pending) {
        std::string shown = path;
        if (static_cast<int>(shown.size()) > w)
            shown =
                "..." + shown.substr(shown.size() - static_cast<std::size_t>(std::max(w - 3, 0)));
        PUTTEXT(row++, p.left, scr.text_foreground_color,
                shown.substr(0, static_cast<std::size_t>(w)));
    }
    p.pending.clear();
    p.drawn_at = std::chrono::steady_clock::now();
}

// The path of a file just changed goes into the last row of the window, the rows above
// scrolling up; drawn when a frame is due.
void show_path(Progress& p, const std::string& path) {
    if (!p.open || p.bottom <= p.top) return;
    const auto rows = static_cast<std::size_t>(p.bottom - p.top);
    if (p.pending.size() == rows) p.pending.erase(p.pending.begin());
    p.pending.push_back(path);
    constexpr auto frame = std::chrono::microseconds(16667);
    if (std::chrono::steady_clock::now() - p.drawn_at >= frame) draw_paths(p);
}

void close_progress(Progress& p) {
    if (!p.open) return;
    restore_area(p.under, true);
    p.open = false;
}

// ---------------------------------------------------------------------------- messages

// "Error  6416 during open: not found." under the path (its last 75 characters).
void report(const std::string& path, int16 code, const char* english, const char* deutsch) {
    Text<132> lines[2];
    lines[0] = path.size() > 75 ? path.substr(path.size() - 75) : path;
    std::string line = in_german() ? "Fehler " : "Error ";
    line += right_number(code);
    line += in_german() ? " beim " : " during ";
    line += in_german() ? deutsch : english;
    if (const char* cause = status::cause(code, in_german())) line += std::string(": ") + cause;
    line += '.';
    lines[1] = line;
    const int w = static_cast<int>(std::max(lines[0].trimmed(), lines[1].trimmed()));
    OKBOX(static_cast<int16>(scr.text_rows / 2), static_cast<int16>((scr.text_columns - w) / 2), 2,
          lines, 1);
}

void report_swap(int16 status) {
    char number[16];
    std::snprintf(number, sizeof number, "%6d", static_cast<int>(status));
    Text<132> line[1];
    line[0] = std::string("CHGICON: ") + (in_german() ? "Fehler" : "Error") + number +
              (in_german() ? " in der SwapDatei" : " in SwapFile");
    OKBOX(static_cast<int16>(scr.text_rows / 2),
          static_cast<int16>((scr.text_columns - static_cast<int>(line[0].trimmed())) / 2), 1, line,
          1);
}

// Until a key or a click arrives.
void wait_for_user() {
    for (;;) {
        int16 code = -1, kind = -1;
        GET_EVENT(code, kind);
        if (code >= 0) return;
        if (!ui.left_down && scr.left_releases >= 1) return;
        if (!ui.right_down && scr.right_releases >= 1) return;
        int16 status = 0;
        WAIT_FOR(2, 0, status);
    }
}

// ---------------------------------------------------------------------------- one file

// The picture of the icon about to be written, in a frame centred above the question box, with
// the pixels under it kept in `area` to be put back. Left out when the icon has no picture, when
// the room above the box (below an open pull-down) is too small, or without memory to save.
void show_question_picture(SavedArea& area, const IconId& icon, int16 question_row) {
    const Picture* picture = find_picture(icon);
    if (!picture) return;
    const int16 w = picture_place_width, h = picture_place_height;
    const int frame_reach = scr.menu_border_offset + scr.menu_text_highlight_offset +
                            scr.menu_text_highlight_width + scr.menu_border_width;
    const int row = std::max(question_row, scr.work_first_row);
    // Two pixels apart from the question box's frame, and from the pull-down's.
    const int bottom_line = (row - 1) * scr.row_height - frame_reach - 3;
    const int top_line = bottom_line - h - 1;
    const int lowest_taken = ui.pulldown_open
                                 ? menu.pulldown_last_row * scr.row_height + frame_reach
                                 : (scr.work_first_row - 1) * scr.row_height;
    if (top_line - 2 < lowest_taken) return;
    const int16 x = static_cast<int16>((scr.max_x + 1) / 2 - w / 2);
    area.x1 = static_cast<int16>(x - 1);
    area.y1 = static_cast<int16>(top_line);
    area.x2 = static_cast<int16>(x + w);
    area.y2 = static_cast<int16>(bottom_line);
    int16 status = 0;
    area.image = plat::alloc_image(plat::image_size(area.x1, area.y1, area.x2, area.y2), status);
    if (!area.image) return; // no memory: the question goes without the picture
    MOUSE_HIDE();
    plat::get_image(area.x1, area.y1, area.x2, area.y2, area.image.data());
    MOUSE_SHOW();
    DRW_PICT(x, static_cast<int16>(top_line + 1), w, h, picture, PictureFrame::full);
}

} // namespace

ChangeStep change_file(std::string_view path, const IconId& icon, const char* note_template,
                       int16 year, bool write, HeaderChange& change, int16& code,
                       const std::function<void()>& opened, const FileIdentity* expected) {
    change = HeaderChange();
    files::File f;
    code = files::open_existing(f, path, geos_header::size, files::read_write);
    if (code != 0) {
        files::close(f);
        return ChangeStep::open_failed;
    }
    if (expected && f.host_path != expected->host_path) {
        files::close(f);
        code = status::not_found;
        return ChangeStep::other_file;
    }
    if (opened) opened();

    unsigned char original[geos_header::size] = {};
    code = files::read_record(f, 1, original);
    // A file that is no GEOS file (or no longer one, replaced since the list was built) has no
    // header to change, nor has one too short for a header: both are left alone.
    const bool signature = has_geos_signature(original);
    if (code == status::end_of_file || (code == 0 && !signature)) {
        files::close(f);
        code = status::end_of_file;
        return signature ? ChangeStep::cut_short : ChangeStep::not_geos;
    }
    if (code != 0) {
        files::close(f);
        return ChangeStep::read_failed;
    }
    unsigned char header[geos_header::size];
    std::memcpy(header, original, sizeof header);
    set_header_icon(header, icon, note_template, year, change.old_icon);
    change.notes_changed = std::memcmp(header + geos_header::notes, original + geos_header::notes,
                                       geos_header::notes_length) != 0;
    if (!write) {
        files::close(f);
        return ChangeStep::changed;
    }

    code = files::write_record(f, 1, header);
    if (code != 0) {
        // A write that stopped part way must not leave a header that is half old, half new:
        // the bytes as read go back (over the part that was written).
        files::write_record(f, 1, original);
        files::close(f);
        return ChangeStep::write_failed;
    }
    code = files::close(f);
    return code == 0 ? ChangeStep::changed : ChangeStep::write_failed;
}

void set_header_icon(std::span<std::uint8_t, 256> header, const IconId& icon,
                     const char* note_template, int16 year, IconId& old_icon) {
    old_icon = header_token(header);
    set_header_token(header, icon);
    char* notes = reinterpret_cast<char*>(header.data() + geos_header::notes);
    if (CHGNOTES(notes, note_template)) CHGNOTE(note_template, old_icon, icon, year, notes);
}

bool CHGNOTES(const char* notes, const char* note_template) {
    if (all_nul(notes, 22)) return true;
    if (std::memcmp(notes, "@DIRNAME Folder created by", 26) == 0) return true;
    return std::memcmp(notes, note_template, 22) == 0;
}

void CHGNOTE(const char* note_template, const IconId& old_icon, const IconId& new_icon, int16 year,
             char* notes) {
    std::memcpy(notes, note_template, geos_header::notes_length);
    auto put = [&](int at, const std::string& s) {
        std::memcpy(notes + at, s.data(), std::min<std::size_t>(s.size(), 5));
    };
    put(chgicon::old_token, note_token(old_icon));
    put(chgicon::old_manufacturer, note_number(old_icon.manufacturer));
    put(chgicon::new_token, note_token(new_icon));
    put(chgicon::new_manufacturer, note_number(new_icon.manufacturer));
    const int y = ((year % 100) + 100) % 100;
    notes[chgicon::year] = static_cast<char>('0' + y / 10);
    notes[chgicon::year + 1] = static_cast<char>('0' + y % 10);
}

void CHGICON() {
    // The note template, as the text file holds it.
    const Text<384> record = HLPREC(chgicon::template_record);
    char note_template[geos_header::notes_length];
    std::memcpy(note_template, record.c, sizeof note_template);
    const IconId icon = strs.selected_icon;

    // The question.
    std::string question = in_german() ? "\x8E"
                                         "ndere"
                                       : "Change";
    question += right_number(nums.selected_count);
    question += ' ';
    question += in_german() ? "selektierte Datei(en) auf Icon:" : "selected file(s) to Icon:";
    // The ID in its ten columns, blanks and all.
    Text<10> id;
    id.assign(icon_id_text(icon));
    question += " \"" + std::string(id.view()) + "\"?";
    int16 answer = -1;
    const int16 question_row = static_cast<int16>(scr.text_rows / 2);
    SavedArea picture;
    show_question_picture(picture, icon, question_row);
    YNBOX(question_row,
          static_cast<int16>((scr.text_columns - static_cast<int>(question.size())) / 2),
          scr.text_foreground_color, scr.text_background_color, question, 0, answer);
    restore_area(picture, false);
    if (answer != 1 || MENU_HIT() > 0) return;

    int16 year = 0, month = 0, day = 0;
    plat::get_date(year, month, day);

    // The marked entries, one by one.
    Progress progress;
    bool changed = false;
    for (int16 n = 1; n <= nums.file_count; ++n) {
        const Read<FileEntry> got = FileList::read(n);
        if (!got.ok()) {
            close_progress(progress);
            report_swap(got.status);
            return;
        }
        if (!got.entry.selected) continue;
        const std::string path = folder_path(got.entry);
        int16 code = 0;
        HeaderChange change;
        const ChangeStep step =
            change_file(path, icon, note_template, year, true, change, code, [&] {
                if (!progress.open) open_progress(progress, icon);
            });
        if (step != ChangeStep::changed) {
            close_progress(progress);
            if (step == ChangeStep::open_failed)
                report(path, code, "open",
                       "\x94"
                       "ffnen");
            if (step == ChangeStep::write_failed)
                report(path, code, "write", "schreiben");
            else if (step != ChangeStep::open_failed)
                report(path, code, "read", "lesen");
            return;
        }
        changed = true;
        show_path(progress, path);
    }

    // The result.
    if (!changed) {
        close_progress(progress);
        return;
    }
    draw_paths(progress);
    Text<75> done;
    done.assign(HLPREC(chgicon::done_record).sub(1, 75));
    const std::size_t length = done.trimmed();
    std::string line((75 - length) / 2, ' ');
    line.append(done.c, length);
    STATLINE(line);
    BEEP();
    wait_for_user();
    close_progress(progress);
}
