// End to end: the files the program writes, when it is killed or stopped in the middle, and
// when links, FIFOs, devices and read-only disks lie where it reads and writes: the icon rename
// and the export of icon pictures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e.h"
#include "support/real_tdb.h"
#include "support/vm_file.h"

namespace {

using namespace test_support;

const std::string icons_menu = "click 1 45\n";
const std::string clear_field = [] {
    std::string s;
    for (int k = 0; k < 10; ++k) s += "key Del\n";
    return s;
}();

// Reads the database, chooses (ABCD,1) and renames it to (WXYZ,2).
const std::string rename_script = "wait 10\n" + icons_menu + "key Enter\nwait 300\n" +
                                  "key Up\nkey Enter\nwait 10\nkey Right\nkey Enter\nkey Esc\n"
                                  "wait 10\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\n" +
                                  clear_field +
                                  "type WXYZ,2\nkey Enter\ntype y\nwait 10\nkey Enter\nwait 10\n";

bool have_strace() {
    return std::system("strace -V >/dev/null 2>&1") == 0;
}

// The file-changing calls the program makes.
const char* const changing_calls[] = {"write", "pwrite64", "writev", "pwritev", "pwritev2",
                                      "fsync", "fdatasync", "rename", "renameat", "renameat2",
                                      "ftruncate", "unlink", "unlinkat"};

// How often the program makes each of the file-changing calls in a run of the script.
std::map<std::string, int> count_calls(e2e::Sandbox& box, const std::string& script) {
    std::string set;
    for (const char* c : changing_calls) set += std::string(set.empty() ? "" : ",") + c;
    const auto counts = box.root / "counts.txt";
    box.wrapper = "strace -f -qq -c -o '" + counts.string() + "' -e trace=" + set;
    box.run(script);
    box.wrapper.clear();
    std::map<std::string, int> out;
    std::istringstream lines(box.read(counts));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        if (w.size() < 5 || w.back() == "total" || !std::isdigit(static_cast<unsigned char>(w[3][0])))
            continue;
        out[w.back()] = std::stoi(w[3]);
    }
    return out;
}

} // namespace

TEST(SafeWrites, ARenameKilledAtAnyWriteLeavesTheDatabaseOldOrNew) {
    // The program is killed (SIGKILL, as a power cut would stop it) at each call of the run
    // that changes a file in turn: every write, flush, rename and removal. Afterwards the
    // database is either as it was or renamed whole, never a mix of the two IDs, and the
    // backup, where there is one, is the file as it was.
    if (!have_strace()) GTEST_SKIP() << "strace is not installed: the rename is not killed";
    e2e::Sandbox box;
    TokenDb db({TokenEntry{"ABCD", 1}, TokenEntry{"QQQQ", 9}});
    const Bytes built = db.build();
    const std::string before(built.begin(), built.end());
    std::string renamed = before;
    renamed.replace(db.entry_offset(1), 6, std::string("WXYZ\x02\x00", 6));
    const auto path = box.drive / "GEOWORKS" / "PRIVDATA" / "TOKEN_DA.000";
    const auto backup = box.drive / "GEOWORKS" / "PRIVDATA" / "TOKEN_DA.BAK";
    box.write(path, before);
    const std::map<std::string, int> calls = count_calls(box, rename_script);
    ASSERT_EQ(box.read(path), renamed) << "the rename did not run to its end";
    ASSERT_GE(calls.count("fsync"), 1u);

    int runs = 0, left_old = 0, left_new = 0;
    for (const auto& [call, count] : calls) {
        for (int n = 1; n <= count; ++n) {
            std::filesystem::remove(backup);
            box.write(path, before);
            box.wrapper = "strace -f -qq -o /dev/null -e trace=" + call + " -e inject=" + call +
                          ":signal=KILL:when=" + std::to_string(n);
            box.run(rename_script);
            ++runs;
            const std::string now = box.read(path);
            EXPECT_TRUE(now == before || now == renamed) << "killed at " << call << " " << n;
            if (std::filesystem::exists(backup)) {
                EXPECT_EQ(box.read(backup), before) << "killed at " << call << " " << n;
            }
            left_old += now == before;
            left_new += now == renamed;
        }
    }
    std::printf("%d runs killed at a file-changing call: %d left the old database, %d the "
                "renamed one\n",
                runs, left_old, left_new);
    EXPECT_GT(left_old, 0);
}

namespace {

namespace fs = std::filesystem;

// A token database of two icons without pictures: the export writes only index.html.
std::string small_database() {
    const Bytes b = TokenDb({TokenEntry{"ABCD", 1}, TokenEntry{"QQQQ", 9}}).build();
    return std::string(b.begin(), b.end());
}

std::vector<std::string> left_over_parts(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().filename().string().find(".part") != std::string::npos)
            out.push_back(e.path().filename().string());
    return out;
}

} // namespace

