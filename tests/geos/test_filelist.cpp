// The file list: SELFILES in files and folders mode, its abort, the sort, and SELOPTS, on
// folders of generated GEOS files.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "geos/filelist.h"
#include "geos/folders.h"
#include "geos_env.h"
#include "support/write_faults.h"

using namespace genv;

namespace {

struct SelectFiles : Env {
    void start(const std::string& script) {
        setup(script);
        scr.mark_color = 1;
        scr.emphasis_color = 4;
        scr.directory_color = 9;
        nums.chosen_menu = 2;
        nums.chosen_item = 1;
        opt.file_mode = true;
    }
    // count GEOS files F01.GEO ... (long names "File 1" ...), one text file and a subfolder.
    void folder(const std::string& dir, int count) {
        make_dir(t / dir);
        for (int i = 1; i <= count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "/F%02d.GEO", i % 100);
            write_file(t / (dir + name), header("File " + std::to_string(i)));
        }
        write_file(t / (dir + "/README.TXT"), "not GEOS");
        make_dir(t / (dir + "/SUB"));
    }
    FileEntry record(int16 n) {
        int16 s = 0;
        const Read<FileEntry> got = ::FileList::read(n);
        s = got.status;
        EXPECT_EQ(s, 0);
        return got.entry;
    }
    bool run(int16 limit) {
        return returns([&] { SELFILES(limit); });
    }
    int marked() {
        int m = 0;
        for (int16 n = 1; n <= nums.file_count; ++n) m += record(n).selected;
        return m;
    }
};

} // namespace

TEST_F(SelectFiles, FilesModeMarksWhenAskedAndIsNotScannedTwice) {
    start("wait 100\nkey Esc\nwait 100\nkey Esc\n");
    folder("WORK", 12);
    go("\\WORK");
    opt.select_all = true;
    nums.selected_count = 5; // left over from an older list
    ASSERT_TRUE(run(file_list_limit));
    EXPECT_TRUE(opt.file_list_built);
    EXPECT_EQ(nums.file_count, 12);
    EXPECT_EQ(nums.selected_count, 12);
    EXPECT_EQ(marked(), 12);
    const FileEntry e = record(1);
    EXPECT_EQ(e.folder.str(), "C:\\WORK");
    EXPECT_EQ(e.dos_name.sub(1, 1), "F");
    EXPECT_EQ(e.long_name.str().substr(0, 5), "File ");

    // A second call shows the same list: the new file is not seen.
    write_file(t / "WORK/NEW.GEO", header("New"));
    ASSERT_TRUE(run(file_list_limit));
    EXPECT_EQ(nums.file_count, 12);
    EXPECT_TRUE(mtest::script_ok());
}

TEST_F(SelectFiles, EmptyFolderAndLimit) {
    start("wait 100\nkey Esc\nwait 100\nkey Esc\nwait 100\nkey Esc\n");
    folder("EMPTY", 0);
    go("\\EMPTY");
    ASSERT_TRUE(run(file_list_limit));
    EXPECT_TRUE(opt.file_list_built);
    EXPECT_EQ(nums.file_count, 0);

    // The limit stops the scan.
    folder("WORK", 9);
    go("\\WORK");
    opt.file_list_built = false;
    ASSERT_TRUE(run(4));
    EXPECT_EQ(nums.file_count, 4);
    EXPECT_EQ(nums.swap_count[file_list], 4);
    // A full list says so, and stays said after the list closes.
    EXPECT_TRUE(mtest::reads(scr.text_rows - 1, 2,
                             "The list is full (4): the rest of the folder is left out.",
                             scr.message_color));
    // A list that holds the whole folder says nothing of the kind.
    opt.file_list_built = false;
    ASSERT_TRUE(run(9));
    EXPECT_EQ(nums.file_count, 9);
    EXPECT_FALSE(mtest::reads(scr.text_rows - 1, 2, "The list is full", scr.message_color));
}

