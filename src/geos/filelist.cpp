// The file list: building, sorting and showing it (SELFILES) and marking all of it (SELOPTS).
#include "geos/filelist.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "common/records.h"
#include "geos/folders.h"
#include "geos/listsources.h"
#include "ui/statline.h"
#include "lists/sortfile.h"
#include "lists/lists.h"
#include "ui/boxes.h"
#include "ui/helpfile.h"
#include "ui/optdlg.h"
#include "ui/savedarea.h"
#include "ui/toolkit.h"

namespace {

// A fixed width of four up to 9999 keeps the text after the number in place while the count grows.
// The leading blanks are allowed for where build centres the line.
std::string right4(int32 value) {
    char text[16];
    std::snprintf(text, sizeof text, "%4d", static_cast<int>(value));
    return text;
}

void cancelled_message() {
    Text<78> text;
    text.assign(HLPREC(48).view());
    STATLINE_KEEP(text.view());
    BEEP();
}

// The scan window: a frame on the middle row and the two rows below it, the width of the work
// area less one column; in folders mode a progress box six rows below its first row. Its frame
// reaches into the screen's own frame, so what it covers is saved and put back.
struct ScanWindow {
    int16 top = 0, first = 0, last = 0, offset = 0;
    SavedArea under;
    bool progress = false;
    // Handed to PROGRESS on each call from draw to erase, so it must live as long as the window
    // and not be reset in between.
    double fraction = 0;
    Text<24> progress_title;

    int16 width() const { return static_cast<int16>(last - first + 1); }

    // What each row of the frame shows: nothing else draws there while the window is open,
    // so a new text needs only the characters that differ (a walk shows a path per folder).
    std::string rows[3];

    // Text centred in the frame's row (cut to the frame), the rest of the row blanked.
    void line(int16 row, int16 column, std::string_view text) {
        // A long path gives a start left of the frame: 90 characters in 78 columns are centred at
        // first - 6, and build takes off 3 more. The clamp moves that to `first`, and the text is
        // then cut to the 78 columns.
        column = std::clamp<int16>(column, first, last);
        std::string shown(static_cast<std::size_t>(width()), ' ');
        const std::size_t at = static_cast<std::size_t>(column - first);
        shown.replace(at, std::min(text.size(), shown.size() - at),
                      text.substr(0, shown.size() - at));
        const int slot = row - top;
        // A row not yet written since open has an empty string here, so its length differs and the
        // whole row is drawn.
        if (slot < 0 || slot > 2 || rows[slot].size() != shown.size()) {
            PUTTEXT(row, first, scr.text_foreground_color, shown);
        } else {
            // Draws each run of differing characters, from k up to but not including `end`. When
            // the count goes from 41 to 42 and the rest stays, a single character is written.
            for (std::size_t k = 0; k < shown.size();) {
                if (shown[k] == rows[slot][k]) {
                    ++k;
                    continue;
                }
                std::size_t end = k + 1;
                while (end < shown.size() && shown[end] != rows[slot][end]) ++end;
                PUTTEXT(row, static_cast<int16>(first + static_cast<int16>(k)),
                        scr.text_foreground_color, std::string_view(shown).substr(k, end - k));
                k = end;
            }
        }
        // Stored after drawing, as the next comparison must be with what is on the screen. Other
        // drawing in these rows would make it wrong.
        if (slot >= 0 && slot <= 2) rows[slot] = std::move(shown);
    }
    int16 centred(std::size_t length) const {
        return static_cast<int16>(first + (width() - static_cast<int>(length)) / 2);
    }

