// End to end: the commands of "glypher COMMAND ..." run as a script runs them, on copies of
// fixtures and of the real token databases: their output (JSON read back by python3's json
// module), their exit status, and the bytes of every file before and after.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "e2e.h"
#include "support/real_tdb.h"
#include "support/vm_file.h"

namespace {

namespace fs = e2e::fs;

struct Result {
    int exit_code = -1;
    std::string out, err;
};

// A header as GEOS writes one: the signature, long name, token, creator, release and notes.
std::string geos_file(const std::string& name, const std::string& token, int manufacturer,
                      const std::string& creator, const std::string& notes,
                      const std::string& body = "") {
    std::string h(256, '\0');
    h.replace(0, 4, "\xC7\x45\xC1\x53");
    h.replace(4, name.size(), name);
    h.replace(44, 8, std::string("\x01\x00\x02\x00\x03\x00\x04\x00", 8));
    h.replace(56, 4, token);
    h[60] = static_cast<char>(manufacturer & 0xFF);
    h[61] = static_cast<char>(manufacturer >> 8 & 0xFF);
    h.replace(62, 4, creator);
    h.replace(68, notes.size(), notes);
    h[200] = '\x65';
    h[201] = '\x2A'; // 5 March 2001
    h[202] = '\xE4';
    h[203] = '\x70'; // 14:07:08
    for (int k = 204; k < 256; ++k) h[static_cast<std::size_t>(k)] = static_cast<char>(k);
    return h + body;
}

struct Commands : ::testing::Test {
    e2e::Sandbox box;
    fs::path tree; // the fixture tree, under the sandbox's root (C: is the host root)

    void SetUp() override {
        tree = box.root / "geos";
        box.write(tree / "DOCUMENT" / "@DIRNAME.000",
                  geos_file("DOCUMENT", std::string(4, '\0'), 0, "GLYF",
                            "@DIRNAME Folder created by Glypher 4.10"));
        box.write(tree / "DOCUMENT" / "LETTER.000",
                  geos_file("Letter to Bob", "WP00", 0, "WP00", "", std::string(300, 'x')));
        box.write(tree / "DOCUMENT" / "Notes for Anna.000",
                  geos_file("Notes f\x9Fr Anna", "ABCD", 7, "NTKR", "My own notes"));
        box.write(tree / "DOCUMENT" / "README.TXT", "not a GEOS file\r\n");
        box.write(tree / "DOCUMENT" / "CUT.000", geos_file("Cut", "ABCD", 7, "GLYF", "").substr(0, 120));
        box.write(tree / "DOCUMENT" / "SUB" / "DEEP.000",
                  geos_file("Deep", "EFGH", 3, "GEOS", ""));
    }

    // Runs glypher with the platform options of a test (program folder, clock) and the words.
    // D: is the sandbox: the DOS name of the sandbox's folder in /tmp is an alias numbered over
    // the other tests' folders there, and changes while they come and go.
    Result run(const std::string& words, const std::string& input = "") const {
        Result r;
        const fs::path out = box.root / "out.txt", err = box.root / "err.txt";
        // A configuration of its own: other tests remember drive mappings in the shared one.
        const std::string cmd = "cd '" + box.root.string() + "' && XDG_CONFIG_HOME='" +
                                (box.root / "config").string() + "' '" GLYPHER_BIN "' --home '" +
                                box.home.string() + "' --clock 2026-12-22T10:30:00 --drive D='" + box.root.string() + "' " + words +
                                " >'" + out.string() + "' 2>'" + err.string() + "' <" +
                                (input.empty() ? "/dev/null" : input);
        const int status = std::system(cmd.c_str());
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = box.read(out);
        r.err = box.read(err);
        return r;
    }

