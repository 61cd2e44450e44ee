// Adding and removing icons: the change in memory on fixtures and on the real databases, and the
// change of a file with its backup, its refusals and a full disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files_internal.h"
#include "support/real_tdb.h"
#include "support/temp_drive.h"
#include "support/vm_file.h"
#include "support/write_faults.h"
#include "tokens/iconimport.h"
#include "tokens/monikers.h"
#include "tokens/pictures.h"
#include "tokens/tdbcheck.h"
#include "tokens/tdbfile.h"
#include "tokens/tdbstruct.h"
#include "tokens/tdbwrite.h"

using namespace test_support;

namespace {

// Drives the token database writer with generated pictures and judges each result by reading it
// back. Pictures become monikers, the monikers go into a database held as bytes, and the new bytes
// must pass both a comparison with the old ones and a structure check. The in-memory tests feed
// one step's output into the next, so an early mistake surfaces in later steps. The file tests put
// such bytes in a temporary directory mapped as drive C:, call the writer by DOS path and look at
// the host file directly. The write limit and the check hook are global, so the tests that set
// them also clear them.
IconId make_id(const char* token, int manufacturer) {
    IconId id{};
    // Copies exactly four characters and no terminator, so the token must have at least four.
    std::memcpy(id.token, token, 4);
    id.manufacturer = static_cast<int16>(manufacturer);
    return id;
}

// A 48 x 30 picture in the 16 colours with a transparent corner, different for each seed.
plat::png::Image picture(int seed, int width = 48, int height = 30) {
    plat::png::Image img;
    img.width = width;
    img.height = height;
    // Every pixel starts as transparent black; the loop below only fills in the opaque ones.
    img.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            // Leaves the 15 pixels nearest the top left untouched (5 + 4 + 3 + 2 + 1), so
            // transparency gets tested too.
            if (x + y < 5) continue;
            // Patches 3 pixels wide and 2 high, whose colour index moves on by one per seed: x =
            // 7, y = 4, seed 1 gives 2 + 2 + 1 = 5. The seed must not be negative, or the index
            // could become negative before the cast.
            const auto& c = geos_colors[static_cast<std::size_t>((x / 3 + y / 2 + seed) % 16)];
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = 255;
        }
    return img;
}

// Converts one picture under a dummy file name with default options, keeping the order the
// importer gives. Callers index the result and rely on at least two monikers.
std::vector<tdb_write::NewMoniker> monikers_of(const plat::png::Image& img) {
    std::vector<tdb_write::NewMoniker> out;
    for (const icon_import::Moniker& m : icon_import::make_monikers({{"test.png", img}}, {}))
        out.push_back({m.type, m.bytes});
    return out;
}

// One line per finding, for failure messages; empty when there is none.
std::string findings_text(const TdbCheck& c) {
    std::string s;
    for (const TdbFinding& f : c.findings) s += f.place + ": " + f.text + "\n";
    return s;
}

// Lists the live entries as "token,manufacturer" in their stored order, which the tests compare as
// well as the contents. An unreadable database gives an empty list, so it cannot match an expected
// list that has entries.
std::vector<std::string> ids(const Bytes& f) {
    TdbStructure s;
    std::vector<std::string> out;
    if (read_tdb_structure(f, s) != TdbStructError::none) return out;
    for (const TdbLiveEntry& e : s.entries)
        out.push_back(std::string(e.id.token, 4) + "," + std::to_string(e.id.manufacturer));
    return out;
}

// Defines, checks and verifies; the new bytes.
Bytes defined(const Bytes& before, const IconId& id, const std::vector<tdb_write::NewMoniker>& m) {
    Bytes after;
    std::string why;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. After a failure the caller still gets whatever is in the output.
    EXPECT_TRUE(tdb_write::define_token(before, id, m, after, why)) << why;
    // Passing the monikers asks for a check of a definition; the removals in the tests pass
    // nullptr here instead.
    EXPECT_TRUE(tdb_file::verify_change(before, after, id, &m, why)) << why;
    return after;
}

