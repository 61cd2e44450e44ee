// Icons -> "Rename Icon in Token Database": the typed ID replaces the selected icon's ID in the
// token database files and in the icon list.
#include "tokens/rename.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/records.h"
#include "geos/geos_env.h"
#include "platform/files_internal.h"
#include "platform/runtime.h"
#include "support/real_tdb.h"
#include "support/vm_file.h"
#include "support/write_faults.h"
#include "tokens/tdbstruct.h"

using mtest::returns;
using mtest::script_ok;
using namespace test_support;

namespace {

// Copies exactly four bytes, so token needs at least four characters. No terminator is stored,
// which is why readers of an ID build their string with an explicit length of 4.
IconId icon(const char* token, int16 manufacturer) {
    IconId id{};
    std::memcpy(id.token, token, 4);
    id.manufacturer = manufacturer;
    return id;
}

// A token database whose index holds these entries, as bytes of a file.
std::string as_text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The length of 4 keeps NUL bytes of a token. The default group 0x38 is also the byte that follows
// the manufacturer in the false patterns below, so live entries and patterns look alike to a scan.
TokenEntry entry(const IconId& id, unsigned group = 0x38) {
    return TokenEntry{std::string(id.token, 4), id.manufacturer, group, 0x14, 0};
}

// Field cleared, the new ID typed, Enter, Yes.
std::string type_id(const std::string& id) {
    // Ten deletions cover a four-character token, the comma and a manufacturer of up to five
    // characters, so nothing of the old ID stays behind the typed one.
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
        for (std::size_t k = 0; k < icons.size(); ++k)
            IconList::write(static_cast<int16>(k + 1), icons[k]);
        nums.icon_count = static_cast<int16>(icons.size());
        nums.selected_icon_index = selected;
        if (selected >= 1) strs.selected_icon = icons[static_cast<std::size_t>(selected - 1)];
    }
    void use_shared() {
        opt.use_shared_tdb = opt.use_shared_tdb_saved = true;
        write_file(t / "GEO/GEOS.INI", "[paths]\r\nsharedTokenDatabase = C:\\SHARED\r\n");
    }
    // The message box of the rename's end, answered.
    static std::string box(const std::string& first_line) {
        return "expect 14 " + first_line + "\nkey Enter\n";
    }
    int16 run() {
        int16 result = -5;
        if (!returns([&] { TDB_RENAME(result); })) return -100;
        return result;
    }
    std::vector<std::string> list() {
        std::vector<std::string> out;
        for (int16 k = 1; k <= nums.icon_count; ++k) {
            const Read<IconId> got = IconList::read(k);
            out.push_back(std::string(got.entry.token, 4) + "," +
                          std::to_string(got.entry.manufacturer));
        }
        return out;
    }
};

const IconId null_icon{};
const IconId abcd1 = icon("ABCD", 1), wxyz2 = icon("WXYZ", 2), other = icon("QQQQ", 9);

} // namespace

// ---------------------------------------------------------------------------- renamed
TEST_F(Rename, TheLiveEntryChangesAndNothingElseWithABackup) {
    // A dead copy of the old index lies in free space before the live one; a false pattern
    // of the same ID lies in other data. Only the live entry changes.
    start("expect 14 Rename ABCD,1     in TokenDatabase\n" + type_id("WXYZ,2") +
              box("Icon renamed: ABCD,1 -> WXYZ,2"),
          {null_icon, other, abcd1}, 3);
    TokenDb db({entry(other), entry(abcd1)});
    // The same bytes as the live entry, placed at 302 = 254 + 8 * 6, a position the scan looks at.
    // A rename that took the first match would change this copy instead of the index.
    const std::uint16_t dead = db.vm.add_block(entry_bytes(entry(abcd1)));
    db.vm.place(dead, 302); // where the scan meets it first
    db.vm.place(db.group, 400);
    const Bytes before = db.build();
    write_file(local, as_text(before));
    const int bells = plat::rt::bell_count();
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(script_ok());
    Bytes after = before;
    const Bytes id = entry_bytes(entry(wxyz2));
    // Only the ID is expected to change: four token bytes and two of the manufacturer. The group
    // byte and all behind it stay, and comparing the whole file catches any stray write.
    std::copy(id.begin(), id.begin() + 6, after.begin() + db.entry_offset(2));
    EXPECT_EQ(read_file(local), as_text(after));
    EXPECT_EQ(read_file(t / "GEO/PRIVDATA/TOKEN_DA.BAK"), as_text(before));
    EXPECT_EQ(plat::rt::bell_count() - bells, 1);
    EXPECT_EQ(list(), (std::vector<std::string>{std::string(4, '\0') + ",0", "QQQQ,9", "WXYZ,2"}));
    // The selection takes the new ID, while its index stays 3 because the record is changed in
    // place.
    EXPECT_EQ(std::string(strs.selected_icon.token, 4), "WXYZ");
    EXPECT_EQ(strs.selected_icon.manufacturer, 2);
    EXPECT_EQ(nums.selected_icon_index, 3);
}

