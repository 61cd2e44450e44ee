// The icon list text file ICONLIST.TXT: DUMP_ICL and READ_ICL.
#include "tokens/iconlist_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/text_lines.h"
#include "geos/findfile.h"
#include "ui/statline.h"
#include "lists/lists.h"
#include "platform/files.h"
#include "tokens/iconinput.h"
#include "tokens/pictures.h"
#include "ui/boxes.h"
#include "ui/drives.h"
#include "ui/helpfile.h"
#include "ui/lineinput.h"
#include "ui/toolkit.h"

namespace files = plat::files;

namespace iconlist_text {

void list_lines(int32 count, const std::function<IconId(int32)>& icon_at,
                const std::function<bool(std::string_view)>& put_line) {
    bool going = true;
    auto put = [&](std::string_view line) {
        if (going) going = put_line(trim_right(line));
    };
    int16 year, month, day, hour, minute, second, hundredths;
    plat::get_date(year, month, day);
    plat::get_time(hour, minute, second, hundredths);
    Text<8> date, time;
    FMT_DT(hour, minute, second, day, month, year, date, time);

    Text<132> line;
    line.blank();
    line.put(1, HLPREC(122).sub(1, 58));
    line.put(60, date.view());
    line.put(69, time.view());
    put(line.view());
    put(HLPREC(123).sub(1, 132));
    put(HLPREC(124).sub(1, 132));
    for (int32 i = 1; i <= count && going; i += 7) {
        line.blank();
        for (int32 k = 1; k <= 7 && i + k - 1 <= count; ++k) {
            Text<10> column;
            icon_column(icon_at(i + k - 1), column);
            line.put(static_cast<std::size_t>(1 + 11 * (k - 1)), column.view());
        }
        put(line.view());
    }
    put(HLPREC(124).sub(1, 132));
}

void icon_column(const IconId& icon, Text<10>& column) {
    column.blank();
    static constexpr char null_token[4] = {0, 0, 0, 0};
    if (std::memcmp(icon.token, null_token, 4) == 0 && icon.manufacturer == 0) {
        column.put(1, "<NUL>,0");
        return;
    }
    Text<5> number;
    LEFTNUM5(icon.manufacturer, number);
    column.put(1, std::string_view(icon.token, 4));
    column.at1(5) = ',';
    column.put(6, number.view());
}

bool column_icon(std::string_view column, IconId& icon) {
    Text<10> c;
    c.assign(column);
    icon = IconId{};
    if (c.view() == "<NUL>,0   ") return true;
    if (c.is_blank() || c.view() == "Icon ID   " || c.view() == "---- -----") return false;
    std::memcpy(icon.token, c.c, 4);
    icon.manufacturer = STR2INT(c.sub(6, 5));
    return true;
}

bool is_header(const Text<132>& line) {
    return line.at1(62) == '.' || line.at1(65) == '.' || line.at1(71) == ':' || line.at1(74) == ':';
}

bool read_header(std::span<const std::uint8_t> bytes, std::size_t& at, Text<132>& header) {
    std::string text;
    header.blank();
    if (!next_text_line(bytes, at, text)) return false;
    header.assign(text);
    return is_header(header);
}

bool read_icon_line(std::span<const std::uint8_t> bytes, std::size_t& at, IconId icons[7],
                    int& count) {
    count = 0;
    std::string text;
    if (!next_text_line(bytes, at, text)) return false;
    Text<132> line;
    line.assign(text);
    for (int k = 1; k <= 7; ++k) {
        IconId icon;
        if (column_icon(line.sub(static_cast<std::size_t>(1 + 11 * (k - 1)), 10), icon))
            icons[count++] = icon;
    }
    return true;
}

} // namespace iconlist_text