    // The JSON text read back by python3's json module and printed by the Python expression
    // `expression` of the parsed value `d` (one line per item of a list it gives).
    std::string json(const std::string& text, const std::string& expression) const {
        const fs::path file = box.root / "json.txt", script = box.root / "read.py";
        box.write(file, text);
        box.write(script, "import json, sys\nd = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                          "v = " + expression + "\n"
                          "print('\\n'.join(map(str, v)) if isinstance(v, list) else v)\n");
        const fs::path out = box.root / "py.txt";
        const std::string cmd = "python3 '" + script.string() + "' '" + file.string() + "' >'" +
                                out.string() + "' 2>&1";
        const int status = std::system(cmd.c_str());
        std::string printed = box.read(out);
        if (status != 0) return "python3 failed: " + printed;
        if (!printed.empty() && printed.back() == '\n') printed.pop_back();
        return printed;
    }

    // Every file below the folder and its bytes.
    std::map<std::string, std::string> snapshot(const fs::path& folder) const {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file() && !e.is_symlink())
                files[fs::relative(e.path(), folder).string()] = box.read(e.path());
        return files;
    }
};

bool have_python() {
    return std::system("python3 -c 'import json' >/dev/null 2>&1") == 0;
}

#define SKIP_WITHOUT_PYTHON()                                                                  \
    do {                                                                                       \
        if (!have_python()) GTEST_SKIP() << "python3 (for reading the JSON back) is absent";  \
    } while (0)

} // namespace

TEST_F(Commands, UsageErrorsEndWithStatusTwoAndAHint) {
    const struct {
        const char* words;
        const char* message;
    } cases[] = {
        {"frobnicate", "no such command: frobnicate"},
        {"set-icon TOOLONG,1 geos", "four characters"},
        {"set-icon ABCD,99999 geos", "-32767..32767"},
        {"set-icon ABCD geos", "TOKEN,MANUFACTURER"},
        {"set-icon ABCD,1", "too few arguments"},
        {"files", "missing arguments"},
        {"files --bogus geos", "unknown option --bogus"},
        {"icons --tdb", "--tdb needs a value"},
        {"rename-icon ABCD,1", "too few arguments"},
        {"rename-icon ABCD,1 ABCD,x", "manufacturer"},
        {"dump-icons a b", "unexpected argument b"},
        {"help nosuch", "no such command: nosuch"},
    };
    const auto before = snapshot(tree);
    for (const auto& c : cases) {
        const Result r = run(c.words);
        EXPECT_EQ(r.exit_code, 2) << c.words;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.words << ": " << r.err;
        EXPECT_NE(r.err.find("Try 'glypher"), std::string::npos) << c.words;
        EXPECT_TRUE(r.out.empty()) << c.words;
    }
    EXPECT_EQ(snapshot(tree), before);
    // Help: the list of commands, and each command's text (the same for both ways of asking).
    const Result help = run("help");
    EXPECT_EQ(help.exit_code, 0);
    for (const char* name : {"files", "info", "icons", "set-icon", "rename-icon", "dump-icons",
                             "export-icons"})
        EXPECT_NE(help.out.find(std::string("  ") + name + " "), std::string::npos) << name;
    const Result one = run("help set-icon"), flag = run("set-icon --help");
    EXPECT_EQ(one.exit_code, 0);
    EXPECT_EQ(one.out, flag.out);
    EXPECT_NE(one.out.find("Usage: glypher set-icon TOKEN,MANUF"), std::string::npos);
    EXPECT_NE(one.out.find("Example:"), std::string::npos);
    // Without a command word the program starts as it always did: a DOS switch still counts.
    const Result program = run("--headless ? -FL");
    EXPECT_EQ(program.exit_code, 0) << program.err;
}

