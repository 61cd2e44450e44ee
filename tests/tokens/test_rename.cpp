// Icons -> "Rename Icon in Token Database": the typed ID replaces the selected icon's ID in the
// token database files and in the icon list.
#include "tokens/rename.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/records.h"
#include "geos/geos_env.h"
#include "platform/runtime.h"

using mtest::returns;
using mtest::script_ok;
using namespace test_support;

namespace {

IconId icon(const char* token, int16 manufacturer) {
    IconId id{};
    std::memcpy(id.token, token, 4);
    id.manufacturer = manufacturer;
    return id;
}

// A token database of `size` zero bytes with entries (token, manufacturer little-endian,
// marker) at the given offsets.
struct Entry {
    std::size_t offset;
    IconId id;
    unsigned char marker = 0x38;
};
std::string database(std::size_t size, const std::vector<Entry>& entries) {
    std::string db(size, '\0');
    for (const Entry& e : entries) {
        db.replace(e.offset, 4, e.id.token, 4);
        const auto m = static_cast<uint16_t>(e.id.manufacturer);
        db[e.offset + 4] = static_cast<char>(m & 0xFF);
        db[e.offset + 5] = static_cast<char>(m >> 8);
        db[e.offset + 6] = static_cast<char>(e.marker);
    }
    return db;
}

// Field cleared, the new ID typed, Enter, Yes.
std::string type_id(const std::string& id) {
    std::string s;
    for (int k = 0; k < 10; ++k) s += "key Del\n";
    return s + "type " + id + "\nkey Enter\ntype y\n";
}

struct Rename : genv::Env {
    std::string local, shared;
    void SetUp() override {}
    void start(const std::string& script, const std::vector<IconId>& icons, int16 selected) {
        setup(script);
        mtext.yes_word.assign("YES");
        mtext.no_word.assign("NO");
        make_dir(t / "GEO");
        make_dir(t / "GEO/PRIVDATA");
        local = t / "GEO/PRIVDATA/TOKEN_DA.000";
        make_dir(t / "SHARED");
        shared = t / "SHARED/TOKEN_DA.000";
        strs.geoworks_path = "C:\\GEO";
        int16 s = 0;
        for (std::size_t k = 0; k < icons.size(); ++k) {
            strs.current_icon = icons[k];
            SWAP_IO(icon_list, swap::op_write, static_cast<int16>(k + 1), s);
        }
        nums.icon_count = static_cast<int16>(icons.size());
        nums.selected_icon_index = selected;
        if (selected >= 1) strs.selected_icon = icons[static_cast<std::size_t>(selected - 1)];
    }
    void use_shared() {
        opt.use_shared_tdb = opt.use_shared_tdb_saved = true;
        write_file(t / "GEO/GEOS.INI", "[paths]\r\nsharedTokenDatabase = C:\\SHARED\r\n");
    }
    int16 run() {
        int16 result = -5;
        if (!returns([&] { TDB_RENAME(result); })) return -100;
        return result;
    }
    std::vector<std::string> list() {
        std::vector<std::string> out;
        int16 s = 0;
        for (int16 k = 1; k <= nums.icon_count; ++k) {
            SWAP_IO(icon_list, swap::op_read, k, s);
            out.push_back(std::string(strs.current_icon.token, 4) + "," +
                          std::to_string(strs.current_icon.manufacturer));
        }
        return out;
    }
};

const IconId null_icon{};
const IconId abcd1 = icon("ABCD", 1), wxyz2 = icon("WXYZ", 2), other = icon("QQQQ", 9);

} // namespace

TEST_F(Rename, TheEntryOfTheSelectedIconChangesWithOneBell) {
    // The prompt names the selected icon; the entry in record 2 is rewritten, the entry of
    // another icon is not, and the list entry of the selected icon takes the new ID.
    start("expect 14 Rename ABCD,1     in TokenDatabase\n" + type_id("WXYZ,2"),
          {null_icon, other, abcd1}, 3);
    const std::string before = database(1024, {{270, abcd1}, {278, other}});
    write_file(local, before);
    const int bells = plat::rt::bell_count();
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(script_ok());
    EXPECT_EQ(read_file(local), database(1024, {{270, wxyz2}, {278, other}}));
    EXPECT_EQ(plat::rt::bell_count() - bells, 1);
    EXPECT_EQ(list(), (std::vector<std::string>{std::string(4, '\0') + ",0", "QQQQ,9", "WXYZ,2"}));
    EXPECT_EQ(std::string(strs.selected_icon.token, 4), "WXYZ");
    EXPECT_EQ(strs.selected_icon.manufacturer, 2);
    EXPECT_EQ(nums.selected_icon_index, 3);
}

