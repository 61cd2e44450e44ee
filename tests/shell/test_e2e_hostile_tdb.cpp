// End to end: token databases made to cost a picture reader as much as possible. "Read Token
// Database" lists their icons with little memory and names what it left out on standard error;
// --export-icons the same; each quit signal ends the program at once while it reads the
// hardest of them. How fast is measured by the benchmark; the bounds here only catch a hang.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "e2e.h"
#include "support/hostile_tdb.h"

namespace {

namespace fs = std::filesystem;
using e2e::shows;
using Clock = std::chrono::steady_clock;

std::string as_text(const test_support::Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Icons -> "Read Token Database" with an empty list, then "Select an Icon" (Up from item 3).
const std::string read_and_select =
    "wait 10\nclick 1 44\nkey Enter\nwait 6000\nkey Up\nkey Enter\nwait 50\ndump\n";

struct HostileRun : ::testing::Test {
    e2e::Sandbox box;
    void database(const test_support::Bytes& bytes) {
        box.write(box.drive / "GEOWORKS" / "PRIVDATA" / "TOKEN_DA.000", as_text(bytes));
        // The first run writes the settings file, so that the next ones start on the bar.
        ASSERT_EQ(box.run("wait 10\n").exit_code, 0);
    }
};

} // namespace

TEST_F(HostileRun, ReadingListsTheIconsAndNamesThePicturesLeftOut) {
    // One entry naming a 1024 x 1024 bitmap 2,000 times (before: 13 s and 8.2 GB).
    database(test_support::many_references_db(2000));
    const auto r = box.run(read_and_select);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 1u) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "Select an Icon     2 found"));
    EXPECT_TRUE(shows(r.screens[0], "HOST,1"));
    EXPECT_NE(r.err.find("TOKEN_DA.000: 1 picture larger than 256 x 256 left out"),
              std::string::npos)
        << r.err;
}

TEST_F(HostileRun, TheExportWritesWhatReadsInBoundedMemory) {
    // 10,919 references to one 1024 x 1024 bitmap aborted the export out of memory; 10,919 to
    // one of 256 x 256 give its one picture.
    const struct {
        test_support::Bytes db;
        int pictures;
        const char* note;
    } cases[] = {
        {test_support::many_references_db(test_support::max_references), 0,
         "1 picture larger than 256 x 256 left out"},
        {test_support::many_references_db(test_support::max_references, 256), 1, nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        const fs::path tdb = box.root / ("hostile" + std::to_string(n) + ".000");
        const fs::path out = box.root / ("out" + std::to_string(n++));
        box.write(tdb, as_text(c.db));
        const fs::path err = box.root / "export.err";
        // In a shell with at most 256 MB of address space, where no sanitizer reserves more.
        const std::string limit = std::getenv("ASAN_OPTIONS") ? "" : "ulimit -v 262144; ";
        const std::string command = limit + "timeout -k 5 60 '" GLYPHER_BIN "' --export-icons '" +
                                    out.string() + "' --tdb '" + tdb.string() + "' >/dev/null 2>'" +
                                    err.string() + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << box.read(err);
        EXPECT_TRUE(fs::exists(out / "index.html"));
        EXPECT_EQ(fs::exists(out / "HOST_1_256x256_mono.png"), c.pictures == 1);
        if (c.note) {
            EXPECT_NE(box.read(err).find(c.note), std::string::npos) << box.read(err);
        }
    }
}

TEST_F(HostileRun, EachQuitSignalEndsTheReadAtOnce) {
    // 2,700 entries sharing a list of 10,919 bitmaps whose rows run short: before, 0.9 s of
    // decoding an entry (41 minutes), and no signal was seen. The program ends as on any quit
    // request: exit code 0, no swap file left.
    database(test_support::bad_bitmaps_db(2700, test_support::max_references, 256));
    const std::string script = (box.root / "read.txt").string();
    box.write(script, "wait 10\nclick 1 44\nkey Enter\nwait 6000000\n");
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        const std::string home = box.home.string(), drive = "C=" + box.drive.string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0), ::dup2(null, 1), ::dup2(null, 2);
            if (::chdir(box.drive.c_str()) != 0) ::_exit(126);
            ::execl(GLYPHER_BIN, GLYPHER_BIN, "--headless", "--home", home.c_str(), "--drive",
                    drive.c_str(), "--script", script.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(pid, signal);
        const auto sent = Clock::now();
        int status = 0;
        bool ended = false;
        while (Clock::now() - sent < std::chrono::seconds(10)) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        ASSERT_TRUE(ended) << "still reading 10 s after the signal";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        int swap_files = 0;
        for (const auto& e : fs::directory_iterator(box.home))
            if (e.path().extension() == ".SWP") ++swap_files;
        EXPECT_EQ(swap_files, 0);
    }
}