TEST_F(SelectFiles, FoldersModeTakesTheDescriptorsInFolderListOrder) {
    // Five folders; B and C\D have a descriptor, A's @DIRNAME.000 is no GEOS file, and the
    // tree's own descriptor is listed first.
    start("wait 100\nkey Esc\n");
    for (const char* d : {"TREE", "TREE/A", "TREE/B", "TREE/C", "TREE/C/D"}) make_dir(t / d);
    write_file(t / "TREE/@DIRNAME.000", header("Tree"));
    write_file(t / "TREE/A/@DIRNAME.000", "plain text");
    write_file(t / "TREE/B/@DIRNAME.000", header("Bee"));
    write_file(t / "TREE/B/OTHER.GEO", header("Other"));
    write_file(t / "TREE/C/D/@DIRNAME.000", header("Dee"));
    go("\\TREE");
    opt.file_mode = false;
    int16 status = 1;
    ASSERT_TRUE(returns([&] { FOLDWALK(1024, status); }));
    ASSERT_EQ(status, 0);
    ASSERT_EQ(nums.folder_count, 5);
    ASSERT_TRUE(run(nums.folder_count));
    ASSERT_EQ(nums.file_count, 3);
    EXPECT_EQ(record(1).folder.str(), "C:\\TREE");
    EXPECT_EQ(record(2).folder.str(), "C:\\TREE\\B");
    EXPECT_EQ(record(3).folder.str(), "C:\\TREE\\C\\D");
    EXPECT_EQ(record(3).dos_name.str(), "@DIRNAME.000");
    EXPECT_EQ(record(3).long_name.str(), "Dee");
}

TEST_F(SelectFiles, EscDuringTheScanLeavesNoList) {
    start("key Esc\n");
    folder("WORK", 40);
    go("\\WORK");
    const int bells = plat::rt::bell_count();
    ASSERT_TRUE(run(file_list_limit));
    EXPECT_EQ(nums.file_count, 0);
    EXPECT_EQ(nums.selected_count, 0);
    EXPECT_FALSE(opt.file_list_built);
    EXPECT_EQ(plat::rt::bell_count(), bells + 1);
    EXPECT_TRUE(mtest::reads(scr.text_rows - 1, 2, "Cancelled.", scr.message_color));
    // The scan window is gone.
    EXPECT_EQ(mtest::text_at(scr.text_rows / 2, 20, 30), std::string(30, ' '));
}

TEST_F(SelectFiles, SortedByTheSortOption) {
    start("wait 100\nkey Esc\nwait 100\nkey Esc\n");
    make_dir(t / "WORK");
    write_file(t / "WORK/ZED.GEO", header("alpha"));
    write_file(t / "WORK/ABC.GEO", header("Beta"));
    write_file(t / "WORK/MID.GEO", header("Gamma"));
    go("\\WORK");
    opt.sort_by_geos_name = true;
    ASSERT_TRUE(run(file_list_limit));
    EXPECT_TRUE(opt.file_list_sorted);
    EXPECT_EQ(record(1).long_name.str(), "Beta");
    EXPECT_EQ(record(2).long_name.str(), "Gamma");
    EXPECT_EQ(record(3).long_name.str(), "alpha");

    // A changed option sorts the standing list again, without a new scan.
    opt.sort_by_geos_name = false;
    opt.sort_by_dos_name = true;
    opt.file_list_sorted = false;
    ASSERT_TRUE(run(file_list_limit));
    EXPECT_EQ(record(1).dos_name.str(), "ABC.GEO");
    EXPECT_EQ(record(3).dos_name.str(), "ZED.GEO");
}

