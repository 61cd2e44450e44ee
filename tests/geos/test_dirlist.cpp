// DIR_LIST: the entries of the current folder in the directory entry list.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/records.h"
#include "geos/dirlist.h"
#include "lists/lists_env.h"
#include "lists/swap.h"
#include "platform/dosfs.h"
#include "support/temp_drive.h"
#include "ui/toolkit.h"

using namespace test_support;

namespace {

class DirList : public lenv::SwapFolder {
  protected:
    // Uses mtext.program_dir as it stands at the call, so a test that moves the program folder has
    // to set it first.
    void create_all() { ASSERT_EQ(create_lists(mtext.program_dir.trim()), 0); }
};

// Reads the list back in record order and puts "/" after each folder, so the root entry "\" comes
// out as "\/".
std::vector<std::string> dir_records() {
    std::vector<std::string> out;
    int16 s;
    // The counter is wider than the int16 record number: the list can hold 32,767 records, and an
    // int16 counter could not pass that to end the loop.
    for (int32 n = 1; n <= nums.swap_count[dir_entry_list]; ++n) {
        const Read<DirectoryEntry> got = DirectoryList::read(static_cast<int16>(n));
        s = got.status;
        EXPECT_EQ(s, 0);
        out.push_back(got.entry.name.str() + (got.entry.directory ? "/" : ""));
    }
    return out;
}

} // namespace

TEST_F(DirList, LeavesOutSwapFilesOnly) {
    write_file(t / "PROG/GLYPH4_X.SWP", "");
    write_file(t / "PROG/GLYPH4_1.TXT", "");
    create_all();
    ASSERT_EQ(plat::dos::change_dir("C:\\PROG"), 0);
    // The two folders counted are ".." and the root entry. GLYPH4_1.TXT shares the start of its
    // name with the swap file but not the extension, so it stays listed.
    int16 dirs = DIR_LIST();
    EXPECT_EQ(dirs, 2);
    EXPECT_EQ(dir_records(), std::vector<std::string>({"../", "\\/", "GLYPH4_1.TXT"}));
}

// Folders keep their order, but files need not: A.TXT is expected behind C.TXT.
TEST_F(DirList, PutsFoldersFirstAndTheRootEntryLast) {
    make_dir(t / "SUB");
    write_file(t / "SUB/A.TXT", "");
    make_dir(t / "SUB/BDIR");
    write_file(t / "SUB/C.TXT", "");
    make_dir(t / "SUB/DDIR");
    create_all();
    ASSERT_EQ(plat::dos::change_dir("C:\\SUB"), 0);
    EXPECT_EQ(DIR_LIST(), 4);
    EXPECT_EQ(dir_records(),
              std::vector<std::string>({"../", "BDIR/", "DDIR/", "\\/", "C.TXT", "A.TXT"}));
}

// A root has no ".." and gets no root entry, so the count covers real folders only.
TEST_F(DirList, InARootDirectory) {
    write_file(t / "A.TXT", "");
    make_dir(t / "BDIR");
    write_file(t / "C.TXT", "");
    make_dir(t / "DDIR");
    create_all();
    EXPECT_EQ(DIR_LIST(), 3); // PROG, BDIR, DDIR
    EXPECT_EQ(dir_records(),
              std::vector<std::string>({"BDIR/", "DDIR/", "PROG/", "A.TXT", "C.TXT"}));
}

// With a single folder in a root nothing moves: ONLY stays between the two files, yet is still
// counted.
TEST_F(DirList, InARootDirectoryWithOneFolder) {
    mtext.program_dir = "D:\\";
    add_drive('D', t / "PROG");
    plat::dos::reset();
    make_dir(t / "PROG/ONLY");
    write_file(t / "PROG/A.TXT", "");
    write_file(t / "PROG/Z.TXT", "");
    create_all();
    // Drive numbers start at 0 for A:, so 3 selects D:.
    ASSERT_EQ(plat::dos::select_drive(3), 4);
    EXPECT_EQ(DIR_LIST(), 1);
    EXPECT_EQ(dir_records(), std::vector<std::string>({"A.TXT", "ONLY/", "Z.TXT"}));
}

TEST_F(DirList, FoldersAfterTheFilesMoveToTheFrontInTheirOrder) {
    // 4000 files, then 400 folders in the DOS order: the folders move to the front, in the
    // order found, and every file stays in the list (the time this takes is in the benchmark).
    make_dir(t / "BIG");
    for (int i = 0; i < 4000; ++i) write_file(t / ("BIG/F" + std::to_string(10000 + i)), "");
    for (int i = 0; i < 400; ++i) make_dir(t / ("BIG/Z" + std::to_string(1000 + i)));
    create_all();
    ASSERT_EQ(plat::dos::change_dir("C:\\BIG"), 0);
    EXPECT_EQ(DIR_LIST(), 402); // "..", the 400 folders and the root entry
    std::vector<std::string> records = dir_records();
    ASSERT_EQ(records.size(), 4402u);
    EXPECT_EQ(records[0], "../");
    for (int i = 0; i < 400; ++i) EXPECT_EQ(records[1 + i], "Z" + std::to_string(1000 + i) + "/");
    EXPECT_EQ(records[401], "\\/");
    // The files' order is left open. A set of 4000 names from the 4000 records after the folders
    // shows that none was lost or doubled while folders moved.
    std::set<std::string> files(records.begin() + 402, records.end());
    EXPECT_EQ(files.size(), 4000u);
    EXPECT_TRUE(files.count("F10000") && files.count("F13999"));
}

TEST_F(DirList, AFolderOfMoreEntriesThanTheListHoldsKeepsEveryFolder) {
    // 32,800 files, then 40 folders in the DOS order, with "." and "..": 32,842 entries for a
    // list of 32,767. Every folder is kept, the files fill the rest in search order.
    make_dir(t / "BIG");
    for (int i = 0; i < 32800; ++i) write_file(t / ("BIG/F" + std::to_string(100000 + i)), "");
    for (int i = 0; i < 40; ++i) make_dir(t / ("BIG/Z" + std::to_string(10 + i)));
    create_all();
    ASSERT_EQ(plat::dos::change_dir("C:\\BIG"), 0);
    DirListing listing;
    // 42 is "..", the 40 folders and the root entry. The folders are found after all the files, so
    // a walk that just stopped at the full list would lose them.
    EXPECT_EQ(DIR_LIST(listing), 42);
    // The entry count goes on past the list's limit, so a caller can tell that the list was cut.
    EXPECT_EQ(listing.entries, 32842);
    EXPECT_FALSE(listing.cancelled);
    std::vector<std::string> records = dir_records();
    ASSERT_EQ(records.size(), 32767u);
    EXPECT_EQ(records[0], "../");
    for (int i = 0; i < 40; ++i) EXPECT_EQ(records[1 + i], "Z" + std::to_string(10 + i) + "/");
    EXPECT_EQ(records[41], "\\/");
    std::set<std::string> files(records.begin() + 42, records.end());
    // 32,767 records less the 42 folders leave room for 32,725 files: F100000 to F132724. F132725
    // is the first one left out.
    EXPECT_EQ(files.size(), 32725u);
    EXPECT_TRUE(files.count("F100000") && files.count("F132724") && !files.count("F132725"));
}
