// The DOS view of host folders: names and aliases, resolution, search, attributes, dates,
// drives and error codes.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/dosfs.h"
#include "platform/dosfs_internal.h"
#include "platform/files.h"
#include "support/temp_drive.h"

using namespace test_support;
namespace dos = plat::dos;

namespace {

// Every name a search for the pattern returns, in order.
std::vector<std::string> find_all(const std::string& pattern, uint16_t mask = 0x1fff) {
    std::vector<std::string> names;
    dos::FindData dta;
    // dta carries the state of the search from one call to the next. Any error ends the loop, so a
    // missing folder gives the same empty list as no match; tests that care about the difference
    // call find_first themselves.
    for (int16 e = dos::find_first(pattern, mask, dta); e == 0; e = dos::find_next(dta))
        names.push_back(dta.name);
    return names;
}

// Takes the first hit only. The mask is the default of find_all, which also lets folders and
// hidden files through.
bool find_one(const std::string& pattern, dos::FindData& dta) {
    return dos::find_first(pattern, 0x1fff, dta) == 0;
}

// Converts the names of one folder in a single call, since an alias depends on the other names
// beside it. out[i] belongs to hosts[i], whatever order the numbers are given out in.
std::vector<std::string> aliases(std::vector<std::string> hosts) {
    std::vector<std::string> out(hosts.size());
    dos::dos_names(hosts.data(), hosts.size(), out.data());
    return out;
}

} // namespace

// ---------------------------------------------------------------------------- names

TEST(DosNames, ValidNames) {
    // 12345678.123 is the longest form, eight characters and three. Lower case is accepted here,
    // though listings show names in upper case.
    for (const char* n : {"A", "README", "README.TXT", "readme.txt", "@DIRNAME.000", "A.B",
                          "12345678.123", "~$&!#%'.()-", "TOKEN_DA.000", "X{}^`.@"})
        EXPECT_TRUE(dos::valid_name(n)) << n;
    // Each name breaks a rule: nine characters, four in the extension, a second dot, a dot with
    // nothing before or after it, or a character that is not allowed. The literal with "\xc3\x9c"
    // is split because B and E are hex digits and would otherwise be read as part of the escape.
    for (const char* n : {"",
                          ".",
                          "..",
                          ".bashrc",
                          "123456789",
                          "A.1234",
                          "A.B.C",
                          "A B",
                          "A+B",
                          "A=B",
                          "A,B",
                          "A;B",
                          "A:B",
                          "A<B",
                          "A>B",
                          "A[B]",
                          "A|B",
                          "A?",
                          "A*",
                          "A\"B",
                          "A\\B",
                          "ABC.",
                          "\xc3\x9c"
                          "BER",
                          "a\tb"})
        EXPECT_FALSE(dos::valid_name(n)) << n;
}

TEST(DosNames, AliasRules) {
    // An alias is up to six characters of the cleaned stem, "~" with a number, and up to three
    // characters of the extension. Blanks and forbidden characters become "_", and dots other than
    // the last are dropped: "a b.c" gives A_B~1.C, and "x.y.z" gives XY~1.Z.
    struct Case {
        const char* host;
        const char* dos;
    } cases[] = {
        {"README.TXT", "README.TXT"},
        {"notes.txt", "NOTES.TXT"},
        {"LongFileName.txt", "LONGFI~1.TXT"},
        {"LongFileNameToo.txt", "LONGFI~2.TXT"},
        {"LongFileNameToo.doc", "LONGFI~1.DOC"}, // the extension takes part in the clash test
        {"a b.c", "A_B~1.C"},
        {"x.y.z", "XY~1.Z"}, // the last extension
        {".bashrc", "BASHRC~1"},
        {"\xc3\x9c"
         "bersicht.document",
         "_BERSI~1.DOC"}, // one "_" per non-ASCII character
        {"abc+def=g.t;x", "ABC_DE~1.T_X"},
        {"NAME.EXTENSION", "NAME~1.EXT"},
        {"abc.", "ABC~1"},
    };
    // The rows are converted together as one folder, so a new row with a similar start can shift
    // the numbers of the others.
    std::vector<std::string> hosts;
    for (const auto& c : cases) hosts.push_back(c.host);
    auto dos_names = aliases(hosts);
    for (std::size_t i = 0; i < hosts.size(); ++i)
        EXPECT_EQ(dos_names[i], cases[i].dos) << cases[i].host;
}

TEST(DosNames, CaseClashGetsAliasInSortedOrder) {
    // Byte order: "README.TXT" < "ReadMe.txt" < "readme.txt".
    auto names = aliases({"readme.txt", "README.TXT", "ReadMe.txt"});
    // The first in byte order is also a valid DOS name and keeps it. The other two would be the
    // same name in upper case and are numbered in sorted order, not in the order of the input.
    EXPECT_EQ(names[1], "README.TXT");
    EXPECT_EQ(names[2], "README~1.TXT");
    EXPECT_EQ(names[0], "README~2.TXT");
}

TEST(DosNames, AliasesNeverTakeARealName) {
    auto names = aliases({"longname1.txt", "LONGNA~1.TXT", "longname2.txt"});
    // This host file really has the name that the first alias would take. It keeps it, and the
    // numbers for the two long names start at 2.
    EXPECT_EQ(names[1], "LONGNA~1.TXT");
    EXPECT_EQ(names[0], "LONGNA~2.TXT");
    EXPECT_EQ(names[2], "LONGNA~3.TXT");
}

TEST(DosNames, ManyAliasesShortenTheStem) {
    std::vector<std::string> hosts;
    // Starting at 1000 gives each name four digits, so byte order and the order of creation agree
    // and names[9] is the tenth alias.
    for (int i = 0; i < 120; ++i) hosts.push_back("verylongname" + std::to_string(1000 + i));
    auto names = aliases(hosts);
    std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), hosts.size());
    // The result stays at eight characters: six and "~1", then five and "~10", then four and
    // "~100".
    EXPECT_EQ(names[0], "VERYLO~1");
    EXPECT_EQ(names[9], "VERYL~10");
    EXPECT_EQ(names[99], "VERY~100");
    for (const auto& n : names) EXPECT_TRUE(dos::valid_name(n)) << n;
}

