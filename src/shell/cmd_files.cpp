// glypher files / glypher info: the GEOS files among host paths, and everything the file
// information window shows of one file.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "common/icon_id.h"
#include "common/le_bytes.h"
#include "common/records.h"
#include "geos/fileinfo.h"
#include "geos/geosfile.h"
#include "platform/dosfs.h"
#include "platform/files.h"
#include "shell/cmd_env.h"
#include "shell/command.h"
#include "shell/host_files.h"
#include "shell/json.h"

namespace cmd {

namespace {

namespace files = plat::files;

// Prints the header data of GEOS files, one line per file or a full block, or JSON for either.
// Both commands load the settings, walk the given paths and hand each file to read_geos, which
// fills a GeosFile; json_fields writes the keys the two share. Header texts stay in code page 437
// until they are printed, when they become UTF-8. A file that fails is counted and the walk goes
// on, and the counts decide the result at the end.
uint16_t word_at(const std::vector<std::uint8_t>& h, int at) {
    return le::u16(h, static_cast<std::size_t>(at));
}

IconId id_at(const std::vector<std::uint8_t>& h, int at) {
    return icon_id_at(h, static_cast<std::size_t>(at));
}

// A text field of the header, up to its first NUL, in the screen code page.
std::string header_text(const std::vector<std::uint8_t>& h, int at, int length) {
    // The field must lie wholly inside h, which read_geos ensures by padding the header first. A
    // field without a NUL keeps its full length, since c_str supplies the one that strlen stops
    // at.
    std::string s(reinterpret_cast<const char*>(h.data() + at), static_cast<std::size_t>(length));
    s.resize(std::strlen(s.c_str()));
    // Converted in place, after the cut, so that bytes behind the NUL are never looked at.
    GEOS2PC(s.data(), static_cast<int16>(s.size()));
    return s;
}

// DOS packed date and time as ISO 8601 local time.
std::string iso_time(uint16_t date, uint16_t time) {
    char text[32];
    // The date holds years since 1980 in the top 7 bits, then 4 bits of month and 5 of day; the
    // time holds 5 bits of hour, 6 of minute and 5 of seconds halved. Date 0x1B68 and time 0x73C5
    // give 1993-11-08T14:30:10. Nothing is range-checked: a zero date comes out as 1980-00-00,
    // which is why run_info tests for it first.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", 1980 + (date >> 9),
                  (date >> 5) & 15, date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2);
    return text;
}

// The GEOS header of a file, as the information window reads it: the first 256 bytes, zero
// bytes for those the file does not have.
struct GeosFile {
    // Has its full size only once read_geos has returned 1; until then it can be shorter, and
    // fixed offsets must not be used on it.
    std::vector<std::uint8_t> header;
    std::string long_name, notes, kind, release, protocol;
    IconId token{}, creator{};
    bool template_flag = false;
};

// 1: a GEOS file; 0: another file; -1: cannot be read (code).
int read_geos(const HostFile& f, GeosFile& g, int16& code) {
    files::File file;
    code = files::open_existing(file, f.dos_path, 0, files::read_only);
    if (code != 0) return -1;
    if (!f.resolved.empty() && file.host_path != f.resolved) {
        // The DOS names of a folder on the way changed since the walk read it: the path is
        // looked up again, once.
        std::string again;
        // The second lookup counts only if it gives a different DOS path and that path opens the
        // very file the walk saw. Otherwise the file is reported as missing, so that another
        // file's header is not shown under this name. The tests run in order: again has no value
        // before dos_path_of fills it.
        if (!plat::dos::dos_path_of(f.host_path, again) || again == f.dos_path ||
            files::open_existing(file, again, 0, files::read_only) != 0 ||
            file.host_path != f.resolved) {
            files::close(file);
            code = status::file_missing;
            return -1;
        }
    }
    // A file shorter than the header still gives status 0, with fewer bytes. The file is closed
    // before the status is tested, so both outcomes release it.
    code = files::read_bytes(file, geos_header::size, g.header);
    files::close(file);
    if (code != 0) return -1;
    IconId token;
    Text<32> long_name;
    // Runs before the padding, so it judges the bytes really read. Its token and long_name results
    // are not used further; the fields of g are taken from the padded header below.
    if (read_geos_header(g.header, token, long_name) != 0) return 0;
    g.header.resize(geos_header::size, 0);
    g.token = id_at(g.header, geos_header::token);
    g.creator = id_at(g.header, geos_header::creator);
    g.long_name = header_text(g.header, geos_header::long_name, geos_header::long_name_length);
    g.notes = header_text(g.header, geos_header::notes, geos_header::notes_length);
    Text<12> dos_name;
    dos_name.assign(f.dos_name);
    // Depends on the DOS name and the creator's token, so g.creator has to be set before this.
    // Blanks are taken off both ends.
    g.kind = std::string(trim_right(INFOKIND(dos_name, g.creator.token)));
    while (!g.kind.empty() && g.kind.front() == ' ') g.kind.erase(0, 1);
    auto w = [&](int k) { return std::to_string(word_at(g.header, geos_header::release + 2 * k)); };
    g.release = w(0) + "." + w(1) + "." + w(2) + "." + w(3);
    g.protocol = w(4) + "." + w(5);
    // The second byte of a little-endian word, so 0x80 here is bit 15 of the flags.
    g.template_flag = (g.header[geos_header::file_flags + 1] & 0x80) != 0;
    return 1;
}

// The caller opens and closes the object, which lets run_info add its own keys after these. Texts
// from the header go through cp437_text, the others through text.
void json_fields(JsonWriter& j, const HostFile& f, const GeosFile& g) {
    j.key("path");
    j.text(f.host_path);
    j.key("dos_name");
    j.text(f.dos_name);
    j.key("long_name");
    j.cp437_text(g.long_name);
    j.key("kind");
    j.cp437_text(g.kind);
    j.key("token");
    // The length is given because the four token characters need not be followed by a NUL.
    j.cp437_text(std::string_view(g.token.token, 4));
    j.key("manufacturer");
    j.number(g.token.manufacturer);
    j.key("creator");
    j.cp437_text(std::string_view(g.creator.token, 4));
    j.key("creator_manufacturer");
    j.number(g.creator.manufacturer);
    j.key("release");
    j.text(g.release);
    j.key("protocol");
    j.text(g.protocol);
    j.key("size");
    j.number(f.size);
    j.key("modified");
    j.text(iso_time(f.dos_date, f.dos_time));
    j.key("notes");
    j.cp437_text(g.notes);
}

// A code page 437 text cut or padded to `width` characters, in UTF-8.
std::string column(std::string s, std::size_t width) {
    // Control characters would break the line or shift the columns, so they become blanks.
    for (char& ch : s)
        if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
    // Done before the conversion, while one byte is one character. In UTF-8 a letter such as ä
    // takes two bytes, so a cut could split it and padding by bytes would come out too short.
    s.resize(width, ' ');
    return cp437::to_utf8(s);
}

int run_files(const Args& args) {
    load_settings();
    // Must follow load_settings, which has just set the saved language; the output is not to
    // depend on that setting.
    nums.language = lang_english;
    const bool json = args.has("--json");
    JsonWriter j(stdout);
    // Opened before the walk, so that a run without any GEOS file still prints an array, an empty
    // one.
    if (json) j.begin_array();
    int unreadable = 0;
    HostFiles walk(files_command, args.has("--recursive"), plat::dos::FindDetail::full);
    walk.walk(args.positional, [&](const HostFile& f) {
        GeosFile g;
        int16 code = 0;
        const int kind = read_geos(f, g, code);
        if (kind < 0) {
            ++unreadable;
            error(files_command, f.host_path + ": " + code_words(code));
        }
        // Unreadable files, already counted, and files of another kind both leave here; the latter
        // get no message and do not affect the result, unlike in run_info.
        if (kind <= 0) return true;
        if (json) {
            j.begin_object();
            json_fields(j, f, g);
            j.end_object();
        } else {
            std::printf("%-12s %-11s %-11s %10u %s %s %s\n", f.dos_name.c_str(),
                        printable_id(g.token).c_str(), printable_id(g.creator).c_str(), f.size,
                        iso_time(f.dos_date, f.dos_time).substr(0, 16).c_str(),
                        column(g.long_name, 32).c_str(), f.host_path.c_str());
        }
        return true;
    });
    if (json) j.end_array();
    // The walk keeps its own count of failures; the files read_geos could not read are added to
    // it.
    return walk.failures() + unreadable > 0 ? some_failed : done;
}

int run_info(const Args& args) {
    load_settings();
    nums.language = lang_english;
    const bool json = args.has("--json");
    JsonWriter j(stdout);
    if (json) j.begin_array();
    int failed = 0;
    // Cleared only when a text block is printed, so files that failed earlier do not cause a blank
    // line at the top.
    bool first = true;
    HostFiles walk(info_command, false, plat::dos::FindDetail::full);
    walk.walk(args.positional, [&](const HostFile& f) {
        GeosFile g;
        int16 code = 0;
        const int kind = read_geos(f, g, code);
        // Here a file that is not a GEOS file counts as a failure too, since the user asked about
        // it.
        if (kind <= 0) {
            ++failed;
            error(info_command, f.host_path + ": " + (kind < 0 ? code_words(code) : "not a GEOS file"));
            return true;
        }
        const bool read_only = f.attributes & plat::dos::attr_read_only;
        const IconId creator = g.creator;
        // A header without a creation date (zero) has none to show.
        const uint16_t created_date = word_at(g.header, geos_header::created_date);
        // An empty string stands for no date and becomes null in JSON and "-" in the text.
        const std::string created =
            created_date == 0 ? ""
                              : iso_time(created_date, word_at(g.header, geos_header::created_time));
        if (json) {
            j.begin_object();
            json_fields(j, f, g);
            j.key("created");
            if (created.empty())
                j.null();
            else
                j.text(created);
            j.key("attributes");
            j.text(INFOATTR(f.attributes, g.template_flag));
            j.key("read_only");
            j.boolean(read_only);
            j.key("template");
            j.boolean(g.template_flag);
            j.end_object();
            return true;
        }
        if (!first) std::putchar('\n');
        first = false;
        std::string lines[3];
        // Gets the raw header bytes, not g.notes, which is already cut at its NUL and converted.
        INFONOTE(reinterpret_cast<const char*>(g.header.data() + geos_header::notes), lines);
        std::printf("Path:        %s\n", f.host_path.c_str());
        std::printf("DOS name:    %s\n", f.dos_name.c_str());
        std::printf("Long name:   %s\n", cp437::to_utf8(g.long_name).c_str());
        std::printf("Token:       %s\n", printable_id(g.token).c_str());
        std::printf("Attributes:  %s\n", INFOATTR(f.attributes, g.template_flag).c_str());
        std::printf("Kind:        %s\n", cp437::to_utf8(g.kind).c_str());
        std::printf("Created:     %s\n", created.empty() ? "-" : created.c_str());
        std::printf("Creator:     %s\n", printable_id(creator).c_str());
        std::printf("Release:     %s\n", g.release.c_str());
        std::printf("Protocol:    %s\n", g.protocol.c_str());
        std::printf("Modified:    %s\n", iso_time(f.dos_date, f.dos_time).c_str());
        std::string size = INFOSIZE(f.size);
        // If the text were all blanks, find_first_not_of would return npos and erase would empty
        // the string.
        size.erase(0, size.find_first_not_of(' '));
        std::printf("Size:        %s\n", size.c_str());
        // The first line is printed even when empty, so the Notes label is there for every file;
        // empty second and third lines are left out.
        for (int k = 0; k < 3; ++k)
            if (k == 0 || !lines[k].empty())
                std::printf("%s%s\n", k == 0 ? "Notes:       " : "             ",
                            cp437::to_utf8(trim_right(lines[k])).c_str());
        return true;
    });
    if (json) j.end_array();
    return walk.failures() + failed > 0 ? some_failed : done;
}

} // namespace

