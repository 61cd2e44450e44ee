// Benchmark of the DOS view: list a folder of 10,000 files and open each one and read its
// first 66 bytes (what the GEOS file scan does), through the DOS view and with plain POSIX
// calls. The figures are printed; the test fails only when the DOS view is far from linear.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/dosfs.h"
#include "platform/files.h"
#include "support/temp_drive.h"

using namespace test_support;

namespace {

constexpr int file_count = 10000;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void make_files(const std::string& folder, bool long_names) {
    make_dir(folder);
    std::string header(256, 'h');
    for (int i = 0; i < file_count; ++i) {
        char name[64];
        if (long_names)
            std::snprintf(name, sizeof name, "GEOS document number %05d.geos", i);
        else
            std::snprintf(name, sizeof name, "F%07d.DAT", i);
        int fd = ::open((folder + "/" + name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, header.data(), header.size()), 256);
        ::close(fd);
    }
}

// The same work with plain POSIX calls: returns the number of files read.
int posix_pass(const std::string& folder) {
    int n = 0;
    DIR* d = ::opendir(folder.c_str());
    char buf[66];
    while (struct dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        int fd = ::open((folder + "/" + e->d_name).c_str(), O_RDONLY);
        if (fd < 0) continue;
        if (::read(fd, buf, sizeof buf) == 66) ++n;
        ::close(fd);
    }
    ::closedir(d);
    return n;
}

// Through the DOS view: find-first / find-next over *.*, then open each file by its DOS name
// relative to the current folder, read record 1 of 66 bytes, close.
int dos_pass() {
    int n = 0;
    plat::dos::FindData dta;
    plat::files::File f;
    char buf[66];
    for (int16 e = plat::dos::find_first("*.*", 0x1fff, dta); e == 0;
         e = plat::dos::find_next(dta)) {
        if (dta.attributes & plat::dos::attr_directory) continue;
        if (plat::files::open_existing(f, dta.name, 66, plat::files::read_only) != 0) continue;
        if (plat::files::read_record(f, 1, buf) == 0) ++n;
        plat::files::close(f);
    }
    return n;
}

void bench(bool long_names) {
    TempDir t;
    make_files(t / "BENCH", long_names);
    map_drives(t.path);
    ASSERT_EQ(plat::dos::change_dir("C:\\BENCH"), 0);
    double posix = 1e9, dos_cold = 0, dos_warm = 1e9;
    for (int round = 0; round < 3; ++round) {
        auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(posix_pass(t / "BENCH"), file_count);
        posix = std::min(posix, seconds_since(start));
    }
    for (int round = 0; round < 3; ++round) {
        if (round == 0) plat::dos::reset(), plat::dos::change_dir("C:\\BENCH");
        auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(dos_pass(), file_count);
        double s = seconds_since(start);
        if (round == 0)
            dos_cold = s;
        else
            dos_warm = std::min(dos_warm, s);
    }
    std::printf("[ BENCH    ] %d files (%s names), list + open + read 66 bytes: POSIX %.1f ms, "
                "DOS view %.1f ms (first pass, folder read %.1f ms), ratio %.1f\n",
                file_count, long_names ? "long, aliased" : "8.3", posix * 1e3, dos_warm * 1e3,
                dos_cold * 1e3, dos_warm / posix);
    // Linear time: a quadratic step would take seconds here. The bound is loose so that a
    // loaded machine or the sanitizer build does not fail it.
    EXPECT_LT(dos_warm, 60 * posix + 0.5);
    EXPECT_LT(dos_cold, 60 * posix + 1.0);
}

} // namespace

TEST(DosBenchmark, TenThousandFiles) {
    bench(false);
}
TEST(DosBenchmark, TenThousandAliasedFiles) {
    bench(true);
}
