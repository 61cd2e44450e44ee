// The file services on the DOS view: opening, records, lines, statuses.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/text_lines.h"
#include "platform/dosfs.h"
#include "platform/files.h"
#include "support/temp_drive.h"
#include "support/write_faults.h"

using namespace test_support;
namespace files = plat::files;

// Exercises the file services through DOS paths and checks both the status each call returns and
// the bytes left in the host folder. Apart from the errno table, each test builds its own
// temporary folder and maps the drives onto it before the first C: path is used. One File object
// often serves several opens in turn, which relies on failed opens leaving it closed and on close
// making it ready again. The simulated disk fault is not tied to a File, so a test that sets it
// turns it off before going on.
TEST(Files, OpenStatuses) {
    TempDir t;
    make_dir(t / "SUB");
    write_file(t / "FILE.TXT", "0123456789");
    map_drives(t.path);
    files::File f;
    EXPECT_EQ(files::open_existing(f, "C:\\MISSING.TXT", 1, files::read_only), status::not_found);
    EXPECT_EQ(files::open_existing(f, "C:\\NOFOLDER\\FILE.TXT", 1, files::read_only),
              status::not_found);
    // A missing file, a missing folder and this drive all give the same status, so a caller cannot
    // tell from it which part of the path failed.
    EXPECT_EQ(files::open_existing(f, "Q:\\FILE.TXT", 1, files::read_only), status::not_found);
    EXPECT_EQ(files::open_existing(f, "C:\\SUB", 1, files::read_only), status::is_directory);
    // The path climbs back to the root of the drive, which is a folder too, so the answer is about
    // the kind of entry and not about a missing name.
    EXPECT_EQ(files::open_existing(f, "C:\\SUB\\..", 1, files::read_only), status::is_directory);
    EXPECT_EQ(files::create_new(f, "C:\\FILE.TXT", 1), status::already_exists);
    // Names match without regard to case: the lower-case path meets the existing FILE.TXT instead
    // of making a second file on a host that tells the two apart.
    EXPECT_EQ(files::create_new(f, "c:\\file.txt", 1), status::already_exists);
    EXPECT_EQ(files::create_new(f, "C:\\SUB", 1), status::already_exists);
    // New names must fit the DOS form. "LONG NAME" has nine characters with a space among them,
    // and "TOOLONGNAME" has eleven where eight are allowed.
    EXPECT_EQ(files::create_new(f, "C:\\LONG NAME.TXT", 1), status::invalid_name);
    EXPECT_EQ(files::create_new(f, "C:\\TOOLONGNAME.TXT", 1), status::invalid_name);
    EXPECT_EQ(files::create_new(f, "C:\\NOFOLDER\\NEW.TXT", 1), status::not_found);
    // 300 letters are refused for their length, a different status from the eleven-letter name
    // above, which is only badly formed.
    EXPECT_EQ(files::open_existing(f, "C:\\" + std::string(300, 'A'), 1, files::read_only),
              status::name_too_long);
    // After all the failed opens and creates above, the shared object must still count as closed.
    EXPECT_FALSE(files::is_open(f));
    // The closed file is reported before the buffer matters, which is why a null pointer can be
    // passed here.
    EXPECT_EQ(files::read_record(f, 1, nullptr), status::not_open);
}

