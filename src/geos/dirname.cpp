// HDRWRITE, MKDIRNAM, MKDIRHERE and F10 of the directory list.
#include "geos/dirname.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/records.h"
#include "geos/findfile.h"
#include "geos/geosfile.h"
#include "geos/hasdirnm.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "ui/boxes.h"
#include "ui/helpfile.h"
#include "ui/toolkit.h"

namespace {

// The date and time of now, read so that a midnight between the two readings cannot pair the
// old date with the new time.
void now(int16& year, int16& month, int16& day, int16& hour, int16& minute, int16& second) {
    int16 hundredths, again_year, again_month, again_day;
    plat::get_date(year, month, day);
    plat::get_time(hour, minute, second, hundredths);
    plat::get_date(again_year, again_month, again_day);
    // If midnight passes between the calls, the first date may be 31 December and the time already
    // 00:00:00. The second date is then kept and the time read again after it, so the pair belongs
    // together.
    if (again_day != day || again_month != month || again_year != year) {
        year = again_year;
        month = again_month;
        day = again_day;
        plat::get_time(hour, minute, second, hundredths);
    }
}

} // namespace

void descriptor_header(const Text<12>& long_name, int16 major, int16 minor, bool picture,
                       std::string_view notes, uint16_t date, uint16_t time,
                       std::span<std::uint8_t, 256> bytes) {
    NewGeosHeader h;
    h.long_name = long_name.trim();
    h.long_name_rest[0] = 0xBA;
    h.long_name_rest[3] = 0xB9;
    h.file_type = 4;
    h.release_major = static_cast<uint16_t>(major);
    h.release_minor = static_cast<uint16_t>(minor);
    h.protocol_major = 1;
    if (picture) h.token = IconId{{'f', 'P', 'I', 'X'}, 255};
    // Copies exactly four letters, so the constant's terminating NUL does not spill into what
    // follows the token.
    std::memcpy(h.creator.token, glypher_creator, 4);
    h.creator.manufacturer = major;
    h.notes = notes.substr(0, picture ? 95 : 94);
    h.created_date = date;
    h.created_time = time;
    write_geos_header(h, bytes);
}

// The digits of each part are joined and other characters skipped, so "1.05b" gives 1 and 5. A
// part without digits stays 0.
void VERSNUM(std::string_view version, int16& major, int16& minor) {
    major = minor = 0;
    version = trim_right(version);
    bool after_stop = false;
    for (char c : version) {
        // The first full stop switches to the minor number. A later one is skipped like a letter,
        // so "1.2.3" gives 1 and 23.
        if (c == '.' && !after_stop) {
            after_stop = true;
        } else if (c >= '0' && c <= '9') {
            int16& number = after_stop ? minor : major;
            number = static_cast<int16>(number * 10 + (c - '0'));
        }
    }
}

void HDRWRITE(std::string_view directory, const Text<12>& long_name, int16 major, int16 minor,
              int16& mode_status) {
    // mode_status brings the mode in and takes the result out, so the mode has to be read before
    // the variable is cleared.
    const bool picture = mode_status == 1;
    mode_status = 0;

    directory = trim_right(directory);
    std::string path(directory);
    // An empty directory gets no backslash, which keeps the path relative to the current folder
    // instead of pointing at the root. "C:\" already ends in one and is not given a second.
    if (!path.empty() && path.back() != '\\') path += '\\';
    path += "@DIRNAME.000";

    int16 year, month, day, hour, minute, second;
    now(year, month, day, hour, minute, second);
    uint16_t time, date;
    // PACKDT is given the year counted from 1900, so 1995 goes in as 95.
    PACKDT(hour, minute, second, day, month, static_cast<int16>(year - 1900), time, date);
    const Text<384> notes = HLPREC(picture ? 11 : 12);
    unsigned char header[geos_header::size];
    descriptor_header(long_name, major, minor, picture, notes.view(), date, time, header);

    plat::files::File file;
    const int16 opened = plat::files::create_new(file, path, geos_header::size);
    if (opened != 0) {
        plat::files::close(file);
        // An existing descriptor stays as it is.
        mode_status = opened == status::already_exists ? 0 : opened;
        return;
    }
    const int16 written = plat::files::write_record(file, 1, header);
    if (written != 0) {
        // A descriptor cut short would pass for an existing one from now on.
        plat::files::close_delete(file);
        mode_status = written;
        return;
    }
    // The result of the close becomes the status, so an error that shows up only on closing still
    // reaches the caller.
    mode_status = plat::files::close(file);
}

void MKDIRNAM(std::string_view directory, const Text<12>& long_name, int16& status) {
    int16 major, minor;
    VERSNUM(mtext.program_version.view(), major, minor);
    // HDRWRITE reads this argument as its mode before it returns a code in it; 0 asks for a plain
    // folder without a token.
    status = 0;
    HDRWRITE(directory, long_name, major, minor, status);

    const bool german = in_german();
    Text<80> shown;
    shown.assign(directory.substr(0, 80));
    std::string text = shown.str() + "\\@DIRNAME.000";
    if (status == 0) {
        text += german ? " wurde angelegt." : " has been created.";
    } else {
        char number[16];
        std::snprintf(number, sizeof number, "%5d", static_cast<int>(status));
        text += german ? " Fehler #" : " Error #";
        text += number;
        text += german ? ". NICHT angelegt!" : ". NOT created!";
    }
    Text<80> line[1];
    line[0] = text;
    OKBOX(static_cast<int16>(scr.text_rows / 2),
          static_cast<int16>((scr.text_columns - static_cast<int>(line[0].trimmed())) / 2), 1, line,
          status != 0 ? 1 : 0);
}

void MKDIRHERE(int16& status) {
    const Text<128> path = strs.current_dir;
    const std::string_view trimmed = path.trim();
    // "C:\GEOS\FONTS" gives the long name "FONTS", the part after the last backslash. Without a
    // backslash the status is -1 and no message box appears.
    const std::size_t last = trimmed.rfind('\\');
    if (last == std::string_view::npos) {
        status = -1;
        return;
    }
    Text<12> long_name;
    long_name.assign(trimmed.substr(last + 1));
    MKDIRNAM(path.view(), long_name, status);
    // The file list no longer shows every descriptor.
    if (status == 0 || MENU_HIT() >= 1) opt.file_list_built = opt.file_list_sorted = false;
}

// A refused entry leaves with status -1 and a beep, before any file or message box. The folder
// test comes first, so HASDIRNM is not asked about plain files.
void MKDIRENT(const Text<12>& entry, bool is_directory, int16& status, bool& reread) {
    reread = false;
    status = -1;
    if (!is_directory || HASDIRNM(entry.view())) {
        BEEP();
        return;
    }
    if (entry.equals("..")) {
        // The current folder itself, named after the last part of its path.
        const std::string_view path = strs.current_dir.trim();
        const std::size_t last = path.rfind('\\');
        Text<12> long_name;
        long_name.assign(last == std::string_view::npos ? path : path.substr(last + 1));
        // The empty directory makes HDRWRITE create the file in the current folder, while the name
        // still comes from the full path.
        MKDIRNAM("", long_name, status);
        // Set whether or not the descriptor could be written; the status alone tells that.
        reread = true;
    } else {
        // The entry name serves as a path relative to the current folder: "FONTS" leads to
        // FONTS\@DIRNAME.000.
        MKDIRNAM(entry.trim(), entry, status);
    }
    if (status == 0) opt.file_list_built = opt.file_list_sorted = false;
}
