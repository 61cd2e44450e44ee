// Reading the token database into the icon list (TDB_OPS, TDB_READ) and the scan it stands on
// (tokens/tdbscan.h), on small token database files written by the tests.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "geos/geos_env.h"
#include "support/real_tdb.h"
#include "support/vm_file.h"
#include "support/write_faults.h"
#include "tokens/tdb.h"
#include "tokens/tdbscan.h"
#include "tokens/tdbstruct.h"
#include "ui/statline.h"

using namespace genv;

namespace {

// A token database image: zero bytes with icon entries at offsets 254 + 8k.
struct Db {
    std::string bytes;
    explicit Db(std::size_t size) : bytes(size, '\0') {}
    Db& put(std::size_t offset, std::string_view token, int manufacturer, int marker = 0x38) {
        if (offset + 7 > bytes.size()) bytes.resize(offset + 7, '\0');
        bytes.replace(offset, 4, std::string(token).append(4, '\0').substr(0, 4));
        bytes[offset + 4] = static_cast<char>(manufacturer & 0xFF);
        bytes[offset + 5] = static_cast<char>((manufacturer >> 8) & 0xFF);
        bytes[offset + 6] = static_cast<char>(marker);
        return *this;
    }
    // Entry k of the scan positions.
    Db& slot(int k, std::string_view token, int manufacturer, int marker = 0x38) {
        return put(254 + 8 * static_cast<std::size_t>(k), token, manufacturer, marker);
    }
};

// A distinct four-letter token for n.
std::string token_of(int n) {
    std::string t = "AAAA";
    for (int k = 3; k >= 0; --k, n /= 26)
        t[static_cast<std::size_t>(k)] = static_cast<char>('A' + n % 26);
    return t;
}

struct ReadTdb : Env {
    void start(const std::string& script = "") {
        setup(script);
        strs.geoworks_path = "C:\\GW";
        make_dir(t / "GW");
        make_dir(t / "GW/PRIVDATA");
        menu.current_menu = 3;
        scr.current_item[3] = 3;
        nums.selected_icon_index = 5;
        opt.icons_sorted = true;
    }
    void local(const Db& db) { write_file(t / "GW/PRIVDATA/TOKEN_DA.000", db.bytes); }
    void local(const Bytes& b) {
        write_file(t / "GW/PRIVDATA/TOKEN_DA.000", std::string(b.begin(), b.end()));
    }
    // GEOS.INI naming C:\SHARED\TOKEN_DA.000, and that file.
    void shared(const Db& db) {
        write_file(t / "GW/GEOS.INI", "[paths]\r\nsharedTokenDatabase = c:\\shared\r\n");
        make_dir(t / "SHARED");
        write_file(t / "SHARED/TOKEN_DA.000", db.bytes);
        opt.use_shared_tdb = opt.use_shared_tdb_saved = true;
    }
    int16 read() {
        int16 result = -5;
        EXPECT_TRUE(returns([&] { TDB_OPS(result); }));
        return result;
    }
};

// The icon list as "token,manufacturer" texts (NUL characters as "0").
std::vector<std::string> icons() {
    std::vector<std::string> out;
    for (int16 n = 1; n <= nums.icon_count; ++n) {
        int16 s = 0;
        const Read<IconId> got = IconList::read(n);
        s = got.status;
        EXPECT_EQ(s, 0);
        std::string t(got.entry.token, 4);
        for (char& c : t)
            if (c == '\0') c = '0';
        out.push_back(t + "," + std::to_string(got.entry.manufacturer));
    }
    return out;
}

const std::string null_icon = "0000,0";

// The script of an OK box that comes up after a scan: the scan's polls pass the wait.
std::string box_script(int row, const std::string& text) {
    return "wait 300\nexpect " + std::to_string(row) + " " + text + "\nkey Enter\n";
}

} // namespace

