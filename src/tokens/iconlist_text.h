// The icon list text file ICONLIST.TXT: DUMP_ICL writes the icon list into it (Icons -> "Dump
// Icon List to ICONLIST.TXT"), READ_ICL loads the list from it at start-up.
//
// Layout, CR LF lines without trailing blanks: line 1 text 122 (columns 1-58), the date in
// columns 60-67 and the time in columns 69-76; line 2 text 123 (the headings "Icon ID"); line 3
// text 124 (the rule "---- -----"); then the icons, seven to a line in columns of 11 characters
// (token, ",", manufacturer left-aligned; the null icon as "<NUL>,0"); last text 124 again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "common/fixed_text.h"
#include "common/records.h"
#include "common/status.h"

namespace iconlist_text {
// The one most icons a list holds (its count is a 16-bit number).
constexpr int16 most_icons = 32767;

// The lines of the file for a list of `count` icons (icon_at(1) .. icon_at(count)), dated now,
// without line ends and trailing blanks, each given to put_line until it returns false.
void list_lines(int32 count, const std::function<IconId(int32)>& icon_at,
                const std::function<bool(std::string_view)>& put_line);
// The 10 characters of an icon in its column.
void icon_column(const IconId& icon, Text<10>& column);
// The icon a 10-character column names; false for a column that holds none (ten blanks, the
// heading "Icon ID" or the rule "---- -----").
bool column_icon(std::string_view column, IconId& icon);
// Line 1 is one of ours: the dots of the date or the colons of the time stand in place.
bool is_header(const Text<132>& line);
// The reading of the file's bytes. The header: line 1, when it is one of ours (false
// otherwise); `at` moves past it.
bool read_header(std::span<const std::uint8_t> bytes, std::size_t& at, Text<132>& header);
// The icons of the next line from `at` on, in its seven columns: count of them (0..7) in icons.
// False when no line is left.
bool read_icon_line(std::span<const std::uint8_t> bytes, std::size_t& at, IconId icons[7],
                    int& count);
// The most bytes of the file that are read.
constexpr std::size_t file_limit = 16u << 20;
} // namespace iconlist_text

// The command: asks for a folder (preset with the current drive and folder), confirms it, and
// writes ICONLIST.TXT there (asking before it replaces one).
void DUMP_ICL();

// Loads the icon list from ICONLIST.TXT in the current folder or else in the program folder;
// without `unattended` it asks first. A missing or foreign file is passed over silently. The
// list read counts as sorted; the selection is kept.
void READ_ICL(bool unattended);
