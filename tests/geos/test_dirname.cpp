// Folder descriptor files: HDRWRITE, MKDIRNAM, MKDIRHERE and F10 of the directory list.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>

#include "geos/dirname.h"
#include "geos_env.h"

using namespace genv;

namespace {

// Text record n of the generated help file in a language (1 English, 2 German): 192 bytes.
std::string help_text(int n, int language = 1) {
    // A record holds 384 bytes, English in the first half and German in the second, and record n
    // starts at (n + 10) * 384. Record 12 in German is at 22 * 384 + 192 = 8640.
    const std::string file = read_file(generated_help());
    return file.substr(static_cast<std::size_t>((n + 10) * 384 + (language - 1) * 192), 192);
}

// The descriptor written at 2026-12-22 10:30:00 by version 4.10, built byte by byte.
std::string expected_descriptor(const std::string& name, bool picture, int language = 1) {
    // All bytes start as NUL, and the ones not set below must be NUL in the written file too.
    std::string h(256, '\0');
    // Numbers are stored low byte first: 255 becomes FF 00.
    auto put16 = [&](int at, int v) {
        h[static_cast<std::size_t>(at)] = static_cast<char>(v & 0xFF);
        h[static_cast<std::size_t>(at + 1)] = static_cast<char>(v >> 8 & 0xFF);
    };
    h.replace(0, 4, "\xC7\x45\xC1\x53");
    // Each replace puts in as many bytes as it takes out, otherwise the later offsets would shift
    // and the length would no longer be 256.
    h.replace(4, name.size(), name);
    h[36] = '\xBA';
    h[39] = '\xB9';
    put16(40, 4);
    put16(44, 4);
    // The version 4.10 stands here twice, at 44 and 46 and again at 48 and 50.
    put16(46, 10);
    put16(48, 4);
    put16(50, 10);
    put16(52, 1);
    if (picture) {
        h.replace(56, 4, "fPIX");
        put16(60, 255);
    }
    h.replace(62, 4, "GLYF");
    put16(66, 4);
    // The notes come from help record 11 (95 bytes) for a picture folder and from record 12 (94
    // bytes) for a plain one.
    h.replace(68, picture ? 95 : 94, help_text(picture ? 11 : 12, language), 0, picture ? 95 : 94);
    // DOS date: years since 1980 from bit 9, month from bit 5, day below: 46 * 512 + 12 * 32 + 22
    // = 23958.
    put16(200, (2026 - 1980) << 9 | 12 << 5 | 22);
    // DOS time: hours from bit 11, minutes from bit 5, then seconds in steps of two: 10 * 2048 +
    // 30 * 32 = 21440.
    put16(202, 10 << 11 | 30 << 5 | 0);
    return h;
}

struct Descriptor : Env {
    // No call here is expected to give 99, so a status that was never set shows up.
    int16 status = 99;
    std::string descriptor(const std::string& host_folder) {
        return read_file(t / (host_folder + "/@DIRNAME.000"));
    }
    // An empty or half-written file counts as existing too, which the failed write test relies on.
    bool exists(const std::string& host_folder) {
        struct stat st;
        return ::stat((t / (host_folder + "/@DIRNAME.000")).c_str(), &st) == 0;
    }
};

} // namespace

TEST_F(Descriptor, CommandCreatesThePlainDescriptorOfTheCurrentFolder) {
    setup(ok_box_script({{15, "\\GEOWORKS\\MYDIR\\@DIRNAME.000 has been created."}}));
    make_dir(t / "GEOWORKS");
    make_dir(t / "GEOWORKS/MYDIR");
    go("\\GEOWORKS\\MYDIR");
    // A list marked as built is not scanned again, so both marks must be cleared for the new file
    // to appear in it.
    opt.file_list_built = opt.file_list_sorted = true;
    ASSERT_TRUE(returns([&] { MKDIRHERE(status); }));
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(descriptor("GEOWORKS/MYDIR"), expected_descriptor("MYDIR", false));
    // The expected notes are read from the help file itself, so this fixed text checks that record
    // 12 is the right one.
    EXPECT_EQ(help_text(12).substr(0, 26), "@DIRNAME Folder created by");
    EXPECT_FALSE(opt.file_list_built);
    EXPECT_FALSE(opt.file_list_sorted);
    EXPECT_EQ(plat::rt::bell_count(), 0);
}