TEST_F(Commands, FilesListsTheGeosFilesAsTextAndJson) {
    const Result text = run("files geos/DOCUMENT");
    EXPECT_EQ(text.exit_code, 0) << text.err;
    // DOS-name order; the long host name has its alias; no line for the other files.
    const std::vector<std::string> expected = {
        "@DIRNAME.000 <NUL>,0     GLYF,0             256 ",
        "CUT.000      ABCD,7      GLYF,0             120 ",
        "LETTER.000   WP00,0      WP00,0             556 ",
        "NOTES_~1.000 ABCD,7      NTKR,0             256 ",
    };
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.out.size();) {
        const std::size_t end = text.out.find('\n', at);
        lines.push_back(text.out.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), expected.size()) << text.out;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        EXPECT_EQ(lines[k].substr(0, expected[k].size()), expected[k]);
        // The path ends each line, after the long name's 32 columns.
        EXPECT_NE(lines[k].find("geos/DOCUMENT/"), std::string::npos) << lines[k];
    }
    EXPECT_NE(lines[3].find("Notes für Anna                   geos/DOCUMENT/Notes for Anna.000"),
              std::string::npos)
        << lines[3];

    SKIP_WITHOUT_PYTHON();
    const Result all = run("files --recursive --json geos");
    EXPECT_EQ(all.exit_code, 0) << all.err;
    EXPECT_EQ(json(all.out, "[f['dos_name'] + ' ' + f['kind'] for f in d]"),
              "@DIRNAME.000 Folder descriptor\nCUT.000 Type = ? \"GLYF\"\n"
              "LETTER.000 GeoWrite document\nNOTES_~1.000 NoteTaker document\nDEEP.000 GEOS system file");
    EXPECT_EQ(json(all.out, "sorted(d[3].keys())"),
              "creator\ncreator_manufacturer\ndos_name\nkind\nlong_name\nmanufacturer\nmodified\n"
              "notes\npath\nprotocol\nrelease\nsize\ntoken");
    EXPECT_EQ(json(all.out, "[d[3][k] for k in ('path', 'long_name', 'token', 'manufacturer', "
                            "'creator', 'release', 'protocol', 'size', 'notes')]"),
              "geos/DOCUMENT/Notes for Anna.000\nNotes für Anna\nABCD\n7\nNTKR\n1.2.3.4\n0.0\n256\n"
              "My own notes");
    EXPECT_EQ(json(all.out, "repr(d[0]['token'])"), "'\\x00\\x00\\x00\\x00'");
    EXPECT_EQ(json(all.out, "len(d[1]['modified'])"), "19");
    // Without --recursive the subfolder is not entered; an empty result is an empty array.
    EXPECT_EQ(json(run("files --json geos/DOCUMENT").out, "len(d)"), "4");
    EXPECT_EQ(json(run("files --json geos/DOCUMENT/SUB/DEEP.000 geos/DOCUMENT/README.TXT").out,
                   "[f['path'] for f in d]"),
              "geos/DOCUMENT/SUB/DEEP.000");
    const Result none = run("files --json geos/DOCUMENT/README.TXT");
    EXPECT_EQ(none.out, "[]\n");
    EXPECT_EQ(none.exit_code, 0);
    // A path that is not there is named; the others are listed.
    const Result missing = run("files --json geos/NOWHERE geos/DOCUMENT/LETTER.000");
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.err.find("geos/NOWHERE: no such file or folder"), std::string::npos);
    EXPECT_EQ(json(missing.out, "len(d)"), "1");
}