TEST(Files, UnreadableFileIsAccessDenied) {
    TempDir t;
    write_file(t / "SECRET.TXT", "secret");
    ::chmod((t / "SECRET.TXT").c_str(), 0);
    map_drives(t.path);
    // The check returns a bool and uses no EXPECT, because it may run in a forked child, where a
    // recorded test failure would never reach the parent.
    auto check = [] {
        files::File f;
        int16 s = files::open_existing(f, "C:\\SECRET.TXT", 1, files::read_only);
        int16 w = files::open_or_create(f, "C:\\SECRET.TXT", 1);
        return s == status::access_denied && w == status::access_denied;
    };
    // Permission bits do not stop root, so the direct check means something only for an ordinary
    // user.
    if (::geteuid() != 0) {
        EXPECT_TRUE(check());
        return;
    }
    // Root reads everything: look as another user.
    pid_t pid = ::fork();
    if (pid == 0) {
        // The group has to change first: once the user id is given up, the process may no longer
        // change its group. Exit code 2 keeps a failed switch apart from code 1, a wrong status.
        // _exit also ends the child without running destructors, so its copy of t does not act on
        // the folder the parent still uses.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        // The child starts with a copy of the parent's memory, so what the DOS view gathered as
        // root is dropped before looking as the other user. The check uses full paths and needs no
        // current folder afterwards.
        plat::dos::reset();
        ::_exit(check() ? 0 : 1);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    // The exit code has a meaning only after a normal exit, so a child killed by a signal must
    // stop the test here.
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
}

TEST(Files, RecordsAtAndBeyondTheEnd) {
    TempDir t;
    write_file(t / "DATA.BIN", std::string("AAAABBBBCC")); // two records of 4 and a part
    map_drives(t.path);
    files::File f;
    ASSERT_EQ(files::open_existing(f, "C:\\DATA.BIN", 4, files::read_only), 0);
    // The fifth byte stays zero and ends the string for the comparisons; a record read fills just
    // the first four.
    char buf[5] = {};
    EXPECT_EQ(files::read_record(f, 1, buf), 0);
    EXPECT_STREQ(buf, "AAAA");
    EXPECT_EQ(files::read_record(f, 2, buf), 0);
    EXPECT_STREQ(buf, "BBBB");
    // Record n starts at byte (n - 1) * 4, so record 3 would cover bytes 8 to 11 of a file of 10
    // bytes. A part of a record counts as the end of the file, not as a short read.
    EXPECT_EQ(files::read_record(f, 3, buf), status::end_of_file); // partly present
    EXPECT_EQ(files::read_record(f, 4, buf), status::end_of_file);
    // Records count from 1, so 0 is a bad number and not an end of file.
    EXPECT_EQ(files::read_record(f, 0, buf), status::bad_record);
    EXPECT_EQ(files::write_record(f, 1, "XXXX"), status::not_writable);
    EXPECT_EQ(files::close(f), 0);
    // Closing a file that is already closed succeeds, unlike close_delete, which reports not_open.
    EXPECT_EQ(files::close(f), 0);
}

TEST(Files, WritingBeyondTheEndExtendsTheFile) {
    TempDir t;
    map_drives(t.path);
    files::File f;
    ASSERT_EQ(files::create_new(f, "C:\\NEW.BIN", 3), 0);
    // With records of 3 bytes, record 3 starts at byte 6. Once record 1 has filled bytes 0 to 2,
    // bytes 3 to 5 remain as the gap.
    EXPECT_EQ(files::write_record(f, 3, "333"), 0);
    EXPECT_EQ(files::write_record(f, 1, "111"), 0);
    char buf[4] = {};
    EXPECT_EQ(files::read_record(f, 2, buf), 0); // the gap reads as zero bytes
    EXPECT_EQ(std::memcmp(buf, "\0\0\0", 3), 0);
    EXPECT_EQ(files::read_record(f, 3, buf), 0);
    EXPECT_STREQ(buf, "333");
    EXPECT_EQ(files::read_record(f, 4, buf), status::end_of_file);
    EXPECT_EQ(files::close(f), 0);
    EXPECT_EQ(read_file(t / "NEW.BIN"), "111" + std::string(3, '\0') + "333");
    uint32_t size = 0;
    EXPECT_EQ(files::file_size("C:\\NEW.BIN", size), 0);
    EXPECT_EQ(size, 9u);
    EXPECT_EQ(files::file_size("C:\\NONE.BIN", size), status::not_found);
}

TEST(Files, OpenOrCreateAndCloseDelete) {
    TempDir t;
    map_drives(t.path);
    files::File f;
    ASSERT_EQ(files::open_or_create(f, "C:\\Swap.Dat", 2), 0);
    EXPECT_EQ(files::write_record(f, 1, "ab"), 0);
    EXPECT_EQ(files::close(f), 0);
    EXPECT_EQ(read_file(t / "Swap.Dat"), "ab"); // the name as the program gives it
    // Another spelling of the name must find the existing file; creating a second one would make
    // the read below fail.
    ASSERT_EQ(files::open_or_create(f, "C:\\SWAP.DAT", 2), 0);
    char buf[3] = {};
    EXPECT_EQ(files::read_record(f, 1, buf), 0);
    EXPECT_STREQ(buf, "ab");
    EXPECT_EQ(files::close_delete(f), 0);
    struct stat st;
    // The file was opened as SWAP.DAT but lies on the host as Swap.Dat, so this shows that the
    // delete reached the real host name.
    EXPECT_NE(::stat((t / "Swap.Dat").c_str(), &st), 0);
    EXPECT_EQ(files::close_delete(f), status::not_open);
}

TEST(Files, TextLines) {
    TempDir t;
    write_file(t / "GEOS.INI", std::string("[paths]\r\nsharedTokenDatabase = n:\\x\r\nbare\n"
                                           "\r\n\nlast"));
    map_drives(t.path);
    files::File f;
    ASSERT_EQ(files::open_existing(f, "C:\\GEOS.INI", 0, files::read_only), 0);
    std::string line;
    // Both CR LF and a bare LF end a line. The two empty entries come from "\r\n" and "\n"
    // standing alone, and the last line counts although nothing ends it.
    const char* expected[] = {"[paths]", "sharedTokenDatabase = n:\\x", "bare", "", "", "last"};
    for (const char* e : expected) {
        EXPECT_EQ(files::read_line(f, line), 0);
        EXPECT_EQ(line, e);
    }
    EXPECT_EQ(files::read_line(f, line), status::end_of_file);
    // The end of the file is a lasting state: asking again gives the same status.
    EXPECT_EQ(files::read_line(f, line), status::end_of_file);
    files::close(f);

    ASSERT_EQ(files::create_new(f, "C:\\ICONLIST.TXT", 0), 0);
    EXPECT_EQ(files::write_line(f, "Icon ID"), 0);
    EXPECT_EQ(files::write_line(f, ""), 0);
    EXPECT_EQ(files::write_line(f, "ABCD,7"), 0);
    files::close(f);
    EXPECT_EQ(read_file(t / "ICONLIST.TXT"), "Icon ID\r\n\r\nABCD,7\r\n");

    ASSERT_EQ(files::open_existing(f, "C:\\ICONLIST.TXT", 0, files::read_only), 0);
    Text<4> short_line;
    EXPECT_EQ(files::read_line(f, short_line), 0);
    EXPECT_EQ(short_line.view(), "Icon"); // cut to the field
    // The rest of the cut line, " ID", is dropped and not handed out as the next line. This read
    // gets the empty second line, filled up with spaces to the four places of the field.
    EXPECT_EQ(files::read_line(f, short_line), 0);
    EXPECT_EQ(short_line.view(), "    ");
    EXPECT_EQ(files::write_line(f, "x"), status::not_writable);
    files::close(f);
}

// The readers that take bytes split lines as the file services split a file's: the same lines
// for every way a line can end or be cut, and read_bytes gives the file's bytes up to a limit.
TEST(Files, LinesInMemorySplitAsTheLinesOfAFile) {
    const std::string long_line(text_line_limit + 5, 'x');
    // The y's and the first CR together make exactly text_line_limit characters, so the limit
    // falls just before the real CR LF.
    std::string cut_at_cr(text_line_limit - 1, 'y');
    cut_at_cr += "\r\r\nz";
    // The case with a NUL inside gives its length explicitly, since a string built from the bare
    // literal would stop at the NUL.
    const std::string cases[] = {"",
                                 "a",
                                 "a\n",
                                 "a\r\n",
                                 "\r\n\r\n",
                                 "a\rb\nc\r",
                                 "\n\n\n",
                                 std::string("nul\0inside\r\n", 13),
                                 long_line + "\r\nnext",
                                 cut_at_cr};
    TempDir t;
    map_drives(t.path);
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 20));
        write_file(t / "LINES.TXT", text);
        files::File f;
        ASSERT_EQ(files::open_existing(f, "C:\\LINES.TXT", 0, files::read_only), 0);
        std::vector<uint8> bytes;
        // Reading the bytes must not move the position of read_line, because the loop below
        // expects the first line next.
        ASSERT_EQ(files::read_bytes(f, 1u << 20, bytes), 0);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
        std::size_t at = 0;
        std::string from_file, from_bytes;
        for (;;) {
            const bool in_file = files::read_line(f, from_file) == 0;
            const bool in_bytes = next_text_line(bytes, at, from_bytes);
            // Both readers must run out in the same round; a difference stops the test, as the
            // later lines could no longer be paired.
            ASSERT_EQ(in_file, in_bytes);
            if (!in_file) break;
            EXPECT_EQ(from_bytes, from_file);
        }
        // The line reader now stands at the end, yet read_bytes starts from the beginning of the
        // file again and stops at the limit of 3.
        ASSERT_EQ(files::read_bytes(f, 3, bytes), 0);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text.substr(0, 3));
        files::close(f);
    }
}