TEST_F(Rename, AnEntryAcrossARecordBoundaryIsRenamed) {
    start(type_id("WXYZ,2") + box("Icon renamed: ABCD,1 -> WXYZ,2"), {null_icon, abcd1}, 2);
    TokenDb db({entry(other), entry(abcd1)});
    // The item block's data begins 20 bytes into it: entry 2 then starts at 1024 - 3.
    db.vm.place(db.vm.item_block(db.group), 1024 - 3 - 20 - 48);
    const Bytes before = db.build();
    // Guards the layout. The block lies at 953, its data at 973 and entry 2 48 bytes further, so
    // the ID fills 1021 to 1026: three bytes on each side of the boundary at 1024. Elsewhere the
    // entry could fit in one record and the test would prove nothing.
    ASSERT_EQ(db.entry_offset(2), 1021u);
    write_file(local, as_text(before));
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(script_ok());
    TdbStructure s;
    const std::string now = read_file(local);
    ASSERT_EQ(read_tdb_structure(Bytes(now.begin(), now.end()), s), TdbStructError::none);
    // entries counts from 0, entry_offset() from 1: this is the entry at 1021. Reading it through
    // the structure also shows that the index still leads to it.
    EXPECT_EQ(std::string(s.entries[1].id.token, 4), "WXYZ");
    EXPECT_EQ(s.entries[1].id.manufacturer, 2);
}

TEST_F(Rename, TheLocalDatabaseFirstThenTheShared) {
    // The shared file holds ABCD,1 in both cases. In the first the local file has it too and must
    // be the only one changed; in the second the local file holds just QQQQ,9 and the search goes
    // on to the shared one.
    const struct {
        bool local_has;
        const char* renamed_in;
    } cases[] = {{true, "GEO/PRIVDATA"}, {false, "SHARED"}};
    for (const auto& c : cases) {
        start(type_id("WXYZ,2") + box("Icon renamed: ABCD,1 -> WXYZ,2"), {null_icon, abcd1}, 2);
        use_shared();
        TokenDb l({entry(c.local_has ? abcd1 : other)}), sh({entry(abcd1)});
        const Bytes lb = l.build(), sb = sh.build();
        write_file(local, as_text(lb));
        write_file(shared, as_text(sb));
        EXPECT_EQ(run(), 0);
        EXPECT_TRUE(script_ok()) << c.renamed_in;
        // Equality with the old bytes is the expected value here. For local_has = true the local
        // file must differ (false) and the shared one must be the same (true); the second case is
        // the reverse.
        EXPECT_EQ(read_file(local) == as_text(lb), !c.local_has) << c.renamed_in;
        EXPECT_EQ(read_file(shared) == as_text(sb), c.local_has) << c.renamed_in;
        EXPECT_TRUE(std::filesystem::exists(t / (std::string(c.renamed_in) + "/TOKEN_DA.BAK"))) << c.renamed_in;
        EXPECT_EQ(list()[1], "WXYZ,2");
    }
}

