// glypher add-icon, remove-icon, check-tdb: icons made from PNG pictures, removed again, and the
// check of a token database as GEOS reads it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dosfs.h"
#include "shell/cmd_env.h"
#include "shell/command.h"
#include "tokens/geospath.h"
#include "tokens/iconimport.h"
#include "tokens/tdbcheck.h"
#include "tokens/tdbfile.h"
#include "tokens/tdbscan.h"

namespace cmd {

namespace {

// The last line that add-icon and remove-icon print after a successful change.
constexpr const char* geos_note =
    "GEOS must not be running while its token database changes: it keeps the file open and "
    "writes its own copy back when it ends.";

// The ID of the command line, as Rename takes one: four characters the icon list shows.
bool icon_argument(const Command& c, const std::string& text, IconId& id, int& status) {
    std::string why;
    // On each false return, status holds the exit status for the caller to return; on true it is
    // left as it was. A malformed ID is a usage error, the null icon an ordinary failure.
    if (!parse_icon_id(text, id, why)) {
        status = usage_error(c, why);
        return false;
    }
    // The length of 4 makes memcmp compare all the zero bytes, where a string comparison would
    // stop at the first. Both parts must be zero: the same token with manufacturer 5 goes on to
    // the next test.
    if (std::memcmp(id.token, "\0\0\0\0", 4) == 0 && id.manufacturer == 0) {
        error(c, "the null icon (" + printable_id(id) + ") stands for no icon and cannot be changed");
        status = some_failed;
        return false;
    }
    // Counted as a usage error here, while run_rename answers such a token with some_failed.
    if (!tdb_listed_token(id)) {
        status = usage_error(c, "a token character the icon list never shows: " + text);
        return false;
    }
    return true;
}

// The database the command changes: --tdb FILE, or the local one of the GeoWorks path.
bool database_path(const Command& c, const Args& args, std::string& dos_path, std::string& name) {
    // The file is given as a host path, and the functions that change it take a DOS path. name
    // keeps the user's spelling for the messages; a failed lookup makes the callers return usage.
    if (args.given("--tdb")) {
        name = args.value("--tdb");
        if (!plat::dos::dos_path_of(name, dos_path)) {
            error(c, "cannot read the token database " + name + ": no such file");
            return false;
        }
        return true;
    }
    // The settings are needed on this branch only, because --tdb has returned by now.
    load_settings();
    Text<141> path;
    LOCALTDB(strs.geoworks_path, path);
    // Both names become the trimmed DOS path, since the user gave no spelling of their own. This
    // branch returns true without looking whether the file exists; that shows when the file is
    // read.
    dos_path = name = std::string(path.trim());
    return true;
}

// Prints at most limit findings and then says how many are left, so a badly damaged database does
// not flood the output.
void print_findings(const TdbCheck& check, std::FILE* out, std::size_t limit) {
    std::size_t n = 0;
    for (const TdbFinding& f : check.findings) {
        // n counts the findings already printed. With 13 findings and a limit of 10, the eleventh
        // round prints "... and 3 more" and stops; with exactly 10 the loop ends without that
        // line.
        if (n++ == limit) {
            std::fprintf(out, "  ... and %zu more\n", check.findings.size() - limit);
            break;
        }
        std::fprintf(out, "  %s: %s: %s\n", tdb_severity_name(f.severity), f.place.c_str(),
                     f.text.c_str());
    }
}

// The backup as the user named the database: a host path beside --tdb FILE, else the DOS path.
std::string backup_name(const Args& args, const tdb_file::Report& r) {
    std::string host;
    // The report carries a DOS path. It is turned into a host path only for --tdb, and kept as it
    // is if that fails.
    if (args.given("--tdb") && plat::dos::host_path(r.backup, host) == 0) return host;
    return r.backup;
}

// Turns the outcome of an add or a remove into an exit status and prints the reason for a failure.
// A database refused for its errors also gets its first ten findings; one that cannot be read
// gives usage, the status that check-tdb uses for the same case.
int report_change(const Command& c, const tdb_file::Report& r, const std::string& name) {
    if (r.outcome == tdb_file::Outcome::done) return done;
    error(c, name + ": " + tdb_file::describe(r));
    if (r.outcome == tdb_file::Outcome::has_errors) print_findings(r.check, stderr, 10);
    return r.outcome == tdb_file::Outcome::cannot_read ? usage : some_failed;
}

// Checks the ID, reads the PNG files, finds the database, makes the pictures and only then calls
// tdb_file::add_icon, the one step that changes the database. A failure in an earlier step
// therefore leaves it untouched.
int run_add_icon(const Args& args) {
    const Command& c = add_icon_command;
    IconId id{};
    int status = done;
    if (!icon_argument(c, args.positional[0], id, status)) return status;
    std::vector<icon_import::Source> sources;
    // Starts at 1 because the first plain argument is the ID. One PNG that cannot be read ends the
    // command, even if the others would do.
    for (std::size_t k = 1; k < args.positional.size(); ++k) {
        icon_import::Source s;
        std::string why;
        if (!icon_import::read_source(args.positional[k], s, why)) {
            error(c, why + ": nothing was changed");
            return some_failed;
        }
        sources.push_back(std::move(s));
    }
    std::string dos_path, name;
    if (!database_path(c, args, dos_path, name)) return usage;
    icon_import::Options options;
    options.dither = args.has("--dither");
    // All sources go in together, because the best PNG for each size is chosen among them: a 15x15
    // file can serve the tool icon while a larger one serves the rest.
    const std::vector<icon_import::Moniker> made = icon_import::make_monikers(sources, options);
    std::vector<tdb_write::NewMoniker> monikers;
    // The database takes the type and the bytes; the note on where a picture came from stays in
    // made and is printed after the change.
    for (const icon_import::Moniker& m : made) monikers.push_back({m.type, m.bytes});
    const tdb_file::Report r = tdb_file::add_icon(dos_path, id, monikers, args.has("--replace"));
    // e is known in this statement only. Anything but done has been reported already, so it is
    // returned without a further message.
    if (const int e = report_change(c, r, name); e != done) return e;
    // Which picture was made from which.
    for (const icon_import::Moniker& m : made)
        std::fprintf(stderr, "glypher add-icon: %s\n", m.note.c_str());
    // An equal number of icons before and after means that an existing entry was replaced: 40 and
    // 40 print "Redefined", 40 and 41 print "Added".
    std::printf("%s %s in %s with %zu pictures: %zu icons (were %zu), %zu bytes (were %zu); the "
                "file as it was is %s\n%s\n",
                r.entries_after == r.entries_before ? "Redefined" : "Added", printable_id(id).c_str(),
                name.c_str(), monikers.size(), r.entries_after, r.entries_before, r.new_size,
                r.old_size, backup_name(args, r).c_str(), geos_note);
    return done;
}

// Takes the same path as run_add_icon without the pictures: check the ID, find the database,
// change it, report. An ID that icon_argument refuses, such as the null icon, does not get as far
// as the database.
int run_remove_icon(const Args& args) {
    const Command& c = remove_icon_command;
    IconId id{};
    int status = done;
    if (!icon_argument(c, args.positional[0], id, status)) return status;
    std::string dos_path, name;
    if (!database_path(c, args, dos_path, name)) return usage;
    const tdb_file::Report r = tdb_file::remove_icon(dos_path, id);
    if (const int e = report_change(c, r, name); e != done) return e;
    std::printf("Removed %s and its pictures from %s: %zu icons (were %zu), %zu bytes (were %zu); "
                "the file as it was is %s\n%s\n",
                printable_id(id).c_str(), name.c_str(), r.entries_after, r.entries_before,
                r.new_size, r.old_size, backup_name(args, r).c_str(), geos_note);
    return done;
}

// Exit status of the check: 0 every file sound, 1 a file has errors, 2 a file cannot be read.
int run_check_tdb(const Args& args) {
    const Command& c = check_tdb_command;
    std::vector<std::string> names = args.positional;
    // Runs parallel to names. An empty entry marks a host file from the command line, which is
    // opened directly; a filled one is loaded through its DOS path.
    std::vector<std::string> dos_paths(names.size());
    if (names.empty()) {
        std::string dos_path, name;
        // The result needs no test: this command has no --tdb option, so database_path takes the
        // branch of the settings, which returns true.
        database_path(c, args, dos_path, name);
        names.push_back(name);
        dos_paths.push_back(dos_path);
    }
    int status = done;
    // A file that cannot be read sets the status and the loop goes on, so the remaining files are
    // still checked.
    for (std::size_t k = 0; k < names.size(); ++k) {
        std::vector<std::uint8_t> bytes;
        if (dos_paths[k].empty()) {
            std::ifstream in(names[k], std::ios::binary);
            if (!in) {
                error(c, names[k] + ": cannot read: " + std::strerror(errno));
                status = usage;
                continue;
            }
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            // The end of the file also stops the iterators but does not set the bad state, so this
            // test tells a read error from a normal end.
            if (in.bad()) {
                error(c, names[k] + ": cannot read");
                status = usage;
                continue;
            }
        } else if (tdb_load_file(dos_paths[k], bytes) != 0) {
            error(c, names[k] + ": cannot read the token database of the GeoWorks path");
            status = usage;
            continue;
        }
        const TdbCheck check = check_tdb(bytes);
        const TdbCheckCounts& n = check.counts;
        const int errors = check.errors(), warnings = check.warnings();
        // A file can be sound and still have warnings; both lines print their number, and the
        // findings follow in either case.
        if (check.sound())
            std::printf("%s: sound: %d icons, %d pictures (%d text), %d blocks; %d warning%s\n",
                        names[k].c_str(), n.tokens, n.monikers, n.text_monikers, n.used_blocks,
                        warnings, warnings == 1 ? "" : "s");
        else
            std::printf("%s: %d error%s%s, %d warning%s\n", names[k].c_str(), errors,
                        errors == 1 ? "" : "s",
                        check.fatal() ? " (GEOS deletes such a file when it starts)" : "",
                        warnings, warnings == 1 ? "" : "s");
        // The findings are the result of this command, so they go to standard output with a limit
        // of 200, against 10 on standard error after a refused change.
        print_findings(check, stdout, 200);
        // Sets some_failed only while the status is still done, so it does not replace the usage
        // of an unreadable file; the branches above overwrite some_failed with usage. An
        // unreadable file thus decides the exit status wherever it stands in the list.
        if (!check.sound() && status == done) status = some_failed;
    }
    return status;
}

} // namespace

// At least two plain arguments, the ID and one PNG, with no upper limit. run_add_icon asks for
// --replace and --dither as flags, so both must be listed here.
const Command add_icon_command = {
    "add-icon",
    "add an icon made from PNG pictures to the token database",
    "glypher add-icon TOKEN,MANUF PNG... [--tdb FILE] [--replace] [--dither]",
    "Makes the pictures GEOS shows an icon with on every common screen from the PNG files\n"
    "(48x30 colour and monochrome, 48x14 for CGA, the 15x15 tool icon; with 256 colours or more\n"
    "also the 8-bit ones) and adds them to the token database under TOKEN,MANUF, as GEOS adds\n"
    "an icon. Each size comes from the PNG of that size, else it is scaled from the nearest\n"
    "larger one; standard error says which picture was made from which. The database is checked\n"
    "first (one with errors is refused), written whole under a temporary name, verified, kept as\n"
    "it was in TOKEN_DA.BAK and renamed into place. GEOS must not be running.\n"
    "\n"
    "Options:\n"
    "  --tdb FILE    this token database (default: the local one of the GeoWorks path)\n"
    "  --replace     redefine an ID that is in the database already\n"
    "  --dither      ordered dithering for the colour and monochrome pictures\n"
    "\n"
    "Example: glypher add-icon LETR,16431 letters.png --tdb TOKEN_DA.000\n",
    "--replace --dither",
    "--tdb",
    2,
    -1,
    run_add_icon,
};

// One plain argument, the ID, which run_remove_icon reads without testing the size of the list.
const Command remove_icon_command = {
    "remove-icon",
    "remove an icon and its pictures from the token database",
    "glypher remove-icon TOKEN,MANUF [--tdb FILE]",
    "Removes the entry TOKEN,MANUF from the token database and frees its pictures, as GEOS does\n"
    "before it defines an icon again. The database is checked first, written as add-icon writes\n"
    "it, and kept as it was in TOKEN_DA.BAK. GEOS must not be running.\n"
    "\n"
    "Options:\n"
    "  --tdb FILE    this token database (default: the local one of the GeoWorks path)\n"
    "\n"
    "Example: glypher remove-icon LETR,16431 --tdb TOKEN_DA.000\n",
    "",
    "--tdb",
    1,
    1,
    run_remove_icon,
};

// No flags and no options with a value. Plain arguments may be left out, in which case
// run_check_tdb takes the local database of the settings.
const Command check_tdb_command = {
    "check-tdb",
    "check token databases as GEOS reads them",
    "glypher check-tdb [FILE...]",
    "Checks every structure of each token database (default: the local one of the GeoWorks path)\n"
    "and lists each problem with its place: errors (what makes GEOS delete the file when it\n"
    "starts, or breaks it later) apart from warnings (what GEOS tolerates). Exit status 0 when\n"
    "every file is sound, 1 when one has errors, 2 when one cannot be read.\n"
    "\n"
    "Example: glypher check-tdb TOKEN_DA.000\n",
    "",
    "",
    0,
    -1,
    run_check_tdb,
};

} // namespace cmd