    void open(bool folders) {
        top = static_cast<int16>(scr.text_rows / 2);
        first = scr.work_first_column;
        last = static_cast<int16>(scr.work_last_column - 1);
        offset = static_cast<int16>(3 * scr.column_width / 4);
        for (std::string& r : rows) r.clear();
        int16 status = 0;
        save_area(top, static_cast<int16>(top + 2), first, last, static_cast<int16>(offset + 3),
                  under, status);
        DRW_FRAM(top, static_cast<int16>(top + 2), first, last, offset, 3);
        Text<132> title;
        title.assign(HLPREC(folders ? 50 : 49).view());
        line(top, centred(title.trimmed()), title.trim());
        if (folders) {
            progress = true;
            progress_title.assign(HLPREC(51).view());
            PROGRESS(static_cast<int16>(top + 6), progress_title.trim(), scr.text_highlight_color,
                     scr.top_left_line_color, 21, progress_draw, 0, fraction);
        }
    }
    void advance(int32 done, int32 total) {
        if (progress)
            PROGRESS(static_cast<int16>(top + 6), progress_title.trim(), scr.text_highlight_color,
                     scr.top_left_line_color, 21, done, total, fraction);
    }
    void close() {
        for (std::string& r : rows) r.clear();
        // Without the memory to save it, the window is erased, keeping off the screen's frame.
        if (!under.image)
            FILL_BOX(top, static_cast<int16>(top + 2), first, last, offset, 1,
                     scr.text_background_color);
        restore_area(under, false);
        if (progress)
            PROGRESS(static_cast<int16>(top + 6), progress_title.trim(), scr.text_highlight_color,
                     scr.top_left_line_color, 21, progress_erase, 0, fraction);
        progress = false;
    }
};

// How the search ended: finished, stopped with Esc or the right button, or left for a menu title.
// SELFILES gives the cancel message for the second alone.
enum class Scan { complete, cancelled, menu };

// The progress line is drawn at most this often (a display shows no more), the first time at
// once.
constexpr auto progress_interval = std::chrono::microseconds(1000000 / 60);

// Builds the list into the file_list swap file. `write_error` receives the status of the first
// record that could not be written (such a record is left out of the list); `full` is set when
// the list reached its limit with GEOS files of the folder left out.
Scan build(int16 limit, int16& write_error, bool& full) {
    const bool folders = !opt.file_mode;
    nums.file_count = 0;
    FileList::empty();
    nums.selected_count = 0;
    write_error = 0;
    full = false;

    ScanWindow window;
    window.open(folders);
    Text<78> hint;
    hint.assign(HLPREC(13).view());
    STATLINE(hint.view());

    const int16 folder_total = folders ? nums.folder_count : 1;
    std::chrono::steady_clock::time_point progress_drawn{};
    bool progress_shown = false;
    for (int16 k = 1; k <= folder_total; ++k) {
        // The folder: drive and path.
        Text<128> folder;
        if (folders) {
            const Read<Text<128>> listed = FolderList::read(k);
            if (!listed.ok()) continue;
            std::string path(strs.current_drive.view());
            path += listed.entry.view();
            folder.assign(path);
        } else {
            std::string path(strs.current_drive.view());
            path += strs.current_dir.view();
            folder.assign(path);
        }
        folder.nul_to_blank();
        std::string_view trimmed = folder.sub(3, 126);
        trimmed = trim_right(trimmed);
        window.line(static_cast<int16>(window.top + 1),
                    static_cast<int16>(window.centred(trimmed.size()) - 3), trimmed);

        const int16 mode = folders ? 1 : 0;
        bool first = true, done = false;
        int16 shown_count = nums.file_count;
        // The entry NEXTGEOS fills: its folder, and the fields of the last file found.
        FileEntry current{};
        current.folder = folder;
        while (!done && nums.file_count < limit) {
            current.dos_name.blank();
            int16 code = -1, kind = -1;
            GET_EVENT(code, kind);
            if ((kind == 1 && code == menu.keys.esc) || scr.right_releases > 0) {
                window.close();
                nums.file_count = 0;
                nums.selected_count = 0;
                return Scan::cancelled;
            }
            bool found = false;
            NEXTGEOS(mode, current, first, done, found);
            if (MENU_HIT() > 0) {
                window.close();
                return Scan::menu;
            }
            if (found && (!folders || current.dos_name.sub(1, 8) == "@DIRNAME")) {
                current.selected = opt.select_all;
                const int16 s = FileList::write(static_cast<int16>(nums.file_count + 1), current);
                if (s == 0) {
                    ++nums.file_count;
                    if (opt.select_all) ++nums.selected_count;
                } else if (write_error == 0) {
                    write_error = s;
                }
            }
            if (nums.file_count == shown_count) continue;
            const auto now = std::chrono::steady_clock::now();
            if (!progress_shown || now - progress_drawn >= progress_interval) {
                progress_shown = true;
                progress_drawn = now;
                shown_count = nums.file_count;
                std::string progress = right4(nums.file_count);
                progress += in_german() ? " gefunden. Zuletzt war" : " found. Last was";
                const std::string_view name = current.long_name.trim();
                std::string text = progress + " \"" + std::string(name) + "\"";
                int column =
                    (scr.text_columns - static_cast<int>(progress.size() + name.size() + 3)) / 2;
                if (nums.file_count < 100)
                    column -= 2;
                else if (nums.file_count < 1000)
                    column -= 1;
                window.line(static_cast<int16>(window.top + 2), static_cast<int16>(column), text);
            }
        }
        // A full list: is there a GEOS file in the rest of the folder? The first one answers.
        while (!folders && !done && !full) {
            bool found = false;
            NEXTGEOS(mode, current, first, done, found);
            full = found;
        }
        window.advance(k, folder_total);
    }
    window.close();
    opt.file_list_built = true;
    return Scan::complete;
}

// Said when the list is full and the rest of the folder was not searched.
std::string full_message() {
    const std::string number = std::to_string(nums.file_count);
    return in_german() ? "Die Liste ist voll (" + number + "): der Rest des Ordners fehlt."
                       : "The list is full (" + number + "): the rest of the folder is left out.";
}

std::string closing_message() {
    std::string text = right4(nums.file_count);
    if (opt.file_mode)
        text += in_german() ? " Geos-Dateien in dieser Pfad gefunden."
                            : " Geos-Files found in this path.";
    else
        text += in_german() ? " @DIRNAMEs ab dieser Pfad gefunden."
                            : " @DIRNAMEs found as of this path.";
    return text;
}

// The sort of a new or changed list; false when the command ends here.
bool sort_list(const std::string& message) {
    Text<78> line;
    line.assign(message + " " + std::string(HLPREC(52).trim()));
    STATLINE(line.view());
    // The entries of this mode are all named @DIRNAME, so sorting by DOS name is passed over and
    // the list is shown as it was found.
    if (!opt.file_mode && opt.sort_by_dos_name) return true;

    const bool de = in_german();
    // This text is for the message; SORTFILE is not given the key.
    std::string key;
    if (opt.sort_by_geos_name)
        key = de ? "Geos-Name sortieren" : "Geos-Name";
    else if (opt.sort_by_dos_name)
        key = de ? "DOS-Name sortieren" : "DOS Name";
    else if (opt.sort_by_dos_date)
        key = de ? "DOS Datum sortieren" : "DOS Date";
    else
        key = de ? "Icon-Name/Nr. sortieren" : "Icon-Name/Number";
    Text<5> count;
    FMT_I5(nums.file_count, count);
    const std::string number(count.trim());
    const std::string text =
        de ? number + " Dateien nach " + key : "Sorting " + number + " files by " + key;

    const int16 row = static_cast<int16>(scr.text_rows / 2);
    const int16 width = static_cast<int16>(text.size());
    // Centred, counting columns from 1: 30 characters on 80 columns start at (80 - 30) / 2 + 1 =
    // 26 and end at 55.
    const int16 first = static_cast<int16>((scr.text_columns - width) / 2 + 1);
    const int16 last = static_cast<int16>(first + width - 1);
    const int16 offset = static_cast<int16>(scr.row_height / 2);
    DRW_BOX(row, row, first, last, offset, 2);
    PUTTEXT(row, first, scr.text_foreground_color, text);
    int16 status = 0;
    SORTFILE(file_list, status);
    // Noted first and acted on after the box has been erased, so that leaving for a menu does not
    // leave the box on the screen.
    const bool menu_hit = MENU_HIT() > 0;
    FILL_BOX(row, row, first, last, offset, 2, scr.text_background_color);
    if (menu_hit) return false;

    // After a failed sort the user decides whether to go on. An answer other than 1, or a click on
    // a menu title, ends the command.
    if (status != 0) {
        Text<78> question;
        question.assign(HLPREC(53).view());
        const std::string_view q = question.trim();
        int16 answer = -1;
        YNBOX(row, static_cast<int16>((scr.text_columns - static_cast<int>(q.size())) / 2),
              scr.text_foreground_color, scr.text_background_color, q, 0, answer);
        if (answer != 1 || MENU_HIT() > 0) {
            cancelled_message();
            return false;
        }
    }
    return true;
}

} // namespace