TEST_F(ReadTdb, EntriesByMarkerAndTokenCharactersDuplicatesOnce) {
    start("expect 19 Reading the local token database\n");
    Db db(256 * 4);
    db.put(6, "LOST", 1)     // before offset 254: never a candidate
        .put(254, "EDGE", 1) // straddles records 1 and 2
        .slot(1, "ABCD", 1)
        .slot(2, "ABCD", 1)       // the same icon again
        .slot(3, "ABCD", 2)       // the same token, another manufacturer
        .slot(4, "AB.D", 3)       // "." is no token character
        .slot(5, "WXYZ", 4, 0x39) // not a marker
        .slot(8,
              "\x81"
              "BC ",
              -5) // ü and a blank are token characters
        .slot(7, "EFGH", 7, 0x68)
        .put(300, "MISS", 1)   // between the candidate positions
        .slot(31, "ROW2", 9)   // offset 502: the last candidate inside record 2
        .slot(32, "SPAN", 10)  // offset 510: straddles records 2 and 3
        .slot(95, "LAST", 11); // offset 1014, in the last record
    db.put(254 + 8 * 20,
           "\x7F"
           "ABC",
           12)
        .put(254 + 8 * 21, "ABC\x80", 13);
    local(db);
    EXPECT_EQ(read(), 0);
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(icons(), (std::vector<std::string>{null_icon, "EDGE,1", "ABCD,1", "ABCD,2", "EFGH,7",
                                                 "\x81"
                                                 "BC ,-5",
                                                 "ROW2,9", "SPAN,10", "LAST,11"}));
    EXPECT_EQ(nums.icon_count, 9);
    EXPECT_FALSE(opt.icons_sorted);
    EXPECT_EQ(nums.selected_icon_index, -1);
    // The progress box is gone again.
    EXPECT_EQ(mtest::row_text(19).find("Reading"), std::string::npos);
}

TEST_F(ReadTdb, TheItemChoosesTheMode) {
    start();
    local(Db(1024).slot(1, "ABCD", 1));
    for (int16 item : {1, 8}) {
        scr.current_item[3] = item;
        nums.icon_count = 7;
        EXPECT_EQ(read(), 0);
        EXPECT_EQ(nums.icon_count, 7) << item;
    }
    // Item 6 is the renaming: its input box, left with Esc, changes nothing.
    start("expect 14 Rename ABCD,1     in TokenDatabase\nkey Esc\n");
    local(Db(1024).slot(1, "ABCD", 1));
    scr.current_item[3] = 6;
    strs.selected_icon = IconId{{'A', 'B', 'C', 'D'}, 1};
    nums.selected_icon_index = 2;
    nums.icon_count = 7;
    EXPECT_EQ(read(), 0);
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(nums.icon_count, 7);
    EXPECT_EQ(read_file(t / "GW/PRIVDATA/TOKEN_DA.000"), Db(1024).slot(1, "ABCD", 1).bytes);
}

TEST_F(ReadTdb, LocalThenSharedEachIconOnce) {
    start();
    local(Db(2048).slot(1, "LOCA", 1).slot(2, "BOTH", 2));
    shared(Db(2048).slot(1, "BOTH", 2).slot(2, "SHAR", 3).slot(3, "LOCA", 4));
    EXPECT_EQ(read(), 0);
    EXPECT_EQ(icons(),
              (std::vector<std::string>{null_icon, "LOCA,1", "BOTH,2", "SHAR,3", "LOCA,4"}));
    EXPECT_TRUE(opt.use_shared_tdb);
    EXPECT_EQ(strs.shared_tdb_path.str(), "C:\\SHARED\\TOKEN_DA.000");
    // Neither the locating text nor the progress box is left on the screen.
    for (int row : {18, 19, 20}) EXPECT_EQ(mtest::row_text(row), std::string(80, ' ')) << row;
}

TEST_F(ReadTdb, NoSharedDatabaseInGeosIniSwitchesTheOptionOff) {
    start();
    local(Db(1024).slot(1, "LOCA", 1));
    write_file(t / "GW/GEOS.INI", "[paths]\r\ntokenDatabase = c:\\elsewhere\r\n");
    opt.use_shared_tdb = opt.use_shared_tdb_saved = true;
    EXPECT_EQ(read(), 0);
    EXPECT_FALSE(opt.use_shared_tdb);
    EXPECT_FALSE(opt.use_shared_tdb_saved);
    EXPECT_EQ(icons(), (std::vector<std::string>{null_icon, "LOCA,1"}));
}

