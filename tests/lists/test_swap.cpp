// The swap files: SWAP_IO.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "common/records.h"
#include "lists/lists_env.h"
#include "lists/swap.h"
#include "support/write_faults.h"
#include "support/temp_drive.h"
#include "ui/toolkit.h"

using namespace test_support;

namespace {

class Swap : public lenv::SwapFolder {
  protected:
    std::string swap_host(int k) { return t / ("PROG/GLYPH4_" + std::to_string(k) + ".SWP"); }
    void create_all() {
        int16 s;
        for (ListKind k : list_kinds) {
            SWAP_IO(k, swap::op_create, 0, s);
            ASSERT_EQ(s, 0);
        }
    }
};

bool exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

} // namespace

TEST_F(Swap, CreateAndDeleteFilesInTheProgramFolder) {
    write_file(swap_host(2), "old contents");
    create_all();
    for (int k = 1; k <= 4; ++k) {
        EXPECT_TRUE(exists(swap_host(k)));
        EXPECT_TRUE(opt.swap_open[k]);
    }
    EXPECT_EQ(read_file(swap_host(2)), ""); // created empty
    int16 s;
    SWAP_IO(icon_list, swap::op_create, 0, s);
    EXPECT_EQ(s, swap::create_open);
    for (ListKind k : list_kinds) {
        SWAP_IO(k, swap::op_delete, 0, s);
        EXPECT_EQ(s, 0);
        EXPECT_FALSE(exists(swap_host(k)));
        EXPECT_FALSE(opt.swap_open[k]);
    }
    SWAP_IO(file_list, swap::op_delete, 0, s);
    EXPECT_EQ(s, swap::delete_closed);
}

TEST_F(Swap, ProgramFolderWithoutBackslash) {
    mtext.program_dir = "C:\\PROG";
    scr.program_dir_length = 7;
    int16 s;
    SWAP_IO(folder_list, swap::op_create, 0, s);
    EXPECT_EQ(s, 0);
    EXPECT_TRUE(exists(swap_host(3)));
}

TEST_F(Swap, RefusedRequests) {
    int16 s;
    for (int16 op : {swap::op_create, swap::op_read, swap::op_write, swap::op_delete}) {
        SWAP_IO(static_cast<ListKind>(5), op, 1, s);
        EXPECT_EQ(s, swap::bad_kind);
        SWAP_IO(static_cast<ListKind>(0), op, 1, s);
        EXPECT_EQ(s, swap::bad_kind);
    }
    SWAP_IO(file_list, swap::op_read, 1, s);
    EXPECT_EQ(s, swap::read_closed);
    SWAP_IO(file_list, swap::op_write, 1, s);
    EXPECT_EQ(s, swap::write_closed);
    create_all();
    SWAP_IO(file_list, swap::op_read, 0, s);
    EXPECT_EQ(s, swap::read_below);
    SWAP_IO(file_list, swap::op_write, 0, s);
    EXPECT_EQ(s, swap::write_below);
    SWAP_IO(file_list, swap::op_read, 1, s);
    EXPECT_EQ(s, swap::read_above);
}

TEST_F(Swap, WriteBeyondTheCountAndReadTheGap) {
    create_all();
    int16 s;
    strs.current_icon = IconId{{'A', 'B', 'C', 'D'}, -2};
    SWAP_IO(icon_list, swap::op_write, 5, s);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(nums.swap_count[icon_list], 5);
    SWAP_IO(icon_list, swap::op_read, 3, s);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(std::memcmp(strs.current_icon.token, "\0\0\0\0", 4), 0);
    EXPECT_EQ(strs.current_icon.manufacturer, 0);
    SWAP_IO(icon_list, swap::op_read, 5, s);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(std::memcmp(strs.current_icon.token, "ABCD", 4), 0);
    EXPECT_EQ(strs.current_icon.manufacturer, -2);
    // A refused read leaves the fields unchanged.
    strs.current_icon = IconId{{'W', 'X', 'Y', 'Z'}, 9};
    SWAP_IO(icon_list, swap::op_read, 6, s);
    EXPECT_EQ(s, swap::read_above);
    EXPECT_EQ(std::memcmp(strs.current_icon.token, "WXYZ", 4), 0);
    SWAPSYNC(icon_list, s);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(read_file(swap_host(2)).size(), 30u);
    // Writing a lower record keeps the count.
    SWAP_IO(icon_list, swap::op_write, 2, s);
    EXPECT_EQ(nums.swap_count[icon_list], 5);
}

TEST_F(Swap, EndOfFileFillsTheFieldsFromTheLastRecord) {
    create_all();
    int16 s;
    strs.swap_folder = "\\FIRST";
    SWAP_IO(folder_list, swap::op_write, 1, s);
    strs.swap_folder = "\\SECOND";
    SWAP_IO(folder_list, swap::op_write, 2, s);
    SWAP_IO(folder_list, swap::op_read, 1, s);
    ASSERT_EQ(s, 0);
    SWAPSYNC(folder_list, s);
    ASSERT_EQ(::truncate(swap_host(3).c_str(), 96 + 50), 0); // record 2 only partly present
    strs.swap_folder = "\\OTHER";
    SWAP_IO(folder_list, swap::op_read, 2, s);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(strs.swap_folder.str(), "\\FIRST");
}