// ---------------------------------------------------------------------------- listing

TEST(DosView, AliasesStableAcrossListingsAndRestartsAndResolvable) {
    TempDir t;
    make_dir(t / "Folder");
    write_file(t / "Folder/A long file name.geos", "first");
    write_file(t / "Folder/A long file name two.geos", "second");
    write_file(t / "Folder/short.txt", "short");
    map_drives(t.path);
    auto first = find_all("C:\\FOLDER\\*.*");
    std::vector<std::string> expected = {".", "..", "A_LONG~1.GEO", "A_LONG~2.GEO", "SHORT.TXT"};
    EXPECT_EQ(first, expected);
    // The path is matched without regard to case, and the way it is written must not change the
    // aliases.
    EXPECT_EQ(find_all("C:\\folder\\*.*"), expected);
    dos::reset(); // a restart
    EXPECT_EQ(find_all("C:\\FOLDER\\*.*"), expected);

    plat::files::File f;
    // In byte order "A long file name two.geos" (a blank) comes before "A long file name.geos".
    ASSERT_EQ(plat::files::open_existing(f, "C:\\FOLDER\\A_LONG~1.GEO", 5, plat::files::read_only),
              0);
    // Six zero bytes for a record of five: the last one stays zero and ends the string for the
    // comparison.
    char buf[6] = {};
    // The file was opened with a record length of 5, so one record is the first five bytes of
    // "second".
    EXPECT_EQ(plat::files::read_record(f, 1, buf), 0);
    EXPECT_STREQ(buf, "secon");
    plat::files::close(f);
}

TEST(DosView, ALargeFolderComesInTheOrderOfItsDosNames) {
    // Enough names for the large-folder sort: names of every length, many agreeing in their
    // first eight characters and differing only in the extension, some in lower case.
    TempDir t;
    std::vector<std::string> expected;
    // A fixed start value makes the same names in each run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    // Unsigned arithmetic wraps round at 32 bits, which this generator relies on; with a signed
    // type the overflow would be undefined.
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    const char* extensions[] = {"", ".A", ".TXT", ".T", ".GEO", ".000"};
    std::set<std::string> names;
    while (names.size() < 6000) {
        // One to eight letters out of A, B and C give 9840 stems, and six extensions make 59040
        // names, so the loop can reach 6000 different ones.
        std::string stem(1 + next() % 8, 'A');
        for (char& c : stem) c = static_cast<char>('A' + next() % 3);
        std::string name = stem + extensions[next() % 6];
        // A repeated name is skipped. Written a second time in the other case, it would be a
        // second host file with the same DOS name and would get an alias that `expected` does not
        // know.
        if (names.insert(name).second) {
            expected.push_back(name);
            const bool lower = next() % 4 == 0;
            std::string host = name;
            if (lower)
                for (char& c : host) c = static_cast<char>(std::tolower(c));
            write_file(t / host, "");
        }
    }
    // The names are valid and unique, so none needs an alias and plain byte order is the order
    // expected. The root has no "." and ".." to allow for.
    std::sort(expected.begin(), expected.end());
    map_drives(t.path);
    EXPECT_EQ(find_all("C:\\*.*"), expected);
}

TEST(DosView, CaseInsensitiveOpening) {
    TempDir t;
    make_dir(t / "GeoWorks");
    write_file(t / "GeoWorks/Geos.ini", "[paths]\r\n");
    map_drives(t.path);
    plat::files::File f;
    for (const char* p :
         {"C:\\GEOWORKS\\GEOS.INI", "c:\\geoworks\\geos.ini", "C:/GeoWorks/gEOs.Ini"}) {
        // Neither the case nor the kind of slash matters: the three spellings lead to the one file
        // Geos.ini.
        EXPECT_EQ(plat::files::open_existing(f, p, 0, plat::files::read_only), 0) << p;
        plat::files::close(f);
    }
    dos::FindData dta;
    ASSERT_TRUE(find_one("C:\\GEOWORKS\\*.*", dta));
    EXPECT_TRUE(find_one("c:\\geoworks\\geos.ini", dta));
    // The search gives the DOS form in upper case, not the host's spelling or the caller's.
    EXPECT_STREQ(dta.name, "GEOS.INI");
}