TEST_F(SelectFiles, SelectOptionsActOnceOrWaitForTheNextList) {
    // The dialog offers keep, mark all, unmark all; the current choice is the option in force.
    start("key Down\nkey Enter\nwait 100\n"
          "key Down\nkey Down\nkey Enter\nwait 100\n"
          "key Esc\n");
    for (int16 n = 1; n <= 30; ++n) {
        FileEntry rec{};
        rec.dos_name = "X.GEO";
        rec.selected = n == 7;
        ASSERT_EQ(::FileList::write(n, rec), 0);
    }
    nums.file_count = 30;
    nums.selected_count = 1;
    opt.file_list_built = true;
    menu.current_menu = 2;
    scr.current_item[2] = 2;

    // Mark all: every entry, once; the dialog then stands at keep again.
    ASSERT_TRUE(returns([] { SELOPTS(); }));
    EXPECT_EQ(nums.selected_count, 30);
    EXPECT_EQ(marked(), 30);
    EXPECT_FALSE(opt.select_all);
    EXPECT_FALSE(opt.deselect_all);

    // Unmark all (two rows below keep) without a list: nothing changes now, the choice stays.
    nums.file_count = 0;
    ASSERT_TRUE(returns([] { SELOPTS(); }));
    EXPECT_FALSE(opt.select_all);
    EXPECT_TRUE(opt.deselect_all);
    nums.file_count = 30;
    EXPECT_EQ(marked(), 30);

    // It is the current choice the next time; leaving with Esc changes nothing.
    ASSERT_TRUE(returns([] { SELOPTS(); }));
    EXPECT_TRUE(opt.deselect_all);
    EXPECT_EQ(marked(), 30);
    EXPECT_TRUE(mtest::script_ok());
}

TEST_F(SelectFiles, ASwapFileThatCannotBeWrittenIsReported) {
    // The entries that could not be written are not counted; the first failure is shown once.
    start("wait 100\nexpect 15 SELFILES: Error  -300 in SwapFile\nkey Enter\nwait 100\nkey Esc\n");
    folder("WORK", 3);
    go("\\WORK");
    int16 s = 0;
    SWAP_IO(file_list, swap::op_delete, "", s);
    ASSERT_TRUE(run(file_list_limit));
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(nums.file_count, 0);
    EXPECT_TRUE(opt.file_list_built);
}

TEST_F(SelectFiles, ADiskFullPartWayKeepsExactlyTheEntriesStored) {
    // 420 GEOS files; the disk fills 100 bytes into the 397th record of 189 bytes (the second
    // run of records waiting to be written): the list is the 396 entries stored, each read back
    // as found, and the failure is shown once.
    start("idle\nexpect 15 SELFILES: Error  6405 in SwapFile\nkey Enter\nidle\nkey Esc\n");
    make_dir(t / "MANY");
    for (int i = 1; i <= 420; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "/G%04d.GEO", i);
        write_file(t / ("MANY" + std::string(name)), header("File " + std::to_string(i)));
    }
    go("\\MANY");
    write_faults::fail_writes_after(396 * 189 + 100, ENOSPC);
    const bool returned = run(file_list_limit);
    write_faults::fail_writes_after(-1, 0);
    ASSERT_TRUE(returned);
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(nums.file_count, 396);
    std::vector<bool> seen(421, false);
    for (int16 n = 1; n <= nums.file_count; ++n) {
        const FileEntry e = record(n);
        const int i = std::stoi(e.dos_name.str().substr(1, 4));
        ASSERT_TRUE(i >= 1 && i <= 420 && !seen[static_cast<std::size_t>(i)]) << n;
        seen[static_cast<std::size_t>(i)] = true;
        EXPECT_EQ(e.long_name.str(), "File " + std::to_string(i)) << n;
    }
}

TEST_F(SelectFiles, AClickOnAMenuTitleEndsTheScan) {
    // The list stays unfinished: not built, no list box (the script has nothing for one).
    start("click 1 20\n");
    folder("WORK", 40);
    go("\\WORK");
    ASSERT_TRUE(run(file_list_limit));
    EXPECT_FALSE(opt.file_list_built);
    EXPECT_LT(nums.file_count, 40);
    EXPECT_EQ(MENU_HIT(), 1);
}