TEST(TdbWrite, AddReplaceRemoveOnTheFixtures) {
    FixtureOptions with_free;
    with_free.free_range = true;
    with_free.spare = 0;
    // The same add, redefine and remove chain runs on the default layout and on one with a free
    // range and no spare.
    for (const FixtureOptions& o : {FixtureOptions{}, with_free}) {
        const Bytes before = sound_tdb(fixture_tokens(), o);
        const IconId id = make_id("MINE", 42);
        const auto m = monikers_of(picture(1));
        const Bytes added = defined(before, id, m);
        const TdbCheck c = check_tdb(added);
        // No finding of any kind is allowed here, warnings included, since the fixture is sound
        // from the start.
        EXPECT_TRUE(c.findings.empty()) << findings_text(c);
        // Compacted: no free space, at least 3 unassigned handles.
        EXPECT_EQ(c.counts.free_ranges, 0);
        EXPECT_GE(c.counts.unassigned, 3);
        EXPECT_EQ(ids(added), (std::vector<std::string>{"FLDR,0", "nAPP,5", "WORD,16431", "MINE,42"}));
        // The GEOS header byte for byte.
        EXPECT_TRUE(std::equal(before.begin(), before.begin() + 256, added.begin()));

        // Redefined with two pictures: the entry moves to the end, as GEOS moves it.
        const IconId fldr = make_id("FLDR", 0);
        // A shorter set than the entry was added with elsewhere, taken from the front of the list;
        // it needs at least two monikers.
        const std::vector<tdb_write::NewMoniker> two(m.begin(), m.begin() + 2);
        const Bytes again = defined(added, fldr, two);
        EXPECT_TRUE(check_tdb(again).findings.empty()) << findings_text(check_tdb(again));
        EXPECT_EQ(ids(again), (std::vector<std::string>{"nAPP,5", "WORD,16431", "MINE,42", "FLDR,0"}));

        Bytes removed;
        std::string why;
        // Fatal on failure, since the checks after it read the removed bytes.
        ASSERT_TRUE(tdb_write::remove_token(again, id, removed, why)) << why;
        EXPECT_TRUE(tdb_file::verify_change(again, removed, id, nullptr, why)) << why;
        EXPECT_TRUE(check_tdb(removed).findings.empty()) << findings_text(check_tdb(removed));
        Bytes none;
        // The id is gone by now, so a second removal has to report failure rather than succeed
        // without effect.
        EXPECT_FALSE(tdb_write::remove_token(removed, id, none, why));
    }
}

TEST(TdbWrite, ManyIconsGrowEveryStructure) {
    // 70 icons: new runs of item structures, more chunk handles, new item blocks once one nears
    // 8192 bytes, a larger token map for the new types, a larger block table.
    Bytes f = sound_tdb(fixture_tokens());
    // All the icons share one token and differ only in the manufacturer number, so both parts of
    // the id must count in lookups. Each round builds on the file of the round before.
    for (int k = 0; k < 70; ++k) {
        const IconId id = make_id("ICN0", k);
        f = defined(f, id, monikers_of(picture(k)));
        const TdbCheck c = check_tdb(f);
        ASSERT_TRUE(c.findings.empty()) << k << "\n" << findings_text(c);
    }
    const TdbCheck c = check_tdb(f);
    // The 3 fixture entries plus the 70 added.
    EXPECT_EQ(c.counts.tokens, 73);
    EXPECT_GT(c.counts.item_blocks, 8);
    // And all of them away again, every other one first.
    for (int pass = 0; pass < 2; ++pass)
        for (int k = pass; k < 70; k += 2) {
            Bytes out;
            std::string why;
            const IconId id = make_id("ICN0", k);
            ASSERT_TRUE(tdb_write::remove_token(f, id, out, why)) << why;
            ASSERT_TRUE(tdb_file::verify_change(f, out, id, nullptr, why)) << k << ": " << why;
            // Moved on only after the verification, which needs the old and the new bytes side by
            // side.
            f = out;
        }
    EXPECT_EQ(ids(f), (std::vector<std::string>{"FLDR,0", "nAPP,5", "WORD,16431"}));
    EXPECT_TRUE(check_tdb(f).findings.empty()) << findings_text(check_tdb(f));
}