TEST(DosView, OnlyRegularFilesAndFoldersAppear) {
    TempDir t;
    write_file(t / "FILE.TXT", "x");
    make_dir(t / "SUB");
    ASSERT_EQ(::mkfifo((t / "FIFO").c_str(), 0644), 0);
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Zeroed first, so that the copy below, one byte shorter than the field, leaves a terminator.
    struct sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    std::string sock = t / "SOCKET";
    std::strncpy(addr.sun_path, sock.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The target does not exist, so there is no file or folder behind the link to show.
    ASSERT_EQ(::symlink((t / "NOWHERE").c_str(), (t / "DANGLING").c_str()), 0);
    // A relative target counts from the folder of the link, so this link and the next stay on the
    // drive. They appear under their own names.
    ASSERT_EQ(::symlink("FILE.TXT", (t / "LINK.TXT").c_str()), 0);
    ASSERT_EQ(::symlink("SUB", (t / "LINKDIR").c_str()), 0);
    map_drives(t.path);
    std::vector<std::string> expected = {"FILE.TXT", "LINK.TXT", "LINKDIR", "SUB"};
    EXPECT_EQ(find_all("C:\\*.*"), expected);
    plat::files::File f;
    // What a listing leaves out cannot be opened by name either. For the FIFO this also means that
    // the call returns at once and does not wait for a writer.
    EXPECT_EQ(plat::files::open_existing(f, "C:\\FIFO", 0, plat::files::read_only),
              status::not_found);
    EXPECT_EQ(plat::files::open_existing(f, "C:\\DANGLING", 0, plat::files::read_only),
              status::not_found);
    EXPECT_EQ(plat::files::open_existing(f, "C:\\LINK.TXT", 1, plat::files::read_only), 0);
    plat::files::close(f);
    EXPECT_EQ(dos::change_dir("C:\\LINKDIR"), 0);
    ::close(s);
}

TEST(DosView, RootHasNoDotEntriesOtherFoldersDo) {
    TempDir t;
    make_dir(t / "SUB");
    write_file(t / "SUB/B.TXT", "");
    write_file(t / "SUB/A.TXT", "");
    map_drives(t.path);
    EXPECT_EQ(find_all("C:\\*.*"), std::vector<std::string>({"SUB"}));
    // The dot entries come first and the others follow sorted by name, not in the order they were
    // created.
    EXPECT_EQ(find_all("C:\\SUB\\*.*"), std::vector<std::string>({".", "..", "A.TXT", "B.TXT"}));
}

TEST(DosView, PatternRules) {
    TempDir t;
    // Nine of these are valid DOS names. TOKEN_DA.0001 has four characters in its extension and
    // becomes TOKEN_~1.000.
    for (const char* n : {"@DIRNAME.000", "@DIRNAME.0", "@DIRNAME.001", "@DIRNAME.100", "@DIRNAME",
                          "TOKEN_DA.000", "TOKEN_DA.0001", "README", "READ.ME", "A.B"})
        write_file(t / n, "x");
    map_drives(t.path);
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"*.*",
         {"@DIRNAME", "@DIRNAME.0", "@DIRNAME.000", "@DIRNAME.001", "@DIRNAME.100", "A.B",
          "READ.ME", "README", "TOKEN_DA.000", "TOKEN_~1.000"}},
        {"@DIRNAME.0*", {"@DIRNAME.0", "@DIRNAME.000", "@DIRNAME.001"}},
        {"@DIRNAME.*", {"@DIRNAME", "@DIRNAME.0", "@DIRNAME.000", "@DIRNAME.001", "@DIRNAME.100"}},
        {"TOKEN_DA.000", {"TOKEN_DA.000"}},
        {"token_da.000", {"TOKEN_DA.000"}},
        {"*", {"@DIRNAME", "README"}}, // the extension field stays blank
        {"READ????", {"README"}},      // ? matches the padding
        {"READ?", {}},
        {"?.?", {"A.B"}},
        {"????.*", {"A.B", "READ.ME"}},
        {"*.0??", {"@DIRNAME.0", "@DIRNAME.000", "@DIRNAME.001", "TOKEN_DA.000", "TOKEN_~1.000"}},
        {"TOKEN_DATABASE.000", {"TOKEN_DA.000"}}, // the name field is cut at 8
        {"NOSUCH.*", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(find_all(std::string("C:\\") + c.pattern), c.names) << c.pattern;
}

TEST(DosView, AttributeMaskAndAttributes) {
    TempDir t;
    write_file(t / "PLAIN.TXT", "x");
    // The leading dot is what makes this file hidden to DOS. It is not allowed in a DOS name, so
    // the file shows up as HIDDEN~1.
    write_file(t / ".hidden", "x");
    write_file(t / "RO.TXT", "x");
    ::chmod((t / "RO.TXT").c_str(), 0444);
    make_dir(t / "DIR");
    map_drives(t.path);
    // Mask bits add kinds of entries and do not filter for them. Plain files come with a mask of
    // 0, read-only ones included; 0x02 adds hidden files and 0x10 adds folders.
    EXPECT_EQ(find_all("C:\\*.*", 0), std::vector<std::string>({"PLAIN.TXT", "RO.TXT"}));
    EXPECT_EQ(find_all("C:\\*.*", 0x02),
              std::vector<std::string>({"HIDDEN~1", "PLAIN.TXT", "RO.TXT"}));
    EXPECT_EQ(find_all("C:\\*.*", 0x10), std::vector<std::string>({"DIR", "PLAIN.TXT", "RO.TXT"}));
    dos::FindData dta;
    ASSERT_TRUE(find_one("C:\\PLAIN.TXT", dta));
    EXPECT_EQ(dta.attributes, dos::attr_archive);
    EXPECT_EQ(dta.size, 1u);
    ASSERT_TRUE(find_one("C:\\RO.TXT", dta));
    // The mode 0444 has no write bit at all, which shows as read-only even when the test runs as
    // root.
    EXPECT_EQ(dta.attributes, dos::attr_archive | dos::attr_read_only);
    ASSERT_TRUE(find_one("C:\\HIDDEN~1", dta));
    EXPECT_EQ(dta.attributes, dos::attr_archive | dos::attr_hidden);
    ASSERT_TRUE(find_one("C:\\DIR", dta));
    // A folder carries the directory bit alone, without archive, and reports a size of 0.
    EXPECT_EQ(dta.attributes, dos::attr_directory);
    EXPECT_EQ(dta.size, 0u);
}

TEST(DosView, ReadOnlyForAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    TempDir t;
    write_file(t / "ROOTS.TXT", "x");
    ::chmod((t / "ROOTS.TXT").c_str(), 0644);
    map_drives(t.path);
    // A process that gives up root cannot get it back, so the look as another user happens in a
    // child. Its exit code tells the step that failed: 2 for the change of user, 3 for the search,
    // 4 for the attributes.
    pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first: once the user id is changed, the process may no longer change its
        // group.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        dos::reset();
        dos::FindData dta;
        // The file is 0644 and belongs to root, so this user may read it but not write it. That
        // must show as read-only although the mode has a write bit.
        if (dos::find_first("C:\\ROOTS.TXT", 0x1fff, dta) != 0) ::_exit(3);
        ::_exit(dta.attributes == (dos::attr_archive | dos::attr_read_only) ? 0 : 4);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
}

TEST(DosView, DatesAtTheDosLimits) {
    // DOS dates are local time, so the expected values hold in one time zone only.
    use_utc();
    TempDir t;
    struct Case {
        const char* name;
        int64_t seconds;
        // The date is (year - 1980) << 9 | month << 5 | day, so 0x0021 is 1 January 1980. The time
        // is hours << 11 | minutes << 5 | seconds / 2: 12:34:56 ends in 28, and 23:59:59 in 29.
        // Times before 1980 or after 2107 take the nearest end of the range.
        uint16_t date, time;
    } cases[] = {
        {"OLD.TXT", 0, 0x0021, 0},                // 1970 -> 1 January 1980 0:00:00
        {"Y1980.TXT", 315532800, 0x0021, 0},      // 1980-01-01 00:00:00
        {"Y1980B.TXT", 315532800 - 1, 0x0021, 0}, // 1979-12-31 23:59:59
        {"ODD.TXT", 315532800 + 3661 + 1, 0x0021, (1 << 11) | (1 << 5) | 1}, // 1:01:02
        {"Y2107.TXT", 4354819199, 0xff9f, 0xbf7d},                           // 2107-12-31 23:59:59
        {"Y2200.TXT", 7258118400, 0xff9f, 0xbf7d},                           // after 2107
        {"Y2024.TXT", 1718454896, ((2024 - 1980) << 9) | (6 << 5) | 15,
         (12 << 11) | (34 << 5) | 28}, // 2024-06-15 12:34:56
    };
    for (const auto& c : cases) {
        write_file(t / c.name, "");
        // Access and modification time, in that order, set to the same second.
        struct timespec times[2] = {{static_cast<time_t>(c.seconds), 0},
                                    {static_cast<time_t>(c.seconds), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (t / c.name).c_str(), times, 0), 0);
    }
    map_drives(t.path);
    for (const auto& c : cases) {
        dos::FindData dta;
        ASSERT_TRUE(find_one(std::string("C:\\") + c.name, dta)) << c.name;
        EXPECT_EQ(dta.date, c.date) << c.name;
        EXPECT_EQ(dta.time, c.time) << c.name;
        uint16_t d, tm;
        // The same values straight from the conversion, so that a failure shows whether it or the
        // search is wrong.
        dos::pack_time(c.seconds, d, tm);
        EXPECT_EQ(d, c.date) << c.name;
        EXPECT_EQ(tm, c.time) << c.name;
    }
}

TEST(DosView, SizesAbove4GiBReport4GiBMinus1) {
    TempDir t;
    int fd = ::open((t / "BIG.DAT").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // Extends the file without writing data. 5 GiB does not fit in 32 bits: cut off to the low
    // bits it would look like 1 GiB, which is why the size has to stop at the largest value.
    if (::ftruncate(fd, 5ll << 30) != 0) {
        ::close(fd);
        GTEST_SKIP() << "no sparse 5 GiB file here";
    }
    ::close(fd);
    map_drives(t.path);
    dos::FindData dta;
    ASSERT_TRUE(find_one("C:\\BIG.DAT", dta));
    EXPECT_EQ(dta.size, 0xffffffffu);
    uint32_t size = 0;
    // The size by name must hold to the same limit as the size in a search.
    EXPECT_EQ(plat::files::file_size("C:\\BIG.DAT", size), 0);
    EXPECT_EQ(size, 0xffffffffu);
}

// ---------------------------------------------------------------------------- paths

TEST(DosView, DotDotAboveTheRootStaysAtTheRoot) {
    TempDir t;
    make_dir(t / "drive");
    write_file(t / "drive/INSIDE.TXT", "in");
    write_file(t / "OUTSIDE.TXT", "out");
    // The drive begins one level below the temporary folder, so OUTSIDE.TXT lies beside its root.
    map_drives(t / "drive");
    plat::files::File f;
    // ".." at the root is dropped, so this asks for C:\OUTSIDE.TXT, and the drive has no such
    // file.
    EXPECT_EQ(plat::files::open_existing(f, "C:\\..\\OUTSIDE.TXT", 0, plat::files::read_only),
              status::not_found);
    EXPECT_EQ(
        plat::files::open_existing(f, "C:\\..\\..\\..\\INSIDE.TXT", 0, plat::files::read_only), 0);
    plat::files::close(f);
    EXPECT_EQ(dos::change_dir("C:\\..\\.."), 0);
    std::string cwd;
    // Drives count from 1 here, so 3 is C:, and 0 stands for the current drive. The root gives an
    // empty text.
    dos::get_current_dir(3, cwd);
    EXPECT_EQ(cwd, "");
    EXPECT_EQ(find_all("C:\\..\\*.*"), std::vector<std::string>({"INSIDE.TXT"}));
    // A host path is just a DOS path on the drive.
    std::string host_outside = t / "OUTSIDE.TXT";
    // The leading slash means the root of the current drive, so the host path is looked up below
    // the drive's folder and not found there.
    EXPECT_EQ(plat::files::open_existing(f, host_outside, 0, plat::files::read_only),
              status::not_found);
    EXPECT_EQ(plat::files::open_existing(f, "C:" + host_outside, 0, plat::files::read_only),
              status::not_found);
}

TEST(DosView, LinksLeadingOutOfTheDriveAreNotFollowed) {
    TempDir t;
    make_dir(t / "drive");
    make_dir(t / "secret");
    write_file(t / "secret/KEY.TXT", "key");
    write_file(t / "drive/IN.TXT", "in");
    ::symlink((t / "secret").c_str(), (t / "drive/OUTDIR").c_str());
    ::symlink((t / "secret/KEY.TXT").c_str(), (t / "drive/OUT.TXT").c_str());
    ::symlink("/", (t / "drive/ROOT").c_str());
    ::symlink("IN.TXT", (t / "drive/INLINK.TXT").c_str());
    map_drives(t / "drive");
    // OUTDIR, OUT.TXT and ROOT lead out of the drive and are left out of the listing. INLINK.TXT
    // points to a file beside it and stays.
    EXPECT_EQ(find_all("C:\\*.*"), std::vector<std::string>({"IN.TXT", "INLINK.TXT"}));
    plat::files::File f;
    EXPECT_EQ(plat::files::open_existing(f, "C:\\OUT.TXT", 0, plat::files::read_only),
              status::not_found);
    EXPECT_EQ(plat::files::open_existing(f, "C:\\OUTDIR\\KEY.TXT", 0, plat::files::read_only),
              status::not_found);
    // The name is hidden from searches but taken on the host, so a new file cannot have it.
    // open_or_create must not write through the link, and the check of KEY.TXT below shows that
    // the target is untouched.
    EXPECT_EQ(plat::files::create_new(f, "C:\\OUT.TXT", 1), status::already_exists);
    EXPECT_EQ(plat::files::open_or_create(f, "C:\\OUT.TXT", 1), status::access_denied);
    EXPECT_EQ(test_support::read_file(t / "secret/KEY.TXT"), "key");
    EXPECT_EQ(dos::change_dir("C:\\ROOT"), dos_error::path_not_found);
    EXPECT_EQ(dos::change_dir("C:\\OUTDIR"), dos_error::path_not_found);
    EXPECT_EQ(plat::files::open_existing(f, "C:\\INLINK.TXT", 0, plat::files::read_only), 0);
    plat::files::close(f);
    // The same folder on a drive that holds the target shows the links.
    plat::options.drives.clear();
    // The drive now starts at the temporary folder, so the secret folder is inside it.
    add_drive('C', t.path);
    dos::reset();
    // ROOT is still missing, since "/" lies outside this drive as well.
    EXPECT_EQ(find_all("C:\\DRIVE\\*.*"),
              std::vector<std::string>({".", "..", "IN.TXT", "INLINK.TXT", "OUT.TXT", "OUTDIR"}));
}

TEST(DosView, RelativePathsUseTheDrivesCurrentFolder) {
    TempDir t;
    make_dir(t / "A");
    make_dir(t / "A/B");
    write_file(t / "A/B/F.TXT", "f");
    map_drives(t.path);
    EXPECT_EQ(dos::change_dir("A"), 0);
    // Relative to A, which the call before has made the current folder.
    EXPECT_EQ(dos::change_dir("b"), 0);
    std::string cwd;
    EXPECT_EQ(dos::get_current_dir(0, cwd), 0);
    // Neither the drive nor a leading backslash is part of the result.
    EXPECT_EQ(cwd, "A\\B");
    plat::files::File f;
    EXPECT_EQ(plat::files::open_existing(f, "F.TXT", 0, plat::files::read_only), 0);
    plat::files::close(f);
    // A drive letter without a backslash after it still means the current folder of that drive,
    // not its root.
    EXPECT_EQ(plat::files::open_existing(f, "C:F.TXT", 0, plat::files::read_only), 0);
    plat::files::close(f);
    EXPECT_EQ(plat::files::open_existing(f, "..\\B\\.\\F.TXT", 0, plat::files::read_only), 0);
    plat::files::close(f);
    EXPECT_EQ(dos::change_dir(".."), 0);
    EXPECT_EQ(dos::get_current_dir(0, cwd), 0);
    EXPECT_EQ(cwd, "A");
    EXPECT_EQ(dos::change_dir("\\"), 0);
    EXPECT_EQ(dos::get_current_dir(0, cwd), 0);
    EXPECT_EQ(cwd, "");
}

TEST(DosView, DirectoryErrorCodes) {
    TempDir t;
    make_dir(t / "SUB");
    write_file(t / "FILE.TXT", "x");
    map_drives(t.path);
    dos::FindData dta;
    // A missing folder and a missing name in an existing folder give different codes, and programs
    // can tell them apart.
    EXPECT_EQ(dos::find_first("C:\\NOSUCH\\*.*", 0x1fff, dta), dos_error::path_not_found);
    EXPECT_EQ(dos::find_first("C:\\NOSUCH.TXT", 0x1fff, dta), dos_error::file_not_found);
    EXPECT_EQ(dos::find_first("Q:\\*.*", 0x1fff, dta), dos_error::invalid_drive);
    ASSERT_EQ(dos::find_first("C:\\FILE.TXT", 0x1fff, dta), 0);
    // The search had one hit. Asking again after the end gives the same code and does not start
    // over.
    EXPECT_EQ(dos::find_next(dta), dos_error::no_more_files);
    EXPECT_EQ(dos::find_next(dta), dos_error::no_more_files);
    EXPECT_EQ(dos::change_dir("C:\\NOSUCH"), dos_error::path_not_found);
    // A file cannot be the current folder and counts as a path that does not exist.
    EXPECT_EQ(dos::change_dir("C:\\FILE.TXT"), dos_error::path_not_found);
    EXPECT_EQ(dos::change_dir("Q:\\"), dos_error::invalid_drive);
    EXPECT_EQ(dos::change_dir(""), dos_error::path_not_found);
    EXPECT_EQ(dos::make_dir("C:\\SUB"), dos_error::access_denied);
    EXPECT_EQ(dos::make_dir("C:\\NOSUCH\\NEW"), dos_error::path_not_found);
    // The blank makes the name invalid, which is reported as a bad path and not as a refused
    // access.
    EXPECT_EQ(dos::make_dir("C:\\BAD NAME"), dos_error::path_not_found);
    EXPECT_EQ(dos::make_dir("C:\\NEWDIR"), 0);
    EXPECT_EQ(find_all("C:\\*.*"), std::vector<std::string>({"FILE.TXT", "NEWDIR", "SUB"}));
    // The name has no drive or path, so the folder is made in the current folder, here the root of
    // C:.
    EXPECT_EQ(dos::run_command("MD NEW2"), 0);
    EXPECT_EQ(dos::run_command("md new3"), 0);
    EXPECT_EQ(find_all("C:\\NEW*"), std::vector<std::string>({"NEW2", "NEW3", "NEWDIR"}));
    // A command that is not carried out gives 1 and not a DOS error code.
    EXPECT_EQ(dos::run_command("FORMAT C:"), 1);
    struct stat st;
    EXPECT_EQ(::stat((t / "NEW2").c_str(), &st), 0);
    EXPECT_EQ(::stat((t / "new3").c_str(), &st), 0); // the name as the program gives it
}

TEST(DosView, UnreadableFolder) {
    TempDir t;
    make_dir(t / "LOCKED");
    write_file(t / "LOCKED/F.TXT", "");
    ::chmod((t / "LOCKED").c_str(), 0);
    map_drives(t.path);
    // Used by both ways through the test: directly for an ordinary user, in a child for root. A
    // locked folder has to answer "access denied" to a change of folder, a search and an open, and
    // not claim to be missing.
    auto check = [] {
        dos::FindData dta;
        plat::files::File f;
        return dos::change_dir("C:\\LOCKED") == dos_error::access_denied &&
               dos::find_first("C:\\LOCKED\\*.*", 0x1fff, dta) == dos_error::access_denied &&
               plat::files::open_existing(f, "C:\\LOCKED\\F.TXT", 1, plat::files::read_only) ==
                   status::access_denied;
    };
    if (::geteuid() != 0) {
        EXPECT_TRUE(check());
        return;
    }
    // Root reads every folder: look as another user.
    pid_t pid = ::fork();
    if (pid == 0) {
        // Group before user, as the right to change the group goes with the user id.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        dos::reset();
        ::_exit(check() ? 0 : 1);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    ASSERT_TRUE(WIFEXITED(st));
    // 1 means that one of the three answers in `check` was wrong, 2 that the change of user
    // failed.
    EXPECT_EQ(WEXITSTATUS(st), 0);
}

TEST(DosView, CacheSeesChangesMadeOutside) {
    TempDir t;
    write_file(t / "ONE.TXT", "1");
    map_drives(t.path);
    EXPECT_EQ(find_all("C:\\*.*"), std::vector<std::string>({"ONE.TXT"}));
    ::usleep(30000);
    // A new name changes the folder's modification time. The pause before it keeps that time apart
    // from the one the first listing saw, since file times advance in coarse steps.
    write_file(t / "TWO.TXT", "2");
    EXPECT_EQ(find_all("C:\\*.*"), std::vector<std::string>({"ONE.TXT", "TWO.TXT"}));
    ::usleep(30000);
    ::unlink((t / "ONE.TXT").c_str());
    EXPECT_EQ(find_all("C:\\*.*"), std::vector<std::string>({"TWO.TXT"}));
}

TEST(DosView, CacheSeesTheLayersOwnChanges) {
    TempDir t;
    map_drives(t.path);
    // Lists the empty folder first, so that there is an old listing which the new file must make
    // out of date.
    EXPECT_EQ(find_all("C:\\*.*"), std::vector<std::string>());
    plat::files::File f;
    ASSERT_EQ(plat::files::create_new(f, "C:\\NEW.TXT", 1), 0);
    EXPECT_EQ(find_all("C:\\*.*"), std::vector<std::string>({"NEW.TXT"}));
    // Closes the file and removes it in one step, and the next search must already miss it.
    ASSERT_EQ(plat::files::close_delete(f), 0);
    EXPECT_EQ(find_all("C:\\*.*"), std::vector<std::string>());
}

// A search for names gives the entries a full search gives, and find_details adds what the full
// search tells of each: from a look at the file, or from the file just opened by that name.
TEST(DosView, ANamesSearchAndItsDetailsTellWhatAFullSearchTells) {
    TempDir t;
    make_dir(t / "SUB");
    write_file(t / "SUB/PLAIN.TXT", "abc");
    write_file(t / "SUB/.hidden", "x");
    write_file(t / "SUB/RO.TXT", "12345");
    ::chmod((t / "SUB/RO.TXT").c_str(), 0444);
    write_file(t / "SUB/Long name.geo", "xy");
    make_dir(t / "SUB/INNER");
    map_drives(t.path);
    // The first round takes the details from a look at the file; the second opens and closes each
    // file before it asks for them.
    for (bool open_first : {false, true}) {
        std::vector<dos::FindData> full;
        dos::FindData dta;
        for (int16 e = dos::find_first("C:\\SUB\\*.*", 0x1fff, dta); e == 0;
             e = dos::find_next(dta))
            full.push_back(dta);
        ASSERT_EQ(full.size(), 7u); // ".", "..", and five entries
        std::size_t k = 0;
        // k runs along with this search, so both searches must give the same entries in the same
        // order.
        for (int16 e = dos::find_first("C:\\SUB\\*.*", 0x1fff, dta, dos::FindDetail::names);
             e == 0; e = dos::find_next(dta), ++k) {
            ASSERT_LT(k, full.size());
            const dos::FindData& want = full[k];
            EXPECT_STREQ(dta.name, want.name);
            // A names search does not tell whether a file is read-only, so that bit is taken out
            // before the comparison. The directory and hidden bits must be there already.
            EXPECT_EQ(dta.attributes, want.attributes & ~dos::attr_read_only) << dta.name;
            // Folders are passed over, as they cannot be opened as files.
            if (open_first && !(dta.attributes & dos::attr_directory)) {
                plat::files::File f;
                ASSERT_EQ(plat::files::open_existing(f, std::string("C:\\SUB\\") + dta.name, 1,
                                                     plat::files::read_only),
                          0);
                plat::files::close(f);
            }
            // Fills in the rest of dta in place. The search state in it must survive, since
            // find_next goes on from the same object.
            ASSERT_EQ(dos::find_details(dta), 0) << dta.name;
            EXPECT_STREQ(dta.name, want.name);
            EXPECT_EQ(dta.attributes, want.attributes) << dta.name;
            EXPECT_EQ(dta.size, want.size) << dta.name;
            EXPECT_EQ(dta.date, want.date) << dta.name;
            EXPECT_EQ(dta.time, want.time) << dta.name;
        }
        EXPECT_EQ(k, full.size());
    }
    // An entry gone since the search found it has no details; nor has a search that ended.
    dos::FindData dta;
    ASSERT_EQ(dos::find_first("C:\\SUB\\PLAIN.TXT", 0x1fff, dta, dos::FindDetail::names), 0);
    ::unlink((t / "SUB/PLAIN.TXT").c_str());
    EXPECT_EQ(dos::find_details(dta), dos_error::file_not_found);
    // The failed look at the file has not disturbed the search, which still ends in the regular
    // way.
    EXPECT_EQ(dos::find_next(dta), dos_error::no_more_files);
    EXPECT_EQ(dos::find_details(dta), dos_error::file_not_found);
}

// Makes the folders look modified ten seconds ago: their listings are then taken as they are
// (a folder modified within the last second is read again at every look).
void settle(const std::vector<std::string>& folders) {
    struct timespec past[2];
    // The system clock is read because file times are measured against it.
    clock_gettime(CLOCK_REALTIME, &past[0]);
    past[0].tv_sec -= 10;
    past[1] = past[0];
    // Sets the times of the folder itself. ASSERT leaves just this function on failure, not the
    // test that called it.
    for (const std::string& f : folders) ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), past, 0), 0);
}