TEST_F(Descriptor, ASecondCreationReportsSuccessAndLeavesTheFirstFile) {
    const std::string box = "\\KEEP\\@DIRNAME.000 has been created.";
    setup(ok_box_script({{15, box}}) + ok_box_script({{15, box}}));
    make_dir(t / "KEEP");
    go("\\KEEP");
    ASSERT_TRUE(returns([&] { MKDIRHERE(status); }));
    const std::string first = descriptor("KEEP");
    // The clock counts hundredths of a second. A rewritten file would carry 11:30 and differ from
    // the first.
    plat::rt::clock_advance(360000); // an hour later
    status = 99;
    ASSERT_TRUE(returns([&] { MKDIRHERE(status); }));
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(descriptor("KEEP"), first);
}

TEST_F(Descriptor, PictureFolderThenPlainFolder) {
    make_dir(t / "PICS");
    make_dir(t / "PLAIN");
    // The argument works both ways: 1 asks for a picture folder and 0 for a plain one, and the
    // status comes back in it. It must be set again before each call.
    int16 mode = 1;
    HDRWRITE("C:\\PICS", make_text<12>("PICS"), 4, 10, mode);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(descriptor("PICS"), expected_descriptor("PICS", true));
    mode = 0;
    // The backslash and the blanks at the end are dropped, so the file still lands in PLAIN.
    HDRWRITE("C:\\PLAIN\\   ", make_text<12>("PLAIN"), 4, 10, mode);
    EXPECT_EQ(mode, 0);
    const std::string plain = descriptor("PLAIN");
    EXPECT_EQ(plain, expected_descriptor("PLAIN", false));
    // After the picture folder, nothing of its "fPIX" and 255 may be left over in the plain
    // descriptor.
    EXPECT_EQ(plain.substr(56, 6), std::string(6, '\0'));
}

TEST_F(Descriptor, MessagesOfMkDirNam) {
    make_dir(t / "ABCDEFGH.XYZ");
    // The order of the cases matters: the first one creates the root's descriptor, which the
    // second one then finds. The directory is joined with a backslash as it was given, so "\"
    // shows two of them.
    const struct {
        int16 language;
        const char* directory;
        const char* shown;
        int16 status;
        int bells;
    } cases[] = {
        {2, "\\", "\\\\@DIRNAME.000 wurde angelegt.", 0, 0},
        // The current folder, which has its descriptor now: still a success.
        {1, "", "\\@DIRNAME.000 has been created.", 0, 0},
        {1, "ABCDEFGH.XYZ", "ABCDEFGH.XYZ\\@DIRNAME.000 has been created.", 0, 0},
        {1, "\\NOSUCH", "\\NOSUCH\\@DIRNAME.000 Error # 6416. NOT created!", 6416, 1},
        {2, "\\NOSUCH", "\\NOSUCH\\@DIRNAME.000 Fehler # 6416. NICHT angelegt!", 6416, 1},
    };
    for (const auto& c : cases) {
        setup(ok_box_script({{15, c.shown}}));
        nums.language = c.language;
        status = 99;
        ASSERT_TRUE(returns([&] { MKDIRNAM(c.directory, make_text<12>("ABCDEFGH.XYZ"), status); }))
            << c.shown;
        EXPECT_TRUE(mtest::script_ok()) << c.shown;
        EXPECT_EQ(status, c.status);
        // The bells are counted from the last setup, so both failing cases expect 1.
        EXPECT_EQ(plat::rt::bell_count(), c.bells);
    }
    // The full 12 characters of the name.
    EXPECT_EQ(descriptor("ABCDEFGH.XYZ").substr(4, 32), "ABCDEFGH.XYZ" + std::string(20, '\0'));
    // German notes in the German descriptor of the root, unchanged by the second run.
    EXPECT_EQ(descriptor(""), expected_descriptor("ABCDEFGH.XYZ", false, 2));
}

