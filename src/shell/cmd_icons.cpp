// The token database commands: glypher icons, rename-icon, dump-icons and export-icons.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/picture.h"
#include "platform/config.h"
#include "platform/dosfs.h"
#include "platform/options.h"
#include "shell/cmd_env.h"
#include "shell/command.h"
#include "shell/export_main.h"
#include "shell/host_files.h"
#include "shell/json.h"
#include "tokens/iconlist_text.h"
#include "tokens/monikers.h"
#include "tokens/rename.h"
#include "tokens/tdbscan.h"
#include "tokens/tdbstruct.h"

namespace cmd {

namespace {

// The host path of a database for messages (its DOS path when no host path is found).
std::string shown_path(std::string_view dos_path) {
    // A result of 0 means host was filled in; anything else falls back to the DOS spelling, so a
    // message can still name the file.
    std::string host;
    if (plat::dos::host_path(dos_path, host) == 0) return host;
    return std::string(dos_path);
}

// ---------------------------------------------------------------------------- icons

struct PictureFacts {
    // Width and height come from the decoded picture; colours is a count such as 16, not a number
    // of bits.
    int width, height, colours;
};

// The pictures of an entry as the windows and the export see them, with the colours of each
// bitmap's format (2, 16 or 256).
std::vector<PictureFacts> picture_facts(std::span<const std::uint8_t> file, const TdbStructure& s,
                                        const TdbLiveEntry& entry) {
    std::vector<PictureFacts> facts;
    // Group 0 marks an entry without a moniker list. The entries that run_icons builds from a
    // pattern scan carry it too, so they leave here before s is used for a lookup.
    if (entry.moniker_group == 0) return facts;
    for (const MonikerRef& ref :
         read_moniker_list(tdb_item(file, s, entry.moniker_group, entry.moniker_item))) {
        const auto item = tdb_item(file, s, ref.group, ref.item);
        Picture p;
        // Monikers that do not decode to a picture are passed over, so the result can be shorter
        // than the moniker list and the positions in the two need not match.
        if (decode_moniker(item, p) != MonikerResult::picture) continue;
        // The bitmap's type byte follows the moniker's eight bytes and the bitmap's six.
        const int format = item.size() > 13 ? item[13] & 7 : 0;
        // The low three bits of byte 13 choose the count: 0 gives 2, 1 gives 16 and the other
        // values give 256. A byte of 0x09, for example, gives 9 & 7 = 1 and so 16 colours. An item
        // of 13 bytes or fewer has no such byte and counts as format 0.
        facts.push_back({p.width, p.height, format == 0 ? 2 : format == 1 ? 16 : 256});
    }
    return facts;
}

// Lists the entries database by database, as text lines or as one JSON array. A database whose
// structure does not read is reported and listed by the pattern scan instead, and the command
// still returns done; some_failed comes back when read_databases fails.
int run_icons(const Args& args) {
    // The settings have to be loaded before read_databases, because without --tdb the databases
    // are those of the GeoWorks path in the settings.
    load_settings();
    std::vector<Database> databases;
    if (!read_databases(icons_command, args, databases)) return some_failed;
    const bool json = args.has("--json");
    JsonWriter j(stdout);
    // The array is opened before the first database and closed after the last, so a local and a
    // shared database together still give one JSON document, and an empty list gives an empty
    // array.
    if (json) j.begin_array();
    for (const Database& d : databases) {
        // --tdb is tested first, so a file named on the command line is shown as "file" whatever
        // its shared flag says.
        const char* which = args.given("--tdb") ? "file" : d.shared ? "shared" : "local";
        TdbStructure s;
        const TdbStructError e = read_tdb_structure(d.bytes, s);
        // A copy, so that the fallback below can append the scanned icons while s stays as
        // read_tdb_structure left it; picture_facts still needs s for the lookups.
        std::vector<TdbLiveEntry> entries = s.entries;
        if (e != TdbStructError::none) {
            // Read as the screen reads such a file: by the pattern scan, without pictures.
            error(icons_command, shown_path(d.dos_path) + ": its structure does not read (" +
                                     std::string(tdb_struct_error_name(e)) +
                                     "); the icons are those a pattern scan finds, without pictures");
            bool by_scan = true;
            // The zeros after the ID include the moniker group, which makes picture_facts return
            // nothing: the text form then says "(no picture)" and the JSON form has an empty
            // pictures array.
            for (const IconId& id : database_icons(d, by_scan)) entries.push_back({id, 0, 0, 0, 0});
        }
        for (const TdbLiveEntry& entry : entries) {
            const auto facts = picture_facts(d.bytes, s, entry);
            if (json) {
                j.begin_object();
                j.key("token");
                // The token is four characters with no terminating zero, so the length is given; a
                // view built from the pointer alone would run on into the bytes behind it.
                j.cp437_text(std::string_view(entry.id.token, 4));
                j.key("manufacturer");
                j.number(entry.id.manufacturer);
                j.key("database");
                j.text(which);
                j.key("pictures");
                // The array is written even when there are no pictures, so a reader of the JSON
                // finds the same four fields in each object.
                j.begin_array();
                for (const PictureFacts& p : facts) {
                    j.begin_object();
                    j.key("width");
                    j.number(p.width);
                    j.key("height");
                    j.number(p.height);
                    j.key("colours");
                    j.number(p.colours);
                    j.end_object();
                }
                j.end_array();
                j.end_object();
                // Skips the text line below, which would otherwise land in the middle of the JSON
                // on the same stream.
                continue;
            }
            // Each picture adds a leading space and its facts: a 48x30 picture in 16 colours adds
            // " 48x30/16". That space also parts the first picture from the database column.
            std::string pictures;
            for (const PictureFacts& p : facts)
                pictures += " " + std::to_string(p.width) + "x" + std::to_string(p.height) + "/" +
                            std::to_string(p.colours);
            // The ID is padded to 11 columns and the database word to 6, so the pictures line up:
            // MYIC,16431 has ten characters and gets one space of padding, and "shared" fills its
            // column.
            std::printf("%-11s %-6s%s\n", printable_id(entry.id).c_str(), which,
                        pictures.empty() ? " (no picture)" : pictures.c_str());
        }
    }
    if (json) j.end_array();
    return done;
}

// ---------------------------------------------------------------------------- rename-icon

int run_rename(const Args& args) {
    IconId old_id{}, new_id{};
    std::string why;
    // Both IDs are parsed before a database is opened. The test stops at the first ID that fails,
    // so why describes that one. The indexes 0 and 1 rely on the command table below, which asks
    // for two arguments.
    if (!parse_icon_id(args.positional[0], old_id, why) ||
        !parse_icon_id(args.positional[1], new_id, why))
        return usage_error(rename_icon_command, why);
    // A token the reader never lists could not be found, nor renamed back, again.
    if (!tdb_listed_token(new_id)) {
        error(rename_icon_command, "the token of " + printable_id(new_id) +
                                       " has a character the icon list never shows");
        return some_failed;
    }
    load_settings();
    std::vector<Database> databases;
    if (!read_databases(rename_icon_command, args, databases)) return some_failed;
    // GEOS looks an ID up in the local database first: the first live entry it finds is the
    // one to rename.
    for (const Database& d : databases) {
        // Holds the error code for the messages of backup_failed and write_failed; the other
        // outcomes do not use it.
        int16 code = 0;
        using namespace tdb_rename;
        const Outcome outcome = rename_in_file(d.dos_path, d.bytes, old_id, new_id, code);
        // This is the one outcome that moves on to the next database. After any other the function
        // returns, so at most one database is renamed in, and a refusal by the local database does
        // not lead to a change in the shared one.
        if (outcome == not_live) continue;
        const std::string file = shown_path(d.dos_path);
        const std::string backup = shown_path(backup_path(d.dos_path));
        const std::string ids = printable_id(old_id) + " -> " + printable_id(new_id);
        // The case renamed returns done at once; the refusals print their reason, break, and meet
        // at the return of some_failed below the switch.
        switch (outcome) {
        case renamed:
            std::printf("renamed %s in %s (the file as it was: %s)\n", ids.c_str(), file.c_str(),
                        backup.c_str());
            return done;
        case new_id_taken:
            error(rename_icon_command, file + ": " + printable_id(new_id) + " is in it already");
            break;
        case unreadable:
            error(rename_icon_command, file + ": not a token database this program can write");
            break;
        case read_only: error(rename_icon_command, file + ": read-only: never written"); break;
        case backup_failed:
            error(rename_icon_command, backup + ": the backup cannot be written (" +
                                           code_words(code) + "); " + file + " is untouched");
            break;
        case write_failed:
            error(rename_icon_command,
                  file + ": cannot be written (" + code_words(code) + "); it is as it was");
            break;
        // Unlike the refusals around it, this outcome comes after the file was written, so the
        // message points to the backup instead of saying that the file is untouched.
        case not_in_place:
            error(rename_icon_command, file + ": does not read back as renamed; the file as it "
                                              "was is in " + backup);
            break;
        case in_use:
            error(rename_icon_command, file + ": another program holds it (close GEOS first); "
                                              "it is untouched");
            break;
        case changed:
            error(rename_icon_command,
                  file + ": changed while it was read; nothing written, try again");
            break;
        // Already handled by the continue above; the case is here so that the switch names this
        // outcome too.
        case not_live: break;
        }
        return some_failed;
    }
    // Reached when no database in the list holds the old ID as a live entry.
    error(rename_icon_command, "no such icon in TOKEN_DA.000: " + printable_id(old_id));
    return some_failed;
}

// ---------------------------------------------------------------------------- dump-icons

int run_dump(const Args& args) {
    load_settings();
    std::vector<Database> databases;
    if (!read_databases(dump_icons_command, args, databases)) return some_failed;
    // The icon list as reading the databases gives it: the null icon, then every icon of the
    // local and then the shared database in the order first met (a database whose structure
    // does not read as its pattern scan finds them).
    std::vector<IconId> icons(1, IconId{});
    // One key for each icon taken from the databases, so that an ID found in both the local and
    // the shared database is listed once.
    std::set<std::uint64_t> seen;
    for (const Database& d : databases) {
        bool by_scan = false;
        for (const IconId& id : database_icons(d, by_scan)) {
            // The key packs the six bytes of an ID into one number, manufacturer first. The cast
            // keeps 16 bits, so a negative manufacturer cannot spread its sign over the upper
            // bits.
            std::uint64_t key = static_cast<std::uint16_t>(id.manufacturer);
            // Each round shifts in one character. MYIC,16431 starts as 0x402F and ends as
            // 0x402F4D594943. The cast to an unsigned byte matters for characters from 0x80 up,
            // which as signed values would overwrite the bits already in the key.
            for (int i = 0; i < 4; ++i) key = key << 8 | static_cast<std::uint8_t>(id.token[i]);
            // The limit counts the null icon as well. It is tested before the insert, so once the
            // list is full no further ID is entered in seen. A repeated ID fails the insert and
            // keeps its first position.
            if (icons.size() < static_cast<std::size_t>(iconlist_text::most_icons) &&
                seen.insert(key).second)
                icons.push_back(id);
        }
    }
    std::string text;
    // The list is asked for by numbers that start at 1, hence the n - 1: number 1 is the null icon
    // at index 0.
    iconlist_text::list_lines(
        static_cast<int32>(icons.size()),
        [&](int32 n) { return icons[static_cast<std::size_t>(n - 1)]; },
        [&](std::string_view line) {
            text.append(line);
            // Lines end with carriage return and line feed, as DOS text does, on standard output
            // as well as in a file.
            text += "\r\n";
            return true;
        });
    // The whole text is built by now, so a failure to read the databases has returned before
    // OUTPUT is touched.
    if (args.positional.empty() || args.positional[0] == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return done;
    }
    std::string why;
    if (!plat::config::write(args.positional[0], text, why)) {
        error(dump_icons_command, why);
        return some_failed;
    }
    return done;
}

// ---------------------------------------------------------------------------- export-icons

int run_export_command(const Args& args) {
    // run_export takes no arguments: the folder and the database reach it through the global
    // options, which therefore have to be set before the call.
    plat::options.export_icons = args.positional[0];
    plat::options.tdb = args.value("--tdb");
    return run_export();
}

} // namespace

// The fields go by position: name, summary, usage, help, flags without a value, options with a
// value, fewest and most plain arguments, and the function to run. An option that run_icons asks
// for must be listed in one of the two option strings; 0 and 0 mean no plain arguments.
const Command icons_command = {
    "icons",
    "list the icons of the token database",
    "glypher icons [--tdb FILE] [--json]",
    "The live icons of the token database in index order: token, manufacturer, the database\n"
    "(local or shared, as the settings say; 'file' for --tdb) and the size and colours of\n"
    "each picture. With --json an array of objects with the fields token, manufacturer,\n"
    "database and pictures (objects with width, height, colours).\n"
    "\n"
    "Options:\n"
    "  --tdb FILE    this token database (default: those of the GeoWorks path of the settings)\n"
    "  --json        one JSON array on standard output\n"
    "\n"
    "Example:\n"
    "  glypher icons --tdb ~/geos/PRIVDATA/TOKEN_DA.000 --json\n",
    "--json",
    "--tdb",
    0,
    0,
    run_icons,
};

// Exactly two plain arguments, which run_rename reads without testing the size of the list.
const Command rename_icon_command = {
    "rename-icon",
    "give an icon of the token database another ID",
    "glypher rename-icon OLD NEW [--tdb FILE]",
    "Renames the icon OLD (TOKEN,MANUF) to NEW in the token database, as Rename Icon in Token\n"
    "Database does: the first database that holds OLD (the local one before the shared one)\n"
    "is copied whole to TOKEN_DA.BAK beside it, then the six bytes of the ID are rewritten in\n"
    "place. Refused, with nothing written, when OLD is not in a database, NEW is in it\n"
    "already, NEW has a character the icon list never shows, the file does not read, or it\n"
    "is read-only.\n"
    "\n"
    "Options:\n"
    "  --tdb FILE    this token database (default: those of the GeoWorks path of the settings)\n"
    "\n"
    "Example:\n"
    "  glypher rename-icon MYIC,0 MYIC,16431\n",
    "",
    "--tdb",
    2,
    2,
    run_rename,
};

// OUTPUT may be left out, which is why run_dump tests for an empty list before it looks at the
// first argument.
const Command dump_icons_command = {
    "dump-icons",
    "write the icon list of the token database as ICONLIST.TXT text",
    "glypher dump-icons [--tdb FILE] [OUTPUT]",
    "The text that Dump Icon List to ICONLIST.TXT writes, for the icons of the token database\n"
    "in the order they are read (the null icon first): to OUTPUT, written whole under a\n"
    "temporary name and then renamed (an old OUTPUT stays as it was if that fails), or to\n"
    "standard output without OUTPUT or with -.\n"
    "\n"
    "Options:\n"
    "  --tdb FILE    this token database (default: those of the GeoWorks path of the settings)\n"
    "\n"
    "Example:\n"
    "  glypher dump-icons ~/geos/ICONLIST.TXT\n",
    "",
    "--tdb",
    0,
    1,
    run_dump,
};

// Exactly one plain argument, the folder, which run_export_command hands on unchanged.
const Command export_icons_command = {
    "export-icons",
    "write every icon picture as a PNG file, with an index.html",
    "glypher export-icons DIR [--tdb FILE]",
    "Writes every picture of every icon of the token database into DIR (created when\n"
    "missing) as TOKEN_MANUF_WxH.png, and index.html, a page that shows them all (the same\n"
    "as the option --export-icons).\n"
    "\n"
    "Options:\n"
    "  --tdb FILE    this token database (default: those of the GeoWorks path of the settings)\n"
    "\n"
    "Example:\n"
    "  glypher export-icons /tmp/icons\n",
    "",
    "--tdb",
    1,
    1,
    run_export_command,
};

} // namespace cmd
