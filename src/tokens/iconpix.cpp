// ICON_PIX, PIX_PARM, MAKE_DIR, TXT2INT and the names of picture files and folders.
#include "tokens/iconpix.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "geos/dirname.h"
#include "geos/findfile.h"
#include "geos/geosfile.h"
#include "ui/statline.h"
#include "lists/lists.h"
#include "platform/dosfs.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "ui/boxes.h"
#include "ui/helpfile.h"
#include "ui/lineinput.h"
#include "ui/menus.h"
#include "ui/toolkit.h"

namespace {

// Blanks at the end of the cut stay in, so a caller that centres the text by its visible length
// has to trim it first.
std::string text_of(const Text<384>& record, std::size_t length) {
    return std::string(record.view().substr(0, length));
}

// A one-line message box in the middle of the screen, with the bell.
void message(std::string_view text, int16 row) {
    Text<132> line[1];
    line[0] = text;
    const int16 column =
        static_cast<int16>((scr.text_columns - static_cast<int16>(line[0].trimmed())) / 2);
    // A text as wide as the screen gives column 0, hence the lower limit of 1.
    OKBOX(row, std::max<int16>(column, 1), 1, line, 1);
}

// "Error     e! File "path": cause": a picture file (or folder) that could not be made.
void report(int16 code, std::string_view what, std::string path, int16 row) {
    const char* cause = status::cause(code, in_german());
    const int cause_room = cause ? static_cast<int>(std::string_view(cause).size()) + 2 : 0;
    const std::size_t room =
        static_cast<std::size_t>(std::max<int>(scr.text_columns - 24 - cause_room, 1));
    if (path.size() > room) path.resize(room);
    char number[16];
    std::snprintf(number, sizeof number, "%6d", static_cast<int>(code));
    std::string text = in_german() ? "Fehler" : "Error";
    text += number;
    text += "! ";
    text += what;
    text += " \"" + path + "\"";
    if (cause) text += std::string(": ") + cause;
    message(text, row);
}

// The time the clock shows (its digits when it is on), and the day of the date text.
void stem_now(Text<6>& stem) {
    // Comes before the shown date and clock digits are read, so that the stem is built from what
    // stands there after this call.
    CLOCK();
    int16 year, month, day;
    plat::get_date(year, month, day);
    char digits[8] = {mtext.date_text.at1(1), mtext.date_text.at1(2), 0};
    const bool date_ok = digits[0] >= '0' && digits[0] <= '9' && digits[1] >= '0' &&
                         digits[1] <= '9' && menu.shown_date[0] != 255;
    // PIX_STEM takes the day twice, as two digits and as a factor, so both must name the same day.
    // Either the shown digits set the number or the system date sets the digits.
    if (date_ok)
        day = static_cast<int16>((digits[0] - '0') * 10 + (digits[1] - '0'));
    else
        std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(day % 100 + 100) % 100);

    // Without a running clock the shown digits are stale or "nothing drawn" (255); every run
    // would then get the same stem, so the time is read.
    bool shown = ui.clock_on;
    // One digit above 9 rejects the shown time as a whole, so hour, minute and second come from
    // the same source.
    for (uint8 d : menu.shown_clock) shown = shown && d <= 9;
    int16 hour, minute, second, hundredths;
    if (shown) {
        hour = static_cast<int16>(menu.shown_clock[0] * 10 + menu.shown_clock[1]);
        minute = static_cast<int16>(menu.shown_clock[2] * 10 + menu.shown_clock[3]);
        second = static_cast<int16>(menu.shown_clock[4] * 10 + menu.shown_clock[5]);
    } else {
        plat::get_time(hour, minute, second, hundredths);
    }
    PIX_STEM(std::string_view(digits, 2), hour, minute, second, day, stem);
}

// The fields every picture's header shares: this program's version and the credit line.
struct PictureHeader {
    NewGeosHeader fields;
    std::string notes;
};