// Walks take over the folders of the last walk; what changes outside in between is seen all
// the same.
TEST(DosView, RepeatedWalksSeeFoldersChangedOutside) {
    TempDir t;
    make_dir(t / "A");
    make_dir(t / "A/B");
    write_file(t / "A/B/ONE.TXT", "1");
    make_dir(t / "A/Longfolder1");
    write_file(t / "A/Longfolder1/IN.TXT", "i");
    // Comes after the last file is written, since each new entry would set the time of its folder
    // back to now. From here on the listings may be kept between walks.
    settle({t.path, t / "A", t / "A/B", t / "A/Longfolder1"});
    map_drives(t.path);
    EXPECT_EQ(find_all("C:\\A\\B\\*.*"), std::vector<std::string>({".", "..", "ONE.TXT"}));
    EXPECT_EQ(find_all("C:\\A\\LONGFO~1\\*.*"),
              std::vector<std::string>({".", "..", "IN.TXT"}));
    // An alias that now names another folder leads there.
    make_dir(t / "A/Longfolder0");
    // Longfolder0 sorts before Longfolder1 and takes over ~1, so the same path now leads to an
    // empty folder, and the old one has moved on to ~2.
    EXPECT_EQ(find_all("C:\\A\\LONGFO~1\\*.*"), std::vector<std::string>({".", ".."}));
    EXPECT_EQ(find_all("C:\\A\\LONGFO~2\\*.*"),
              std::vector<std::string>({".", "..", "IN.TXT"}));
    EXPECT_EQ(find_all("C:\\A\\B\\*.*"), std::vector<std::string>({".", "..", "ONE.TXT"}));
    // B moves away: the old path is gone, the new one is found.
    ASSERT_EQ(::rename((t / "A/B").c_str(), (t / "A/C").c_str()), 0);
    dos::FindData dta;
    // Asks for the code directly, since find_all would give an empty list for a missing folder as
    // well.
    EXPECT_EQ(dos::find_first("C:\\A\\B\\*.*", 0x1fff, dta), dos_error::path_not_found);
    EXPECT_EQ(find_all("C:\\A\\C\\*.*"), std::vector<std::string>({".", "..", "ONE.TXT"}));
    // Another folder of that name takes the old place.
    make_dir(t / "A/B");
    write_file(t / "A/B/TWO.TXT", "2");
    // The path is the same as at the start but the folder is another one, so the listing kept for
    // the first B must not be used.
    EXPECT_EQ(find_all("C:\\A\\B\\*.*"), std::vector<std::string>({".", "..", "TWO.TXT"}));
}

