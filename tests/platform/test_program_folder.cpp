// The program folder: which folder the rule chooses, its DOS form, the fallback when it cannot
// be written to, and the help file's copy in it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/dosfs.h"
#include "platform/files.h"
#include "platform/program_folder.h"
#include "support/temp_drive.h"

using namespace test_support;
namespace dos = plat::dos;

TEST(ProgramFolder, HomeOptionInsideADrive) {
    TempDir t;
    make_dir(t / "tools");
    make_dir(t / "tools/Glypher Home");
    map_drives(t.path, t / "tools/Glypher Home");
    EXPECT_EQ(plat::program_folder(), "C:\\TOOLS\\GLYPHE~1\\");
    EXPECT_EQ(plat::program_path(), "C:\\TOOLS\\GLYPHE~1\\GLYPHER4.EXE");
    std::string real;
    EXPECT_EQ(plat::program_host_folder(), t / "tools/Glypher Home");
}

TEST(ProgramFolder, OutsideEveryDriveGetsASpareLetter) {
    TempDir t;
    make_dir(t / "c");
    plat::options.drives.clear();
    add_drive('C', t / "c");
    add_drive('Z', t / "c");
    plat::options.home = t / "home/glypher"; // created when missing
    dos::reset();
    EXPECT_EQ(plat::program_folder(), "Y:\\");
    EXPECT_EQ(dos::select_drive(2), 26);
    plat::files::File f;
    ASSERT_EQ(plat::files::create_new(f, plat::program_folder() + "GLYPHER4.INI", 194), 0);
    plat::files::close(f);
    struct stat st;
    EXPECT_EQ(::stat((t / "home/glypher/GLYPHER4.INI").c_str(), &st), 0);
}

TEST(ProgramFolder, HelpFileIsCopiedFromBesideTheExecutable) {
    TempDir t;
    make_dir(t / "bin");
    write_file(t / "bin/GLYPHER4.HLP", std::string(384, 'H'));
    plat::detail::set_executable_folder(t / "bin");
    map_drives(t.path, t / "home");
    EXPECT_EQ(plat::program_folder(), "C:\\HOME\\");
    EXPECT_EQ(read_file(t / "home/GLYPHER4.HLP"), std::string(384, 'H'));
    // An existing help file is left alone, whatever the case of its name.
    ::unlink((t / "home/GLYPHER4.HLP").c_str());
    write_file(t / "home/glypher4.hlp", "mine");
    dos::reset();
    plat::program_folder();
    EXPECT_EQ(read_file(t / "home/glypher4.hlp"), "mine");
    struct stat st;
    EXPECT_NE(::stat((t / "home/GLYPHER4.HLP").c_str(), &st), 0);
    plat::detail::set_executable_folder("");
}