TEST_F(Commands, InfoShowsTheFieldsOfTheInformationWindow) {
    const Result r = run("info geos/DOCUMENT/LETTER.000");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    for (const char* line : {"DOS name:    LETTER.000\n", "Long name:   Letter to Bob\n",
                             "Token:       WP00,0\n", "Attributes:  - -A- - - - \n",
                             "Kind:        GeoWrite document\n",
                             "Created:     2001-03-05T14:07:08\n", "Creator:     WP00,0\n",
                             "Release:     1.2.3.4\n", "Size:        556\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    // Not a GEOS file: named, status 1.
    const Result other = run("info geos/DOCUMENT/README.TXT geos/DOCUMENT/CUT.000");
    EXPECT_EQ(other.exit_code, 1);
    EXPECT_NE(other.err.find("geos/DOCUMENT/README.TXT: not a GEOS file"), std::string::npos);

    SKIP_WITHOUT_PYTHON();
    ::chmod((tree / "DOCUMENT" / "@DIRNAME.000").c_str(), 0444);
    const Result j = run("info --json geos/DOCUMENT/@DIRNAME.000");
    EXPECT_EQ(json(j.out, "[d[0][k] for k in ('created', 'attributes', 'read_only', "
                          "'template', 'notes', 'kind')]"),
              "2001-03-05T14:07:08\n-R-A- - - - \nTrue\nFalse\n"
              "@DIRNAME Folder created by Glypher 4.10\nFolder descriptor");
}

TEST_F(Commands, SetIconWritesWhatChangeIconWrites) {
    // The same folder descriptors given an icon on the screen and by the command.
    e2e::Sandbox screen;
    const std::map<std::string, std::string> headers = {
        {"GEOWORKS/@DIRNAME.000",
         geos_file("GEOWORKS", std::string(4, '\0'), 0, "GLYF",
                   "@DIRNAME Folder created by Glypher 4.10")},
        {"GEOWORKS/DOCUMENT/@DIRNAME.000", geos_file("DOCUMENT", "WP00", 0, "GLYF", "")},
        {"NOTES/@DIRNAME.000", geos_file("NOTES", "OLD!", 3, "GLYF", "My notes")},
    };
    for (const auto& [name, bytes] : headers) {
        screen.write(screen.drive / name, bytes);
        box.write(box.root / "copy" / name, bytes);
    }
    // Select Folders/Files, mark all three, Manual Icon Input NEWI,42, Change Icon in File(s).
    const auto shown = screen.run(
        "click 1 32\nkey Enter\nwait 20\nkey Enter\nkey Enter\nkey Enter\nkey Esc\n"
        "click 1 44\nkey Up\nkey Up\nkey Up\nkey Up\nkey Enter\nwait 5\ntype NEWI,42\n"
        "key Enter\nkey Y\nkey Up\nkey Up\nkey Up\nkey Enter\nwait 5\nkey Y\nwait 5\n"
        "key Enter\nwait 5\n");
    ASSERT_EQ(shown.exit_code, 0) << shown.err;
    const Result r = run("set-icon --force --recursive NEWI,42 copy");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "changed 3 files to NEWI,42 (2 with a new change note); 0 refused\n");
    const auto by_screen = snapshot(screen.drive), by_command = snapshot(box.root / "copy");
    ASSERT_EQ(by_command.size(), 3u);
    for (const auto& [name, bytes] : headers) {
        EXPECT_NE(by_command.at(name), bytes) << name;
        EXPECT_EQ(by_command.at(name), by_screen.at(name)) << name;
    }
}

TEST_F(Commands, SetIconRefusesWhatItMustNotWriteAndGoesOn) {
    // A database that holds ABCD,7 and EFGH,3, a read-only GEOS file, a link to a file outside
    // the given folder, a FIFO given by name.
    test_support::TokenDb db({{"ABCD", 7}, {"EFGH", 3}});
    const auto image = db.build();
    box.write(box.root / "TOKEN_DA.000", std::string(image.begin(), image.end()));
    box.write(tree / "DOCUMENT" / "LOCKED.000", geos_file("Locked", "WP00", 0, "WP00", ""));
    ::chmod((tree / "DOCUMENT" / "LOCKED.000").c_str(), 0444);
    box.write(box.root / "outside" / "ELSE.000", geos_file("Else", "WP00", 0, "WP00", ""));
    fs::create_symlink(box.root / "outside" / "ELSE.000", tree / "DOCUMENT" / "LINK.000");
    ASSERT_EQ(::mkfifo((box.root / "fifo").c_str(), 0644), 0);
    const auto before = snapshot(box.root / "geos");
    const auto outside = snapshot(box.root / "outside");

    // An ID the database does not hold: nothing is written.
    const Result unknown = run("set-icon --tdb TOKEN_DA.000 WXYZ,1 geos");
    EXPECT_EQ(unknown.exit_code, 1);
    EXPECT_NE(unknown.err.find("no such icon in TOKEN_DA.000: WXYZ,1"), std::string::npos);
    EXPECT_EQ(snapshot(box.root / "geos"), before);

    // --dry-run: what would change, and nothing written.
    const Result dry = run("set-icon --dry-run --tdb TOKEN_DA.000 EFGH,3 geos/DOCUMENT fifo");
    EXPECT_EQ(dry.exit_code, 1);
    EXPECT_NE(dry.out.find("geos/DOCUMENT/LETTER.000: WP00,0 -> EFGH,3, change note\n"),
              std::string::npos)
        << dry.out;
    EXPECT_NE(dry.out.find("geos/DOCUMENT/Notes for Anna.000: ABCD,7 -> EFGH,3\n"),
              std::string::npos);
    EXPECT_NE(dry.out.find("would change 3 files to EFGH,3 (2 with a new change note), nothing "
                           "written; 5 refused\n"),
              std::string::npos)
        << dry.out;
    EXPECT_EQ(snapshot(box.root / "geos"), before);

    const Result r = run("set-icon --tdb TOKEN_DA.000 EFGH,3 geos/DOCUMENT fifo");
    EXPECT_EQ(r.exit_code, 1);
    for (const char* refusal :
         {"geos/DOCUMENT/README.TXT: not a GEOS file", "geos/DOCUMENT/CUT.000: cut short",
          "geos/DOCUMENT/LOCKED.000: read-only: never written",
          "geos/DOCUMENT/LINK.000: a link to outside the given paths",
          "fifo: not a regular file"})
        EXPECT_NE(r.err.find(refusal), std::string::npos) << refusal << "\n" << r.err;
    EXPECT_EQ(r.out, "changed 3 files to EFGH,3 (2 with a new change note); 5 refused\n");
    const auto after = snapshot(box.root / "geos");
    for (const auto& [name, bytes] : before) {
        const bool changes = name == "DOCUMENT/LETTER.000" || name == "DOCUMENT/@DIRNAME.000" ||
                             name == "DOCUMENT/Notes for Anna.000";
        if (!changes) {
            EXPECT_EQ(after.at(name), bytes) << name;
            continue;
        }
        // The token bytes, and the notes where the change note goes; nothing else.
        const std::string& now = after.at(name);
        ASSERT_EQ(now.size(), bytes.size());
        EXPECT_EQ(now.substr(56, 6), std::string("EFGH\x03\x00", 6)) << name;
        EXPECT_EQ(now.substr(0, 56), bytes.substr(0, 56));
        EXPECT_EQ(now.substr(168), bytes.substr(168));
        EXPECT_EQ(now.substr(62, 6), bytes.substr(62, 6));
        if (name == "DOCUMENT/Notes for Anna.000") {
            EXPECT_EQ(now.substr(68, 100), bytes.substr(68, 100));
        }
    }
    EXPECT_EQ(snapshot(box.root / "outside"), outside);
    // The link given by name is what the user asked for: it is followed.
    const Result linked = run("set-icon --force NEWI,1 geos/DOCUMENT/LINK.000");
    EXPECT_EQ(linked.exit_code, 0) << linked.err;
    EXPECT_EQ(box.read(box.root / "outside" / "ELSE.000").substr(56, 4), "NEWI");
}

TEST_F(Commands, SetIconShowsItsProgressOnATerminalOnly) {
    // Through a pipe: no progress bar, only the summary.
    const Result piped = run("set-icon --force --recursive NEWI,1 geos");
    EXPECT_EQ(piped.err.find('\r'), std::string::npos) << piped.err;
    EXPECT_EQ(piped.err.find("files/s"), std::string::npos);

    // On a pseudo-terminal: the bar with files done, total and rate, cleared at the end.
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::chdir(box.root.c_str());
        ::setenv("XDG_CONFIG_HOME", (box.root / "config").c_str(), 1);
        const std::string home = box.home.string();
        const std::string drive = "D=" + box.root.string();
        ::execl(GLYPHER_BIN, GLYPHER_BIN, "--home", home.c_str(), "--drive", drive.c_str(),
                "set-icon", "--force",
                "--recursive", "NEWJ,2", "geos", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string seen;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break; // EIO once the child has gone
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(master);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1); // README.TXT and CUT.000
    EXPECT_NE(seen.find("] 6/6 files"), std::string::npos) << seen;
    EXPECT_NE(seen.find("files/s"), std::string::npos);
    EXPECT_NE(seen.find("\r\033[K"), std::string::npos);
    EXPECT_NE(seen.find("changed 4 files to NEWJ,2"), std::string::npos) << seen;
    EXPECT_EQ(box.read(tree / "DOCUMENT" / "SUB" / "DEEP.000").substr(56, 4), "NEWJ");
}

TEST_F(Commands, TokenDatabaseCommandsOnTheRealDatabases) {
    SKIP_WITHOUT_REAL_TDB();
    SKIP_WITHOUT_PYTHON();
    // The settings' GeoWorks path, C:\GEOWORKS, with C: the sandbox's drive folder.
    const auto misc = test_support::read_real_tdb("misc");
    const std::string original(misc.begin(), misc.end());
    const fs::path local = box.drive / "GEOWORKS" / "PRIVDATA" / "TOKEN_DA.000";
    box.write(local, original);
    const std::string drive = "--drive C='" + box.drive.string() + "' ";

    // icons: every live entry in index order, its database and pictures.
    const Result icons = run(drive + "icons --json");
    EXPECT_EQ(icons.exit_code, 0) << icons.err;
    EXPECT_EQ(json(icons.out, "len(d)"), "90");
    EXPECT_EQ(json(icons.out, "[d[0]['token'], d[0]['manufacturer'], d[0]['database'], "
                              "d[0]['pictures'][0]]"),
              "DESK\n0\nlocal\n{'width': 64, 'height': 40, 'colours': 16}");
    const Result text = run(drive + "icons");
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')),
              "DESK,0      local  64x40/16 64x40/2 48x30/16 48x30/2 32x20/16 32x20/2 48x14/2 "
              "15x15/2 15x10/2");

    // dump-icons: to standard output, and to a file written whole.
    const Result dump = run(drive + "dump-icons");
    EXPECT_EQ(dump.exit_code, 0) << dump.err;
    EXPECT_EQ(dump.out.substr(0, 59), "Glypher 4.10 - icon list of the GEOS token database        ");
    EXPECT_NE(dump.out.find("22.12.26 10:30:0"), std::string::npos);
    EXPECT_NE(dump.out.find("\r\n<NUL>,0    DESK,0     FLDR,0     FILE,0"), std::string::npos);
    EXPECT_EQ(run(drive + "dump-icons out/ICONS.TXT").exit_code, 0);
    EXPECT_EQ(box.read(box.root / "out" / "ICONS.TXT").substr(200), dump.out.substr(200));
    EXPECT_EQ(std::distance(fs::directory_iterator(box.root / "out"), fs::directory_iterator()), 1);

    // rename-icon: the six bytes, the backup; then each refusal leaves the file as it is.
    const Result renamed = run(drive + "rename-icon DESK,0 DESX,9");
    EXPECT_EQ(renamed.exit_code, 0) << renamed.err;
    EXPECT_NE(renamed.out.find("renamed DESK,0 -> DESX,9 in " + local.string()),
              std::string::npos)
        << renamed.out;
    const std::string after = box.read(local);
    ASSERT_EQ(after.size(), original.size());
    std::size_t first = 0, last = 0, differing = 0;
    for (std::size_t k = 0; k < after.size(); ++k)
        if (after[k] != original[k]) {
            if (differing++ == 0) first = k;
            last = k;
        }
    EXPECT_LE(last - first, 5u);
    const std::size_t at = after.find(std::string("DESX\x09\x00", 6));
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(original.substr(at, 6), std::string("DESK\0\0", 6));
    EXPECT_GE(first, at);
    EXPECT_LE(last, at + 5);
    EXPECT_EQ(box.read(local.parent_path() / "TOKEN_DA.BAK"), original);
    const struct {
        const char* words;
        int status;
        const char* message;
    } refusals[] = {
        {"rename-icon DESK,0 DESY,0", 1, "no such icon in TOKEN_DA.000: DESK,0"},
        {"rename-icon DESX,9 FLDR,0", 1, "FLDR,0 is in it already"},
        {"rename-icon DESX,9 DE.X,0", 1, "a character the icon list never shows"},
        {"rename-icon DESX,9 TOOLONG,1", 2, "four characters"},
    };
    for (const auto& c : refusals) {
        const Result r = run(drive + c.words);
        EXPECT_EQ(r.exit_code, c.status) << c.words;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.words << ": " << r.err;
        EXPECT_EQ(box.read(local), after) << c.words;
    }
    ::chmod(local.c_str(), 0444);
    const Result locked = run(drive + "rename-icon DESX,9 DESK,0");
    EXPECT_EQ(locked.exit_code, 1);
    EXPECT_NE(locked.err.find("read-only: never written"), std::string::npos) << locked.err;
    EXPECT_EQ(box.read(local), after);

    // export-icons: what --export-icons writes, from --tdb.
    const auto windemo = test_support::read_real_tdb("windemo");
    box.write(box.root / "WINDEMO.000", std::string(windemo.begin(), windemo.end()));
    const Result exported = run("export-icons pictures --tdb WINDEMO.000");
    EXPECT_EQ(exported.exit_code, 0) << exported.err;
    const Result option = run("--export-icons option --tdb WINDEMO.000");
    EXPECT_EQ(option.exit_code, 0) << option.err;
    EXPECT_EQ(snapshot(box.root / "pictures"), snapshot(box.root / "option"));
    EXPECT_GT(snapshot(box.root / "pictures").size(), 29u);
}