PictureHeader picture_header(int16 major, int16 minor) {
    PictureHeader p;
    NewGeosHeader& f = p.fields;
    f.file_type = 2;
    f.release_major = static_cast<uint16_t>(major);
    f.release_minor = static_cast<uint16_t>(minor);
    f.protocol_major = 3;
    std::memcpy(f.creator.token, picture_creator, 4);

    int16 year, month, day;
    plat::get_date(year, month, day);
    char notes[128];
    std::snprintf(notes, sizeof notes,
                  in_german() ? "Glypher %s IconBild, (C) 1996-%02d die Glypher-Autoren"
                              : "Glypher %s icon picture, (C) 1996-%02d the Glypher authors",
                  mtext.program_version.str().c_str(), static_cast<int>(year % 100));
    p.notes.assign(notes, std::min<std::size_t>(std::strlen(notes), 99));
    return p;
}

// The header of one icon's picture: the shared fields, and the long name ("TTTT,digits" and
// the counter), the token and the creation date and time of this one.
void icon_header(const PictureHeader& shared, const IconId& icon, int16 counter,
                 std::span<std::uint8_t, geos_header::size> header) {
    Text<5> digits;
    FMT_I5(icon.manufacturer, digits);
    std::string name = std::string(icon.token, 4) + "," + digits.str();
    if (counter > 0) {
        char number[8];
        std::snprintf(number, sizeof number, " -%03d", static_cast<int>(counter % 1000));
        name += number;
    }

    int16 year, month, day, hour, minute, second, hundredths;
    plat::get_date(year, month, day);
    plat::get_time(hour, minute, second, hundredths);
    uint16_t time, date;
    PACKDT(hour, minute, second, day, month, static_cast<int16>(year - 1900), time, date);

    NewGeosHeader f = shared.fields;
    f.long_name = name;
    f.token = icon;
    f.notes = shared.notes;
    f.created_date = date;
    f.created_time = time;
    write_geos_header(f, header);
}

// True when the DOS path names an existing folder.
bool is_folder(const std::string& path) {
    // With the directory attribute the DOS search returns folders in addition to ordinary files,
    // so a hit alone proves nothing and the attribute of the found entry is tested too.
    plat::dos::FindData dta;
    const int16 found = plat::dos::find_first(path, plat::dos::attr_directory, dta);
    return found == 0 && (dta.attributes & plat::dos::attr_directory) != 0;
}

// The path line above the progress box, and the progress box.
struct Display {
    // The row of the progress box. The path line is drawn four rows above it, so this must be set
    // before anything is shown.
    int16 q = 0;
    bool progress = false;
    std::string shown;
    // Handed to each PROGRESS call of one box and set back to 0 when a new box is opened.
    double fraction = 0;

    void open_progress(const std::string& title) {
        // When the user goes on after Esc, the box of the interrupted pass is still open; it is
        // erased before the bar starts again from zero.
        if (progress) close_progress();
        fraction = 0;
        PROGRESS(q, title, scr.text_foreground_color, scr.text_highlight_color, 41, progress_draw,
                 0, fraction);
        progress = true;
    }
    void close_progress() {
        if (!progress) return;
        PROGRESS(q, "", scr.text_foreground_color, scr.text_highlight_color, 41, progress_erase, 0,
                 fraction);
        progress = false;
    }
    void show_path(const std::string& path, int16 color) {
        std::string line = path.substr(0, static_cast<std::size_t>(scr.text_columns));
        // Centres the line, counting columns from 1: 20 characters on 80 columns start in column
        // 31.
        const int16 column =
            static_cast<int16>((scr.text_columns - static_cast<int16>(line.size())) / 2 + 1);
        PUTTEXT(static_cast<int16>(q - 4), column, color, line);
        MOUSE_SHOW();
    }
    void path(const std::string& p) {
        // The old path is erased by drawing it in the background colour. A path of the same length
        // covers it exactly, so that step is left out then.
        if (!shown.empty() && shown.size() != p.size()) show_path(shown, scr.text_background_color);
        shown = p;
        show_path(shown, scr.text_foreground_color);
    }
    // Clears the path and the box before a message or at the end of the run. It does nothing when
    // neither is on the screen, as with a single picture that failed before its path was shown.
    void finish() {
        if (!shown.empty()) show_path(shown, scr.text_background_color);
        shown.clear();
        close_progress();
    }
};

} // namespace

