// A file changed under a lock: refused while another holds it, and refused when it is no longer
// the file that was read.
#include "platform/locked_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_drive.h"

using namespace test_support;
namespace files = plat::files;

namespace {

// Converts char by char to uint8, so a literal can be compared with what read() fills in or passed
// to write_at().
std::vector<uint8> bytes_of(const std::string& s) {
    return {s.begin(), s.end()};
}

} // namespace

// Both handles live in one process, so the lock has to conflict between two opens of the same
// file, not just between processes.
TEST(LockedFile, ASecondLockOfTheFileIsRefusedUntilTheFirstEnds) {
    TempDir t;
    write_file(t / "DB.000", "0123456789");
    map_drives(t.path);
    files::LockedFile first, second;
    ASSERT_EQ(first.open("C:\\DB.000"), 0);
    EXPECT_EQ(second.open("C:\\DB.000"), status::file_busy);
    // The refused open leaves the object closed, which is why the same object can try again once
    // first has let go.
    EXPECT_FALSE(second.is_open());
    EXPECT_EQ(first.close(), 0);
    EXPECT_EQ(second.open("C:\\DB.000"), 0);
    // Files that cannot be locked for writing at all.
    files::LockedFile none;
    EXPECT_EQ(none.open("C:\\NONE.000"), status::not_found);
    write_file(t / "RO.000", "x");
    ::chmod((t / "RO.000").c_str(), 0444);
    EXPECT_EQ(none.open("C:\\RO.000"), status::access_denied);
}

TEST(LockedFile, AFileChangedSinceItWasReadIsSeen) {
    // Each change another program might make between the read and the write.
    const std::string original = "0123456789";
    const struct {
        const char* what;
        std::function<void(const TempDir&)> change;
    } cases[] = {
        {"nothing", [](const TempDir&) {}},
        {"a byte written in place", [](const TempDir& t) { write_file(t / "DB.000", "0123X56789"); }},
        {"the same bytes written again",
         [](const TempDir& t) {
             // UTIME_OMIT keeps the access time; only the modification time moves. It is set after
             // the write, which would otherwise overwrite it. Size and bytes stay equal here, so
             // the time alone gives the change away.
             struct timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
             write_file(t / "DB.000", "0123456789");
             ::utimensat(AT_FDCWD, (t / "DB.000").c_str(), later, 0);
         }},
        {"grown", [](const TempDir& t) { write_file(t / "DB.000", "0123456789AB"); }},
        {"replaced by another file",
         [](const TempDir& t) {
             // Same ten bytes under the same name, but the open handle still refers to the file
             // that the rename displaced.
             write_file(t / "OTHER", "0123456789");
             std::filesystem::rename(t / "OTHER", t / "DB.000");
         }},
        {"removed", [](const TempDir& t) { std::filesystem::remove(t / "DB.000"); }},
    };
    for (const auto& c : cases) {
        TempDir t;
        write_file(t / "DB.000", original);
        map_drives(t.path);
        files::LockedFile f;
        ASSERT_EQ(f.open("C:\\DB.000"), 0);
        std::vector<uint8> bytes;
        ASSERT_EQ(f.read(1 << 20, bytes), 0);
        EXPECT_EQ(bytes, bytes_of(original));
        // The change happens while f is open and holds its lock.
        c.change(t);
        EXPECT_EQ(f.unchanged(bytes), std::string(c.what) == "nothing" ? 0 : status::file_changed)
            << c.what;
    }
}

TEST(LockedFile, ItsOwnWriteReachesTheFileInOneStep) {
    TempDir t;
    write_file(t / "DB.000", "0123456789");
    map_drives(t.path);
    files::LockedFile f;
    ASSERT_EQ(f.open("C:\\DB.000"), 0);
    std::vector<uint8> bytes;
    // The limit is inclusive: ten bytes fail against 9 and leave the vector empty, but pass
    // against 10.
    EXPECT_EQ(f.read(9, bytes), status::file_too_large);
    EXPECT_TRUE(bytes.empty());
    ASSERT_EQ(f.read(10, bytes), 0);
    // Offset 4 counts from zero, so "4567" is replaced and the length stays ten.
    EXPECT_EQ(f.write_at(4, bytes_of("WXYZ")), 0);
    EXPECT_EQ(read_file(t / "DB.000"), "0123WXYZ89");
    // Its own write leaves the file as the one it knows.
    EXPECT_EQ(f.unchanged(bytes_of("0123WXYZ89")), 0);
    // The vector still holds the bytes read before the write, so the comparison fails on content.
    EXPECT_EQ(f.unchanged(bytes), status::file_changed);
}