TEST_F(Swap, FolderPathsKeep96Characters) {
    create_all();
    std::string path = "\\" + std::string(99, 'P'); // 100 characters
    strs.swap_folder = path;
    int16 s;
    SWAP_IO(folder_list, swap::op_write, 1, s);
    strs.swap_folder = "\\X";
    SWAP_IO(folder_list, swap::op_read, 1, s);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(strs.swap_folder.str(), path.substr(0, 96));
    EXPECT_EQ(strs.swap_folder.view().substr(96), std::string(32, ' '));
    SWAPSYNC(folder_list, s);
    EXPECT_EQ(read_file(swap_host(3)).size(), 96u);
}

TEST_F(Swap, FileEntryRecordLayout) {
    create_all();
    FileEntry& e = strs.current_file;
    e.folder = "C:\\GEOWORKS\\DOCUMENT";
    e.dos_name = "LETTER.000";
    e.dos_date = 0x1234;
    e.dos_time = 0xabcd;
    e.attributes = 0x21;
    e.size = 0x01020304;
    e.long_name = "My Letter";
    std::memcpy(e.token.token, "FILE", 4);
    e.token.manufacturer = 0x0102;
    e.selected = true;
    int16 s;
    SWAP_IO(file_list, swap::op_write, 2, s);
    ASSERT_EQ(s, 0);
    SWAPSYNC(file_list, s);
    std::string raw = read_file(swap_host(1));
    ASSERT_EQ(raw.size(), 2u * 189);
    std::string r = raw.substr(189);
    EXPECT_EQ(r.substr(0, 128), e.folder.view());
    EXPECT_EQ(r.substr(128, 12), "LETTER.000  ");
    EXPECT_EQ(r.substr(140, 2), "\x34\x12");
    EXPECT_EQ(r.substr(142, 2), "\xcd\xab");
    EXPECT_EQ(r.substr(144, 2), std::string("\x21\0", 2));
    EXPECT_EQ(r.substr(146, 4), "\x04\x03\x02\x01");
    EXPECT_EQ(r.substr(150, 32), e.long_name.view());
    EXPECT_EQ(r.substr(182, 4), "FILE");
    EXPECT_EQ(r.substr(186, 2), "\x02\x01");
    EXPECT_EQ(r[188], '\x01');
    FileEntry saved = e;
    e = FileEntry{};
    SWAP_IO(file_list, swap::op_read, 2, s);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e.folder.view(), saved.folder.view());
    EXPECT_EQ(e.dos_name.view(), saved.dos_name.view());
    EXPECT_EQ(e.dos_date, saved.dos_date);
    EXPECT_EQ(e.dos_time, saved.dos_time);
    EXPECT_EQ(e.attributes, saved.attributes);
    EXPECT_EQ(e.size, saved.size);
    EXPECT_EQ(e.long_name.view(), saved.long_name.view());
    EXPECT_EQ(std::memcmp(e.token.token, "FILE", 4), 0);
    EXPECT_EQ(e.token.manufacturer, 0x0102);
    EXPECT_TRUE(e.selected);
}

TEST_F(Swap, AFileThatCouldNotBeCreatedReportsWhy) {
    // A read-only swap file left in the program folder: every use reports "access denied",
    // not merely "not open".
    write_file(swap_host(1), "");
    ::chmod(swap_host(1).c_str(), 0444);
    int16 s;
    SWAP_IO(file_list, swap::op_create, 0, s);
    EXPECT_EQ(s, status::access_denied);
    SWAP_IO(file_list, swap::op_write, 1, s);
    EXPECT_EQ(s, status::access_denied);
    SWAP_IO(file_list, swap::op_read, 1, s);
    EXPECT_EQ(s, status::access_denied);
    ::chmod(swap_host(1).c_str(), 0644);
    SWAP_IO(file_list, swap::op_delete, 0, s);
    SWAP_IO(file_list, swap::op_create, 0, s);
    EXPECT_EQ(s, 0);
    SWAP_IO(file_list, swap::op_write, 1, s);
    EXPECT_EQ(s, 0);
}

TEST_F(Swap, RecordsOfManyBlocksReadBackAsWrittenAndReachTheFile) {
    // 1,300 directory entries, the odd ones upwards and the even ones downwards (every write
    // of the second half lands in another block than the one before), read back in a third
    // order; the file then holds them all in record order.
    create_all();
    int16 s;
    auto name = [](int n) { return "N" + std::to_string(10000 + n) + "  "; };
    auto put = [&](int n) {
        strs.dir_entry_name = name(n);
        nums.dir_entry_flag = static_cast<int16>(n % 2);
        SWAP_IO(dir_entry_list, swap::op_write, static_cast<int16>(n), s);
        EXPECT_EQ(s, 0);
    };
    for (int n = 1; n <= 1300; n += 2) put(n);
    for (int n = 1300; n >= 2; n -= 2) put(n);
    for (int k = 0; k < 1300; ++k) {
        const int n = 1 + (k * 769) % 1300;
        SWAP_IO(dir_entry_list, swap::op_read, static_cast<int16>(n), s);
        ASSERT_EQ(s, 0) << n;
        EXPECT_EQ(strs.dir_entry_name.str(), name(n).substr(0, 6)) << n;
        EXPECT_EQ(nums.dir_entry_flag, n % 2) << n;
    }
    SWAPSYNC(dir_entry_list, s);
    EXPECT_EQ(s, 0);
    std::string expected;
    for (int n = 1; n <= 1300; ++n) expected += "N" + std::to_string(10000 + n) + "      " + char(n % 2);
    EXPECT_TRUE(read_file(swap_host(4)) == expected);
}

