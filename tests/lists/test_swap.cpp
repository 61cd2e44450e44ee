// The swap files: SWAP_IO and the typed lists over it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "common/records.h"
#include "lists/lists.h"
#include "lists/lists_env.h"
#include "lists/swap.h"
#include "support/temp_drive.h"
#include "support/write_faults.h"
#include "ui/toolkit.h"

using namespace test_support;

namespace {

class Swap : public lenv::SwapFolder {
  protected:
    std::string swap_host(int k) { return t / ("PROG/GLYPH4_" + std::to_string(k) + ".SWP"); }
    void create_all() { ASSERT_EQ(create_lists(mtext.program_dir.trim()), 0); }
    // One operation of the store with a record buffer of its own.
    int16 io(ListKind kind, int16 op, int16 record) {
        uint8 bytes[swap::longest_record] = {};
        int16 s = 0;
        if (op == swap::op_create || op == swap::op_delete)
            SWAP_IO(kind, op, mtext.program_dir.trim(), s);
        else
            SWAP_IO(kind, op, record, bytes, s);
        return s;
    }
};

// Asks the host directly instead of SWAP_IO; a stat that fails for whatever reason counts as "not
// there".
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
    EXPECT_EQ(io(icon_list, swap::op_create, 0), swap::create_open);
    for (ListKind k : list_kinds) {
        EXPECT_EQ(io(k, swap::op_delete, 0), 0);
        EXPECT_FALSE(exists(swap_host(k)));
        EXPECT_FALSE(opt.swap_open[k]);
    }
    EXPECT_EQ(io(file_list, swap::op_delete, 0), swap::delete_closed);
}

TEST_F(Swap, ProgramFolderWithoutBackslash) {
    mtext.program_dir = "C:\\PROG";
    scr.program_dir_length = 7;
    EXPECT_EQ(io(folder_list, swap::op_create, 0), 0);
    EXPECT_TRUE(exists(swap_host(3)));
}

TEST_F(Swap, RefusedRequests) {
    for (int16 op : {swap::op_create, swap::op_read, swap::op_write, swap::op_delete}) {
        EXPECT_EQ(io(static_cast<ListKind>(5), op, 1), swap::bad_kind);
        EXPECT_EQ(io(static_cast<ListKind>(0), op, 1), swap::bad_kind);
    }
    EXPECT_EQ(io(file_list, swap::op_read, 1), swap::read_closed);
    EXPECT_EQ(io(file_list, swap::op_write, 1), swap::write_closed);
    create_all();
    EXPECT_EQ(io(file_list, swap::op_read, 0), swap::read_below);
    EXPECT_EQ(io(file_list, swap::op_write, 0), swap::write_below);
    EXPECT_EQ(io(file_list, swap::op_read, 1), swap::read_above);
    // Each operation belongs to one group: a record operation is no file operation, and a
    // buffer shorter than the record is refused.
    int16 s = 0;
    SWAP_IO(icon_list, swap::op_read, mtext.program_dir.trim(), s);
    EXPECT_EQ(s, swap::bad_kind);
    uint8 bytes[swap::longest_record] = {};
    SWAP_IO(icon_list, swap::op_create, 1, bytes, s);
    EXPECT_EQ(s, swap::bad_kind);
    SWAP_IO(file_list, swap::op_write, 1, std::span<uint8>(bytes, 188), s);
    EXPECT_EQ(s, swap::bad_kind);
    EXPECT_EQ(FileList::count(), 0);
}