namespace {

// Runs check() as a user for whom folders made by root with mode 0555 are not writable: the
// test user itself, or "nobody" (65534) in a child when the tests run as root. The folders that
// user must write to are handed over first.
bool as_unprivileged(const std::function<bool()>& check,
                     const std::vector<std::string>& writable = {}) {
    if (::geteuid() != 0) return check();
    for (const auto& f : writable) {
        [[maybe_unused]] int r = ::chown(f.c_str(), 65534, 65534);
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

struct ScopedEnv {
    std::string name, old;
    bool had;
    ScopedEnv(const char* n, const std::string& value) : name(n) {
        const char* v = std::getenv(n);
        had = v != nullptr;
        if (had) old = v;
        ::setenv(n, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had)
            ::setenv(name.c_str(), old.c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
};

} // namespace

// Which folder becomes the program folder, by what the executable's folder holds and whether
// --home is given.
TEST(ProgramFolder, ChosenByTheRule) {
    struct Case {
        const char* name;
        bool portable;        // the executable's folder holds GLYPHER4.INI
        bool home;            // --home given
        const char* expected; // DOS form
    } cases[] = {
        {"build tree or installed: the per-user folder", false, false, "C:\\DATA\\GLYPHER\\"},
        {"portable copy: the executable's folder", true, false, "C:\\BIN\\"},
        {"--home wins over a portable copy", true, true, "C:\\MINE\\"},
        {"--home", false, true, "C:\\MINE\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir t;
        make_dir(t / "bin");
        make_dir(t / "data");
        write_file(t / "bin/GLYPHER4.HLP", "help");
        if (c.portable) write_file(t / "bin/GLYPHER4.INI", std::string(194, '\0'));
        ScopedEnv data("XDG_DATA_HOME", t / "data");
        plat::detail::set_executable_folder(t / "bin");
        map_drives(t.path, c.home ? t / "mine" : "");
        EXPECT_EQ(plat::program_folder(), c.expected);
        EXPECT_EQ(plat::program_folder_notice(), "");
        EXPECT_EQ(read_file(t / "bin/GLYPHER4.HLP"), "help");
        plat::detail::set_executable_folder("");
    }

    // Without a usable $XDG_DATA_HOME (relative ones are ignored): ~/.local/share/glypher.
    TempDir t;
    ScopedEnv data("XDG_DATA_HOME", "relative/is/ignored");
    ScopedEnv home("HOME", t / "data");
    make_dir(t / "data");
    map_drives(t.path);
    EXPECT_EQ(plat::program_folder(), "C:\\DATA\\LOCAL~1\\SHARE\\GLYPHER\\");
}

// A program folder that cannot be written to is named on standard error and the per-user
// folder is used instead.
TEST(ProgramFolder, NotWritableFallsBackToThePerUserFolder) {
    TempDir t;
    make_dir(t / "bin");
    make_dir(t / "data");
    make_dir(t / "locked");
    write_file(t / "bin/GLYPHER4.HLP", "help");
    write_file(t / "bin/GLYPHER4.INI", std::string(194, '\0'));
    ::chmod((t / "bin").c_str(), 0555);
    ::chmod((t / "locked").c_str(), 0555);
    auto check = [&] {
        ScopedEnv data("XDG_DATA_HOME", t / "data");
        bool ok = true;
        for (const std::string& home : {std::string(), t / "locked", t / "locked/sub"}) {
            plat::detail::set_executable_folder(t / "bin");
            map_drives(t.path, home);
            const std::string notice = plat::program_folder_notice();
            ok = ok && plat::program_folder() == "C:\\DATA\\GLYPHER\\" &&
                 notice.find(home.empty() ? t / "bin" : home) != std::string::npos &&
                 notice.find("using " + t / "data/glypher") != std::string::npos &&
                 read_file(t / "data/glypher/GLYPHER4.HLP") == "help";
        }
        plat::detail::set_executable_folder("");
        return ok;
    };
    EXPECT_TRUE(as_unprivileged(check, {t / "data"}));
}

// The help file of an installation: beside the executable, else in ../share/glypher, else in
// the data folders; an older copy in the program folder is brought up to date.
TEST(ProgramFolder, HelpFileIsFoundWhereItIsInstalled) {
    struct Case {
        const char* name;
        const char* source; // relative to the prefix
    } cases[] = {
        {"beside the executable", "bin"},
        {"in share/glypher of the prefix", "share/glypher"},
        {"in a data folder", "xdg/glypher"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir t;
        for (const char* d : {"bin", "share", "share/glypher", "xdg", "xdg/glypher", "home"})
            make_dir(t / d);
        write_file(t / c.source + "/GLYPHER4.HLP", c.source);
        ScopedEnv dirs("XDG_DATA_DIRS", "relative/ignored:" + t / "xdg/");
        plat::detail::set_executable_folder(t / "bin");
        map_drives(t.path, t / "home");
        EXPECT_EQ(plat::program_folder(), "C:\\HOME\\");
        EXPECT_EQ(read_file(t / "home/GLYPHER4.HLP"), c.source);
        plat::detail::set_executable_folder("");
    }

    // An update installs a newer help file: the copy follows; a copy newer than the installed
    // file (the user's own) stays.
    TempDir t;
    make_dir(t / "bin");
    make_dir(t / "home");
    write_file(t / "bin/GLYPHER4.HLP", "new");
    write_file(t / "home/GLYPHER4.HLP", "old");
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, (t / "home/GLYPHER4.HLP").c_str(), times, 0);
    plat::detail::set_executable_folder(t / "bin");
    map_drives(t.path, t / "home");
    plat::program_folder();
    EXPECT_EQ(read_file(t / "home/GLYPHER4.HLP"), "new");
    write_file(t / "home/GLYPHER4.HLP", "mine");
    ::utimensat(AT_FDCWD, (t / "bin/GLYPHER4.HLP").c_str(), times, 0);
    map_drives(t.path, t / "home");
    plat::program_folder();
    EXPECT_EQ(read_file(t / "home/GLYPHER4.HLP"), "mine");
    plat::detail::set_executable_folder("");
}

