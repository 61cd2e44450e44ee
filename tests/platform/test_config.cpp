// glypher.conf: parsing (damaged lines reported by number and ignored), updating in place,
// atomic writing, and the start-up merge with the command line.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/config.h"
#include "platform/options.h"
#include "support/temp_drive.h"

namespace config = plat::config;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

namespace {

// Gives "C=/dos/c D=/media/cd(cd) " for two drives, so each entry in an expected string ends in a
// blank and an empty list gives "". The order of the list is kept, which lets a comparison check
// the order as well as the content.
std::string drives_of(const std::vector<plat::DriveMapping>& drives) {
    std::string s;
    for (const auto& d : drives)
        s += std::string(1, d.letter) + "=" + d.host_dir + (d.cdrom ? "(cd)" : "") + " ";
    return s;
}

// Sets an environment variable for the life of the object and puts the old state back in the
// destructor. `had` keeps a variable that was unset apart from one that was set to an empty text,
// so the first is removed again and not left empty.
struct EnvVar {
    std::string name, old;
    bool had;
    EnvVar(const char* n, const std::string& v) : name(n) {
        const char* o = std::getenv(n);
        had = o != nullptr;
        if (had) old = o;
        ::setenv(n, v.c_str(), 1);
    }
    ~EnvVar() { had ? (void)::setenv(name.c_str(), old.c_str(), 1) : (void)::unsetenv(name.c_str()); }
};

} // namespace

TEST(ConfigFile, ParsesEveryLineOrSaysWhichIsDamaged) {
    // The "~" case expands to /home/user/dosbox/c, so the result must not depend on who runs the
    // test.
    EnvVar home("HOME", "/home/user");
    struct Case {
        const char* text;
        const char* drives;  // drives_of
        // A scale of 0 and a fullscreen of -1 mean that the text did not set them; 0 and 1 for
        // fullscreen are a real no and yes. A refused value leaves the unset mark in place, as
        // "scale = 0" and "fullscreen = maybe" show.
        int scale, fullscreen;
        const char* problem; // first problem, "" for none
    } cases[] = {
        {"", "", 0, -1, ""},
        {"# comment\n\n   \n", "", 0, -1, ""},
        {"drive C = /dos/c\ndrive d=/media/cd:cdrom\r\n", "C=/dos/c D=/media/cd(cd) ", 0, -1, ""},
        {"  DRIVE  e  =  /with spaces/in it  ", "E=/with spaces/in it ", 0, -1, ""},
        {"drive C = ~/dosbox/c", "C=/home/user/dosbox/c ", 0, -1, ""},
        {"scale = 3\nfullscreen = yes", "", 3, 1, ""},
        {"fullscreen = off\n", "", 0, 0, ""},
        {"drive C = relative/path", "", 0, -1, "line 1: the folder of a drive must be an absolute"},
        {"# ok\ndrive CC = /x", "", 0, -1, "line 2: a drive letter A..Z expected"},
        {"drive 1 = /x", "", 0, -1, "line 1: a drive letter"},
        {"drive C =", "", 0, -1, "line 1: the drive needs a folder"},
        {"drive C = :cdrom", "", 0, -1, "line 1: the drive needs a folder"},
        {"drive C = /a\ndrive c = /b", "C=/a ", 0, -1, "line 2: drive C is mapped twice"},
        {"scale = 0", "", 0, -1, "line 1: scale needs a number 1..16"},
        {"scale = 2x\nscale = 17", "", 0, -1, "line 1: scale needs"},
        {"fullscreen = maybe", "", 0, -1, "line 1: fullscreen needs yes or no"},
        {"colour = red", "", 0, -1, "line 1: unknown setting \"colour\""},
        {"drive C /x\nscale = 2", "", 2, -1, "line 1: \"setting = value\" expected"},
        {"\xff\x01\n", "", 0, -1, "line 1:"},
    };
    for (const Case& c : cases) {
        // Names the text of the row in a failure message, as the checks below are the same for
        // each row.
        SCOPED_TRACE(c.text);
        std::vector<std::string> problems;
        config::Settings s = config::parse(c.text, problems);
        EXPECT_EQ(drives_of(s.drives), c.drives);
        EXPECT_EQ(s.scale, c.scale);
        EXPECT_EQ(s.fullscreen, c.fullscreen);
        // The table holds just the start of a message: rfind(x, 0) can match at position 0 alone,
        // so a result of 0 means that the message begins with x.
        if (c.problem[0]) {
            // ASSERT leaves the test here, so problems[0] below is not read from an empty list.
            ASSERT_FALSE(problems.empty());
            EXPECT_EQ(problems[0].rfind(c.problem, 0), 0u) << problems[0];
        } else {
            // The text after << is evaluated on failure only, and then the list has an element to
            // show.
            EXPECT_TRUE(problems.empty()) << problems[0];
        }
    }
}