void SELFILES(int16 limit) {
    // Whether the list built last is full, shown again with the same list.
    static bool full = false;
    if (!opt.file_list_built) {
        int16 write_error = 0;
        const Scan scan = build(std::clamp<int16>(limit, 0, file_list_limit), write_error, full);
        if (scan == Scan::cancelled) {
            cancelled_message();
            return;
        }
        if (scan == Scan::menu) return;
        if (write_error != 0) {
            char code[16];
            std::snprintf(code, sizeof code, "%6d", static_cast<int>(write_error));
            Text<132> line;
            line.assign(std::string("SELFILES: Error") + code + " in SwapFile");
            OKBOX(static_cast<int16>(scr.text_rows / 2),
                  static_cast<int16>((80 - static_cast<int>(line.trimmed())) / 2), 1, &line, 1);
            if (MENU_HIT() > 0) return;
        }
    }

    const std::string message = closing_message();
    const bool sort_option =
        opt.sort_by_dos_name || opt.sort_by_dos_date || opt.sort_by_geos_name || opt.sort_by_icon;
    if (sort_option && !opt.file_list_sorted) {
        if (!sort_list(message)) return;
    } else {
        STATLINE(message);
    }

    if (full) STATLINE(full_message());
    FileListSource source;
    int16 chosen = 0;
    SCRL_BOX(source, chosen);
    // A full list is said again when the list closes, until the next key or click.
    if (full)
        STATLINE_KEEP(full_message());
    else
        STATLINE("");
}

