// The settings file GLYPHER4.INI: one record of 194 raw bytes in the program folder, holding the
// saved option bytes, the clock style, the language, the icons per picture folder, the GeoWorks
// path and the colour table.
//
// Record layout (little-endian):
//    0..11  option bytes (0 or 1): icon list at start, sort icons by name, by ID, after reading,
//           use the shared token database, sort files by DOS name, DOS date, GEOS name, icon,
//           file mode, clock on, text clock
//   12      saved language (16 bits; 1 English, 2 German)
//   14      icons per picture folder (16 bits)
//   16      clock row (16 bits; only its low byte is taken back)
//   18      GeoWorks path, 128 characters, blank-padded
//  146      colour table: 16 entries of red, green, blue, one byte each
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/status.h"

constexpr int settings_record_length = 194;
constexpr int16 ini_read = 2, ini_write = 3;
// INI_IO: the file is not 194 bytes long.
constexpr int16 ini_damaged = -3;

using SettingsRecord = uint8[settings_record_length];

// The record from the current settings (the saved option copies, the clock style,
// saved_language, icons_per_folder, clock_row, geoworks_path and the colour table).
void pack_settings(SettingsRecord& record);
// The current settings from the record: option bytes are true when not 0, the clock row is the
// low byte of its word, NUL characters of the path become blanks, colour bytes become words.
void unpack_settings(const SettingsRecord& record);
// The record a settings file's bytes give: status 0 with the file's 194 bytes; ini_damaged, and
// the record of the first start, for a file of any other length.
int16 settings_record_of(std::span<const std::uint8_t> bytes, SettingsRecord& record);
// The record as it is written on the first start.
void default_settings_record(SettingsRecord& record);
// The defaults of the record's fields (not the colour table and not the clock fields).
void apply_default_settings();

// The DOS path of GLYPHER4.INI: program_dir cut to program_dir_length, a backslash unless it ends
// with one, then the name.
std::string settings_path();

// The program folder and base name from the program's own path ("C:\TOOLS\GLYPHER4.EXE" gives
// program_dir "C:\TOOLS\" of length 9 and program_base "GLYPHER4"): program_dir,
// program_dir_length, program_base and program_base_length.
void split_program_path(std::string_view path);

// Reads (mode 2) or writes (mode 3) the record. Status: 0 done; -1 the read reached the end of
// the file (the values present are taken, the missing ones keep their defaults); -2 the read
// found no file (nothing is read); -3 the read found a file that is not 194 bytes long (nothing
// is taken from it); -99 mode not 2 or 3; a positive value is the file-layer error code (6413
// also for a file that is read-only when writing, 6403 for a folder of that name). A write
// puts the record whole under a temporary name and renames it over the file, which it creates
// when missing: a failed write leaves the old file as it was.
void INI_IO(int16& status, int16 mode);

// Start-up: the built-in values (the language English), the settings file (defaults on the first
// start, when Setup -> "GeoWorks Path" becomes the current item), the palette. Rewrites the file
// when defaults had to be supplied. A file that cannot be read (or a folder of that name) or one
// of the wrong size gets the defaults and stays as it is until the next Save; a first start
// whose file cannot be written runs with the defaults. INI_LOAD runs before the screen is laid
// out, so it draws nothing: what it has to say goes to standard error at once and waits for
// show_settings_message.
void INI_LOAD();
// The message the last INI_LOAD left ("GLYPHER4.INI is damaged: the default settings are
// used", "Error  6403 reading GLYPHER4.INI: is a directory", "Error  6416 writing to
// GLYPHER4.INI: not found"), in the current language; empty when there is none.
std::string settings_message();
// Start-up, once the menu bar is drawn and the mouse is ready: shows that message in a box in
// the middle of the screen (with the bell) and forgets it; nothing when there is none.
void show_settings_message();

// True when the last INI_LOAD found no settings file (the first start), which opens the program
// at Setup -> "GeoWorks Path"; the start-up's menu layout resets the current menu and items that
// INI_LOAD set for this, so the main program can ask here.
bool settings_file_created();

// Start-up, after the settings are loaded: the working copies of the options from the saved ones.
void copy_saved_options();

// Setup -> "Save these parameters as Default": writes the record. Status 0 clears
// settings_changed; any other status is shown in a message box ("Error <status> writing to
// GLYPHER4.INI") and leaves settings_changed as it is. A file deleted since the start is created.
void INI_SAVE(int16& status);