// A file opened in the folder searched last is the one its DOS name means now.
TEST(DosView, AFileOfTheSearchedFolderOpensByItsNameAsTheFolderIsNow) {
    TempDir t;
    write_file(t / "longname1.txt", "1");
    write_file(t / "longname2.txt", "2");
    write_file(t / "PLAIN.TXT", "p");
    settle({t.path});
    map_drives(t.path);
    // Leaves this folder as the one searched last, with a listing that the changes below make out
    // of date.
    EXPECT_EQ(find_all("C:\\*.*"),
              std::vector<std::string>({"LONGNA~1.TXT", "LONGNA~2.TXT", "PLAIN.TXT"}));
    // The aliases move up when the first name goes; a file put in place of a plain name is
    // the one opened.
    ::unlink((t / "longname1.txt").c_str());
    ::unlink((t / "PLAIN.TXT").c_str());
    write_file(t / "PLAIN.TXT", "new");
    // Gives the first 100 bytes of the file at most, or "-" if it cannot be opened, so a missing
    // file differs from an empty one.
    auto content = [](const std::string& dos_path) {
        plat::files::File f;
        std::vector<uint8> bytes;
        if (plat::files::open_existing(f, dos_path, 1, plat::files::read_only) != 0)
            return std::string("-");
        plat::files::read_bytes(f, 100, bytes);
        plat::files::close(f);
        return std::string(bytes.begin(), bytes.end());
    };
    // longname2.txt is now the first of its kind and has the alias that longname1.txt had before.
    EXPECT_EQ(content("C:\\LONGNA~1.TXT"), "2");
    EXPECT_EQ(content("C:\\LONGNA~2.TXT"), "-");
    EXPECT_EQ(content("C:\\PLAIN.TXT"), "new");
}