TEST(SafeWrites, TheExportNeverWritesThroughALinkInItsFolder) {
    // Links where the old writer put its temporary files, and a link under the page's own name:
    // the files they lead to stay as they were, and the page replaces the link.
    e2e::Sandbox box;
    box.write(box.root / "db", small_database());
    const fs::path out = box.root / "icons";
    fs::create_directories(out);
    box.write(box.root / "outside.txt", "keep me");
    box.write(box.root / "outside2.txt", "keep me too");
    fs::create_symlink(box.root / "outside.txt", out / "index.html.part");
    fs::create_symlink(box.root / "outside2.txt", out / "index.html");
    auto r = box.run("", "--export-icons '" + out.string() + "' --tdb '" + (box.root / "db").string() + "'");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(box.read(box.root / "outside.txt") == "keep me") << "written through a link";
    EXPECT_TRUE(box.read(box.root / "outside2.txt") == "keep me too") << "written through a link";
    EXPECT_FALSE(fs::is_symlink(out / "index.html"));
    EXPECT_NE(box.read(out / "index.html").find("2 icons"), std::string::npos);
    EXPECT_EQ(left_over_parts(out), std::vector<std::string>{"index.html.part"}); // the link

    // A picture's temporary name, with the real database.
    if (test_support::real_tdb_folder().empty()) {
        std::printf("the real token databases are absent: the pictures' links are not tried\n");
        return;
    }
    const std::string misc = test_support::real_tdb_folder() + "/misc/TOKEN_DA.000";
    fs::create_symlink(box.root / "outside.txt", out / "FLDR_0_48x30.png.part");
    r = box.run("", "--export-icons '" + out.string() + "' --tdb '" + misc + "'");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(box.read(box.root / "outside.txt") == "keep me") << "written through a link";
    EXPECT_EQ(box.read(out / "FLDR_0_48x30.png").substr(1, 3), "PNG");
}

TEST(SafeWrites, AScreenshotNeverWritesThroughALink) {
    // The screenshot's old temporary name and its own name are links to files elsewhere.
    e2e::Sandbox box;
    const fs::path elsewhere = box.root / "elsewhere";
    box.write(elsewhere / "a.txt", "keep me");
    box.write(elsewhere / "b.txt", "keep me too");
    fs::create_symlink(elsewhere / "a.txt", box.root / "start.png.part");
    fs::create_symlink(elsewhere / "b.txt", box.root / "start.png");
    auto r = box.run("wait 10\nshot start\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(box.read(elsewhere / "a.txt") == "keep me") << "written through a link";
    EXPECT_TRUE(box.read(elsewhere / "b.txt") == "keep me too") << "written through a link";
    EXPECT_FALSE(fs::is_symlink(box.root / "start.png"));
    EXPECT_EQ(box.read(box.root / "start.png").substr(1, 3), "PNG");
}

TEST(SafeWrites, AnExportStoppedBySigtermLeavesNoTemporaryFile) {
    // SIGTERM as the export writes its files, flushes the disk or renames them: the program ends
    // by the signal, and the folder holds no temporary file (a file is there only when its
    // rename was done).
    if (!have_strace()) GTEST_SKIP() << "strace is not installed: the export is not stopped";
    e2e::Sandbox box;
    box.write(box.root / "db", small_database());
    const fs::path out = box.root / "icons";
    for (const char* call : {"write", "syncfs", "rename"}) {
        fs::remove_all(out);
        box.wrapper = std::string("strace -f -qq -o /dev/null -e trace=") + call + " -e inject=" +
                      call + ":signal=TERM:when=1";
        auto r = box.run("", "--export-icons '" + out.string() + "' --tdb '" +
                                 (box.root / "db").string() + "'");
        EXPECT_NE(r.exit_code, 0) << call;
        EXPECT_EQ(left_over_parts(out), std::vector<std::string>{}) << call;
        EXPECT_TRUE(fs::is_directory(out)) << call;
    }
}

TEST(SafeWrites, TdbTakesOnlyARegularFileOfAtMost64MiB) {
    // Each refused at once (timeout: 20 s for the lot) with the reason, exit code 1.
    e2e::Sandbox box;
    const fs::path fifo = box.root / "fifo", big = box.root / "big";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    {
        std::ofstream(big, std::ios::binary) << "x";
    }
    fs::resize_file(big, (64u << 20) + 1);
    const struct {
        fs::path file;
        const char* reason;
    } cases[] = {
        {"/dev/zero", "not a regular file"},
        {fifo, "not a regular file"},
        {box.root, "a folder, not a file"},
        {big, "larger than 64 MiB (67108865 bytes)"},
    };
    box.wrapper = "timeout 20";
    for (const auto& c : cases) {
        auto r = box.run("", "--export-icons '" + (box.root / "icons").string() + "' --tdb '" +
                                 c.file.string() + "'");
        EXPECT_EQ(r.exit_code, 1) << c.file;
        EXPECT_NE(r.err.find("cannot read the token database " + c.file.string() + ": " + c.reason),
                  std::string::npos)
            << r.err;
    }
}

TEST(SafeWrites, AnExportOntoAReadOnlyDiskSaysSo) {
    // A missing subfolder of a read-only mount (a tmpfs mounted read-only in a namespace of its
    // own): the reason is the read-only disk, not the missing folder.
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no mount namespace can be made here (unshare -rm)";
    e2e::Sandbox box;
    box.write(box.root / "db", small_database());
    const fs::path mount = box.root / "ro";
    fs::create_directories(mount);
    box.wrapper = "unshare -rm sh -c 'mount -t tmpfs -o ro none \"$0\" && exec \"$@\"' '" +
                  mount.string() + "'";
    auto r = box.run("", "--export-icons '" + (mount / "sub" / "icons").string() + "' --tdb '" +
                             (box.root / "db").string() + "'");
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("cannot make the folder " + (mount / "sub" / "icons").string() +
                         ": Read-only file system"),
              std::string::npos)
        << r.err;
}