TEST_F(Commands, ADatabaseOnlyThePatternScanReadsAndPathsOutsideTheDrives) {
    // C: is the drive folder, its C:\GEOWORKS holds a database whose structure does not read
    // (entries at 254 + 8k, marker 38h); the files lie outside it.
    std::string db(4096, '\0');
    for (const auto& [k, id] : {std::pair{1, std::string("ABCD\x07")}, {5, "WXYZ\x02"}}) {
        const std::size_t at = 254 + 8 * static_cast<std::size_t>(k);
        db.replace(at, 5, id);
        db[at + 6] = '\x38';
    }
    box.write(box.drive / "GEOWORKS" / "PRIVDATA" / "TOKEN_DA.000", db);
    const std::string drive = "--drive C='" + box.drive.string() + "' ";

    const Result set = run(drive + "set-icon WXYZ,2 geos/DOCUMENT/LETTER.000");
    EXPECT_EQ(set.exit_code, 0) << set.err;
    EXPECT_EQ(box.read(tree / "DOCUMENT" / "LETTER.000").substr(56, 6),
              std::string("WXYZ\x02\x00", 6));
    EXPECT_EQ(run(drive + "set-icon WXYZ,3 geos/DOCUMENT/LETTER.000").exit_code, 1);
    const Result files = run(drive + "files geos/DOCUMENT/LETTER.000");
    EXPECT_EQ(files.out.substr(0, 24), "LETTER.000   WXYZ,2     ");
    const Result dump = run(drive + "dump-icons");
    EXPECT_NE(dump.out.find("\r\n<NUL>,0    ABCD,7     WXYZ,2\r\n"), std::string::npos) << dump.out;
    const Result icons = run(drive + "icons");
    EXPECT_EQ(icons.exit_code, 0);
    EXPECT_EQ(icons.out, "ABCD,7      local  (no picture)\nWXYZ,2      local  (no picture)\n");
    EXPECT_NE(icons.err.find("its structure does not read"), std::string::npos);
}