TEST_F(ReadTdb, AMissingFileEmptiesTheListAndAsksForThePath) {
    const struct {
        bool local_there;
        int16 language;
        const char* message;
    } cases[] = {
        {false, 1, "Reading the local token database: File not found. (Path OK?)"},
        {false, 2, "Lesen der lokalen Token Database: Datei nicht gefunden (Pfad OK?)"},
    };
    for (const auto& c : cases) {
        start(box_script(14, c.message));
        nums.language = c.language;
        if (c.local_there) {
            local(Db(1024).slot(1, "LOCA", 1));
            write_file(t / "GW/GEOS.INI", "SHAREDTOKENDATABASE=C:\\NOWHERE\r\n");
            opt.use_shared_tdb = true;
        }
        EXPECT_EQ(read(), 1) << c.message;
        EXPECT_TRUE(mtest::script_ok()) << c.message;
        EXPECT_EQ(nums.icon_count, 0);
        EXPECT_EQ(nums.selected_icon_index, -1);
        EXPECT_FALSE(opt.icons_sorted);
    }
}

TEST_F(ReadTdb, CapacityFollowsTheFileSizes) {
    EXPECT_EQ(tdb_capacity(30), 100);
    EXPECT_EQ(tdb_capacity(250), 250);
    EXPECT_EQ(tdb_capacity(40000), 32767);
    start();
    local(Db(250000));
    int32 blocks = 0, estimate = 0;
    TDB_FIND(blocks, estimate);
    EXPECT_EQ(blocks, 976);
    EXPECT_EQ(estimate, 250);
    EXPECT_EQ(strs.local_tdb_path.str(), "C:\\GW\\PRIVDATA\\TOKEN_DA.000");
    // With the shared file the sizes add up.
    shared(Db(30000));
    TDB_FIND(blocks, estimate);
    EXPECT_EQ(blocks, 976 + 117);
    EXPECT_EQ(estimate, 280);
}

TEST_F(ReadTdb, MoreIconsThanTheCapacity) {
    // 30,000 bytes: room for 100 icons, the null icon included; the 101st stops the file.
    start(box_script(22, "   101 found. Limited to   100"));
    Db db(30000);
    for (int k = 0; k < 150; ++k) db.slot(k, token_of(k), 1);
    local(db);
    EXPECT_EQ(read(), 0);
    EXPECT_TRUE(mtest::script_ok());
    const std::vector<std::string> list = icons();
    ASSERT_EQ(list.size(), 100u);
    EXPECT_EQ(list[99], token_of(98) + ",1");
}

TEST_F(ReadTdb, CancelLeavesAnEmptyList) {
    for (const char* script : {"key Esc\n", "key Ctrl+C\n", "rclick 20 40\n"}) {
        start(script);
        Db db(256 * 4000);
        for (int k = 0; k < 2000; ++k) db.slot(4 * k, token_of(k), 1);
        local(db);
        EXPECT_EQ(read(), 0) << script;
        EXPECT_EQ(nums.icon_count, 0) << script;
        EXPECT_EQ(nums.selected_icon_index, -1);
        EXPECT_EQ(mtest::row_text(19).find("Reading"), std::string::npos) << script;
    }
}

TEST_F(ReadTdb, TheShortLastRecordIsScanned) {
    start();
    // 3 records and 100 bytes (768..867): an entry whose 7 bytes are all there counts, one
    // whose marker the end of the file cuts off does not.
    Db db(256 * 3 + 100);
    db.slot(64, "FULL", 1); // offset 766, into the short record
    db.slot(75, "INSD", 2); // offset 854
    db.slot(76, "CUTT", 3); // offset 862: its marker would be byte 868
    db.bytes.resize(256 * 3 + 100);
    local(db);
    EXPECT_EQ(read(), 0);
    EXPECT_EQ(icons(), (std::vector<std::string>{null_icon, "FULL,1", "INSD,2"}));
}

TEST_F(ReadTdb, SortedAfterReadingWhenAsked) {
    start();
    local(Db(2048).slot(1, "ZZZZ", 1).slot(2, "MMMM", 2).slot(3, "BBBB", 3));
    opt.sort_icons_after_read = true;
    opt.sort_icons_by_name = true;
    EXPECT_EQ(read(), 0);
    const std::vector<std::string> list = icons();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(list.begin() + 1, list.end()),
              (std::vector<std::string>{"BBBB,3", "MMMM,2", "ZZZZ,1"}));
    EXPECT_TRUE(opt.icons_sorted);
}