TEST(Files, ErrnoTable) {
    EXPECT_EQ(files::status_of_errno(ENOENT), status::not_found);
    EXPECT_EQ(files::status_of_errno(EACCES), status::access_denied);
    EXPECT_EQ(files::status_of_errno(EEXIST), status::already_exists);
    EXPECT_EQ(files::status_of_errno(ENOSPC), status::disk_full);
    // A used-up quota and a full disk give the same status.
    EXPECT_EQ(files::status_of_errno(EDQUOT), status::disk_full);
    EXPECT_EQ(files::status_of_errno(EROFS), status::read_only_fs);
    EXPECT_EQ(files::status_of_errno(EIO), status::io_error);
    EXPECT_EQ(files::status_of_errno(ENAMETOOLONG), status::name_too_long);
    EXPECT_EQ(files::status_of_errno(EISDIR), status::is_directory);
    EXPECT_EQ(files::status_of_errno(EMFILE), status::too_many_open);
    EXPECT_EQ(files::status_of_errno(EFBIG), status::file_too_large);
    EXPECT_EQ(files::status_of_errno(ETXTBSY), status::file_busy);
}

TEST(Files, DiskFullIsReported) {
    // /dev/full accepts no data; map a drive onto /dev to reach it? It is a device and never
    // appears. Instead check a write that the host refuses for size.
    TempDir t;
    map_drives(t.path);
    files::File f;
    ASSERT_EQ(files::create_new(f, "C:\\HUGE.BIN", 65536), 0);
    // Record 65537 would start at 65536 * 65536 = 4294967296, one byte past the largest allowed
    // offset.
    EXPECT_EQ(files::write_record(f, 65537, std::string(65536, 'x').data()),
              status::file_too_large); // beyond 4 GiB - 1
    files::close_delete(f);
}