TEST(TdbWrite, RealDatabasesTakeAnIconAndGiveItBack) {
    SKIP_WITHOUT_REAL_TDB();
    for (const char* name : {"misc", "windemo"}) {
        const Bytes before = read_real_tdb(name);
        // A real database may carry warnings of its own, so the count is compared before and after
        // instead of being required to be zero.
        const int warnings = check_tdb(before).warnings();
        const IconId id = make_id("GLYP", 1234);
        const plat::png::Image large = picture(3), tool = picture(5, 15, 15);
        std::vector<tdb_write::NewMoniker> m;
        for (const auto& x : icon_import::make_monikers({{"large.png", large}, {"tool.png", tool}}, {}))
            m.push_back({x.type, x.bytes});
        const Bytes after = defined(before, id, m);
        const TdbCheck c = check_tdb(after);
        EXPECT_TRUE(c.sound()) << name << "\n" << findings_text(c);
        EXPECT_EQ(c.warnings(), warnings) << name << "\n" << findings_text(c);
        // The expected order is the old entries untouched with the new one last, which holds only
        // if the id was not in the database before.
        std::vector<std::string> want = ids(before);
        want.push_back("GLYP,1234");
        EXPECT_EQ(ids(after), want) << name;
        // The pictures read back exactly.
        TdbStructure s;
        ASSERT_EQ(read_tdb_structure(after, s), TdbStructError::none);
        // The new entry is the last one, as the id comparison above has established.
        const std::vector<Picture> pictures = entry_pictures(after, s, s.entries.back());
        ASSERT_EQ(pictures.size(), 4u) << name;
        // The large picture must come first and the tool-sized one fourth, so this checks the
        // order of the stored pictures as well as their pixels.
        for (const auto& [p, src] : {std::pair{pictures[0], large}, std::pair{pictures[3], tool}}) {
            ASSERT_EQ(p.width, src.width);
            ASSERT_EQ(p.height, src.height);
            for (std::size_t k = 0; k < p.rgba.size(); k += 4) {
                // Alpha is compared only as opaque or transparent, with 128 as the dividing value.
                ASSERT_EQ(p.rgba[k + 3] >= 128, src.rgba[k + 3] >= 128) << name << " " << k;
                // The colour under a transparent pixel carries no meaning and is not compared.
                if (src.rgba[k + 3] >= 128) {
                    ASSERT_TRUE(std::equal(&p.rgba[k], &p.rgba[k] + 3, &src.rgba[k])) << name << " " << k;
                }
            }
        }
        // Redefined and removed, each file sound.
        const Bytes again = defined(after, id, {m[0]});
        EXPECT_TRUE(check_tdb(again).sound()) << name;
        Bytes removed;
        std::string why;
        ASSERT_TRUE(tdb_write::remove_token(again, id, removed, why)) << why;
        EXPECT_TRUE(tdb_file::verify_change(again, removed, id, nullptr, why)) << why;
        EXPECT_EQ(ids(removed), ids(before));
        EXPECT_LE(removed.size(), before.size()) << name; // compacted
    }
}

// The file-level change: a database on drive C:.
struct DriveDb {
    // Declared before the path because members are initialised in this order and the path is built
    // from the directory.
    TempDir dir;
    std::string host;
    DriveDb(const Bytes& bytes) : host(dir / "TOKEN_DA.000") {
        write_file(host, std::string(bytes.begin(), bytes.end()));
        map_drives(dir.path);
    }
    // Reads the host file afresh on each call, past the DOS drive, so it shows what is really on
    // disk.
    Bytes now() const {
        const std::string s = read_file(host);
        return Bytes(s.begin(), s.end());
    }
};