// ---------------------------------------------------------------------------- names

void PIX_STEM(std::string_view day_digits, int16 hour, int16 minute, int16 second, int16 day,
              Text<6>& stem) {
    // The stem is the two day digits plus the low 16 bits of seconds since midnight times the day,
    // in hexadecimal. Day 15 at 12:34:56 gives 45296 * 15 = 679440, low bits 5E10, so "155E10".
    // The largest product, 86399 * 31, fits in 32 bits.
    const int32 seconds = static_cast<int32>(hour) * 3600 + minute * 60 + second;
    const unsigned value = static_cast<unsigned>(seconds * day) & 0xFFFFu;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", value);
    stem.blank();
    stem.put(1, day_digits.substr(0, 2));
    stem.put(3, hex);
    // A day shown with a leading blank, or a position left unfilled, would put a blank into a
    // folder name.
    for (char& c : stem.c)
        if (c == ' ') c = '0';
}

// Token "A.B1", manufacturer 16 and counter 2 give "A_B10010.002": four characters, four
// hexadecimal digits and the counter as extension. Different tokens can end up with the same name
// because of the underscores, so the caller raises the counter until the name is free.
void PIX_NAME(const IconId& icon, int16 counter, Text<12>& name) {
    char base[16];
    for (int i = 0; i < 4; ++i) {
        const char c = icon.token[i];
        const bool kept =
            (c >= '0' && c <= '9') || c == '@' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        base[i] = kept ? c : '_';
    }
    // Without the cast to 16 unsigned bits a negative manufacturer would be printed with eight
    // hexadecimal digits and break the 8.3 form.
    std::snprintf(base + 4, sizeof base - 4, "%04X.%03d",
                  static_cast<unsigned>(static_cast<uint16_t>(icon.manufacturer)),
                  static_cast<int>(counter));
    name = std::string_view(base);
}

// Reads an optional sign and one to five digits. Blanks are dropped at the end only, so a leading
// blank makes the text invalid. Invalid text gives 3840, the same value as the text "3840", so the
// result alone does not tell the two apart.
int16 TXT2INT(std::string_view text) {
    constexpr int16 invalid = 3840;
    text = trim_right(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A sign without digits ends here. Five digits give at most 99999, so the sum below cannot
    // overflow 32 bits.
    if (text.empty() || text.size() > 5) return invalid;
    int32 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return invalid;
        value = value * 10 + (c - '0');
    }
    // The limit is applied before the sign, so -32767 is the lowest number accepted.
    if (value > 32767) return invalid;
    return static_cast<int16>(negative ? -value : value);
}

// ---------------------------------------------------------------------------- MAKE_DIR

void MAKE_DIR(Text<12>& name, int16 folder_number, std::string_view parent, int16& status) {
    // The number has just two places in the name, so anything outside 0 to 99 becomes 00.
    if (folder_number < 0 || folder_number > 99) folder_number = 0;
    char number[4];
    std::snprintf(number, sizeof number, "%02d", static_cast<int>(folder_number));
    // Columns 1 to 6 must already hold the stem. The number goes into columns 7 and 8 and the
    // extension is blanked, so "155E10" with folder 1 becomes "155E1001". The parent is put
    // directly in front and must end with a backslash.
    name.put(7, number);
    name.put(9, "    ");
    // The DOS view makes the folder itself; no command line goes to a shell.
    status = plat::dos::make_dir(std::string(parent) + std::string(name.sub(1, 8)));
}

// ---------------------------------------------------------------------------- ICON_PIX