TEST_F(ReadTdb, AMissingSharedDatabaseKeepsTheLocalIcons) {
    const struct {
        int16 language;
        const char* message;
    } cases[] = {
        {1, "The shared token database named in GEOS.INI does not exist:"},
        {2, "Die gemeinsame Token-Datenbank aus GEOS.INI gibt es nicht:"},
    };
    for (const auto& c : cases) {
        start("wait 300\nexpect 14 " + std::string(c.message) +
              "\nexpect 15 C:\\NOWHERE\\TOKEN_DA.000\nkey Enter\n");
        nums.language = c.language;
        local(Db(1024).slot(1, "LOCA", 1));
        write_file(t / "GW/GEOS.INI", "SHAREDTOKENDATABASE=C:\\NOWHERE\r\n");
        opt.use_shared_tdb = opt.use_shared_tdb_saved = true;
        EXPECT_EQ(read(), 0) << c.message;
        EXPECT_TRUE(mtest::script_ok()) << c.message;
        EXPECT_EQ(icons(), (std::vector<std::string>{null_icon, "LOCA,1"}));
        EXPECT_FALSE(opt.use_shared_tdb);
        EXPECT_FALSE(opt.use_shared_tdb_saved);
    }
}

TEST_F(ReadTdb, ASwapFileErrorKeepsTheIconsStored) {
    // The swap file fails at once: the first record may still hold an icon of an earlier list,
    // so nothing of it is taken.
    start(box_script(15, "TDB_OPS: Error  -300 in SWAPFILE!"));
    local(Db(1024).slot(1, "ABCD", 1).slot(2, "EFGH", 2));
    int16 s = 0;
    s = IconList::write(1, IconId{{'n', 'D', 'S', 'K'}, 0});
    SWAP_IO(icon_list, swap::op_delete, "", s);
    EXPECT_EQ(read(), 0);
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(nums.icon_count, 0);
    SWAP_IO(icon_list, swap::op_create, mtext.program_dir.trim(), s);
}

TokenEntry live(const char* token, int manufacturer) {
    return TokenEntry{token, manufacturer};
}

TEST_F(ReadTdb, ASwapFileErrorPartWayKeepsExactlyTheIconsStored) {
    // The disk fills after the null icon and one more icon (6 bytes a record): the list is
    // those two, each read back as it was stored.
    start(box_script(15, "TDB_OPS: Error  6405 in SWAPFILE!"));
    local(TokenDb({live("ABCD", 1), live("EFGH", 2), live("IJKL", 3)}).build());
    write_faults::fail_writes_after(12, ENOSPC);
    EXPECT_EQ(read(), 0);
    write_faults::fail_writes_after(-1, 0);
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(icons(), (std::vector<std::string>{null_icon, "ABCD,1"}));
}

// ---------------------------------------------------------------------------- the structure
TEST_F(ReadTdb, TheLiveEntriesInIndexOrder) {
    // A dead copy of an older index and a false pattern lie where the scan looks; an entry
    // with "." is live but never listed; a live entry straddles a record boundary.
    start();
    TokenDb db({live("ZZZZ", 3), live("AB.D", 1), live("nAPP", 0), live("FLDR", 0)});
    const std::uint16_t dead = db.vm.add_block(entry_bytes(live("OLDX", 1)));
    db.vm.place(dead, 302);
    db.vm.add_block(Bytes{'F', 'A', 'K', 'E', 3, 0, 0x68, 0});
    db.vm.place(db.vm.item_block(db.group), 1024 - 2 - 20 - 3 * 24);
    local(db.build());
    ASSERT_EQ(db.entry_offset(3), 1022u);
    EXPECT_EQ(read(), 0);
    EXPECT_EQ(icons(), (std::vector<std::string>{null_icon, "ZZZZ,3", "nAPP,0", "FLDR,0"}));
    EXPECT_FALSE(opt.icons_by_scan);
}

