// The structure reader of token databases, on VM files built by the tests and on the real
// databases.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/real_tdb.h"
#include "support/vm_file.h"
#include "tokens/tdbstruct.h"

using namespace test_support;

namespace {

// Runs read_tdb_structure, tdb_item and tdb_find_live on VM files built in memory, then reads real
// databases. The tests on built files start from a TokenDb holding the same three entries, make
// layout changes through db.vm before build() turns it into bytes, and use db's offsets afterwards
// to check or damage those bytes. Damage must come back as the right error with no entries left
// over, and whatever is still accepted must keep its entries inside the file. IDs are compared as
// text such as "nAPP,-2"; exactly four characters are taken, so a token needs no terminating zero.
std::string id_text(const IconId& id) {
    return std::string(id.token, 4) + "," + std::to_string(id.manufacturer);
}

std::vector<std::string> ids(const TdbStructure& s) {
    std::vector<std::string> out;
    for (const TdbLiveEntry& e : s.entries) out.push_back(id_text(e.id));
    return out;
}

// The middle entry carries a negative manufacturer and non-zero flags, so a reader that drops the
// sign or mixes up the fields fails on it.
const std::vector<TokenEntry> three = {
    {"FLDR", 0, 0x68, 0x20, 0},
    {"nAPP", -2, 0x38, 0x24, 0x8000},
    {"WORD", 16431, 0x38, 0x28, 0},
};

TEST(TdbStruct, ReadsTheLiveIndexInOrderWithoutTheDummy) {
    TokenDb db(three);
    const Bytes f = db.build();
    TdbStructure s;
    ASSERT_EQ(read_tdb_structure(f, s), TdbStructError::none);
    EXPECT_EQ(ids(s), (std::vector<std::string>{"FLDR,0", "nAPP,-2", "WORD,16431"}));
    ASSERT_EQ(s.entries.size(), 3u);
    // Entry 0 of the built index is the dummy, so live entry i is built entry i + 1.
    EXPECT_EQ(s.entries[0].file_offset, db.entry_offset(1));
    EXPECT_EQ(s.entries[1].moniker_group, 0x38);
    EXPECT_EQ(s.entries[1].moniker_item, 0x24);
    EXPECT_EQ(s.entries[1].flags, 0x8000);
    EXPECT_EQ(s.index_offset, db.entry_offset(0));
    // The size counts the dummy as well: 4 entries of 24 bytes are 96, although only three are
    // returned.
    EXPECT_EQ(s.index_size, 4u * 24);
}

TEST(TdbStruct, EntryAcrossARecordBoundaryKeepsItsOffset) {
    TokenDb db(three);
    // The item block's data starts 16 + 2 + 2 bytes into the block: entry 2 then starts at
    // 1024 - 3, so its ID bytes cross the boundary.
    db.vm.place(db.vm.item_block(db.group), 1024 - 3 - 20 - 48);
    // The block has to be placed before this call, because the bytes are laid out here.
    const Bytes f = db.build();
    TdbStructure s;
    ASSERT_EQ(read_tdb_structure(f, s), TdbStructError::none);
    // 953 + 20 + 2 * 24 = 1021: three token bytes lie before offset 1024 and the fourth after it.
    // The offset must still be that of the first byte.
    EXPECT_EQ(s.entries[1].file_offset, 1021u);
    EXPECT_EQ(id_text(s.entries[1].id), "nAPP,-2");
}

TEST(TdbStruct, ItemsOtherThanTheIndex) {
    TokenDb db(three);
    const std::uint16_t other = db.vm.add_item(db.group, Bytes{1, 2, 3, 4, 5});
    const Bytes f = db.build();
    TdbStructure s;
    ASSERT_EQ(read_tdb_structure(f, s), TdbStructError::none);
    const auto item = tdb_item(f, s, db.group, other);
    EXPECT_EQ(Bytes(item.begin(), item.end()), (Bytes{1, 2, 3, 4, 5}));
    // An unknown item, an unknown group and the pair 0, 0 each give an empty range instead of an
    // error.
    EXPECT_TRUE(tdb_item(f, s, db.group, 0x400).empty());
    EXPECT_TRUE(tdb_item(f, s, 0x7FF0, other).empty());
    EXPECT_TRUE(tdb_item(f, s, 0, 0).empty());
    // The two lookups differ only by one in the manufacturer, so a search by token alone would
    // fail the second.
    ASSERT_NE(tdb_find_live(s, IconId{{'W', 'O', 'R', 'D'}, 16431}), nullptr);
    EXPECT_EQ(tdb_find_live(s, IconId{{'W', 'O', 'R', 'D'}, 16430}), nullptr);
}

// Damage done to a good file, and what the reader must say.
struct Damage {
    const char* what;
    // Gets the TokenDb as well as the bytes, since the place to damage depends on where the build
    // put the blocks. The lambdas capture nothing, which lets them convert to this plain function
    // pointer.
    void (*apply)(Bytes& f, TokenDb& db);
    TdbStructError expected;
};

// Every row makes one 16 or 32 bit write, so the expected error has a single cause. A block handle
// is added to vm_header() to reach the block's table entry, while block_offset() leads to the
// block's own data. The VM header position 0xFFFFFFF0 also catches a bounds check that adds in 32
// bits: 16 more bytes would wrap to 0.
const Damage damages[] = {
    {"no signature", [](Bytes& f, TokenDb&) { put16(f, 256, 0x1234); }, TdbStructError::not_vm_file},
    {"left in a write", [](Bytes& f, TokenDb&) { put16(f, 256, 0x00FB); }, TdbStructError::being_written},
    {"VM header beyond the end", [](Bytes& f, TokenDb&) { put32(f, 260, 0xFFFFFFF0u); }, TdbStructError::not_vm_file},
    {"no VM header signature", [](Bytes& f, TokenDb& db) { put16(f, db.vm.vm_header(), 0); }, TdbStructError::not_vm_file},
    {"map handle outside the table", [](Bytes& f, TokenDb& db) { put16(f, db.vm.vm_header() + 30, 0xFFF0); }, TdbStructError::bad_reference},
    {"map handle on the header fields", [](Bytes& f, TokenDb& db) { put16(f, db.vm.vm_header() + 30, 4); }, TdbStructError::bad_reference},
    {"block beyond the end", [](Bytes& f, TokenDb& db) { put32(f, db.vm.vm_header() + db.group + 8, 0x7FFFFFFF); }, TdbStructError::bad_reference},
    {"block size beyond the end", [](Bytes& f, TokenDb& db) { put16(f, db.vm.vm_header() + db.vm.item_block(db.group) + 6, 0xFFFF); }, TdbStructError::bad_reference},
    {"map group is the map block", [](Bytes& f, TokenDb& db) { put16(f, db.vm.block_offset(db.vm.map_block()) + 4, db.vm.map_block()); }, TdbStructError::loop},
    {"item block is the group", [](Bytes& f, TokenDb& db) { put16(f, db.vm.block_offset(db.group) + VmFile::group_info_at + 2, db.group); }, TdbStructError::loop},
    {"item beyond its group", [](Bytes& f, TokenDb& db) { put16(f, db.vm.block_offset(db.vm.map_block()) + 6, 0x1000); }, TdbStructError::bad_reference},
    {"chunk beyond its block", [](Bytes& f, TokenDb& db) { put16(f, db.vm.block_offset(db.group) + db.index + 2, 0x3000); }, TdbStructError::bad_reference},
    {"data offset beyond its block", [](Bytes& f, TokenDb& db) { put16(f, db.vm.block_offset(db.vm.item_block(db.group)) + 16, 0x3000); }, TdbStructError::bad_reference},
    {"chunk size beyond its block", [](Bytes& f, TokenDb& db) { put16(f, db.entry_offset(0) - 2, 0xF000); }, TdbStructError::bad_reference},
};

TEST(TdbStruct, DamagedFilesAreNotReadable) {
    for (const Damage& d : damages) {
        TokenDb db(three);
        Bytes f = db.build();
        d.apply(f, db);
        TdbStructure s;
        // A stale entry is put in first, so the check for emptiness below shows that a failed read
        // clears old results.
        s.entries.resize(1);
        EXPECT_EQ(read_tdb_structure(f, s), d.expected) << d.what;
        EXPECT_TRUE(s.entries.empty()) << d.what;
    }
}

TEST(TdbStruct, EveryTruncationAndEveryByteChangeIsSafe) {
    TokenDb db(three);
    const Bytes good = db.build();
    TdbStructure s;
    for (std::size_t n = 0; n < good.size(); ++n) {
        // The copy is exactly n bytes long, so a read past the cut is also a read past the
        // allocation.
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_NE(read_tdb_structure(cut, s), TdbStructError::none) << n << " bytes";
    }
    // Under the address sanitizer any read outside the bytes stops the test.
    for (std::size_t at = 256; at < good.size(); ++at)
        for (const std::uint8_t v : {0x00, 0x7F, 0xFF}) {
            // Starts from the good file each time, so only one byte can differ.
            Bytes f = good;
            f[at] = v;
            // Some changes leave a readable file, for example a new letter in a token or a value
            // that was already there. Those go on to the range check.
            if (read_tdb_structure(f, s) != TdbStructError::none) continue;
            // The whole 24-byte entry must fit, not just its first byte.
            for (const TdbLiveEntry& e : s.entries) ASSERT_LE(e.file_offset + 24, f.size());
        }
}

struct RealDb {
    const char* name;
    std::size_t live; // without the dummy entry
    const char* first;
    const char* last;
};

TEST(TdbStruct, RealDatabases) {
    SKIP_WITHOUT_REAL_TDB();
    for (const RealDb& r : {RealDb{"misc", 90, "DESK,0", nullptr}, RealDb{"windemo", 29, "nDSK,0", nullptr}}) {
        const Bytes f = read_real_tdb(r.name);
        TdbStructure s;
        ASSERT_EQ(read_tdb_structure(f, s), TdbStructError::none) << r.name;
        EXPECT_EQ(s.entries.size(), r.live) << r.name;
        // Has to stop the test here, because front() on an empty vector is undefined.
        ASSERT_FALSE(s.entries.empty());
        EXPECT_EQ(id_text(s.entries.front().id), r.first) << r.name;
        // Every entry is where the reader says it is.
        for (const TdbLiveEntry& e : s.entries)
            EXPECT_EQ(std::memcmp(f.data() + e.file_offset, e.id.token, 4), 0);
    }
}

} // namespace
