// What the commands share: the settings as the program would start with them (read, never
// written), and the token databases a command works on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/command.h"

namespace cmd {

// The GEOS signature and character table, and the settings of the program folder: without a
// settings file (or with a damaged one) the defaults. The language becomes the settings' saved
// language, the one the program starts in. Nothing is written.
void load_settings();

// A token database of a command: --tdb FILE, or those of the GeoWorks path of the settings.
struct Database {
    std::string name;     // for messages: the host path of --tdb, or the DOS path
    std::string dos_path; // its path in the DOS view
    bool shared = false;  // the shared database that GEOS.INI names
    std::vector<std::uint8_t> bytes; // the whole file
};

// The databases: the file of --tdb alone; else the local TOKEN_DA.000 of the GeoWorks path and,
// when the settings use the shared one and GEOS.INI names it, the shared one (after it). False,
// after a message naming the file and the cause, when one cannot be read.
bool read_databases(const Command& c, const Args& args, std::vector<Database>& out);

// The icons of a database as the screen reads them: the live entries of its structure in index
// order; for a database whose structure does not read, the entries the pattern scan finds, in
// file order (by_scan true, and no pictures can be found for them).
std::vector<IconId> database_icons(const Database& d, bool& by_scan);

// The hundred bytes of the change note template, from the help file; false (with a message)
// when the help file is missing or damaged.
bool change_note_template(const Command& c, char (&note_template)[100]);

} // namespace cmd