TEST_F(Descriptor, AFailedWriteLeavesNoDescriptorBehind) {
    make_dir(t / "FULL");
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Only the soft limit is lowered, so the process may raise it again afterwards.
    struct rlimit small = old;
    small.rlim_cur = 100; // the 256 bytes do not fit
    // By default this signal ends the process. When it is ignored, the write fails with an error
    // that HDRWRITE can report.
    void (*old_handler)(int) = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    int16 mode = 0;
    HDRWRITE("\\FULL", make_text<12>("FULL"), 4, 10, mode);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(mode, status::file_too_large);
    // An existing descriptor is left as it is, so a piece of 100 bytes would stay for good and
    // later calls would report success.
    EXPECT_FALSE(exists("FULL"));
    // So the next try writes the whole descriptor.
    mode = 0;
    HDRWRITE("\\FULL", make_text<12>("FULL"), 4, 10, mode);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(descriptor("FULL"), expected_descriptor("FULL", false));
}

TEST_F(Descriptor, CommandWithoutABackslashInThePath) {
    strs.current_dir = "NOSLASH";
    opt.file_list_built = true;
    MKDIRHERE(status);
    // Without a backslash there is no folder name to take: no box appears, and the list keeps its
    // mark because nothing was written.
    EXPECT_EQ(status, -1);
    EXPECT_TRUE(opt.file_list_built);
}

TEST_F(Descriptor, VersionNumbers) {
    const struct {
        const char* text;
        // The minor number is read as a whole number, so "12.3" gives 3 and not 30. A missing part
        // is 0, and after the first point further points are skipped: "1.2.3" gives 2 and 3
        // joined, 23.
        int16 major, minor;
    } cases[] = {{"4.10 ", 4, 10}, {"12.3", 12, 3}, {"5", 5, 0}, {".7", 0, 7}, {"1.2.3", 1, 23}};
    for (const auto& c : cases) {
        int16 major = -1, minor = -1;
        VERSNUM(c.text, major, minor);
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
    }
}

// ---------------------------------------------------------------------------- F10
TEST_F(Descriptor, F10InTheDirectoryList) {
    make_dir(t / "WORK");
    make_dir(t / "WORK/SUB");
    make_dir(t / "WORK/NAMED");
    write_file(t / "WORK/NAMED/@DIRNAME.000", "old");
    // Starts as true so that the calls below have to set it to false themselves.
    bool reread = true;

    // A folder that has a descriptor, the root entry and a file entry: only the bell.
    setup();
    go("\\WORK");
    const struct {
        const char* entry;
        bool is_directory;
    } bell_only[] = {{"NAMED", true}, {"\\", true}, {"FILE.TXT", false}};
    // There is no new setup inside the loop, so the bells add up: 1, 2, 3.
    int bells = 0;
    for (const auto& c : bell_only) {
        status = 99;
        ASSERT_TRUE(returns([&] {
            MKDIRENT(make_text<12>(c.entry), c.is_directory, status, reread);
        })) << c.entry
            << ": no box expected";
        EXPECT_EQ(status, -1);
        EXPECT_FALSE(reread);
        EXPECT_EQ(plat::rt::bell_count(), ++bells);
    }
    EXPECT_EQ(descriptor("WORK/NAMED"), "old");

    // A subfolder: the descriptor goes into it, named after it.
    setup(ok_box_script({{15, "SUB\\@DIRNAME.000 has been created."}}));
    go("\\WORK");
    opt.file_list_built = true;
    ASSERT_TRUE(returns([&] { MKDIRENT(make_text<12>("SUB"), true, status, reread); }));
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(status, 0);
    // The new file is inside SUB, so the shown list of WORK is still right.
    EXPECT_FALSE(reread);
    EXPECT_FALSE(opt.file_list_built);
    EXPECT_EQ(descriptor("WORK/SUB"), expected_descriptor("SUB", false));

    // "..": the current folder itself, and the list is read again.
    setup(ok_box_script({{15, "\\@DIRNAME.000 has been created."}}));
    go("\\WORK");
    ASSERT_TRUE(returns([&] { MKDIRENT(make_text<12>(".."), true, status, reread); }));
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(status, 0);
    // Here the new file belongs to the folder on show, so the list would lack it without another
    // read.
    EXPECT_TRUE(reread);
    // The descriptor is named WORK, after the current folder, and not after the entry "..".
    EXPECT_EQ(descriptor("WORK"), expected_descriptor("WORK", false));
    EXPECT_EQ(plat::rt::bell_count(), 0);
}
