// The settings file GLYPHER4.INI and the start-up values of the settings.
#include "settings/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/le_bytes.h"
#include "common/records.h"
#include "platform/files.h"
#include "platform/program_folder.h"
#include "settings/colors.h"
#include "ui/boxes.h"
#include "ui/toolkit.h"

namespace {

// Moves the settings between the program's variables and one fixed-layout record in GLYPHER4.INI.
// Packing and unpacking share the same byte offsets. At start-up INI_LOAD sets built-in values,
// finds the program folder, from which INI_IO builds the file's path, reads the file and then
// programs the palette. A missing file is created from the defaults; an unreadable or damaged one
// also leads to defaults but is left alone until the user saves. Reading and writing share one
// file handle, and opt.settings_open records whether it is open.
constexpr int at_language = 12, at_icons_per_folder = 14, at_clock_row = 16, at_path = 18,
              at_colors = 146;
// The path field ends exactly where the colours begin: 18 + 128 = 146. Sixteen colours of three
// bytes follow, so the last byte used is 193. Changing a length or an offset would make existing
// files be misread.
constexpr int path_length = 128;

// The option bytes 0..11 in record order.
bool* option_byte(int i) {
    // Packing and unpacking both go through this mapping, so they cannot disagree, but the order
    // is the file format and default_settings_record repeats it. The first ten are saved copies;
    // the last two are the live clock flags, which have no separate saved copy here.
    switch (i) {
    case 0: return &opt.iconlist_at_start_saved;
    case 1: return &opt.sort_icons_by_name_saved;
    case 2: return &opt.sort_icons_by_id_saved;
    case 3: return &opt.sort_icons_after_read_saved;
    case 4: return &opt.use_shared_tdb_saved;
    case 5: return &opt.sort_by_dos_name_saved;
    case 6: return &opt.sort_by_dos_date_saved;
    case 7: return &opt.sort_by_geos_name_saved;
    case 8: return &opt.sort_by_icon_saved;
    case 9: return &opt.file_mode_saved;
    case 10: return &ui.clock_on;
    default: return &ui.text_clock;
    }
}

void put_word(SettingsRecord& r, int at, int16 v) {
    le::put16(r, static_cast<std::size_t>(at), static_cast<uint16_t>(v));
}
int16 get_word(const SettingsRecord& r, int at) {
    return le::s16(r, static_cast<std::size_t>(at));
}

plat::files::File settings_file;
bool file_was_created = false;

// "Error  6405 writing to GLYPHER4.INI", with the cause in words after it.
std::string file_message_text(std::string_view english, std::string_view german, int16 status) {
    char number[16];
    std::snprintf(number, sizeof number, "%6d", static_cast<int>(status));
    const bool de = in_german();
    std::string line = std::string(de ? "Fehler" : "Error") + number +
                       std::string(de ? german : english) + " GLYPHER4.INI";
    if (const char* cause = status::cause(status, de)) line += std::string(": ") + cause;
    return line;
}

// A one-line message box in the middle of the screen, with the bell.
void message_box(const std::string& text) {
    Text<132> line;
    line = text;
    OKBOX(static_cast<int16>(scr.text_rows / 2),
          static_cast<int16>((scr.text_columns - static_cast<int>(line.trimmed())) / 2), 1, &line,
          1);
}

void file_message(std::string_view english, std::string_view german, int16 status) {
    message_box(file_message_text(english, german, status));
}

// What the start-up's settings load has to tell the user. It runs before the screen is laid
// out and the key table is set (a box there could be neither read nor closed), so the message
// waits until show_settings_message.
enum class Pending { none, damaged, read_error, write_error };
Pending pending = Pending::none;
int16 pending_status = 0;

std::string pending_text() {
    switch (pending) {
    case Pending::damaged:
        return in_german()
                   ? "GLYPHER4.INI ist besch\x84" "digt: Standardeinstellungen gelten"
                   : "GLYPHER4.INI is damaged: the default settings are used";
    case Pending::read_error: return file_message_text(" reading", " beim lesen von", pending_status);
    case Pending::write_error:
        return file_message_text(" writing to", " beim schreiben:", pending_status);
    case Pending::none: break;
    }
    return {};
}

void note_for_later(Pending what, int16 status) {
    pending = what;
    pending_status = status;
    // Standard error gets it at once, with the host's name of the file.
    std::string folder = plat::program_host_folder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const std::string text = pending_text();
    std::fprintf(stderr, "glypher: %s (%sGLYPHER4.INI)\n", text.c_str(), folder.c_str());
}

} // namespace