// ---------------------------------------------------------------------------- drives

TEST(DosDrives, DefaultIsTheHostRootOnC) {
    plat::options.drives.clear();
    plat::options.home.clear();
    dos::reset();
    // Drives count from 1 here: 3 is C:, and 4 is D:, which does not exist and gives 0xff.
    EXPECT_EQ(dos::alloc_info(3), 8);
    EXPECT_EQ(dos::alloc_info(4), 0xff);
    std::string host;
    EXPECT_EQ(dos::host_path("C:\\", host), 0);
    EXPECT_EQ(host, "/");
    // The start folder is the DOS form of the working directory.
    char buf[4096];
    ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
    std::string dos_cwd;
    ASSERT_TRUE(dos::dos_path_of(buf, dos_cwd));
    std::string cwd;
    dos::get_current_dir(0, cwd);
    // The test may be started from any folder. One whose DOS path is too long cannot be the start
    // folder, so the comparison is left out then.
    if (dos_cwd.size() <= 130) {
        // This number counts from 0, so C: is 2, while get_current_dir and alloc_info call the
        // same drive 3.
        EXPECT_EQ(dos::current_drive(), 2);
        EXPECT_EQ("C:\\" + cwd, dos_cwd);
    }
}

TEST(DosDrives, StartFolderOutsideEveryDriveIsTheRootOfC) {
    TempDir t;
    make_dir(t / "c");
    make_dir(t / "d");
    make_dir(t / "d/WORK");
    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    plat::options.drives.clear();
    add_drive('C', t / "c");
    add_drive('D', t / "d");
    // The working directory has to change before the reset, which is what derives the start drive
    // and folder from it.
    ASSERT_EQ(::chdir((t / "d/WORK").c_str()), 0);
    dos::reset();
    EXPECT_EQ(dos::current_drive(), 3);
    std::string cwd;
    dos::get_current_dir(0, cwd);
    EXPECT_EQ(cwd, "WORK");
    // The parent of both drive folders lies on neither drive, so the start falls back to the root
    // of C:.
    ASSERT_EQ(::chdir(t.path.c_str()), 0);
    dos::reset();
    EXPECT_EQ(dos::current_drive(), 2);
    dos::get_current_dir(0, cwd);
    EXPECT_EQ(cwd, "");
    // The working directory belongs to the whole process, and later tests would otherwise start in
    // a folder of this one.
    ASSERT_EQ(::chdir(old), 0);
}