TEST_F(ReadTdb, LiveEntriesOfBothFilesOnce) {
    start();
    local(TokenDb({live("LOCA", 1), live("BOTH", 2)}).build());
    write_file(t / "GW/GEOS.INI", "SHAREDTOKENDATABASE=C:\\SHARED\r\n");
    make_dir(t / "SHARED");
    const Bytes sh = TokenDb({live("BOTH", 2), live("SHAR", 3)}).build();
    write_file(t / "SHARED/TOKEN_DA.000", std::string(sh.begin(), sh.end()));
    opt.use_shared_tdb = true;
    EXPECT_EQ(read(), 0);
    EXPECT_EQ(icons(), (std::vector<std::string>{null_icon, "LOCA,1", "BOTH,2", "SHAR,3"}));
}

TEST_F(ReadTdb, AFileWhoseStructureDoesNotReadIsScanned) {
    // The index's chunk points outside its block: the scan finds what looks like entries.
    start();
    TokenDb db({live("LIVE", 1)});
    db.vm.place(db.vm.item_block(db.group), 558 - 20 - 24); // the entry where the scan looks
    Bytes f = db.build();
    put16(f, db.vm.block_offset(db.vm.item_block(db.group)) + 16, 0x7000);
    local(f);
    EXPECT_EQ(read(), 0);
    EXPECT_EQ(icons(), (std::vector<std::string>{null_icon, "LIVE,1"}));
    EXPECT_TRUE(opt.icons_by_scan);
}

TEST_F(ReadTdb, TheRealDatabasesGiveTheirLiveIndex) {
    SKIP_WITHOUT_REAL_TDB();
    for (const char* name : {"misc", "windemo"}) {
        start();
        const Bytes f = read_real_tdb(name);
        local(f);
        TdbStructure s;
        ASSERT_EQ(read_tdb_structure(f, s), TdbStructError::none);
        std::vector<std::string> expected{null_icon};
        for (const TdbLiveEntry& e : s.entries)
            expected.push_back(std::string(e.id.token, 4) + "," +
                               std::to_string(e.id.manufacturer));
        EXPECT_EQ(read(), 0);
        EXPECT_EQ(icons(), expected) << name;
        EXPECT_FALSE(opt.icons_by_scan);
    }
}

TEST_F(ReadTdb, ADatabaseGeosWouldDeleteIsListedWithAMessage) {
    // Protocol 2.1: GEOS deletes such a file when it starts. The icons are listed, nothing is
    // written, and the message line says so (in the language of the program).
    for (const int language : {1, 2}) {
        start();
        nums.language = static_cast<int16>(language);
        Bytes f = sound_tdb(fixture_tokens());
        local(f);
        EXPECT_EQ(read(), 0);
        EXPECT_FALSE(kept_message());
        put16(f, 54, 1);
        local(f);
        EXPECT_EQ(read(), 0);
        EXPECT_EQ(icons(), (std::vector<std::string>{null_icon, "FLDR,0", "nAPP,5", "WORD,16431"}));
        EXPECT_TRUE(mtest::reads(scr.text_rows - 1, 2,
                                 language == 1 ? "The token database has errors: glypher check-tdb"
                                               : "Die Token-Datenbank hat Fehler: glypher check-tdb",
                                 scr.message_color));
        EXPECT_TRUE(kept_message());
        EXPECT_EQ(read_file(t / "GW/PRIVDATA/TOKEN_DA.000"), std::string(f.begin(), f.end()));
    }
}

TEST_F(ReadTdb, AReadOnlyDatabaseIsRead) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write to any file";
    start();
    local(Db(1024).slot(1, "ABCD", 1));
    ::chmod((t / "GW/PRIVDATA/TOKEN_DA.000").c_str(), 0444);
    EXPECT_EQ(read(), 0);
    EXPECT_EQ(nums.icon_count, 2);
}

TEST_F(ReadTdb, ALargeDatabaseIsQuick) {
    // 8 MB (room for 8388 icons) with 8000 distinct icons, each five times.
    start();
    Db db(8 << 20);
    for (int k = 0; k < 40000; ++k) db.slot(25 * k, token_of(k % 8000), 1);
    local(db);
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(read(), 0);
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_EQ(nums.icon_count, 8001);
    EXPECT_LT(seconds, 5.0);
}