TEST_F(Rename, LaterEntriesKeepTheOldIdAndTheNewIdIsWrittenBackUnchanged) {
    // After the first rewrite the scan looks for the new ID: the second (ABCD,1) stays, the
    // entry that already is (WXYZ,2) is written back as it was, with a second bell. The
    // marker 68h counts as well; 39h does not.
    start(type_id("WXYZ,2"), {null_icon, abcd1}, 2);
    write_file(
        local,
        database(1024, {{262, abcd1, 0x39}, {270, abcd1, 0x68}, {598, abcd1}, {758, wxyz2}}));
    const int bells = plat::rt::bell_count();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(read_file(local),
              database(1024, {{262, abcd1, 0x39}, {270, wxyz2, 0x68}, {598, abcd1}, {758, wxyz2}}));
    EXPECT_EQ(plat::rt::bell_count() - bells, 2);
}

TEST_F(Rename, AnEntryAcrossARecordBoundaryIsNeverRewritten) {
    // The entry at 510 has its token in record 2 and its marker in record 3; the one at 254
    // lies across records 1 and 2. Nothing changes, no bell, no message.
    start(type_id("WXYZ,2"), {null_icon, abcd1}, 2);
    const std::string before = database(1024, {{254, abcd1}, {510, abcd1}});
    write_file(local, before);
    const int bells = plat::rt::bell_count();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(read_file(local), before);
    EXPECT_EQ(plat::rt::bell_count(), bells);
    EXPECT_EQ(list()[1], "ABCD,1");
}

TEST_F(Rename, AShortLastRecordIsRewrittenWithoutGrowingTheFile) {
    // 612 bytes: record 3 has 100 of them; the entry at 518 lies in them.
    start(type_id("WXYZ,2"), {null_icon, abcd1}, 2);
    write_file(local, database(612, {{518, abcd1}}));
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(read_file(local), database(612, {{518, wxyz2}}));
}

TEST_F(Rename, OnlyTheFirstOccurrenceIsRenamedWhenBothDatabasesHoldIt) {
    start(type_id("WXYZ,2"), {null_icon, abcd1}, 2);
    use_shared();
    write_file(local, database(768, {{302, abcd1}}));
    write_file(shared, database(768, {{302, abcd1}}));
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(read_file(local), database(768, {{302, wxyz2}}));
    EXPECT_EQ(read_file(shared), database(768, {{302, abcd1}}));
}

TEST_F(Rename, TheSharedDatabaseIsSearchedWhenTheLocalOneLacksTheIcon) {
    start(type_id("WXYZ,2"), {null_icon, abcd1}, 2);
    use_shared();
    write_file(local, database(768, {{302, other}}));
    write_file(shared, database(768, {{302, abcd1}}));
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(read_file(local), database(768, {{302, other}}));
    EXPECT_EQ(read_file(shared), database(768, {{302, wxyz2}}));
    EXPECT_EQ(list()[1], "WXYZ,2");
}

TEST_F(Rename, AMissingDatabaseGivesResultOne) {
    start(type_id("WXYZ,2") +
              "expect 14 Renaming in the local token database: File not found. (Path OK?)\n"
              "key Enter\n",
          {null_icon, abcd1}, 2);
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(script_ok());
    EXPECT_FALSE(std::filesystem::exists(local));
    EXPECT_EQ(list()[1], "ABCD,1");
}

TEST_F(Rename, AnAbandonedInputChangesNothing) {
    start("key Esc\n", {null_icon, abcd1}, 2);
    const std::string before = database(768, {{302, abcd1}});
    write_file(local, before);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(read_file(local), before);
    EXPECT_EQ(list()[1], "ABCD,1");
}

TEST_F(Rename, AStaleIndexDoesNotOverwriteAnotherIcon) {
    // The list was sorted after the icon was chosen: record 2 now holds another icon. The
    // entry that holds the old ID is the one renamed, and the index follows it.
    start(type_id("WXYZ,2"), {null_icon, other, abcd1}, 2);
    strs.selected_icon = abcd1;
    write_file(local, database(768, {{302, abcd1}}));
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(list(), (std::vector<std::string>{std::string(4, '\0') + ",0", "QQQQ,9", "WXYZ,2"}));
    EXPECT_EQ(nums.selected_icon_index, 3);
}

TEST_F(Rename, TheGermanPrompt) {
    start("expect 14 ABCD,1     in TokenDatabase umbenennen\nkey Esc\n", {null_icon, abcd1}, 2);
    nums.language = 2;
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(script_ok());
}

TEST_F(Rename, TheNullIconIsNoEntryOfTheDatabase) {
    // Zero bytes before a marker-like byte look like the null icon; they are not renamed.
    start(type_id("WXYZ,2"), {null_icon, abcd1}, 1);
    const std::string before = database(768, {{302, null_icon}, {310, icon("AB.D", 1)}});
    write_file(local, before);
    const int bells = plat::rt::bell_count();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(read_file(local), before);
    EXPECT_EQ(plat::rt::bell_count(), bells);
    EXPECT_EQ(list()[0], std::string(4, '\0') + ",0");
}