TEST(ConfigFile, ManyDamagedLinesAreCountedAndALargeFileIsNotRead) {
    // Five are named, the others counted; a good line among them still counts.
    std::string text;
    // None of these lines has a "=", so each one is damaged.
    for (int i = 0; i < 1000; ++i) text += "nonsense\n";
    text += "scale = 3\n";
    std::vector<std::string> problems;
    const config::Settings s = config::parse(text, problems);
    EXPECT_EQ(s.scale, 3);
    // Five messages name a line and the sixth sums up the rest: 1000 - 5 = 995. The good line does
    // not enter the count.
    ASSERT_EQ(problems.size(), 6u);
    EXPECT_EQ(problems[0], "line 1: \"setting = value\" expected");
    EXPECT_EQ(problems[4], "line 5: \"setting = value\" expected");
    EXPECT_EQ(problems[5], "995 more damaged lines ignored");
    problems.clear();
    // Six damaged lines leave one beyond the five named ones, which must be told in the singular.
    config::parse("a\nb\nc\nd\ne\nf\n", problems);
    EXPECT_EQ(problems.back(), "1 more damaged line ignored");

    // Up to 1 MB is read; a byte more and the file is refused whole, as is what is no file.
    TempDir t;
    const std::string file = t / "glypher.conf";
    std::string error, got;
    // Exactly at the limit, which must still be read; the "x" added further down makes it one byte
    // too many.
    std::string big(config::max_file_size, '#');
    big.back() = '\n';
    write_file(file, big);
    EXPECT_TRUE(config::read(file, got, error)) << error;
    EXPECT_EQ(got.size(), big.size());
    write_file(file, big + "x");
    EXPECT_FALSE(config::read(file, got, error));
    EXPECT_EQ(error, "cannot read " + file + ": it is larger than 1 MB (1048577 bytes); the "
                     "settings in it are not used");
    // `got` still held the large text of the read before, so this shows that a refused read
    // empties it and leaves no stale settings behind.
    EXPECT_EQ(got, "");
    // A plain open of a FIFO for reading waits for a writer, and there is none here: read has to
    // refuse it without getting stuck.
    const std::string fifo = t / "fifo.conf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_FALSE(config::read(fifo, got, error));
    EXPECT_NE(error.find("is not a file"), std::string::npos) << error;
}

TEST(ConfigFile, UpdateKeepsCommentsAndReplacesInPlace) {
    config::Settings s;
    // Tells update to replace the drive lines. The settings `w` below leave it unset, and there
    // the drive line survives unchanged.
    s.drives_set = true;
    s.drives.push_back({'C', "/new/c", false});
    s.drives.push_back({'D', "/cd", true});
    s.scale = 2;
    const std::string old = "# my drives\n"
                            "drive C = /old/c\n"
                            "# between\n"
                            "drive E = /old/e\n"
                            "bogus line\n"
                            "scale = 4\n";
    // The new drives take the place of the first old drive line, in the order of the list. E is
    // not in the list, so its line goes. The scale changes on its own line, while comments and the
    // damaged line stay. No fullscreen line appears, as `s` does not set it.
    EXPECT_EQ(config::update(old, s), "# my drives\n"
                                      "drive C = /new/c\n"
                                      "drive D = /cd:cdrom\n"
                                      "# between\n"
                                      "bogus line\n"
                                      "scale = 2\n");
    // Only the window option: the drive lines stay as the user wrote them.
    config::Settings w;
    w.fullscreen = 1;
    // The old text has no fullscreen line to replace, so the new one is added at the end.
    EXPECT_EQ(config::update("drive C = ~/c\n", w), "drive C = ~/c\nfullscreen = yes\n");
    // A new file gets a heading; what it writes reads back the same.
    const std::string fresh = config::update("", s);
    // The heading must be a comment, or the parse below would report it as a damaged line.
    EXPECT_EQ(fresh.rfind("# ", 0), 0u);
    std::vector<std::string> problems;
    config::Settings back = config::parse(fresh, problems);
    EXPECT_TRUE(problems.empty());
    // The CD mark went out as ":cdrom" and must come back as the flag, not as part of the folder
    // name.
    EXPECT_EQ(drives_of(back.drives), "C=/new/c D=/cd(cd) ");
    EXPECT_EQ(back.scale, 2);
}