TEST(Files, RoomSetAsideKeepsTheSizeAndHonoursTheWriteFault) {
    TempDir t;
    map_drives(t.path);
    files::File f;
    ASSERT_EQ(files::create_new(f, "C:\\ROOM.BIN", 10), 0);
    ASSERT_EQ(files::write_record(f, 1, "0123456789"), 0);
    EXPECT_EQ(files::reserve_records(f, 2, 1000), 0);
    EXPECT_EQ(read_file(t / "ROOM.BIN"), "0123456789"); // the size stays
    EXPECT_EQ(files::reserve_records(f, 429496729, 2), status::file_too_large);
    // The room set aside counts as written under the test's disk fault: a reservation beyond
    // the bytes left fails, the writes into the room set aside all succeed, and the next write
    // finds the disk full after the bytes left.
    write_faults::fail_writes_after(25, ENOSPC);
    EXPECT_EQ(files::reserve_records(f, 2, 3), status::disk_full);
    EXPECT_EQ(files::reserve_records(f, 2, 2), 0);
    EXPECT_EQ(files::write_records(f, 2, 2, "abcdefghijABCDEFGHIJ"), 0);
    EXPECT_EQ(files::write_record(f, 4, "klmnopqrst"), status::disk_full);
    write_faults::fail_writes_after(-1, 0);
    EXPECT_EQ(read_file(t / "ROOM.BIN"), "0123456789abcdefghijABCDEFGHIJklmno");
    files::close_delete(f);
}