namespace {

using namespace iconlist_text;

std::string trimmed_text(int16 n) {
    std::string text(HLPREC(n).sub(1, help_text_length));
    text.resize(trim_right(text).size());
    return text;
}

// A folder name for a message or question: "Is "C:\TMP" OK?" while it fits, else the name.
std::string folder_question(const std::string& folder) {
    if (folder.size() > 69) return folder.substr(0, 76);
    return std::string(in_german() ? "Ist" : "Is") + " \"" + folder + "\" OK?";
}

int16 centred(const std::string& text) {
    return static_cast<int16>(std::max<int>((scr.text_columns - int(text.size())) / 2, 1));
}

void message(int16 row, const std::string& text) {
    Text<132> line;
    line.assign(text);
    OKBOX(row, centred(line.str()), 1, &line, 0);
}

// Text 120, the status in six columns with at least five digits, text 121.
void create_error(int16 row, int16 status) {
    char number[16];
    std::snprintf(number, sizeof number, "%6.5d", static_cast<int>(status));
    message(row, trimmed_text(120) + number + " " + trimmed_text(121));
}

// The lines of the file. The status of the first failed write, else 0.
int16 write_list(files::File& f) {
    int16 failed = 0;
    iconlist_text::list_lines(
        nums.icon_count,
        [](int32 n) { return IconList::read(static_cast<int16>(n)).entry; },
        [&](std::string_view line) {
            const int16 s = files::write_line(f, line);
            if (s != 0 && failed == 0) failed = s;
            return failed == 0;
        });
    return failed;
}

// Writes ICONLIST.TXT into the folder, asking before it replaces one. The list is written
// whole under a temporary name and then takes the old file's place: a write that fails (a full
// disk) leaves the old file as it was, and the message says so.
void dump_into(const std::string& folder, int16 message_row) {
    const std::string name = folder + "\\ICONLIST.TXT";
    uint32_t size = 0;
    int16 status = files::file_size(name, size);
    const bool replacing = status == 0;
    if (replacing) {
        int16 answer = -1;
        const std::string question = trimmed_text(69);
        YNBOX(message_row, centred(question), scr.text_foreground_color, scr.text_background_color,
              question, 0, answer);
        if (MENU_HIT() > 0 || answer != 1) return;
    } else if (status != status::not_found) {
        create_error(message_row, status);
        return;
    }
    files::File f;
    status = files::begin_replace(f, name, 0);
    if (status != 0) {
        create_error(message_row, status);
        return;
    }
    // With no icons the new file stays empty.
    if (nums.icon_count >= 1) status = write_list(f);
    if (status == 0) {
        status = files::commit_replace(f);
    } else {
        files::close(f);
    }
    if (status == 0) return;
    if (!replacing) {
        create_error(message_row, status);
        return;
    }
    char number[16];
    std::snprintf(number, sizeof number, "%6.5d", static_cast<int>(status));
    Text<132> lines[2];
    lines[0].assign(trimmed_text(120) + number + " " + trimmed_text(121));
    lines[1].assign(nums.language == 2 ? "Die alte Datei ICONLIST.TXT bleibt erhalten."
                                       : "The old ICONLIST.TXT is kept.");
    OKBOX(message_row, centred(lines[0].str()), 2, lines, 0);
}

} // namespace