TEST(TdbFile, AddKeepsABackupTheHeaderAndThePermissions) {
    const Bytes before = sound_tdb(fixture_tokens());
    DriveDb db(before);
    ::chmod(db.host.c_str(), 0640);
    const IconId id = make_id("MINE", 1);
    const auto m = monikers_of(picture(2));
    const tdb_file::Report r = tdb_file::add_icon("C:\\TOKEN_DA.000", id, m, false);
    ASSERT_EQ(r.outcome, tdb_file::Outcome::done) << tdb_file::describe(r);
    const Bytes after = db.now();
    EXPECT_TRUE(check_tdb(after).findings.empty());
    EXPECT_EQ(ids(after).back(), "MINE,1");
    EXPECT_EQ(read_file(db.dir / "TOKEN_DA.BAK"), std::string(before.begin(), before.end()));
    struct stat st {};
    ASSERT_EQ(::stat(db.host.c_str(), &st), 0);
    // 0640 differs from the usual mode of a new file, so a replacement that did not take over the
    // old permissions would show up.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No temporary file stays behind.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(db.dir.path)) (void)e, ++files;
    // The database and its backup.
    EXPECT_EQ(files, 2);

    // Taken now; with --replace it is redefined; then removed.
    EXPECT_EQ(tdb_file::add_icon("C:\\TOKEN_DA.000", id, m, false).outcome, tdb_file::Outcome::id_taken);
    // A refusal because of a taken id leaves the bytes alone.
    EXPECT_EQ(db.now(), after);
    EXPECT_EQ(tdb_file::add_icon("C:\\TOKEN_DA.000", id, {m[1]}, true).outcome, tdb_file::Outcome::done);
    // The backup follows the latest change: it now holds the state just before the redefinition,
    // no longer the original database.
    EXPECT_EQ(read_file(db.dir / "TOKEN_DA.BAK"), std::string(after.begin(), after.end()));
    EXPECT_EQ(tdb_file::remove_icon("C:\\TOKEN_DA.000", id).outcome, tdb_file::Outcome::done);
    EXPECT_EQ(ids(db.now()), ids(before));
    EXPECT_EQ(tdb_file::remove_icon("C:\\TOKEN_DA.000", id).outcome, tdb_file::Outcome::not_live);
}

TEST(TdbFile, ABackupNeverGoesThroughALink) {
    const Bytes before = sound_tdb(fixture_tokens());
    DriveDb db(before);
    write_file(db.dir / "OTHER.DAT", "someone else's file");
    // The backup's name already exists as a link to a file that must survive; writing through it
    // would overwrite OTHER.DAT.
    ASSERT_EQ(::symlink((db.dir / "OTHER.DAT").c_str(), (db.dir / "TOKEN_DA.BAK").c_str()), 0);
    map_drives(db.dir.path);
    EXPECT_EQ(tdb_file::add_icon("C:\\TOKEN_DA.000", make_id("MINE", 1), monikers_of(picture(7)), false).outcome,
              tdb_file::Outcome::done);
    EXPECT_EQ(read_file(db.dir / "OTHER.DAT"), "someone else's file");
    struct stat st {};
    // lstat looks at the name itself. stat would follow a link and report a regular file even if
    // the link were still there.
    ASSERT_EQ(::lstat((db.dir / "TOKEN_DA.BAK").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(read_file(db.dir / "TOKEN_DA.BAK"), std::string(before.begin(), before.end()));
}

TEST(TdbFile, RefusalsLeaveTheFileAsItWas) {
    const auto m = monikers_of(picture(4));
    const IconId id = make_id("MINE", 1);
    {
        Bytes damaged = sound_tdb(fixture_tokens());
        put16(damaged, block_at(damaged, 0x80) + 276, 7); // a reference count
        DriveDb db(damaged);
        const tdb_file::Report r = tdb_file::add_icon("C:\\TOKEN_DA.000", id, m, false);
        // The damaged database can still be recognised as one, so the outcome differs from the
        // not_database case below.
        EXPECT_EQ(r.outcome, tdb_file::Outcome::has_errors);
        EXPECT_EQ(db.now(), damaged);
        // The refusal comes before any backup is made.
        EXPECT_FALSE(std::filesystem::exists(db.dir / "TOKEN_DA.BAK"));
    }
    {
        DriveDb db(Bytes(600, 0x41));
        EXPECT_EQ(tdb_file::add_icon("C:\\TOKEN_DA.000", id, m, false).outcome,
                  tdb_file::Outcome::not_database);
    }
    {
        DriveDb db(sound_tdb(fixture_tokens()));
        EXPECT_EQ(tdb_file::add_icon("C:\\NONE.000", id, m, false).outcome,
                  tdb_file::Outcome::cannot_read);
        ::chmod(db.host.c_str(), 0444);
        // The mode was changed behind the mapped drive, so the DOS state is dropped and the drive
        // mapped anew before the call.
        plat::dos::reset();
        map_drives(db.dir.path);
        EXPECT_EQ(tdb_file::add_icon("C:\\TOKEN_DA.000", id, m, false).outcome,
                  tdb_file::Outcome::read_only);
    }
    {
        // Another program holds the lock.
        const Bytes before = sound_tdb(fixture_tokens());
        DriveDb db(before);
        // Opened for writing because a write lock requires it.
        const int fd = ::open(db.host.c_str(), O_RDWR);
        // Zeroed start and length make the lock cover the whole file, and open file description
        // locks require the process id field to be 0.
        struct flock l {};
        l.l_type = F_WRLCK;
        l.l_whence = SEEK_SET;
        // This kind of lock belongs to the open file, not to the process, so it conflicts with
        // another open in this same process. An ordinary process lock would not stand in for
        // another program here.
        ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &l), 0);
        EXPECT_EQ(tdb_file::add_icon("C:\\TOKEN_DA.000", id, m, false).outcome, tdb_file::Outcome::busy);
        ::close(fd);
        EXPECT_EQ(db.now(), before);
    }
}