// Stores the saved copies of the options and language, not the working ones, so a choice made only
// for this session does not reach the file.
void pack_settings(SettingsRecord& record) {
    for (int i = 0; i < 12; ++i) record[i] = *option_byte(i) ? 1 : 0;
    put_word(record, at_language, nums.saved_language);
    put_word(record, at_icons_per_folder, nums.icons_per_folder);
    put_word(record, at_clock_row, menu.clock_row);
    std::memcpy(record + at_path, strs.geoworks_path.c, path_length);
    // Table entries count from 1, record bytes from 0: green of entry 2 lies at 146 + 3 + 1 = 150.
    for (int k = 1; k <= 16; ++k)
        for (int c = 0; c < 3; ++c)
            record[at_colors + 3 * (k - 1) + c] = static_cast<uint8>(scr.color_table[k][c]);
}

void unpack_settings(const SettingsRecord& record) {
    for (int i = 0; i < 12; ++i) *option_byte(i) = record[i] != 0;
    nums.saved_language = get_word(record, at_language);
    nums.icons_per_folder = get_word(record, at_icons_per_folder);
    // Only the low byte of the stored word is used, because the row is held in a single byte.
    menu.clock_row = static_cast<int8_t>(record[at_clock_row]);
    std::memcpy(strs.geoworks_path.c, record + at_path, path_length);
    // Text fields are padded with blanks, so NUL bytes in the stored path are turned into blanks
    // as well.
    strs.geoworks_path.nul_to_blank();
    for (int k = 1; k <= 16; ++k)
        for (int c = 0; c < 3; ++c) scr.color_table[k][c] = record[at_colors + 3 * (k - 1) + c];
}

// Leaves the clock fields and the colour table alone; all-black colours are filled in later by
// INI_LOAD. The values set here also stand in default_settings_record, and the two must be changed
// together.
void apply_default_settings() {
    opt.iconlist_at_start_saved = false;
    opt.sort_icons_by_name_saved = true;
    opt.sort_icons_by_id_saved = true;
    opt.sort_icons_after_read_saved = false;
    opt.use_shared_tdb_saved = false;
    opt.sort_by_dos_name_saved = false;
    opt.sort_by_dos_date_saved = false;
    opt.sort_by_geos_name_saved = true;
    opt.sort_by_icon_saved = false;
    opt.file_mode_saved = false;
    nums.saved_language = lang_english;
    nums.icons_per_folder = 64;
    strs.geoworks_path = "C:\\GEOWORKS";
}

void default_settings_record(SettingsRecord& record) {
    // The parameter is a reference to an array, so sizeof gives the whole record; with a plain
    // pointer it would give only the pointer's size.
    std::memset(record, 0, sizeof record);
    // In option_byte order: icons sorted by name and by id, files sorted by GEOS name, and the
    // clock on.
    const uint8 options[12] = {0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0};
    std::memcpy(record, options, sizeof options);
    put_word(record, at_language, lang_english);
    put_word(record, at_icons_per_folder, 64);
    put_word(record, at_clock_row, 2);
    std::memset(record + at_path, ' ', path_length);
    // Exactly the 11 characters of the path, without the terminating NUL, so that the blanks set
    // before remain behind it.
    std::memcpy(record + at_path, "C:\\GEOWORKS", 11);
    for (int k = 1; k <= 16; ++k)
        for (int c = 0; c < 3; ++c)
            record[at_colors + 3 * (k - 1) + c] = static_cast<uint8>(default_levels[k][c]);
}