namespace {

// What one run of Create IconPictures keeps from picture to picture.
struct PixRun {
    Display display;          // the path line and the progress box
    int16 ask_row = 0;        // the row of its questions and messages
    int16 per_folder = 0;     // pictures to a folder
    int32 fill = 32000;       // pictures in the current folder (a new folder comes first)
    int16 folder_number = 0;  // the current folder's number, 1..99
    Text<6> stem;             // the folders' names without their number
    Text<12> folder;          // the current folder's name
    bool needs_descriptor = false;
    int16 major = 0, minor = 0; // this program's version, for the descriptors
    PictureHeader header;     // what every picture's header shares
    std::string home;         // the current folder, where the picture folders go
    std::string title;        // of the progress box
};

// A picture file or folder that could not be made: reported when the run ends.
struct PixFailure {
    int16 code = 0;
    bool folder = false;
    std::string path;
};

// How writing the pictures of a range ended.
enum class PixEnd { done, stopped, resumed, failed };

PixRun start_run() {
    PixRun run;
    // Folders of P pictures; at most 99 folders.
    run.per_folder = nums.icons_per_folder;
    const int16 needed = static_cast<int16>((nums.icon_count - 1) / 99 + 1);
    if (needed > run.per_folder) run.per_folder = needed;
    // The progress display in the lower quarter of the screen.
    run.display.q = static_cast<int16>((scr.text_rows / 4) * 3);
    run.ask_row = static_cast<int16>((scr.text_rows - 3) / 2);
    stem_now(run.stem);
    run.folder.blank();
    VERSNUM(mtext.program_version.view(), run.major, run.minor);
    run.header = picture_header(run.major, run.minor);
    run.title = text_of(HLPREC(70), 76);
    run.home = strs.current_drive.str() + strs.current_dir.str();
    if (run.home.empty() || run.home.back() != '\\') run.home += '\\';
    return run;
}

// A yes/no question in the middle of the run's row: 1 yes, 0 no, -1 cancelled.
int16 ask(const PixRun& run, const std::string& question) {
    const int16 column =
        static_cast<int16>((scr.text_columns - static_cast<int16>(question.size())) / 2);
    int16 answer = -1;
    YNBOX(run.ask_row, std::max<int16>(column, 1), scr.text_foreground_color,
          scr.text_background_color, question, 0, answer);
    return answer;
}

// The icons to picture: 2 to the last one, or the selected icon only when the user says so.
// False when the user left the question.
bool choose_range(const PixRun& run, int16& first, int16& last) {
    first = 2;
    last = nums.icon_count;
    if (nums.selected_icon_index <= 0) return true;
    std::string question = HLPREC(71).str();
    question = question.substr(0, 76);
    question.resize(trim_right(question).size());
    const int16 answer = ask(run, question);
    if (answer == -1 || MENU_HIT() > 0) return false;
    if (answer == 1) first = last = nums.selected_icon_index;
    return true;
}

// "May I start?" for the icons from first to last.
bool may_start(const PixRun& run, int16 first, int16 last) {
    Text<4> count;
    LEFTNUM4(last - first + 1, count);
    std::string question = in_german() ? "IconBilder f\x81r " : "IconPictures for ";
    question += count.str();
    question += in_german() ? " Icon(s). Darf ich anfangen?" : " Icon(s). May I start?";
    return ask(run, question) == 1 && MENU_HIT() <= 0;
}

// The folder of the next picture, with a closing backslash: a new one every P pictures, which
// gets a picture-folder descriptor. False (with the failure) when a new folder cannot be made.
bool picture_folder(PixRun& run, std::string& path, PixFailure& failure) {
    if (run.fill >= run.per_folder) {
        ++run.folder_number;
        run.fill = 0;
        run.folder = run.stem.view();
        int16 made = 0;
        MAKE_DIR(run.folder, run.folder_number, run.home, made);
        const std::string folder_path = run.home + std::string(run.folder.sub(1, 8));
        // A name that is already a folder is used as it is; anything else is an error the user
        // must see, not a later "file not found".
        if (made != 0 && !is_folder(folder_path)) {
            failure = {made, true, folder_path};
            return false;
        }
        run.needs_descriptor = true;
    }
    path = run.home + std::string(run.folder.sub(1, 8));
    if (run.needs_descriptor) {
        int16 mode = 1;
        HDRWRITE(path, run.folder, run.major, run.minor, mode);
        run.needs_descriptor = false;
    }
    path += '\\';
    return true;
}

// The file name of the icon's picture with the lowest counter that is free in the folder.
void free_name(const IconId& icon, const std::string& folder, Text<12>& name, int16& counter) {
    for (counter = 0;; ++counter) {
        PIX_NAME(icon, counter, name);
        if (counter > 999) break;
        bool first_step = true, done = false;
        DirEntry entry;
        FINDFILE(first_step, done, entry, folder + name.str());
        if (done) break;
    }
}

// Writes the picture of the icon as a new file in the folder (never over one that is there),
// the progress bar at picture `done` of `total`. False (with the failure) when it cannot.
bool write_picture(PixRun& run, const IconId& icon, const std::string& folder, int32 done,
                   int32 total, PixFailure& failure) {
    Text<12> name;
    int16 counter = 0;
    free_name(icon, folder, name, counter);
    unsigned char header[geos_header::size];
    icon_header(run.header, icon, counter, header);

    const std::string file_path = folder + name.str();
    plat::files::File file;
    int16 code = plat::files::create_new(file, file_path, geos_header::size);
    if (code != 0) {
        plat::files::close(file);
        failure = {code, false, file_path};
        return false;
    }
    run.display.path(file_path);
    // The progress bar follows the pictures written.
    if (total > 1)
        PROGRESS(run.display.q, run.title, scr.text_foreground_color, scr.text_highlight_color,
                 41, done, total, run.display.fraction);
    code = plat::files::write_record(file, 1, header);
    if (code != 0) {
        // A picture cut short would stand for an icon it does not show.
        plat::files::close_delete(file);
    } else {
        code = plat::files::close(file);
    }
    if (code != 0) {
        failure = {code, false, file_path};
        return false;
    }
    ++run.fill;
    return true;
}

// Esc between two pictures: true when the user asks to stop (the run then stops or resumes
// with the next picture).
bool esc_pressed() {
    int16 code, kind;
    KEY_POLL(code, kind);
    return kind == 1 && code == menu.keys.esc;
}

// The pictures of the icons from first to last, one after the other. On resumed, first is the
// icon to go on from.
PixEnd write_pictures(PixRun& run, int16& first, int16 last, PixFailure& failure) {
    const int32 n = last - first + 1;
    if (n > 1) run.display.open_progress(run.title);
    for (int32 k = first; k <= last; ++k) {
        std::string folder;
        if (!picture_folder(run, folder, failure)) return PixEnd::failed;

        // The icon; tokens with a NUL character have no picture.
        const Read<IconId> got = IconList::read(static_cast<int16>(k));
        if (!got.ok()) continue;
        const IconId icon = got.entry;
        if (std::memchr(icon.token, '\0', 4) != nullptr) continue;

        if (!write_picture(run, icon, folder, k - first + 1, n, failure)) return PixEnd::failed;

        if (k != last && esc_pressed()) {
            std::string stop_question = text_of(HLPREC(72), 76);
            stop_question.resize(trim_right(stop_question).size());
            const int16 answer = ask(run, stop_question);
            if (answer != 0 || MENU_HIT() > 0) return PixEnd::stopped;
            first = static_cast<int16>(k + 1);
            return PixEnd::resumed;
        }
    }
    return PixEnd::done;
}

} // namespace