TEST(TdbFile, AFileChangedMeanwhileIsNotReplaced) {
    // Another program (one that takes no lock: a copy, GEOS itself) writes the file while the
    // new one is being made: it keeps what that program wrote.
    const Bytes before = sound_tdb(fixture_tokens());
    DriveDb db(before);
    Bytes theirs = before;
    // Flips one bit past the 256-byte header and keeps the size, so the size alone cannot reveal
    // the change.
    theirs[300] ^= 1;
    // The hook puts the foreign write at the moment the writer checks that the file is unchanged,
    // which makes the race repeatable.
    plat::files::detail::on_unchanged_check(
        [&] { write_file(db.host, std::string(theirs.begin(), theirs.end())); });
    const tdb_file::Report r =
        tdb_file::add_icon("C:\\TOKEN_DA.000", make_id("MINE", 1), monikers_of(picture(8)), false);
    // Cleared because the hook refers to locals of this test and would outlive them.
    plat::files::detail::on_unchanged_check(nullptr);
    EXPECT_EQ(r.outcome, tdb_file::Outcome::changed) << tdb_file::describe(r);
    EXPECT_EQ(db.now(), theirs);
}

TEST(TdbFile, AFullDiskLeavesTheOldFile) {
    const Bytes before = sound_tdb(fixture_tokens());
    const auto m = monikers_of(picture(6));
    // Limits that run out at the start of the backup, inside it, exactly at its end, and 1000
    // bytes into the new file.
    for (const std::int64_t bytes : {std::int64_t{0}, std::int64_t{100}, static_cast<std::int64_t>(before.size()),
                                     static_cast<std::int64_t>(before.size()) + 1000}) {
        // Created before the limit is set, so that writing the fixture does not use it up.
        DriveDb db(before);
        write_faults::fail_writes_after(bytes, ENOSPC);
        const tdb_file::Report r = tdb_file::add_icon("C:\\TOKEN_DA.000", make_id("MINE", 1), m, false);
        // Lifts the limit before the checks and before the next round writes its own fixture.
        write_faults::fail_writes_after(-1, 0);
        // The backup is written first and takes as many bytes as the old file. A smaller limit
        // therefore fails the backup; a limit of exactly that size lets it finish and leaves
        // nothing for the new file.
        EXPECT_EQ(r.outcome, bytes < static_cast<std::int64_t>(before.size())
                                 ? tdb_file::Outcome::backup_failed
                                 : tdb_file::Outcome::write_failed)
            << bytes;
        EXPECT_EQ(db.now(), before) << bytes;
        int files = 0;
        for (const auto& e : std::filesystem::directory_iterator(db.dir.path)) (void)e, ++files;
        EXPECT_LE(files, 2) << bytes; // the file and perhaps its backup, no temporary file
    }
}

} // namespace
