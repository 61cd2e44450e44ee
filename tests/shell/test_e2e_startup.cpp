// End to end: a start-up that finds GLYPHER4.INI damaged, unreadable or unwritable says so in a
// box that can be read and closed once the screen is laid out, runs with the defaults and leaves
// the file as it found it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "shell/e2e.h"
#include "support/settings_record.h"

namespace {

namespace fs = std::filesystem;

const fs::path help_file = fs::path(GLYPHER_BIN).parent_path() / "GLYPHER4.HLP";

// How an entry looks without following a link: its kind and its bytes.
std::string entry_state(const fs::path& p) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0) return "missing";
    if (S_ISDIR(st.st_mode)) return "folder";
    if (S_ISFIFO(st.st_mode)) return "fifo";
    if (S_ISLNK(st.st_mode)) return "link to " + fs::read_symlink(p).string();
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return "file of " + std::to_string(s.str().size()) + ": " + s.str();
}

TEST(StartUp, DamagedSettingsFileIsToldInABoxThatClosesAndIsLeftAlone) {
    const std::string whole = test_support::settings_record();
    // German in a damaged record must not be taken.
    std::string german = whole;
    german[12] = 2;
    struct Case {
        const char* what;
        std::string bytes; // the file's bytes; "/" for a folder, "|" a FIFO, "->" a link out
        const char* message;
        bool first_start; // opens at Setup -> "GeoWorks Path"
    } cases[] = {
        {"0 bytes", "", "GLYPHER4.INI is damaged: the default settings are used", false},
        {"50 bytes", german.substr(0, 50), "GLYPHER4.INI is damaged: the default settings are used",
         false},
        {"193 bytes", german.substr(0, 193), "GLYPHER4.INI is damaged", false},
        {"195 bytes", german + "x", "GLYPHER4.INI is damaged", false},
        {"a folder", "/", "Error  6403 reading GLYPHER4.INI: is a folder", false},
        // Names the program does not take for files: read as missing, and the defaults it
        // then writes are refused.
        {"a FIFO", "|", "Error  6413 writing to GLYPHER4.INI: access denied", true},
        {"a link out of the folder", "->", "Error  6413 writing to GLYPHER4.INI: access denied",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::Sandbox box;
        fs::copy_file(help_file, box.home / "GLYPHER4.HLP");
        const fs::path ini = box.home / "GLYPHER4.INI";
        const fs::path outside = box.root / "outside.ini";
        box.write(outside, whole);
        if (c.bytes == "/")
            fs::create_directory(ini);
        else if (c.bytes == "|")
            ASSERT_EQ(::mkfifo(ini.c_str(), 0644), 0);
        else if (c.bytes == "->")
            fs::create_symlink(outside, ini);
        else
            box.write(ini, c.bytes);
        const std::string before = entry_state(ini);

        // The box in the middle of the screen, over the laid-out menu bar; Enter closes it and
        // the menu runs (Esc Esc ends the program from the bar).
        const std::string back = c.first_start ? "key Esc\n" : "";
        e2e::Run r = box.run("wait 20\ndump\nkey Enter\nwait 20\ndump\n" + back +
                             "key Esc\nkey Esc\nwait 10\n");
        EXPECT_EQ(r.exit_code, 0);
        ASSERT_GE(r.screens.size(), 2u) << r.out;
        const auto& shown = r.screens[0];
        ASSERT_GE(shown.size(), 15u);
        EXPECT_NE(shown[14].find(c.message), std::string::npos) << shown[14];
        EXPECT_TRUE(e2e::shows(shown, "Glypher v4.10  Path/Drive")) << shown[0];
        const auto& after = r.screens[1];
        EXPECT_FALSE(e2e::shows(after, "GLYPHER4.INI")) << "the box did not close";
        EXPECT_EQ(e2e::shows(after, "GeoWorks Path"), c.first_start);
        // The closing screen came: the program ended on the keys, not on the script's end.
        EXPECT_NE(r.out.substr(r.out.rfind("----")).find("goodbye"), std::string::npos) << r.out;
        // Standard error names the file.
        EXPECT_NE(r.err.find(std::string("glypher: ") + c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(ini.string()), std::string::npos) << r.err;

        EXPECT_EQ(entry_state(ini), before);
        EXPECT_EQ(box.read(outside), whole);
    }
}

TEST(StartUp, UnwritableProgramFolderEndsWithoutHangingAndWritesNothing) {
    // Neither the program folder asked for nor the per-user one can be made: both lie below a
    // plain file. The help file cannot be put there either, so the program ends at once.
    e2e::Sandbox box;
    fs::remove_all(box.home);
    box.write(box.home, "a file");
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", box.home.c_str(), 1);
    e2e::Run r = box.run("wait 20\ndump\nkey Enter\nwait 20\ndump\n");
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("cannot be written to"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("glypher: Error  6416 writing to GLYPHER4.INI: not found"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("GLYPHER4.HLP is missing"), std::string::npos) << r.err;
    EXPECT_EQ(box.read(box.home), "a file");
}

TEST(StartUp, ALargeOrDamagedConfigurationFileTakesAFewLinesOfStandardError) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> err; // standard error, FILE standing for the file's path
    } cases[] = {
        {"over 1 MB", std::string(1024 * 1024 + 10, '#'),
         {"glypher: cannot read FILE: it is larger than 1 MB (1048586 bytes); the settings in "
          "it are not used"}},
        {"1 MB of damaged lines", [] {
             std::string t;
             while (t.size() < 1000 * 1000) t += "x\n";
             return t;
         }(),
         {"glypher: FILE, line 1: \"setting = value\" expected (line ignored)",
          "glypher: FILE, line 2: \"setting = value\" expected (line ignored)",
          "glypher: FILE, line 3: \"setting = value\" expected (line ignored)",
          "glypher: FILE, line 4: \"setting = value\" expected (line ignored)",
          "glypher: FILE, line 5: \"setting = value\" expected (line ignored)",
          "glypher: FILE: 499995 more damaged lines ignored",
          "glypher: drive mappings saved in FILE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::Sandbox box;
        fs::copy_file(help_file, box.home / "GLYPHER4.HLP");
        box.write(box.home / "GLYPHER4.INI", test_support::settings_record());
        const fs::path config = box.root / "config";
        const std::string file = (config / "glypher" / "glypher.conf").string();
        box.write(file, c.text);
        const char* old = std::getenv("XDG_CONFIG_HOME");
        const std::string saved = old ? old : "";
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        e2e::Run r = box.run("wait 10\nkey Esc\nkey Esc\n", "-FL --save-drives");
        if (old)
            ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(r.exit_code, 0);
        std::string expected;
        for (std::string line : c.err) expected += line.replace(line.find("FILE"), 4, file) + "\n";
        EXPECT_EQ(r.err, expected);
        // A refused file is left as it was, also by --save-drives.
        if (c.text[0] == '#') {
            EXPECT_EQ(box.read(file), c.text);
        }
    }
}

} // namespace