void ICON_PIX() {
    PixRun run = start_run();
    PixFailure failure;
    int16 first = 0, last = 0;
    if (choose_range(run, first, last))
        while (may_start(run, first, last) &&
               write_pictures(run, first, last, failure) == PixEnd::resumed) {
        }
    run.display.finish();
    if (failure.code != 0)
        report(failure.code,
               failure.folder ? (in_german() ? "Ordner" : "Folder")
                              : (in_german() ? "Datei" : "File"),
               failure.path, run.ask_row);
}

// ---------------------------------------------------------------------------- PIX_PARM

void PIX_PARM(int16& result) {
    // Becomes 1 only when a different number has been entered and confirmed; every other way out
    // leaves 0 and the setting as it was.
    result = 0;
    int16 value = nums.icons_per_folder;
    std::string title = text_of(HLPREC(74), 48);
    title.resize(trim_right(title).size());
    char label[96];
    std::snprintf(label, sizeof label,
                  in_german() ? "Minimum =%2d. Maximum =%4d. Neuer Wert eingeben:"
                              : "Minimum =%2d. Maximum =%4d. Enter the new value:",
                  static_cast<int>(pix_min_per_folder), static_cast<int>(pix_max_per_folder));
    const int16 label_length = static_cast<int16>(std::strlen(label));

    // Three rows in the middle of the screen.
    const int16 r = static_cast<int16>((scr.text_rows - 2) / 2);
    // The 5 extra columns are one blank and the four digits of the input field. The English label
    // has 48 characters, so the box is 53 wide and on 80 columns reaches from 14 to 66, with the
    // field in columns 63 to 66.
    const int16 w =
        std::max<int16>(static_cast<int16>(title.size()), static_cast<int16>(label_length + 5));
    const int16 left = static_cast<int16>((scr.text_columns - w) / 2 + 1);
    const int16 right = static_cast<int16>(left + w - 1);
    DRW_BOX(r, static_cast<int16>(r + 2), left, right, 4, 3);
    PUTTEXT(r, static_cast<int16>(left + (w - static_cast<int16>(title.size())) / 2),
            scr.text_foreground_color, title);
    const int16 label_column = static_cast<int16>(left + (w - (label_length + 5)) / 2);
    const int16 field = static_cast<int16>(label_column + label_length + 1);
    PUTTEXT(static_cast<int16>(r + 2), label_column, scr.text_foreground_color, label);
    MOUSE_SHOW();
    const std::string hint = text_of(HLPREC(13), 60);
    STATLINE(hint);

    // The number of pictures per folder, asked for until it is valid or the input is left.
    Text<4> text;
    for (;;) {
        // Presets the field with the current setting, or with the number just typed when the user
        // has answered "no" to the confirmation.
        FMT_I4(value, 0, text);
        bool accepted = false;
        for (;;) {
            int16 length = 4, exit_key = 0;
            int16 text_length = static_cast<int16>(text.trimmed());
            int16 mode = std::max<int16>(text_length, 2);
            EDITLINE(length, static_cast<int16>(r + 2), field, scr.text_foreground_color, exit_key,
                     mode, text_length, text);
            if (exit_key == menu.keys.esc || MENU_HIT() > 0) break;
            if (exit_key != menu.keys.enter) continue;
            const int16 m = TXT2INT(text.view());
            // Text that is no number is refused here too as long as pix_max_per_folder is below
            // the 3840 that TXT2INT returns for it. After the bell the typed text stays in the
            // field for correction.
            if (m < pix_min_per_folder || m > pix_max_per_folder) {
                BEEP();
                continue;
            }
            value = m;
            accepted = true;
            break;
        }
        // Entering the number already in force needs no confirmation and does not mark the
        // settings as changed.
        if (!accepted || value == nums.icons_per_folder) break;

        char question[80];
        std::snprintf(question, sizeof question,
                      in_german() ? "Du hast%4d eingegeben. Stimmt es?"
                                  : "You entered%4d. Is this correct?",
                      static_cast<int>(value));
        const int16 column =
            static_cast<int16>((scr.text_columns - static_cast<int16>(std::strlen(question))) / 2);
        int16 answer = -1;
        YNBOX(static_cast<int16>(r + 2 + 3), column, scr.text_foreground_color,
              scr.text_background_color, question, 0, answer);
        // Tested before MENU_HIT, so a confirmed number is kept in any case.
        if (answer == 1) {
            nums.icons_per_folder = value;
            result = 1;
            opt.settings_changed = true;
            break;
        }
        // A plain "no" falls through to the next round of input.
        if (answer == -1 || MENU_HIT() > 0) break;
    }

    // End: the status line and the box go.
    STATLINE("");
    FILL_BOX(r, static_cast<int16>(r + 2), left, right, 4, 3, scr.text_background_color);
}