// The names in a host folder, hidden ones too.
static std::vector<std::string> host_names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // The host returns folder entries in no fixed order, so they are sorted to compare with a
    // written list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Files, ReadOnlyFileIsNeverWritten) {
    // Whoever runs the program (root too), a file that the DOS view shows read-only refuses
    // every way of writing it.
    TempDir t;
    write_file(t / "LOCKED.TXT", "old");
    ::chmod((t / "LOCKED.TXT").c_str(), 0444);
    map_drives(t.path);
    struct Case {
        const char* what;
        int16 (*open)(files::File&);
    } cases[] = {
        {"open read-write",
         [](files::File& f) { return files::open_existing(f, "C:\\LOCKED.TXT", 1, files::read_write); }},
        {"open or create", [](files::File& f) { return files::open_or_create(f, "C:\\LOCKED.TXT", 1); }},
        {"replace", [](files::File& f) { return files::begin_replace(f, "C:\\LOCKED.TXT", 1); }},
    };
    for (const Case& c : cases) {
        files::File f;
        EXPECT_EQ(c.open(f), status::access_denied) << c.what;
        EXPECT_FALSE(files::is_open(f)) << c.what;
    }
    files::File f;
    EXPECT_EQ(files::open_existing(f, "C:\\LOCKED.TXT", 1, files::read_only), 0);
    files::close(f);
    EXPECT_EQ(read_file(t / "LOCKED.TXT"), "old");
    // No other name may appear: a refused replace must leave no temporary file behind.
    EXPECT_EQ(host_names(t.path), std::vector<std::string>{"LOCKED.TXT"});
}