TEST(ConfigFile, WritesWholeOrLeavesTheOldFile) {
    TempDir t;
    // Neither sub nor glypher exists yet, so write has to create the folders on the way.
    const std::string file = t / "sub/glypher/glypher.conf";
    std::string error, text;
    ASSERT_TRUE(config::write(file, "scale = 2\n", error)) << error;
    EXPECT_EQ(read_file(file), "scale = 2\n");
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_TRUE(config::read(file, text, error));
    EXPECT_EQ(text, "scale = 2\n");
    // A missing file is no error: it reads as an empty text, and what `text` held from the read
    // before is gone.
    ASSERT_TRUE(config::read(t / "missing.conf", text, error));
    EXPECT_EQ(text, "");

    // The folder cannot take the temporary file: the old file stays and the error says so.
    if (::geteuid() != 0) {
        ::chmod((t / "sub/glypher").c_str(), 0555);
        // Needs the 0555 mode to take effect, which it does not for root; hence the test of the
        // user id around this block.
        EXPECT_FALSE(config::write(file, "scale = 3\n", error));
        EXPECT_NE(error.find("left as it was"), std::string::npos) << error;
        EXPECT_EQ(read_file(file), "scale = 2\n");
        ::chmod((t / "sub/glypher").c_str(), 0755);
    }
    // The disk fills up part way through the write (a file size limit in a child): the old
    // file stays, and no temporary file is left beside it.
    pid_t pid = ::fork();
    // The size limit and the ignored signal belong to the child alone, so the parent can go on
    // writing files. The child reports through its exit code, as a failed EXPECT in it would not
    // reach the parent's results.
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes is far below the 100000 written, so the write begins and then breaks off.
        // With SIGXFSZ ignored the system call returns an error; otherwise the signal would end
        // the child before write could clean up.
        struct rlimit limit = {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string why;
        bool failed = !config::write(file, std::string(100000, 'x'), why);
        ::_exit(failed && why.find("left as it was") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Both parts are needed: a child ended by a signal has no exit code to look at.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read_file(file), "scale = 2\n");
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(t / "sub/glypher"))
        ++entries;
    // The one entry is glypher.conf itself; a second would be a temporary file left over.
    EXPECT_EQ(entries, 1);
}

TEST(ConfigFile, StartUpMergesWithTheCommandLineAndSavesDrives) {
    TempDir t;
    // Leads config::path() into the temporary folder, so the test neither reads nor overwrites the
    // settings of the user who runs it.
    EnvVar xdg("XDG_CONFIG_HOME", t.path);
    std::string error;
    ASSERT_TRUE(config::write(config::path(),
                              "drive C = /from/file/c\ndrive D = /from/file/d\nscale = 3\n"
                              "fullscreen = yes\nnonsense\n",
                              error));
    EXPECT_EQ(config::path(), t / "glypher/glypher.conf");

    plat::Options o;
    o.drives.push_back({'C', "/cmdline/c", false});
    config::apply(o);
    // Drives merge by letter: C is on the command line, so the file's C is dropped, while D is
    // known to the file alone and is added after it.
    EXPECT_EQ(drives_of(o.drives), "C=/cmdline/c D=/from/file/d ");
    EXPECT_EQ(o.scale, 3);
    EXPECT_TRUE(o.fullscreen);

    plat::Options given;
    // Sets the scale to 1 and also marks it as given. The mark is what keeps the file's 3 from
    // replacing it.
    given.scale = given.scale_given = 1;
    // fullscreen is left off while the window choice counts as given, so the "yes" in the file
    // must not win.
    given.window_given = true;
    config::apply(given);
    EXPECT_EQ(given.scale, 1);
    EXPECT_FALSE(given.fullscreen);

    // --save-drives stores this run's drives, relative folders made absolute; the damaged line
    // and the window options stay.
    test_support::make_dir(t / "here");
    plat::Options save;
    save.save_drives = true;
    // The "/." at the end has to be gone in the saved line, which names the plain folder.
    save.drives.push_back({'E', t / "here/.", false});
    config::apply(save);
    // E is new and goes in front of the drive lines. C and D stay because the merge made them
    // drives of this run too.
    EXPECT_EQ(read_file(config::path()), "drive E = " + t / "here" +
                                             "\ndrive C = /from/file/c\ndrive D = /from/file/d\n"
                                             "scale = 3\nfullscreen = yes\nnonsense\n");

    // The end of a window session: the scale asked for and the full-screen state.
    config::remember_window(2, false);
    EXPECT_EQ(read_file(config::path()), "drive E = " + t / "here" +
                                             "\ndrive C = /from/file/c\ndrive D = /from/file/d\n"
                                             "scale = 2\nfullscreen = no\nnonsense\n");
    struct stat before, after;
    ::stat(config::path().c_str(), &before);
    // A scale of 0 means that none was asked for, so the stored 2 stands, and "no" already matches
    // the state.
    config::remember_window(0, false); // nothing differs: not written
    ::stat(config::path().c_str(), &after);
    // Writing puts a new file in the place of the old one, which would change the inode number.
    // The same number shows that no write took place, which equal contents could not.
    EXPECT_EQ(before.st_ino, after.st_ino);
}
