// The help file reader: the help and text file GLYPHER4.HLP.
//
// All longer texts of the program live in GLYPHER4.HLP in the program's folder, in English and
// German: 384-byte records in code page 437, numbered from 1. Record 1 holds the checksum
// (bytes 367..374), record 2 is not read; help page N (1..10) is record 2N + 1 in English and
// 2N + 2 in German; text N (N >= 11) is record N + 11, bytes 1..192 English, 193..384 German.
// The file is built from help/*.txt by tools/mkhelp.cpp.
//
// The file is opened read-only on the first fetch and stays open (opt.help_open) until
// HLPCLOSE at the end of the program; a failed open is tried again on every later fetch.
#pragma once

#include <cstdint>
#include <span>

#include "common/fixed_text.h"
#include "common/status.h"

constexpr int help_record_length = 384;
constexpr int help_text_length = 192;
constexpr int help_last_page = 10;

// The replacement text of every fetch while the file cannot be opened (blank-padded to 384).
constexpr const char* help_damaged_text = "Help File Damaged/Besch\x84"
                                          "digt";

// The record that holds text N (help page or text) in the language (2 German, else English);
// 0 for a number below 1.
int32 help_record_of(int16 n, int16 language);
// Text N in the language, from the 384 bytes of its record: a page is the whole record, a text
// the language's 192 bytes followed by 192 blanks.
Text<384> help_text_of(int16 n, int16 language, std::span<const std::uint8_t, 384> record);
// The check of HLPCHECK on the whole records of the file, in order from record 1 (a partial
// record at the end is no record).
bool help_checksum_ok(std::span<const std::uint8_t> records);

// Text N in the current language (nums.language): a help page (N <= 10) is the whole record;
// a text (N >= 11) is its 192 bytes followed by 192 blanks. Blanks for a record beyond the end
// of the file (or a number below 1); "Help File Damaged/Beschädigt" while the file is missing.
Text<384> HLPREC(int16 n);

// True when the file is intact: its checksum (the byte sums of records 3 to the last, each up to
// its last non-blank byte, the last record twice, as 8 upper-case hexadecimal digits) equals
// bytes 367..374 of record 1. Opens the file (through HLPREC) when it is not open yet.
bool HLPCHECK();

// A file that failed the check is not trusted: it is closed, and every later fetch gives the
// replacement text "Help File Damaged/Besch\x84digt", so the closing screen tells the user.
void HLPREJECT();

// Closes the file (at the program's shutdown); the next fetch opens it again.
void HLPCLOSE();

// The help text box: shows help page N in a framed box below the menu bar, centred line by line,
// and waits until Enter, Esc, a right click, a left click on the box or a click on a menu title
// (which then opens that menu, menu_clicked). Defined in helpbox.cpp.
void GY_HELP0(int16 n);

// The full name of the help file: program_dir cut to program_dir_length, a backslash unless it
// ends with one, and GLYPHER4.HLP.
void help_file_name(Text<132>& name);