TEST_F(Rename, AStaleIndexDoesNotOverwriteAnotherIcon) {
    // The list was sorted after the icon was chosen: record 2 now holds another icon. The
    // entry that holds the old ID is the one renamed, and the index follows it.
    start(type_id("WXYZ,2") + box("Icon renamed: ABCD,1 -> WXYZ,2"), {null_icon, other, abcd1}, 2);
    // start() selected record 2, which is QQQQ,9. Replacing just the ID leaves index 2 pointing at
    // the wrong icon.
    strs.selected_icon = abcd1;
    write_file(local, as_text(TokenDb({entry(abcd1)}).build()));
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(list(), (std::vector<std::string>{std::string(4, '\0') + ",0", "QQQQ,9", "WXYZ,2"}));
    EXPECT_EQ(nums.selected_icon_index, 3);
}

// ---------------------------------------------------------------------------- refused
struct Refusal {
    const char* what;
    IconId selected;
    const char* typed;
    const char* message;
    // A plain function pointer, which the lambdas below fit because they capture nothing. Not
    // called when raw is set.
    std::vector<TokenEntry> (*entries)();
    bool raw = false;        // a file of zero bytes with a scan pattern, no VM file
    bool read_only = false;  // read-only for the DOS view
    bool backup_blocked = false; // a folder named TOKEN_DA.BAK
};

// The flags are positional, so a row that sets a later one spells out false for those before it.
// The null icon's zero bytes appear as four blanks in its message, and typing the old ID again is
// refused like any other ID already in use.
const Refusal refusals[] = {
    {"old ID only as a false pattern", abcd1, "WXYZ,2",
     "\"ABCD,1\" is not in the token database: nothing renamed.",
     [] { return std::vector<TokenEntry>{entry(other)}; }},
    {"the null icon", null_icon, "WXYZ,2",
     "\"    ,0\" is not in the token database: nothing renamed.",
     [] { return std::vector<TokenEntry>{entry(abcd1)}; }},
    {"new ID taken", abcd1, "QQQQ,9", "\"QQQQ,9\" already names an icon in",
     [] { return std::vector<TokenEntry>{entry(abcd1), entry(other)}; }},
    {"new ID the old one", abcd1, "ABCD,1", "\"ABCD,1\" already names an icon in",
     [] { return std::vector<TokenEntry>{entry(abcd1)}; }},
    {"a dot in the new token", abcd1, "WX.Z,2",
     "\"WX.Z,2\" has a character the icon list never shows: nothing renamed.",
     [] { return std::vector<TokenEntry>{entry(abcd1)}; }},
    {"structure unreadable", abcd1, "WXYZ,2", "The structure of this token database does not read:",
     [] { return std::vector<TokenEntry>{}; }, true},
    {"read-only", abcd1, "WXYZ,2", "This token database is read-only: nothing renamed.",
     [] { return std::vector<TokenEntry>{entry(abcd1)}; }, false, true},
    {"no backup", abcd1, "WXYZ,2", "Nothing renamed: the backup could not be written. Error",
     [] { return std::vector<TokenEntry>{entry(abcd1)}; }, false, false, true},
};

TEST_F(Rename, RefusedWithAMessageAndNothingWritten) {
    for (const Refusal& r : refusals) {
        start(type_id(r.typed) + box(r.message), {null_icon, abcd1}, 2);
        // Differs from the icon at index 2 only in the null icon's case, where the ID and not the
        // index has to decide.
        strs.selected_icon = r.selected;
        std::string before;
        if (r.raw) {
            // What the scan would take for ABCD,1 at 302.
            before.assign(768, '\0');
            // The explicit length is needed because the literal contains a zero byte: without it
            // the string would end after \x01. Replacing 7 bytes by 7 keeps the size at 768.
            before.replace(302, 7, std::string("ABCD\x01\x00\x38", 7));
        } else {
            // Each database also gets the eight bytes of a false ABCD,1, manufacturer low byte
            // first. In the first case this is the only trace of the ID, and it must not count as
            // an entry.
            TokenDb db(r.entries());
            // A false pattern of ABCD,1 in other data.
            db.vm.add_block(Bytes{'A', 'B', 'C', 'D', 1, 0, 0x38, 0});
            before = as_text(db.build());
        }
        write_file(local, before);
        if (r.read_only) ::chmod(local.c_str(), 0444);
        // A folder under the backup's name keeps a file from being created there.
        if (r.backup_blocked) make_dir(t / "GEO/PRIVDATA/TOKEN_DA.BAK");
        const int bells = plat::rt::bell_count();
        EXPECT_EQ(run(), 0) << r.what;
        EXPECT_TRUE(script_ok()) << r.what;
        EXPECT_EQ(read_file(local), before) << r.what;
        // Where the name is blocked, the folder is still there; in the other cases no backup may
        // exist, so those refusals have to come before the backup is written.
        EXPECT_EQ(std::filesystem::exists(t / "GEO/PRIVDATA/TOKEN_DA.BAK"), r.backup_blocked)
            << r.what;
        // The bell belongs to a successful rename, which rings it once.
        EXPECT_EQ(plat::rt::bell_count(), bells) << r.what;
        EXPECT_EQ(list()[1], "ABCD,1") << r.what;
        ::chmod(local.c_str(), 0644);
    }
}