// ---------------------------------------------------------------------------- the scan
struct Scan : Env {};

TEST_F(Scan, RecordsAndWindows) {
    Db db(256 * 2 + 10);
    db.put(254, "EDGE", 1).slot(2, "ABCD", 1).put(256 * 2 + 2, "TAIL", 2);
    write_file(t / "DB.000", db.bytes);
    static TdbScan scan{};
    // The same windows from the file and from its bytes in memory.
    const std::vector<uint8> bytes(db.bytes.begin(), db.bytes.end());
    for (const bool in_memory : {false, true}) {
        ASSERT_EQ(in_memory ? tdb_open_bytes(scan, "C:\\DB.000", bytes)
                            : TDB_OPEN(scan, "C:\\DB.000"),
                  0);
        EXPECT_EQ(scan.record, 1);
        std::vector<int32> present;
        while (TDB_NEXT(scan) == 0) {
            present.push_back(scan.present);
            IconId id{};
            if (scan.record == 2) {
                ASSERT_TRUE(TDB_TAKE(scan, 1, id));
                EXPECT_EQ(std::string(id.token, 4), "EDGE");
                ASSERT_TRUE(TDB_TAKE(scan, 17, id));
                EXPECT_EQ(std::string(id.token, 4), "ABCD");
            }
            if (scan.record == 3) {
                // The short record: positions 3..12 hold its 10 bytes, zeros behind them.
                EXPECT_EQ(std::string(reinterpret_cast<char*>(scan.window + 4), 4), "TAIL");
                EXPECT_EQ(scan.window[12], 0);
            }
        }
        TDB_CLOS(scan);
        EXPECT_EQ(present, (std::vector<int32>{256, 10})) << in_memory;
    }
    EXPECT_EQ(TDB_OPEN(scan, "C:\\NONE.000"), status::not_found);
    // An empty file has no record to scan.
    write_file(t / "EMPTY.000", "");
    ASSERT_EQ(TDB_OPEN(scan, "C:\\EMPTY.000"), 0);
    EXPECT_EQ(TDB_NEXT(scan), status::end_of_file);
    TDB_CLOS(scan);
}

TEST_F(Scan, TokenCharacters) {
    int valid = 0;
    for (int c = 0; c < 256; ++c) valid += TDB_CHAR(static_cast<uint8>(c)) ? 1 : 0;
    EXPECT_EQ(valid, 95 - 1 + 7);
    for (uint8 c : {0x81, 0x84, 0x8E, 0x94, 0x99, 0x9A, 0xE1, 0x20, 0x7E}) EXPECT_TRUE(TDB_CHAR(c));
    for (uint8 c : {0x00, 0x1F, 0x2E, 0x7F, 0x80, 0x82, 0xE0}) EXPECT_FALSE(TDB_CHAR(c));
}

TEST_F(Scan, OpenAndReadErrorMessages) {
    const struct {
        int16 language, code, result;
        const char* message;
    } cases[] = {
        {1, 6416, 1, "Reading the shared token database: File not found. (Path OK?)"},
        {1, 6413, 0, "Error  6413 Reading the shared token database: access denied"},
        {2, 6413, 0, "Fehler  6413 beim Lesen der gemeinsamen Token Database: Zugriff verweigert"},
    };
    for (const auto& c : cases) {
        // The message, and the path under it.
        setup(ok_box_script({{14, c.message}, {15, "D:\\SHARED\\TOKEN_DA.000"}}));
        nums.language = c.language;
        int16 result = 0;
        const Text<45> title = tdb_text45(67);
        ASSERT_TRUE(returns([&] { TDB_OERR(title.view(), "D:\\SHARED\\TOKEN_DA.000", c.code, result); }))
            << c.message;
        EXPECT_TRUE(mtest::script_ok()) << c.message;
        EXPECT_EQ(result, c.result) << c.message;
    }
    // A read or write error stands for 3 seconds in row 27.
    setup("expect 27 IOERR =  6406\n");
    const int32 clock = time_of_day();
    ASSERT_TRUE(returns([] { TDB_IOER(6406); }));
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_GE(time_of_day() - clock, 300);
}
