// Icon pictures: one small GEOS file per icon of the icon list, so that the GEOS file manager
// shows every icon of the token database.
//
// ICON_PIX is the Icons command "Create IconPictures": it writes the pictures of icons 2 ..
// icon_count (or of the selected icon only) into new folders below the current folder, named
// stem + 01, 02, ..., at most icons_per_folder files to a folder (more when 99 folders would
// not hold the list), and gives every new folder a picture-folder descriptor (HDRWRITE).
// PIX_PARM is the Setup command "Picture Parameters", which sets icons_per_folder (3..260).
//
// A picture file is exactly one 256-byte GEOS header:
//
// | offset | width | content                                                                 |
// | 0      | 4     | signature C7h 45h C1h 53h                                               |
// | 4      | 32    | "TTTT,digits" (token, the manufacturer by FMT_I5), " -nnn" when the     |
// |        |       | file name needed a counter above 0; the rest NUL                        |
// | 40     | 2     | file type 2                                                             |
// | 44     | 8     | major, minor, major, minor of the program version                       |
// | 52     | 2     | 3                                                                       |
// | 56     | 6     | token characters and manufacturer of the icon                           |
// | 62     | 4     | creator "Glyf"                                                          |
// | 68     | 100   | the credit line, at most 99 characters, the rest NUL                    |
// | 200    | 4     | creation date and time, DOS packed                                      |
//
// Every other byte is 0. The file name is the token (characters other than 0-9, @, A-Z, a-z
// as "_"), the manufacturer as 4 hexadecimal digits, "." and the lowest counter 000..999 that
// is free: FI.E with manufacturer 10 gives FI_E000A.000.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/fixed_text.h"
#include "common/records.h"
#include "common/status.h"

constexpr int16 pix_min_per_folder = 3, pix_max_per_folder = 260;
// The creator token of a picture file.
constexpr const char* picture_creator = "Glyf";

// The "Create IconPictures" command.
void ICON_PIX();

// The "Picture Parameters" dialog; result 1 when icons_per_folder was changed (and
// settings_changed set), else 0.
void PIX_PARM(int16& result);

// Completes the folder name (characters 7-8 := the folder number in two digits, 0 outside
// 0..99; 9-12 blank) and creates the folder `parent` + characters 1-8 (parent: a DOS folder
// path ending in "\"). The folder is made by the DOS file view, never by a command shell.
// Status: 0 made, otherwise the DOS error code (5 also for a name that exists).
void MAKE_DIR(Text<12>& name, int16 folder_number, std::string_view parent, int16& status);

// A 16-bit number from a text: optional "-" or "+" first, then at most 5 digits up to the last
// non-blank character, at most 32767; 3840 for any other text.
int16 TXT2INT(std::string_view text);

// The 6-character folder stem of one run: the two day digits, then 4 hexadecimal digits of the
// low 16 bits of (hour * 3600 + minute * 60 + second) * day; blanks become "0".
void PIX_STEM(std::string_view day_digits, int16 hour, int16 minute, int16 second, int16 day,
              Text<6>& stem);

// The 8.3 name of the picture of an icon with the counter 0..999 (cut to 12 characters: 1000
// gives the name of counter 100, which exists then, so the create fails with 6415).
void PIX_NAME(const IconId& icon, int16 counter, Text<12>& name);