TEST_F(Swap, WriteBeyondTheCountAndReadTheGap) {
    create_all();
    EXPECT_EQ(IconList::write(5, IconId{{'A', 'B', 'C', 'D'}, -2}), 0);
    EXPECT_EQ(IconList::count(), 5);
    Read<IconId> got = IconList::read(3);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(std::memcmp(got.entry.token, "\0\0\0\0", 4), 0);
    EXPECT_EQ(got.entry.manufacturer, 0);
    got = IconList::read(5);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(std::memcmp(got.entry.token, "ABCD", 4), 0);
    EXPECT_EQ(got.entry.manufacturer, -2);
    // A refused read gives an empty entry.
    got = IconList::read(6);
    EXPECT_EQ(got.status, swap::read_above);
    EXPECT_EQ(std::memcmp(got.entry.token, "\0\0\0\0", 4), 0);
    int16 s;
    SWAPSYNC(icon_list, s);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(read_file(swap_host(2)).size(), 30u);
    // Writing a lower record keeps the count.
    IconList::write(2, IconId{});
    EXPECT_EQ(IconList::count(), 5);
    IconList::empty();
    EXPECT_EQ(IconList::read(1).status, swap::read_above);
}

TEST_F(Swap, EndOfFileGivesTheLastRecordTransferred) {
    create_all();
    int16 s;
    FolderList::write(1, make_text<128>("\\FIRST"));
    FolderList::write(2, make_text<128>("\\SECOND"));
    ASSERT_EQ(FolderList::read(1).status, 0);
    SWAPSYNC(folder_list, s);
    ASSERT_EQ(::truncate(swap_host(3).c_str(), 96 + 50), 0); // record 2 only partly present
    const Read<Text<128>> got = FolderList::read(2);
    EXPECT_EQ(got.status, -1);
    EXPECT_EQ(got.entry.str(), "\\FIRST");
}

TEST_F(Swap, FolderPathsKeep96Characters) {
    create_all();
    std::string path = "\\" + std::string(99, 'P'); // 100 characters
    FolderList::write(1, make_text<128>(path));
    const Read<Text<128>> got = FolderList::read(1);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.entry.str(), path.substr(0, 96));
    EXPECT_EQ(got.entry.view().substr(96), std::string(32, ' '));
    int16 s;
    SWAPSYNC(folder_list, s);
    EXPECT_EQ(read_file(swap_host(3)).size(), 96u);
}

TEST_F(Swap, FileEntryRecordLayout) {
    create_all();
    FileEntry e{};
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
    ASSERT_EQ(FileList::write(2, e), 0);
    int16 s;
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
    const Read<FileEntry> got = FileList::read(2);
    EXPECT_EQ(got.status, 0);
    const FileEntry& back = got.entry;
    EXPECT_EQ(back.folder.view(), e.folder.view());
    EXPECT_EQ(back.dos_name.view(), e.dos_name.view());
    EXPECT_EQ(back.dos_date, e.dos_date);
    EXPECT_EQ(back.dos_time, e.dos_time);
    EXPECT_EQ(back.attributes, e.attributes);
    EXPECT_EQ(back.size, e.size);
    EXPECT_EQ(back.long_name.view(), e.long_name.view());
    EXPECT_EQ(std::memcmp(back.token.token, "FILE", 4), 0);
    EXPECT_EQ(back.token.manufacturer, 0x0102);
    EXPECT_TRUE(back.selected);
}

TEST_F(Swap, DirectoryEntryRecordLayout) {
    create_all();
    DirectoryList::write(1, DirectoryEntry{make_text<12>("GEOWORKS"), true});
    DirectoryList::write(2, DirectoryEntry{make_text<12>("README.TXT"), false});
    int16 s;
    SWAPSYNC(dir_entry_list, s);
    EXPECT_EQ(read_file(swap_host(4)), std::string("GEOWORKS    \x01README.TXT  ", 25) + '\0');
    EXPECT_TRUE(DirectoryList::read(1).entry.directory);
    EXPECT_EQ(DirectoryList::read(2).entry.name.str(), "README.TXT");
    EXPECT_FALSE(DirectoryList::read(2).entry.directory);
}