TEST(DosDrives, SelectDriveAndCurrentFolders) {
    TempDir t;
    make_dir(t / "c");
    make_dir(t / "d");
    make_dir(t / "d/SUB");
    make_dir(t / "a");
    make_dir(t / "e");
    plat::options.drives.clear();
    add_drive('C', t / "c");
    add_drive('D', t / "d");
    add_drive('A', t / "a");
    add_drive('E', t / "e", true);
    // The folder is never created, so F: is left out of the drives, as the checks below show.
    add_drive('F', t / "missing");
    dos::reset();
    // The argument counts from 0, so 3 selects D:. The result is the number of logical drives and
    // not an error code.
    EXPECT_EQ(dos::select_drive(3), 5); // logical drives A..E
    EXPECT_EQ(dos::current_drive(), 3);
    EXPECT_EQ(dos::change_dir("SUB"), 0);
    EXPECT_EQ(dos::select_drive(2), 5);
    // The result is the same 5 as for a drive that exists; whether the switch took place can be
    // seen from current_drive alone.
    EXPECT_EQ(dos::select_drive(1), 5); // B: is not there: nothing changes
    EXPECT_EQ(dos::current_drive(), 2);
    std::string cwd;
    // 4 is D: here. Each drive keeps its own current folder while another drive is the current
    // one.
    EXPECT_EQ(dos::get_current_dir(4, cwd), 0);
    EXPECT_EQ(cwd, "SUB");
    EXPECT_EQ(dos::get_current_dir(2, cwd), dos_error::invalid_drive);
    EXPECT_EQ(dos::get_current_dir(6, cwd), dos_error::invalid_drive); // F: left out
    // Drive 0 is A:, which is mapped and gives 2; B: is not there and gives 0.
    EXPECT_EQ(dos::bios_disk_type(0), 2);
    EXPECT_EQ(dos::bios_disk_type(1), 0);
    int16 count, first;
    dos::cdrom_info(count, first);
    EXPECT_EQ(count, 1);
    // The first CD drive counts from 0, so 4 is E:, while alloc_info below calls the same drive 5.
    EXPECT_EQ(first, 4);
    EXPECT_EQ(dos::alloc_info(5), 1);
    EXPECT_EQ(dos::change_dir("D:\\"), 0); // another drive's folder; the drive stays
    EXPECT_EQ(dos::current_drive(), 2);
    EXPECT_EQ(dos::get_current_dir(4, cwd), 0);
    EXPECT_EQ(cwd, "");
}

TEST(DosDrives, LongFolderPathsAreRefusedByChdir) {
    TempDir t;
    std::string host = t.path, dos_path = "C:";
    for (int i = 0; i < 15; ++i) {
        host += "/FOLDER" + std::to_string(10 + i);
        dos_path += "\\FOLDER" + std::to_string(10 + i);
        // Each level is made on the host before the next, as its parent has to exist.
        make_dir(host);
    }
    map_drives(t.path);
    // 15 components of 8 characters and 14 backslashes: 134 characters.
    EXPECT_EQ(dos::change_dir(dos_path), dos_error::path_not_found);
    // Nine characters are one backslash and one FOLDERnn. What remains is 14 components and 13
    // backslashes, 125 characters, which is accepted, so the refusal above came from the length
    // and not from a missing folder.
    EXPECT_EQ(dos::change_dir(dos_path.substr(0, dos_path.size() - 9)), 0);
}