std::string settings_path() {
    // The stored length is limited to 0..120 before it becomes an unsigned size; a negative one
    // would otherwise turn into a huge count.
    std::string path(mtext.program_dir.view().substr(
        0, static_cast<std::size_t>(std::clamp<int16>(scr.program_dir_length, 0, 120))));
    // split_program_path keeps the final backslash, so one is added only when the folder is empty
    // or was cut short.
    if (path.empty() || path.back() != '\\') path += '\\';
    return path + "GLYPHER4.INI";
}

// Positions count from 1. For "C:\TOOLS\GLYPHER.EXE" the name starts at 10 and its base ends at
// 16, before the dot at 17. That gives the base "GLYPHER" of length 7 and the folder "C:\TOOLS\"
// of length 9.
void split_program_path(std::string_view path) {
    Text<132> line;
    line.assign(path);
    const int length = static_cast<int>(line.trimmed());
    // The name: from the character after the last backslash; its base ends before the first dot.
    int first = length;
    while (first >= 1 && line.at1(static_cast<std::size_t>(first)) != '\\') --first;
    // Steps past the backslash. Without one the search ends at 0, so the name starts at 1 and the
    // folder is empty.
    ++first;
    int s = first;
    while (s <= length && line.at1(static_cast<std::size_t>(s)) == '.') ++s;
    // A name without a dot is all base, up to the end of the path.
    int e = length;
    for (int p = first; p <= length; ++p)
        if (line.at1(static_cast<std::size_t>(p)) == '.') {
            e = p - 1;
            break;
        }
    // The end can lie before the start, as with an empty name; the length is then 0 rather than
    // negative.
    const int base_length = std::max(e - s + 1, 0);
    scr.program_base_length = static_cast<int16>(base_length);
    mtext.program_base.assign(
        line.sub(static_cast<std::size_t>(s), static_cast<std::size_t>(base_length)));
    scr.program_dir_length = static_cast<int16>(std::min(s - 1, 120));
    mtext.program_dir.assign(line.sub(1, static_cast<std::size_t>(scr.program_dir_length)));
}

// The record is filled with defaults first, so the caller holds complete values even when the
// bytes are refused.
int16 settings_record_of(std::span<const std::uint8_t> bytes, SettingsRecord& record) {
    default_settings_record(record);
    // Cut short (a full disk at the last write) or grown: no field can be trusted.
    if (bytes.size() != settings_record_length) return ini_damaged;
    std::memcpy(record, bytes.data(), settings_record_length);
    return status::ok;
}

void INI_IO(int16& status, int16 mode) {
    namespace files = plat::files;
    if (mode != ini_read && mode != ini_write) {
        status = status::bad_argument;
        return;
    }
    status = 0;
    const std::string path = settings_path();
    // The handle is shared between calls, so one still open is closed before it is used again.
    if (opt.settings_open) {
        files::close(settings_file);
        opt.settings_open = false;
    }

    SettingsRecord record;
    if (mode == ini_read) {
        // A read needs no write access: a write-protected settings file is still read.
        const int16 open_status =
            files::open_existing(settings_file, path, settings_record_length, files::read_only);
        // A missing file gets its own status because INI_LOAD treats it as a first run, not as an
        // error.
        if (open_status == status::not_found) {
            status = status::file_missing;
            return;
        }
        if (open_status != 0) {
            status = open_status;
            return;
        }
        opt.settings_open = true;
        // One more byte than a record tells a grown file from a whole one.
        std::vector<uint8> bytes;
        status = files::read_bytes(settings_file, settings_record_length + 1, bytes);
        if (status == 0) {
            status = settings_record_of(bytes, record);
            // The settings change only after both the read and the length check succeeded; on
            // failure the caller supplies the defaults.
            if (status == 0) unpack_settings(record);
        }
        files::close(settings_file);
        opt.settings_open = false;
        return;
    }

    // The record is written whole under a temporary name and then takes the file's place, so
    // the old settings stay until the new ones are on the disk.
    status = files::begin_replace(settings_file, path, settings_record_length);
    if (status != 0) return;
    opt.settings_open = true;
    pack_settings(record);
    status = files::write_record(settings_file, 1, record);
    // Only a complete record takes the old file's place. After a failed write the file is merely
    // closed, and the status keeps the write error for the caller.
    if (status == 0)
        status = files::commit_replace(settings_file);
    else
        files::close(settings_file);
    opt.settings_open = false;
}