TEST_F(Swap, AFileThatCouldNotBeCreatedReportsWhy) {
    // A read-only swap file left in the program folder: every use reports "access denied",
    // not merely "not open".
    write_file(swap_host(1), "");
    ::chmod(swap_host(1).c_str(), 0444);
    EXPECT_EQ(io(file_list, swap::op_create, 0), status::access_denied);
    EXPECT_EQ(FileList::write(1, FileEntry{}), status::access_denied);
    EXPECT_EQ(FileList::read(1).status, status::access_denied);
    ::chmod(swap_host(1).c_str(), 0644);
    io(file_list, swap::op_delete, 0);
    EXPECT_EQ(io(file_list, swap::op_create, 0), 0);
    EXPECT_EQ(FileList::write(1, FileEntry{}), 0);
}

TEST_F(Swap, RecordsOfManyBlocksReadBackAsWrittenAndReachTheFile) {
    // 1,300 directory entries, the odd ones upwards and the even ones downwards (every write
    // of the second half lands in another block than the one before), read back in a third
    // order; the file then holds them all in record order.
    create_all();
    int16 s;
    auto name = [](int n) { return "N" + std::to_string(10000 + n) + "  "; };
    auto put = [&](int n) {
        EXPECT_EQ(DirectoryList::write(static_cast<int16>(n),
                                       DirectoryEntry{make_text<12>(name(n)), n % 2 == 1}),
                  0);
    };
    for (int n = 1; n <= 1300; n += 2) put(n);
    for (int n = 1300; n >= 2; n -= 2) put(n);
    for (int k = 0; k < 1300; ++k) {
        const int n = 1 + (k * 769) % 1300;
        const Read<DirectoryEntry> got = DirectoryList::read(static_cast<int16>(n));
        ASSERT_EQ(got.status, 0) << n;
        EXPECT_EQ(got.entry.name.str(), name(n).substr(0, 6)) << n;
        EXPECT_EQ(got.entry.directory, n % 2 == 1) << n;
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
            ASSERT_EQ(FolderList::write(static_cast<int16>(n), make_text<128>(path)), 0) << step;
            const std::size_t at = static_cast<std::size_t>(n - 1) * 96;
            if (model.size() < at + 96) model.resize(at + 96, '\0');
            model.replace(at, 96, path + std::string(96 - path.size(), ' '));
            top = std::max(top, n);
        } else {
            const int32 n = 1 + next(top);
            const Read<Text<128>> got = FolderList::read(static_cast<int16>(n));
            ASSERT_EQ(got.status, 0) << step;
            ASSERT_EQ(got.entry.view().substr(0, 96),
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
        ASSERT_EQ(io(c.kind, swap::op_create, 0), 0);
        auto write = [&](int32 n) {
            FileEntry file{};
            file.size = n;
            const int16 record = static_cast<int16>(n);
            return c.kind == file_list
                       ? FileList::write(record, file)
                       : IconList::write(record, IconId{{'I', 'C', 'O', 'N'}, record});
        };
        int16 s = 0;
        write_faults::fail_writes_after(c.room, ENOSPC);
        int32 n = 1;
        for (; n <= c.fails_at + 5; ++n) {
            s = write(n);
            if (s != 0) break;
        }
        write_faults::fail_writes_after(-1, 0);
        EXPECT_EQ(s, status::disk_full);
        EXPECT_EQ(n, c.fails_at);
        SWAPSYNC(c.kind, s);
        EXPECT_EQ(s, 0);
        EXPECT_EQ(read_file(swap_host(c.kind)).size(), static_cast<std::size_t>(c.room));
        for (int32 k = 1; k < c.fails_at; ++k) {
            const int16 record = static_cast<int16>(k);
            if (c.kind == file_list) {
                ASSERT_EQ(FileList::read(record).status, 0) << k;
                ASSERT_EQ(FileList::read(record).entry.size, k);
            } else {
                ASSERT_EQ(IconList::read(record).status, 0) << k;
                ASSERT_EQ(IconList::read(record).entry.manufacturer, k);
            }
        }
        io(c.kind, swap::op_delete, 0);
    }
}