TEST_F(Rename, AWriteThatFailsLosesNothing) {
    // Writes fail after the given bytes: in the backup, at the first ID byte (the file stays
    // as it was), or at the fourth (the old bytes cannot go back either: the message sends the
    // user to the backup).
    TokenDb db({entry(abcd1)});
    const Bytes before = db.build();
    const struct {
        std::int64_t bytes;
        const char* message;
        bool backup;
    } cases[] = {
        {10, "Nothing renamed: the backup could not be written. Error  6405", false},
        {static_cast<std::int64_t>(before.size()),
         "Nothing renamed (the file is as before): writing failed. Error  6405", true},
        {static_cast<std::int64_t>(before.size()) + 3,
         "The new ID does not read back from the file: please check it.", true},
    };
    for (const auto& c : cases) {
        start(type_id("WXYZ,2") + box(c.message), {null_icon, abcd1}, 2);
        write_file(local, as_text(before));
        write_faults::fail_writes_after(c.bytes, ENOSPC);
        const int bells = plat::rt::bell_count();
        EXPECT_EQ(run(), 0) << c.message;
        write_faults::fail_writes_after(-1, 0);
        EXPECT_TRUE(script_ok()) << c.message;
        EXPECT_EQ(plat::rt::bell_count(), bells) << c.message;
        EXPECT_EQ(list()[1], "ABCD,1") << c.message;
        const std::string backup = t / "GEO/PRIVDATA/TOKEN_DA.BAK";
        EXPECT_EQ(std::filesystem::exists(backup), c.backup) << c.message;
        if (c.backup) {
            EXPECT_EQ(read_file(backup), as_text(before)) << c.message;
        }
        if (c.bytes < static_cast<std::int64_t>(before.size()) + 3) {
            EXPECT_EQ(read_file(local), as_text(before)) << c.message;
        }
    }
}