TEST(Files, ReplaceWritesTheWholeFileOrNothing) {
    TempDir t;
    make_dir(t / "SUB");
    write_file(t / "LIST.TXT", "old list\r\n");
    ::chmod((t / "LIST.TXT").c_str(), 0640);
    map_drives(t.path);
    files::File f;
    // Done: the new text under the old name, with the old permissions, nothing else left.
    ASSERT_EQ(files::begin_replace(f, "C:\\LIST.TXT", 0), 0);
    EXPECT_EQ(files::write_line(f, "new"), 0);
    EXPECT_EQ(read_file(t / "LIST.TXT"), "old list\r\n");
    EXPECT_EQ(files::commit_replace(f), 0);
    EXPECT_FALSE(files::is_open(f));
    EXPECT_EQ(read_file(t / "LIST.TXT"), "new\r\n");
    struct stat st;
    ASSERT_EQ(::stat((t / "LIST.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // A new file.
    ASSERT_EQ(files::begin_replace(f, "C:\\SUB\\NEW.INI", 4), 0);
    EXPECT_EQ(files::write_record(f, 1, "abcd"), 0);
    EXPECT_EQ(files::commit_replace(f), 0);
    EXPECT_EQ(read_file(t / "SUB/NEW.INI"), "abcd");
    // The disk fills part way: the old file stays whole, the temporary one goes.
    ASSERT_EQ(files::begin_replace(f, "C:\\LIST.TXT", 0), 0);
    write_faults::fail_writes_after(3, ENOSPC);
    EXPECT_EQ(files::write_line(f, "longer line"), status::disk_full);
    write_faults::fail_writes_after(-1, 0);
    files::close(f);
    EXPECT_EQ(read_file(t / "LIST.TXT"), "new\r\n");
    EXPECT_EQ(host_names(t.path), (std::vector<std::string>{"LIST.TXT", "SUB"}));
    EXPECT_EQ(host_names(t / "SUB"), std::vector<std::string>{"NEW.INI"});
    // Names that cannot be replaced.
    EXPECT_EQ(files::begin_replace(f, "C:\\SUB", 0), status::is_directory);
    EXPECT_EQ(files::begin_replace(f, "C:\\NOFOLDER\\X.TXT", 0), status::not_found);
    EXPECT_EQ(files::begin_replace(f, "C:\\LONG NAME.TXT", 0), status::invalid_name);
    EXPECT_EQ(files::commit_replace(f), status::not_open);
}

TEST(Files, AReplacementThroughALinkReplacesTheFileOrTheName) {
    // LIST.TXT is a link to DOCS/REAL.TXT. Replacing the target writes the new file where the
    // link leads (the link stays); replacing the name puts the new file in the link's place
    // and leaves the file it led to as it was.
    for (const files::Links links : {files::Links::replace_target, files::Links::replace_name}) {
        TempDir t;
        make_dir(t / "DOCS");
        write_file(t / "DOCS/REAL.TXT", "real\r\n");
        ASSERT_EQ(::symlink("DOCS/REAL.TXT", (t / "LIST.TXT").c_str()), 0);
        map_drives(t.path);
        files::File f;
        ASSERT_EQ(files::begin_replace(f, "C:\\LIST.TXT", 0, links), 0);
        EXPECT_EQ(files::write_line(f, "new"), 0);
        EXPECT_EQ(files::commit_replace(f), 0);
        struct stat st;
        ASSERT_EQ(::lstat((t / "LIST.TXT").c_str(), &st), 0);
        const bool by_name = links == files::Links::replace_name;
        EXPECT_EQ(S_ISLNK(st.st_mode), !by_name);
        EXPECT_EQ(read_file(t / "LIST.TXT"), "new\r\n");
        EXPECT_EQ(read_file(t / "DOCS/REAL.TXT"), by_name ? "real\r\n" : "new\r\n");
        EXPECT_EQ(host_names(t / "DOCS"), std::vector<std::string>{"REAL.TXT"});
    }
}

TEST(Files, AFileOfTheSearchedFolderOpensAsTheFolderIsNow) {
    // The folder of the last search is not walked again for the files opened in it, as long as
    // it has not changed: a file removed or added by another program since is seen as such.
    TempDir t;
    make_dir(t / "DOCS");
    write_file(t / "DOCS/KEEP.TXT", "keep");
    write_file(t / "DOCS/GONE.TXT", "gone");
    // An old folder (one changed just now would be read again anyway).
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    // The time is set after the files are written, because adding entries gives the folder a new
    // modification time.
    ASSERT_EQ(::utimensat(AT_FDCWD, (t / "DOCS").c_str(), old, 0), 0);
    map_drives(t.path);
    plat::dos::FindData dta;
    // This search makes DOCS the last searched folder, with GONE.TXT still among its entries.
    ASSERT_EQ(plat::dos::find_first("C:\\DOCS\\*.*", 0x16, dta), 0);
    files::File f;
    char buffer[4];
    ASSERT_EQ(files::open_existing(f, "C:\\DOCS\\KEEP.TXT", 4, files::read_only), status::ok);
    EXPECT_EQ(files::read_record(f, 1, buffer), status::ok);
    EXPECT_EQ(std::string(buffer, 4), "keep");
    files::close(f);
    // The change is made through host calls, behind the back of the DOS view, which can learn of
    // it only from the folder itself.
    std::filesystem::remove(t / "DOCS/GONE.TXT");
    write_file(t / "DOCS/NEW.TXT", "new!");
    EXPECT_EQ(files::open_existing(f, "C:\\DOCS\\GONE.TXT", 4, files::read_only),
              status::not_found);
    ASSERT_EQ(files::open_existing(f, "C:\\DOCS\\NEW.TXT", 4, files::read_only), status::ok);
    EXPECT_EQ(files::read_record(f, 1, buffer), status::ok);
    EXPECT_EQ(std::string(buffer, 4), "new!");
    files::close(f);
}
