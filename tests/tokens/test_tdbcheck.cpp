// The check of token databases: the real databases, a sound fixture, and the fixture damaged
// one field at a time, each damage found at its place with its severity.
#include <gtest/gtest.h>

#include <string>

#include "support/real_tdb.h"
#include "support/vm_file.h"
#include "tokens/tdbcheck.h"

using namespace test_support;

namespace {

std::string findings_text(const TdbCheck& c) {
    std::string s;
    for (const TdbFinding& f : c.findings)
        s += std::string(tdb_severity_name(f.severity)) + ": " + f.place + ": " + f.text + "\n";
    return s;
}

// The fixture's blocks: 0x20 the VM header, 0x2C the token map, 0x38 the database map, 0x44 the
// ungroup group, 0x50/0x5C the index's group and item block, 0x68/0x74 the moniker lists',
// 0x80/0x8C the 48 x 30 monochrome monikers', 0x98/0xA4 the 15 x 15 colour ones'.
constexpr unsigned token_map = 0x2C, db_map = 0x38, index_group = 0x50, index_block = 0x5C,
                   list_group = 0x68, list_block = 0x74, mono_group = 0x80, mono_block = 0x8C;
// In every item block the first chunk's data is at 86, its size word at 84.
constexpr unsigned first_data = 86;

TEST(TdbCheck, RealDatabasesAreSound) {
    SKIP_WITHOUT_REAL_TDB();
    struct Real {
        const char* name;
        TdbCheckCounts counts;
        int warnings;
    };
    // The figures of a walk of every structure by hand: blocks in use, free ranges, unassigned
    // handles; groups, item blocks, items; tokens, monikers and text monikers among them.
    const Real reals[] = {
        {"misc", {54, 10, 66, 18, 33, 563, 90, 472, 77, 1, false}, 1},
        {"windemo", {45, 0, 178, 25, 17, 117, 29, 87, 0, 0, false}, 0},
    };
    for (const Real& r : reals) {
        const Bytes f = read_real_tdb(r.name);
        const TdbCheck c = check_tdb(f);
        EXPECT_TRUE(c.sound()) << r.name << "\n" << findings_text(c);
        EXPECT_EQ(c.warnings(), r.warnings) << r.name << "\n" << findings_text(c);
        const TdbCheckCounts& n = c.counts;
        EXPECT_EQ(n.used_blocks, r.counts.used_blocks) << r.name;
        EXPECT_EQ(n.free_ranges, r.counts.free_ranges) << r.name;
        EXPECT_EQ(n.unassigned, r.counts.unassigned) << r.name;
        EXPECT_EQ(n.groups, r.counts.groups) << r.name;
        EXPECT_EQ(n.item_blocks, r.counts.item_blocks) << r.name;
        EXPECT_EQ(n.items, r.counts.items) << r.name;
        EXPECT_EQ(n.tokens, r.counts.tokens) << r.name;
        EXPECT_EQ(n.monikers, r.counts.monikers) << r.name;
        EXPECT_EQ(n.text_monikers, r.counts.text_monikers) << r.name;
        EXPECT_EQ(n.drawings, r.counts.drawings) << r.name;
        EXPECT_TRUE(check_tdb(f, TdbCheckDepth::open_path).findings.empty()) << r.name;
    }
    // The one warning of misc: an item block written without the heap's VM flag, which GEOS
    // sets again when it reads the block.
    const TdbCheck misc = check_tdb(read_real_tdb("misc"));
    ASSERT_EQ(misc.findings.size(), 1u);
    EXPECT_EQ(misc.findings[0].place, "block 0x05D8 (item block)");
}

TEST(TdbCheck, FixturesAreSound) {
    const Bytes plain = sound_tdb(fixture_tokens());
    const TdbCheck c = check_tdb(plain);
    EXPECT_TRUE(c.findings.empty()) << findings_text(c);
    EXPECT_EQ(c.counts.tokens, 3);
    EXPECT_EQ(c.counts.monikers, 5);
    EXPECT_EQ(c.counts.items, 9);

    FixtureOptions o;
    o.free_range = true;
    o.spare = 0;
    const TdbCheck with_free = check_tdb(sound_tdb(fixture_tokens(), o));
    EXPECT_TRUE(with_free.findings.empty()) << findings_text(with_free);
    EXPECT_EQ(with_free.counts.free_ranges, 1);

    // A double-byte database is sound; that it needs such a GEOS is said as a warning.
    o = {};
    o.double_byte = true;
    const TdbCheck dbcs = check_tdb(sound_tdb(fixture_tokens(), o));
    EXPECT_TRUE(dbcs.sound()) << findings_text(dbcs);
    EXPECT_EQ(dbcs.warnings(), 1);
    EXPECT_TRUE(dbcs.counts.double_byte);
}

struct Damage {
    const char* what;
    void (*apply)(Bytes& f);
    TdbSeverity severity;
    const char* place; // a part of the place the finding names
};

std::uint32_t vmh(const Bytes& f) { return vm_header_at(f); }
std::uint32_t at(const Bytes& f, unsigned h) { return block_at(f, h); }

const Damage damages[] = {
    // What GEOS checks when it opens the file.
    {"GEOS signature", [](Bytes& f) { f[1] = 'X'; }, TdbSeverity::fatal, "GEOS header"},
    {"file type", [](Bytes& f) { put16(f, 40, 3); }, TdbSeverity::fatal, "GEOS header"},
    {"template flag", [](Bytes& f) { put16(f, 42, 0x8000); }, TdbSeverity::fatal, "GEOS header"},
    {"protocol 2.1", [](Bytes& f) { put16(f, 54, 1); }, TdbSeverity::fatal, "GEOS header"},
    {"long name", [](Bytes& f) { f[4] = 't'; }, TdbSeverity::fatal, "GEOS header"},
    {"left in an update", [](Bytes& f) { put16(f, 256, 0x00FB); }, TdbSeverity::fatal, "VM file header"},
    {"VM header size 0", [](Bytes& f) { put16(f, 258, 0); }, TdbSeverity::fatal, "VM file header"},
    {"VM header past the end", [](Bytes& f) { put32(f, 260, static_cast<std::uint32_t>(f.size())); }, TdbSeverity::fatal, "VM file header"},
    {"header entry", [](Bytes& f) { put32(f, vmh(f) + 0x20 + 8, 48); }, TdbSeverity::fatal, "block 0x0020"},
    {"used size 0", [](Bytes& f) { put32(f, vmh(f) + 24, 0); }, TdbSeverity::fatal, "VM header"},
    {"database map size", [](Bytes& f) { put16(f, vmh(f) + db_map + 6, 32); }, TdbSeverity::fatal, "block 0x0038"},
    {"database map handle", [](Bytes& f) { put16(f, at(f, db_map), 0x44); }, TdbSeverity::fatal, "block 0x0038"},
    {"group of 8 bytes", [](Bytes& f) { put16(f, vmh(f) + 0x44 + 6, 8); }, TdbSeverity::fatal, "block 0x0044"},
    // The VM layer.
    {"used size", [](Bytes& f) { put32(f, vmh(f) + 24, get16(f, vmh(f) + 24) - 16); }, TdbSeverity::error, "VM header"},
    {"count of blocks", [](Bytes& f) { put16(f, vmh(f) + 14, get16(f, vmh(f) + 14) + 1); }, TdbSeverity::error, "VM header"},
    {"count of unassigned", [](Bytes& f) { put16(f, vmh(f) + 12, 2); }, TdbSeverity::error, "VM header"},
    {"unassigned loop", [](Bytes& f) { const unsigned head = get16(f, vmh(f) + 6); put16(f, vmh(f) + get16(f, vmh(f) + head), head); }, TdbSeverity::error, "VM header"},
    {"unassigned with bytes", [](Bytes& f) { f[vmh(f) + get16(f, vmh(f) + 6) + 9] = 1; }, TdbSeverity::error, "block"},
    {"block position", [](Bytes& f) { put32(f, vmh(f) + mono_group + 8, get16(f, vmh(f) + mono_group + 8) + 16); }, TdbSeverity::error, "block"},
    {"heap flag of an item block", [](Bytes& f) { f[vmh(f) + index_block + 3] = 0; }, TdbSeverity::error, "block 0x005C"},
    {"block type", [](Bytes& f) { f[vmh(f) + token_map + 2] = 0xFB; }, TdbSeverity::error, "block 0x002C"},
    {"end of the table", [](Bytes& f) { put16(f, vmh(f) + 8, get16(f, vmh(f) + 8) + 2); }, TdbSeverity::error, "VM header"},
    // The database layer.
    {"reference count", [](Bytes& f) { put16(f, at(f, mono_group) + 276, 4); }, TdbSeverity::error, "group 0x0080, block info 0x0110"},
    {"group's own handle", [](Bytes& f) { put16(f, at(f, mono_group), 0x98); }, TdbSeverity::error, "group 0x0080"},
    {"group's bytes in use", [](Bytes& f) { put16(f, at(f, mono_group) + 12, 300); }, TdbSeverity::error, "group 0x0080"},
    {"free item list loop", [](Bytes& f) { put16(f, at(f, mono_group) + 16 + 4 * 63, 16 + 4 * 3); }, TdbSeverity::error, "group 0x0080"},
    {"lost item", [](Bytes& f) { put16(f, at(f, mono_group) + 8, 16 + 4 * 4); }, TdbSeverity::error, "group 0x0080, item 0x001C"},
    {"free chunk count", [](Bytes& f) { put16(f, at(f, mono_block) + 14, 4); }, TdbSeverity::error, "block 0x008C"},
    {"chunk size word", [](Bytes& f) { put16(f, at(f, mono_block) + first_data - 2, 300); }, TdbSeverity::error, "block 0x008C"},
    {"chunk handle", [](Bytes& f) { put16(f, at(f, mono_group) + 18, 22); }, TdbSeverity::error, "block 0x008C, chunk handle 20"},
    {"heap's block info", [](Bytes& f) { put16(f, at(f, mono_block) + 18, 0x116); }, TdbSeverity::error, "block 0x008C"},
    {"heap's size", [](Bytes& f) { put16(f, at(f, mono_block) + 8, get16(f, at(f, mono_block) + 8) + 16); }, TdbSeverity::error, "block 0x008C"},
    // The token layer.
    {"token map's first type", [](Bytes& f) { put16(f, at(f, token_map) + 4, 0x13C2); }, TdbSeverity::error, "token map"},
    {"token map's size", [](Bytes& f) { put16(f, at(f, token_map), 80); }, TdbSeverity::error, "token map"},
    {"index size", [](Bytes& f) { put16(f, at(f, index_block) + first_data - 2, 24 * 4 + 2 - 4); }, TdbSeverity::error, "token index"},
    {"duplicate ID", [](Bytes& f) { std::copy_n(f.begin() + at(f, index_block) + first_data + 24, 6, f.begin() + at(f, index_block) + first_data + 48); }, TdbSeverity::error, "token FLDR,0 (entry 2)"},
    {"list outside the lists' group", [](Bytes& f) { put16(f, at(f, index_block) + first_data + 24 + 6, mono_group); }, TdbSeverity::error, "token FLDR,0 (entry 1)"},
    {"moniker named twice", [](Bytes& f) { put16(f, at(f, list_block) + first_data + 4, 20); }, TdbSeverity::error, "group 0x0080, item 0x0014"},
    {"moniker in another group", [](Bytes& f) { put16(f, at(f, list_block) + first_data + 2, 0x98); }, TdbSeverity::error, "token FLDR,0 (entry 1), moniker 1 (type 0x13C1)"},
    {"list word without its bit", [](Bytes& f) { put16(f, at(f, list_block) + first_data, 0x1341); }, TdbSeverity::error, "token FLDR,0 (entry 1), moniker 1"},
    {"end of the drawing", [](Bytes& f) { f[at(f, mono_block) + first_data + 8 + 186] = 0x51; }, TdbSeverity::error, "token FLDR,0 (entry 1), moniker 1"},
    {"bitmap size", [](Bytes& f) { put16(f, at(f, mono_block) + first_data + 6, 185); }, TdbSeverity::error, "token FLDR,0 (entry 1), moniker 1"},
    {"bitmap rows", [](Bytes& f) { put16(f, at(f, mono_block) + first_data + 8 + 2, 31); }, TdbSeverity::error, "token FLDR,0 (entry 1), moniker 1"},
    // Tolerated states.
    {"bytes after the last block", [](Bytes& f) { f.insert(f.end(), 16, 0); }, TdbSeverity::warning, "file"},
    {"moniker type", [](Bytes& f) { f[at(f, mono_block) + first_data] = 0x48; }, TdbSeverity::warning, "token FLDR,0 (entry 1), moniker 1"},
    {"cached size", [](Bytes& f) { put16(f, at(f, mono_block) + first_data + 1, 47); }, TdbSeverity::warning, "token FLDR,0 (entry 1), moniker 1"},
    {"heap's VM flag", [](Bytes& f) { put16(f, at(f, mono_block) + 4, 0); }, TdbSeverity::warning, "block 0x008C"},
    {"relocation flag", [](Bytes& f) { put16(f, at(f, index_block) + first_data + 24 + 10, 0x8000); }, TdbSeverity::warning, "token FLDR,0 (entry 1)"},
};

TEST(TdbCheck, EveryDamageIsFoundAtItsPlace) {
    for (const Damage& d : damages) {
        Bytes f = sound_tdb(fixture_tokens());
        d.apply(f);
        const TdbCheck c = check_tdb(f);
        bool found = false;
        for (const TdbFinding& x : c.findings)
            if (x.severity == d.severity && x.place.find(d.place) != std::string::npos) found = true;
        EXPECT_TRUE(found) << d.what << "\n" << findings_text(c);
        if (d.severity == TdbSeverity::warning) {
            EXPECT_TRUE(c.sound()) << d.what << "\n" << findings_text(c);
        }
        // The open path finds exactly the fatal ones.
        EXPECT_EQ(check_tdb(f, TdbCheckDepth::open_path).fatal(), d.severity == TdbSeverity::fatal)
            << d.what;
    }
}

TEST(TdbCheck, PackedRowsEndWhereTheRowsEnd) {
    // 24 x 2 monochrome, 3 bytes a row: a run of 3 and 3 literal bytes are right; a run of 5
    // crosses the end of the first row.
    auto with_rows = [](const Bytes& rows) {
        return sound_tdb({{"PACK", 1, {{0x13C1, bitmap_moniker(0x41, 24, 2, 0, rows, 1)}}}});
    };
    const TdbCheck good = check_tdb(with_rows({0xFE, 0xAA, 0x02, 1, 2, 3}));
    EXPECT_TRUE(good.sound()) << findings_text(good);
    const TdbCheck across = check_tdb(with_rows({0xFC, 0xAA}));
    EXPECT_NE(findings_text(across).find("crosses the end of row 1"), std::string::npos)
        << findings_text(across);
    const TdbCheck short_rows = check_tdb(with_rows({0xFE, 0xAA}));
    EXPECT_NE(findings_text(short_rows).find("end in row 2"), std::string::npos)
        << findings_text(short_rows);
    const TdbCheck extra = check_tdb(with_rows({0xFE, 0xAA, 0xFE, 0xAA, 0x00}));
    EXPECT_NE(findings_text(extra).find("after the packed rows"), std::string::npos)
        << findings_text(extra);
}

TEST(TdbCheck, EveryTruncationAndEveryByteChangeIsSafe) {
    const Bytes good = sound_tdb(fixture_tokens());
    for (std::size_t n = 0; n < good.size(); n += 7) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(check_tdb(cut).sound()) << n << " bytes";
    }
    // Under the address sanitizer any read outside the bytes stops the test (fuzz_tdbstruct
    // goes on from here with any bytes).
    for (std::size_t at = 0; at < good.size(); ++at)
        for (const std::uint8_t v : {0x00, 0xFF}) {
            Bytes f = good;
            f[at] = v;
            (void)check_tdb(f);
        }
}

} // namespace