TEST_F(Rename, ABackupNameThatIsALinkIsReplacedNotWrittenThrough) {
    // TOKEN_DA.BAK leads to a letter elsewhere on the drive: the backup takes the link's place
    // and the letter stays as it was.
    start(type_id("WXYZ,2") + box("Icon renamed: ABCD,1 -> WXYZ,2"), {null_icon, abcd1}, 2);
    make_dir(t / "DOCS");
    write_file(t / "DOCS/LETTER.TXT", "Dear GEOS user,\r\n");
    const std::string backup = t / "GEO/PRIVDATA/TOKEN_DA.BAK";
    ASSERT_EQ(::symlink((t / "DOCS/LETTER.TXT").c_str(), backup.c_str()), 0);
    const std::string before = as_text(TokenDb({entry(abcd1)}).build());
    write_file(local, before);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(script_ok());
    EXPECT_EQ(read_file(t / "DOCS/LETTER.TXT"), "Dear GEOS user,\r\n");
    struct stat st;
    ASSERT_EQ(::lstat(backup.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(read_file(backup), before);
    EXPECT_EQ(list()[1], "WXYZ,2");
}

// ---------------------------------------------------------------------------- other programs
namespace {

// Another program holding a lock on the file (fcntl F_SETLK, as most programs take one) until
// the object ends.
struct LockInOtherProgram {
    pid_t child = -1;
    int release = -1;
    explicit LockInOtherProgram(const std::string& path) {
        int locked[2], wait_for[2];
        if (::pipe(locked) != 0 || ::pipe(wait_for) != 0) return;
        child = ::fork();
        if (child == 0) {
            ::close(locked[0]);
            ::close(wait_for[1]);
            const int fd = ::open(path.c_str(), O_RDWR);
            struct flock l {};
            l.l_type = F_WRLCK;
            l.l_whence = SEEK_SET;
            const char ok = fd >= 0 && ::fcntl(fd, F_SETLK, &l) == 0 ? 'y' : 'n';
            (void)!::write(locked[1], &ok, 1);
            char c;
            (void)!::read(wait_for[0], &c, 1);
            ::_exit(0);
        }
        ::close(locked[1]);
        ::close(wait_for[0]);
        char ok = 'n';
        if (::read(locked[0], &ok, 1) != 1 || ok != 'y') child = -1;
        ::close(locked[0]);
        release = wait_for[1];
    }
    ~LockInOtherProgram() {
        if (release >= 0) ::close(release);
        if (child > 0) ::waitpid(child, nullptr, 0);
    }
};

} // namespace

TEST_F(Rename, ADatabaseAnotherProgramHoldsLockedIsLeftAlone) {
    // In both languages: the message names the file, and nothing is written, not even the
    // backup.
    const struct {
        int16 language;
        const char* message;
    } cases[] = {
        {1, "Another program is changing this token database (it holds its lock):"},
        {2, "gerade diese Token-Datenbank (Sperre belegt):"},
    };
    for (const auto& c : cases) {
        start(type_id("WXYZ,2") + box(c.message), {null_icon, abcd1}, 2);
        nums.language = c.language;
        const std::string before = as_text(TokenDb({entry(abcd1)}).build());
        write_file(local, before);
        {
            LockInOtherProgram other(local);
            ASSERT_GT(other.child, 0) << "the other program could not lock the file";
            EXPECT_EQ(run(), 0);
        }
        EXPECT_TRUE(script_ok()) << c.language;
        EXPECT_EQ(read_file(local), before);
        EXPECT_FALSE(std::filesystem::exists(t / "GEO/PRIVDATA/TOKEN_DA.BAK"));
        EXPECT_EQ(list()[1], "ABCD,1");
    }
}

TEST_F(Rename, ASecondRenameWhileTheFirstIsUnderWayIsRefused) {
    // The first rename has written its backup and is about to write the ID when a second one
    // of the same entry starts: the second is refused, the first completes, and the backup is
    // the file before the first.
    start("", {null_icon}, 0);
    const Bytes before = TokenDb({entry(abcd1)}).build();
    write_file(local, as_text(before));
    const std::string dos = "C:\\GEO\\PRIVDATA\\TOKEN_DA.000";
    tdb_rename::Outcome second = tdb_rename::renamed;
    int16 second_code = 0;
    int hooks = 0;
    plat::files::detail::on_unchanged_check([&] {
        if (hooks++ == 0)
            second = tdb_rename::rename_in_file(dos, before, abcd1, other, second_code);
    });
    int16 code = 0;
    const tdb_rename::Outcome first = tdb_rename::rename_in_file(dos, before, abcd1, wxyz2, code);
    plat::files::detail::on_unchanged_check({});
    EXPECT_EQ(first, tdb_rename::renamed);
    EXPECT_EQ(second, tdb_rename::in_use);
    TdbStructure s;
    const std::string now = read_file(local);
    ASSERT_EQ(read_tdb_structure(Bytes(now.begin(), now.end()), s), TdbStructError::none);
    EXPECT_EQ(std::string(s.entries[0].id.token, 4), "WXYZ");
    EXPECT_EQ(read_file(t / "GEO/PRIVDATA/TOKEN_DA.BAK"), as_text(before));
    // Once the first has ended, the file is free again.
    EXPECT_EQ(tdb_rename::rename_in_file(dos, Bytes(now.begin(), now.end()), wxyz2, other, code),
              tdb_rename::renamed);
}

TEST_F(Rename, ADatabaseChangedByAnotherProgramIsNotWritten) {
    // A program that takes no lock changes the file: between the read of the icon list and the
    // rename (its bytes are others), or just before the ID is written (the file replaced by
    // another of a different size, or written in place). The file is left as the other program
    // left it, and the message says why.
    const Bytes before = TokenDb({entry(abcd1)}).build();
    const Bytes bigger = TokenDb({entry(other), entry(abcd1), entry(icon("ZZZZ", 3))}).build();
    Bytes written = before;
    written[written.size() - 1] ^= 0x55;
    const struct {
        const char* what;
        bool before_the_lock;
        bool replace; // by a rename of another file over it, else written in place
        Bytes other_file;
    } cases[] = {
        {"written before the rename", true, false, written},
        {"replaced before the write", false, true, bigger},
        {"written before the write", false, false, written},
    };
    for (const auto& c : cases) {
        start(type_id("WXYZ,2") +
                  box("This token database was changed or replaced after it was read:"),
              {null_icon, abcd1}, 2);
        write_file(local, as_text(before));
        const std::string theirs = as_text(c.other_file);
        auto act = [&] {
            if (!c.replace) {
                write_file(local, theirs);
                return;
            }
            write_file(local + ".new", theirs);
            std::filesystem::rename(local + ".new", local);
        };
        if (c.before_the_lock) act();
        int hooks = 0;
        plat::files::detail::on_unchanged_check([&] {
            if (!c.before_the_lock && hooks++ == 0) act();
        });
        // The rename decides on the bytes read before the other program acted.
        int16 code = 0;
        const tdb_rename::Outcome outcome = tdb_rename::rename_in_file(
            "C:\\GEO\\PRIVDATA\\TOKEN_DA.000", before, abcd1, wxyz2, code);
        plat::files::detail::on_unchanged_check({});
        EXPECT_EQ(outcome, tdb_rename::changed) << c.what;
        EXPECT_EQ(read_file(local), theirs) << c.what;
    }
    // The whole command, with its message: the file is written after the command read it.
    start(type_id("WXYZ,2") + box("This token database was changed or replaced after it was read:"),
          {null_icon, abcd1}, 2);
    write_file(local, as_text(before));
    plat::files::detail::on_unchanged_check([&] { write_file(local, as_text(written)); });
    EXPECT_EQ(run(), 0);
    plat::files::detail::on_unchanged_check({});
    EXPECT_TRUE(script_ok());
    EXPECT_EQ(read_file(local), as_text(written));
    EXPECT_EQ(list()[1], "ABCD,1");
}

TEST_F(Rename, AMissingSharedDatabaseIsSwitchedOff) {
    start(type_id("WXYZ,2") + box("The shared token database named in GEOS.INI does not exist:") +
              box("\"ABCD,1\" is not in the token database: nothing renamed."),
          {null_icon, abcd1}, 2);
    // The SHARED folder exists but no database is written to it, and the local file lacks ABCD,1.
    // So two boxes are due in this order: the missing shared file, then the ID that was not found.
    use_shared();
    write_file(local, as_text(TokenDb({entry(other)}).build()));
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(script_ok());
    EXPECT_FALSE(opt.use_shared_tdb);
    EXPECT_FALSE(opt.use_shared_tdb_saved);
}

TEST_F(Rename, AMissingDatabaseGivesResultOne) {
    start(type_id("WXYZ,2") +
              "expect 14 Renaming in the local token database: File not found. (Path OK?)\n"
              "key Enter\n",
          {null_icon, abcd1}, 2);
    // The ID is typed and confirmed before the missing file is reported. Result 1 sets this apart
    // from the refusals, which give 0.
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(script_ok());
    // The attempt must not create the database.
    EXPECT_FALSE(std::filesystem::exists(local));
    EXPECT_EQ(list()[1], "ABCD,1");
}

TEST_F(Rename, AnAbandonedInputChangesNothing) {
    start("key Esc\n", {null_icon, abcd1}, 2);
    const std::string before = as_text(TokenDb({entry(abcd1)}).build());
    write_file(local, before);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(read_file(local), before);
    EXPECT_EQ(list()[1], "ABCD,1");
}

TEST_F(Rename, TheGermanPromptAndMessage) {
    start("expect 14 ABCD,1     in TokenDatabase umbenennen\n" + type_id("WXYZ,2") +
              box("\"ABCD,1\" ist nicht in der Token-Datenbank: nichts umbenannt."),
          {null_icon, abcd1}, 2);
    // 2 selects the German texts. The yes and no words are still those of start(), so the y from
    // type_id() answers here too.
    nums.language = 2;
    write_file(local, as_text(TokenDb({entry(other)}).build()));
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(script_ok());
}

TEST_F(Rename, AnIndexOverTheReferencesThatLeadToItIsNotWritten) {
    // The new ID would overwrite the chunk handle of the index itself: the file would no longer
    // read. Refused as a structure that does not read; the file and its backup untouched.
    start("", {null_icon}, 0);
    std::uint32_t at = 0;
    const Bytes damaged = index_over_its_handle(at);
    TdbStructure s;
    // The file reads well before the rename, with its one entry at the offset the helper reported.
    // The refusal below is therefore due to what the new ID would overwrite, not to the state of
    // the file at the start.
    ASSERT_EQ(read_tdb_structure(damaged, s), TdbStructError::none);
    ASSERT_EQ(s.entries.size(), 1u);
    ASSERT_EQ(s.entries[0].file_offset, at);
    write_file(local, as_text(damaged));
    int16 code = 0;
    EXPECT_EQ(tdb_rename::rename_in_file("C:\\GEO\\PRIVDATA\\TOKEN_DA.000", damaged,
                                         s.entries[0].id, wxyz2, code),
              tdb_rename::unreadable);
    EXPECT_EQ(read_file(local), as_text(damaged));
    EXPECT_FALSE(std::filesystem::exists(t / "GEO/PRIVDATA/TOKEN_DA.BAK"));
}

// ---------------------------------------------------------------------------- real databases
TEST_F(Rename, EveryLiveIdOfTheRealDatabasesRenamesAndRenamesBack) {
    // Each live ID to an unused one and back: after the first step the file differs from the
    // original in exactly the entry's 6 ID bytes, after the second it is the original again.
    SKIP_WITHOUT_REAL_TDB();
    for (const char* name : {"misc", "windemo"}) {
        start("", {null_icon}, 0);
        const Bytes original = read_real_tdb(name);
        write_file(local, as_text(original));
        TdbStructure s;
        ASSERT_EQ(read_tdb_structure(original, s), TdbStructError::none);
        const std::string dos = "C:\\GEO\\PRIVDATA\\TOKEN_DA.000";
        const IconId spare = icon("QQQQ", 7);
        int renamed = 0, back = 0, across = 0;
        // Declared outside the loop because the backup is compared with its last value at the end.
        Bytes expected;
        for (const TdbLiveEntry& e : s.entries) {
            int16 code = 0;
            expected = original;
            std::copy(spare.token, spare.token + 4, expected.begin() + e.file_offset);
            // Manufacturer 7 as two bytes, low byte first.
            expected[e.file_offset + 4] = 7;
            expected[e.file_offset + 5] = 0;
            // The second argument has to be what the file holds at that moment: original for the
            // way there, expected for the way back. A rename counts only if it reports success and
            // the file has exactly the expected bytes.
            if (tdb_rename::rename_in_file(dos, original, e.id, spare, code) == tdb_rename::renamed &&
                read_file(local) == as_text(expected))
                ++renamed;
            if (tdb_rename::rename_in_file(dos, expected, spare, e.id, code) == tdb_rename::renamed &&
                read_file(local) == as_text(original))
                ++back;
            // Counts IDs whose first and last byte lie in different 256-byte records. At offset
            // 1021, for instance, 1021 / 256 is 3 and 1026 / 256 is 4.
            if (e.file_offset / 256 != (e.file_offset + 5) / 256) ++across;
        }
        EXPECT_EQ(renamed, static_cast<int>(s.entries.size())) << name;
        EXPECT_EQ(back, static_cast<int>(s.entries.size())) << name;
        // The backup is the file before the last rename.
        EXPECT_EQ(read_file(t / "GEO/PRIVDATA/TOKEN_DA.BAK"), as_text(expected)) << name;
        std::printf("%s: %d live entries (%d across a record boundary), %d renamed, %d back\n",
                    name, static_cast<int>(s.entries.size()), across, renamed, back);
    }
}