void INI_LOAD() {
    // Built-in values.
    mtext.program_name = "Glypher";
    nums.language = lang_english;
    mtext.program_version = "4.10";
    toolkit_defaults();

    // The program folder, which the command line has not given yet.
    split_program_path(plat::program_path());

    // The file.
    pending = Pending::none;
    int16 status = 0;
    INI_IO(status, ini_read);
    bool rewrite = false;
    bool read_failed = false;
    file_was_created = status == status::file_missing;
    if (file_was_created) {
        rewrite = true;
        apply_default_settings();
        menu.current_menu = 4;
        scr.current_item[4] = 2;
    } else if (status > 0) {
        // The file is there but cannot be read: say so, and run with the defaults without
        // overwriting the user's file (Save still writes it on request).
        read_failed = true;
        apply_default_settings();
        note_for_later(Pending::read_error, status);
    } else if (status == ini_damaged) {
        // Kept as it is until the user saves the settings again.
        read_failed = true;
        apply_default_settings();
        note_for_later(Pending::damaged, status);
    }

    // The palette; black entries cannot be kept.
    for (int k = 1; k <= 16; ++k) {
        int16(&entry)[3] = scr.color_table[k];
        if (entry[0] <= 0 && entry[1] <= 0 && entry[2] <= 0) {
            for (int c = 0; c < 3; ++c) entry[c] = default_levels[k][c];
            rewrite = true;
        }
        int16 st;
        RGB_SET(color_role(k), entry[0], entry[1], entry[2], st);
    }

    // Defaults supplied: the file gets them.
    if (rewrite && !read_failed) {
        int16 st;
        INI_IO(st, ini_write);
        if (st != 0) note_for_later(Pending::write_error, st);
    }
}

std::string settings_message() {
    return pending_text();
}

void show_settings_message() {
    if (pending == Pending::none) return;
    const std::string text = pending_text();
    pending = Pending::none;
    message_box(text);
}

// Starts the working options from the saved ones, so it belongs after INI_LOAD has settled those.
// A later call would discard choices made for the session.
void copy_saved_options() {
    opt.iconlist_at_start = opt.iconlist_at_start_saved;
    opt.sort_icons_by_name = opt.sort_icons_by_name_saved;
    opt.sort_icons_by_id = opt.sort_icons_by_id_saved;
    opt.sort_icons_after_read = opt.sort_icons_after_read_saved;
    opt.use_shared_tdb = opt.use_shared_tdb_saved;
    opt.sort_by_dos_name = opt.sort_by_dos_name_saved;
    opt.sort_by_dos_date = opt.sort_by_dos_date_saved;
    opt.sort_by_geos_name = opt.sort_by_geos_name_saved;
    opt.sort_by_icon = opt.sort_by_icon_saved;
    opt.file_mode = opt.file_mode_saved;
}

bool settings_file_created() {
    // Tells whether the last INI_LOAD found no file; it stays true although the defaults may have
    // been written straight afterwards.
    return file_was_created;
}

void INI_SAVE(int16& status) {
    INI_IO(status, ini_write);
    // The changed flag is cleared only on success, so after a failed save the settings still count
    // as unsaved.
    if (status == 0)
        opt.settings_changed = false;
    else
        file_message(" writing to", " beim schreiben:", status);
}