TEST_F(Swap, WritesAndReadsInAnyOrderLeaveTheBytesOfWritesMadeOneAtATime) {
    // Folder records 1 .. 2,000 (several runs of waiting writes, several read blocks): mostly
    // the next record, with rewrites of records written before, writes beyond the end that
    // leave a gap, and reads between them. Each read gives what the file written one record at
    // a time would hold, and the file is that file at every SWAPSYNC.
    create_all();
    std::string model; // the file as writes made one at a time leave it
    unsigned seed = 12345;
    auto next = [&](int32 range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32>((seed >> 8) % static_cast<unsigned>(range));
    };
    int16 s = 0;
    int32 top = 0;
    for (int step = 1; step <= 8000; ++step) {
        const int32 what = next(100);
        if (what < 75 || top == 0) {
            int32 n = top + 1;
            if (what >= 55 && what < 72 && top > 0) n = 1 + next(top);
            if (what >= 72 && what < 75) n = top + 2 + next(300);
            if (n > 2000) n = 1 + next(2000);
            const std::string path = "\\F" + std::to_string(n) + "\\V" + std::to_string(step);
            strs.swap_folder = path;
            SWAP_IO(folder_list, swap::op_write, static_cast<int16>(n), s);
            ASSERT_EQ(s, 0) << step;
            const std::size_t at = static_cast<std::size_t>(n - 1) * 96;
            if (model.size() < at + 96) model.resize(at + 96, '\0');
            model.replace(at, 96, path + std::string(96 - path.size(), ' '));
            top = std::max(top, n);
        } else {
            const int32 n = 1 + next(top);
            SWAP_IO(folder_list, swap::op_read, static_cast<int16>(n), s);
            ASSERT_EQ(s, 0) << step;
            ASSERT_EQ(strs.swap_folder.view().substr(0, 96),
                      model.substr(static_cast<std::size_t>(n - 1) * 96, 96))
                << step << " record " << n;
        }
        if (step % 1000 == 0) {
            SWAPSYNC(folder_list, s);
            ASSERT_EQ(s, 0);
            ASSERT_TRUE(read_file(swap_host(3)) == model) << step;
        }
    }
}

TEST_F(Swap, AFullDiskIsToldAtTheRecordThatDoesNotFit) {
    // The disk fills after `room` bytes: the write of the first record that does not fit
    // whole fails with 6405, every record before it reads back as written and is in the
    // file, also when the disk fills part way through a run of waiting writes (a file-list
    // run holds 346 records, an icon-list run 10,922).
    struct Case {
        ListKind kind;
        int64_t room;
        int32 fails_at;
    } cases[] = {
        {file_list, 0, 1},
        {file_list, 188, 1},
        {file_list, 346 * 189, 347},         // the first run exactly
        {file_list, 396 * 189 + 100, 397},   // in the second run
        {file_list, 1000 * 189 + 188, 1001}, // in the third
        {icon_list, 12, 3},
        {icon_list, 11000 * 6 + 5, 11001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", room " << c.room);
        int16 s = 0;
        SWAP_IO(c.kind, swap::op_create, 0, s);
        ASSERT_EQ(s, 0);
        auto set = [&](int32 n) {
            strs.current_file = FileEntry{};
            strs.current_file.size = n;
            strs.current_icon = IconId{{'I', 'C', 'O', 'N'}, static_cast<int16>(n)};
        };
        write_faults::fail_writes_after(c.room, ENOSPC);
        int32 n = 1;
        for (; n <= c.fails_at + 5; ++n) {
            set(n);
            SWAP_IO(c.kind, swap::op_write, static_cast<int16>(n), s);
            if (s != 0) break;
        }
        write_faults::fail_writes_after(-1, 0);
        EXPECT_EQ(s, status::disk_full);
        EXPECT_EQ(n, c.fails_at);
        SWAPSYNC(c.kind, s);
        EXPECT_EQ(s, 0);
        EXPECT_EQ(read_file(swap_host(c.kind)).size(), static_cast<std::size_t>(c.room));
        for (int32 k = 1; k < c.fails_at; ++k) {
            SWAP_IO(c.kind, swap::op_read, static_cast<int16>(k), s);
            ASSERT_EQ(s, 0) << k;
            ASSERT_EQ(c.kind == file_list ? strs.current_file.size : strs.current_icon.manufacturer,
                      k);
        }
        SWAP_IO(c.kind, swap::op_delete, 0, s);
    }
}