// The field list in the help repeats the keys of json_fields, so a key added there has to be added
// here as well.
const Command files_command = {
    "files",
    "list the GEOS files and folder descriptors among files and folders",
    "glypher files [--recursive] [--json] PATH...",
    "Each PATH is a file or a folder (its files; with --recursive its subfolders too). Files\n"
    "that are not GEOS files are passed over. One line per file: DOS name, token, creator,\n"
    "size, modified date, long name and host path; with --json an array of objects with the\n"
    "fields path, dos_name, long_name, kind, token, manufacturer, creator,\n"
    "creator_manufacturer, release, protocol, size, modified and notes.\n"
    "\n"
    "Options:\n"
    "  --recursive   also the files of the subfolders\n"
    "  --json        one JSON array on standard output\n"
    "\n"
    "Example:\n"
    "  glypher files --recursive ~/geos/DOCUMENT\n",
    "--recursive --json",
    "",
    1,
    -1,
    run_files,
};

// The last help line names the four keys run_info writes after json_fields. There is no
// --recursive here, and run_info passes false for it to the walk.
const Command info_command = {
    "info",
    "show everything the file information window shows of GEOS files",
    "glypher info [--json] FILE...",
    "For each FILE (or each file of a folder given): host path, DOS name, long name, token,\n"
    "DOS attributes, kind, header creation date, creator, release, protocol, modified date,\n"
    "size and user notes. A file that is not a GEOS file is named on standard error.\n"
    "With --json the fields of 'glypher files' and created, attributes, read_only, template.\n"
    "\n"
    "Options:\n"
    "  --json        one JSON array on standard output\n"
    "\n"
    "Example:\n"
    "  glypher info ~/geos/DOCUMENT/LETTER.000\n",
    "--json",
    "",
    1,
    -1,
    run_info,
};

} // namespace cmd