void SELOPTS() {
    Text<32> texts[3];
    for (int k = 0; k < 3; ++k) texts[k].assign(HLPREC(static_cast<int16>(54 + k)).view());
    uint8 flags[3] = {static_cast<uint8>(!opt.select_all && !opt.deselect_all),
                      static_cast<uint8>(opt.select_all),
                      static_cast<uint8>(!opt.select_all && opt.deselect_all)};
    const uint8 before[3] = {flags[0], flags[1], flags[2]};

    std::string_view title;
    const int m = menu.current_menu;
    if (m >= 1 && m <= max_menus && scr.current_item[m] >= 0 && scr.current_item[m] <= max_items)
        title = menu_text(mtext, m, scr.current_item[m]).view();
    OPTDLG(optdlg_radio, static_cast<int16>(menu.pulldown_top + 3), title, scr.message_color, 3,
           texts, flags);
    if (MENU_HIT() >= 1) return;

    opt.select_all = flags[1] != 0;
    opt.deselect_all = !opt.select_all && flags[2] != 0;
    const bool changed = flags[0] != before[0] || flags[1] != before[1] || flags[2] != before[2];
    if (!changed || nums.file_count < 1 || (!opt.select_all && !opt.deselect_all)) return;

    // The bulk change, record by record.
    const bool mark = opt.select_all;
    Text<132> text;
    text.assign(HLPREC(57).view());
    const int16 row = static_cast<int16>(scr.text_rows / 2);
    const int16 width = static_cast<int16>(std::max<std::size_t>(text.trimmed(), 1));
    const int16 first = static_cast<int16>((scr.text_columns - width) / 2 + 1);
    const int16 last = static_cast<int16>(first + width - 1);
    const int16 offset = static_cast<int16>(3 * scr.column_width / 4);
    DRW_FRAM(row, row, first, last, offset, 3);
    PUTTEXT(row, first, scr.text_foreground_color, text.sub(1, static_cast<std::size_t>(width)));
    Text<24> progress_title;
    progress_title.assign(HLPREC(58).view());
    const int16 progress_row = static_cast<int16>(row + 3);
    double fraction = 0;
    PROGRESS(progress_row, progress_title.trim(), scr.text_highlight_color, scr.top_left_line_color,
             21, progress_draw, 0, fraction);

    for (int16 n = 1; n <= nums.file_count; ++n) {
        // A record that cannot be read is not written back (it would take the last one read).
        Read<FileEntry> got = FileList::read(n);
        if (got.ok()) {
            got.entry.selected = mark;
            FileList::write(n, got.entry);
        }
        PROGRESS(progress_row, progress_title.trim(), scr.text_highlight_color,
                 scr.top_left_line_color, 21, n, nums.file_count, fraction);
    }
    nums.selected_count = mark ? nums.file_count : 0;

    FILL_BOX(row, row, first, last, offset, 3, scr.text_background_color);
    PROGRESS(progress_row, progress_title.trim(), scr.text_highlight_color, scr.top_left_line_color,
             21, progress_erase, 0, fraction);
    opt.select_all = opt.deselect_all = false;
}