void DUMP_ICL() {
    // The box of the folder dialogs.
    const int16 r = static_cast<int16>((scr.text_rows - 2) / 2);
    const int16 message_row = static_cast<int16>(r + 2 + 3);
    DRW_BOX(r, static_cast<int16>(r + 2), 3, 78, 4, 3);
    Text<76> title;
    title.assign(HLPREC(68).sub(1, 76));
    PUTTEXT(r, static_cast<int16>(3 + (76 - int(title.trimmed())) / 2), scr.text_foreground_color,
            title.trim());
    const std::string here = strs.current_drive.str() + strs.current_dir.str();
    std::string shown = here;
    if (strs.current_dir.trimmed() > 76)
        shown = here.substr(0, 2) + ".." + here.substr(here.size() - 72);
    PUTTEXT(static_cast<int16>(r + 1), 3, scr.text_foreground_color, make_text<76>(shown).view());
    STATLINE(HLPREC(13).sub(1, 132));

    // The folder, starting from the current one.
    Text<132> text;
    text.assign(here);
    for (;;) {
        int16 length = 76, exit_key = 0, mode = 0;
        int16 text_length = static_cast<int16>(std::min<std::size_t>(text.trimmed(), 76));
        EDITLINE(length, static_cast<int16>(r + 2), 3, scr.text_foreground_color, exit_key, mode,
                 text_length, text);
        if (exit_key == menu.keys.esc || MENU_HIT() > 0) break;
        if (exit_key != menu.keys.enter) continue;

        // Upper case, without a trailing backslash (but C:\ stays).
        Text<76> entered;
        entered.assign(text.sub(1, 76));
        UPCASE(entered);
        std::string folder = entered.str();
        if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();

        // A file of that name is no folder.
        bool first = true, done = false;
        DirEntry entry{};
        FINDFILE(first, done, entry, folder);
        if (!done && !entry.is_directory && !entry.name.is_blank()) {
            message(message_row, trimmed_text(118) + folder + trimmed_text(119));
            continue;
        }

        // Confirmation, on the folder without a trailing backslash (C:\ becomes C:).
        if (!folder.empty() && folder.back() == '\\') folder.pop_back();
        int16 answer = -1;
        const std::string question = folder_question(folder);
        YNBOX(message_row, centred(question), scr.text_foreground_color, scr.text_background_color,
              question, 0, answer);
        if (MENU_HIT() > 0 || answer == -1) break;
        if (answer == 0) continue;

        // The file, written into the chosen folder.
        dump_into(folder, message_row);
        break;
    }

    // The question and the message lines go.
    STATLINE("");
    FILL_BOX(r, static_cast<int16>(r + 2), 3, 78, 4, 3, scr.text_background_color);
}

void READ_ICL(bool unattended) {
    // The current folder, else the program folder.
    auto name_in = [](std::string folder) {
        folder.resize(trim_right(folder).size());
        if (folder.empty() || folder.back() != '\\') folder += '\\';
        return folder + "ICONLIST.TXT";
    };
    files::File f;
    int16 status = files::open_existing(f, name_in(strs.current_dir.str()), 0, files::read_only);
    if (status != 0) {
        const std::string program_dir(mtext.program_dir.sub(
            1, static_cast<std::size_t>(std::max<int16>(scr.program_dir_length, 0))));
        status = files::open_existing(f, name_in(program_dir), 0, files::read_only);
        if (status != 0) {
            files::close(f);
            return;
        }
    }

    // Line 1 carries the date and the time.
    std::vector<uint8> bytes;
    status = files::read_bytes(f, file_limit, bytes);
    files::close(f);
    std::size_t at = 0;
    Text<132> line;
    if (status != 0 || !read_header(bytes, at, line)) return;
    // Unless unattended, the user confirms that this file is to be read.
    if (!unattended) {
        const bool german = in_german();
        std::string question = german ? "ICONLIST.TXT (von" : "Read ICONLIST.TXT (from";
        question.append(line.sub(59, 18));
        question += german ? ") einlesen?" : ")?";
        int16 answer = -1;
        YNBOX(static_cast<int16>((scr.text_rows - 5) / 2), centred(question),
              scr.text_foreground_color, scr.text_background_color, question, 0, answer);
        if (MENU_HIT() > 0 || answer != 1) return;
    }

    // The icons, seven columns to a line.
    nums.icon_count = 0;
    opt.icons_by_scan = false;
    IconId icons[7];
    int count = 0;
    while (nums.icon_count < most_icons && read_icon_line(bytes, at, icons, count)) {
        for (int k = 0; k < count && nums.icon_count < most_icons; ++k) {
            ++nums.icon_count;
            status = IconList::write(nums.icon_count, icons[k]);
        }
    }
    // A list read from the file counts as sorted.
    if (nums.icon_count > 0) opt.icons_sorted = true;
    // The file holds no pictures; the token database of the GeoWorks path has them.
    if (nums.icon_count > 0) LOADPICT();
}
