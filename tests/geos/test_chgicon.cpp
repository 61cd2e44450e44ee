// Changing the icon of the marked files: the exact bytes of the rewritten headers, the notes
// rule, the failures that stop the command, and a write that stops part way.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "geos/chgicon.h"
#include "platform/dosfs.h"
#include "geos_env.h"

using namespace genv;

namespace {

// Text record n of the generated help file in a language: 192 bytes.
std::string help_text(int n, int language = 1) {
    const std::string file = read_file(generated_help());
    return file.substr(static_cast<std::size_t>((n + 10) * 384 + (language - 1) * 192), 192);
}

// A GEOS file of 300 bytes: the header with notes, bytes in the fields nobody interprets, and
// 44 bytes of contents after the header.
std::string geos_file(std::string_view token, int manufacturer, std::string_view notes) {
    std::string h = header("FILE", token, manufacturer);
    h.replace(68, notes.size(), notes);
    for (int k = 168; k < 200; ++k) h[static_cast<std::size_t>(k)] = static_cast<char>(k);
    for (int k = 204; k < 256; ++k) h[static_cast<std::size_t>(k)] = static_cast<char>(255 - k);
    h[200] = '\x21', h[201] = '\x52', h[202] = '\x34', h[203] = '\x71';
    return h + std::string(44, '\xA5');
}

// The file as the change leaves it: token, manufacturer and, with `note`, the change note.
std::string changed(std::string file, std::string_view token, int manufacturer,
                    const std::string& note = "") {
    file.replace(56, 4, std::string(token).append(4, '\0').substr(0, 4));
    file[60] = static_cast<char>(manufacturer & 0xFF);
    file[61] = static_cast<char>(manufacturer >> 8 & 0xFF);
    if (!note.empty()) file.replace(68, 100, note);
    return file;
}

// The change note as a user finds it in the header.
std::string note(const std::string& old_token, const std::string& old_id,
                 const std::string& new_token, const std::string& new_id, int language = 1) {
    std::string n = help_text(114, language).substr(0, 100);
    n.replace(23, 5, old_token);
    n.replace(29, 5, old_id);
    n.replace(38, 5, new_token);
    n.replace(44, 5, new_id);
    n.replace(72, 2, "26");
    return n;
}

// Text 62 on the status line (centred in 75 columns from column 2).
const std::string done = "Done: the icons have been changed. Press a key or click to go on.";
const std::string user_notes = "My own words about this file";
const std::string descriptor_notes = "@DIRNAME Folder created by Glypher 4.10";

struct ChangeIcon : Env {
    // Files in C:\WORK, one list record each; `marked` says which are marked.
    void list(const std::vector<std::pair<std::string, bool>>& names) {
        int16 s = 0, n = 0;
        nums.selected_count = 0;
        for (const auto& [name, marked] : names) {
            FileEntry rec{};
            rec.folder = "C:\\WORK";
            rec.dos_name = name;
            rec.long_name = "FILE";
            std::memcpy(rec.token.token, "TEST", 4);
            rec.selected = marked;
            if (marked) ++nums.selected_count;
            s = FileList::write(++n, rec);
            ASSERT_EQ(s, 0);
        }
        nums.file_count = n;
        opt.file_list_built = true;
    }
    void choose(std::string_view token, int16 manufacturer, int16 index = 1) {
        std::memcpy(strs.selected_icon.token, std::string(token).append(4, '\0').data(), 4);
        strs.selected_icon.manufacturer = manufacturer;
        nums.selected_icon_index = index;
    }
    std::string file(const std::string& name) { return read_file(t / ("WORK/" + name)); }
    void put(const std::string& name, const std::string& bytes) {
        write_file(t / ("WORK/" + name), bytes);
    }
    bool run() {
        return returns([] { CHGICON(); });
    }
};

// The script: Yes in the question box, then the rows expected while the result waits, then a
// key that ends the wait.
std::string yes_then(std::initializer_list<std::pair<int, std::string>> rows,
                     const std::string& yes = "Y") {
    std::string s = "key " + yes + "\nmove 20 70\n";
    for (const auto& [row, text] : rows) s += "expect " + std::to_string(row) + " " + text + "\n";
    return s + "key Enter\n";
}

} // namespace

TEST_F(ChangeIcon, MarkedFilesGetTheIconAndTheNotesRuleDecidesTheNotes) {
    // The progress window: the title on row 14, the paths below it.
    setup(yes_then(
        {{15, "C:\\WORK\\EMPTY.000"}, {16, "C:\\WORK\\OWN.000"}, {17, "C:\\WORK\\DESCR.000"}}));
    make_dir(t / "WORK");
    // Empty notes, a user's notes, a descriptor's creation note; one file left unmarked.
    const std::string empty = geos_file("TEST", 7, ""), own = geos_file("TEST", 7, user_notes),
                      descriptor = geos_file("\0\0\0\0", 0, descriptor_notes),
                      other = geos_file("TEST", 7, "");
    put("EMPTY.000", empty);
    put("OWN.000", own);
    put("OTHER.000", other);
    put("DESCR.000", descriptor);
    list({{"EMPTY.000", true}, {"OWN.000", true}, {"OTHER.000", false}, {"DESCR.000", true}});
    choose("NEW!", 42);

    ASSERT_TRUE(run());
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(file("EMPTY.000"),
              changed(empty, "NEW!", 42, note(" TEST", "7    ", " NEW!", "42   ")));
    EXPECT_EQ(file("OWN.000"), changed(own, "NEW!", 42));
    EXPECT_EQ(file("OTHER.000"), other);
    EXPECT_EQ(file("DESCR.000"),
              changed(descriptor, "NEW!", 42, note("<NUL>", "0    ", " NEW!", "42   ")));
    EXPECT_EQ(plat::rt::bell_count(), 1);
    EXPECT_TRUE(mtest::reads(29, 7, done, scr.message_color));

    // The list stays as it was: marks, count, and the token read when it was built.
    EXPECT_EQ(nums.selected_count, 3);
    int16 s = 0;
    const Read<FileEntry> got = FileList::read(1);
    s = got.status;
    ASSERT_EQ(s, 0);
    EXPECT_TRUE(got.entry.selected);
    EXPECT_EQ(std::string(got.entry.token.token, 4), "TEST");
}

TEST_F(ChangeIcon, ATypedNullIconAndASecondChangeInGermanRenewTheNote) {
    setup(yes_then({}) + yes_then({}, "J"));
    make_dir(t / "WORK");
    const std::string original = geos_file("TEST", -5, "");
    put("A.000", original);
    list({{"A.000", true}});

    choose("", 0, -999);
    ASSERT_TRUE(run());
    const std::string first = changed(original, "", 0, note(" TEST", "-5   ", "<NUL>", "0    "));
    EXPECT_EQ(file("A.000"), first);

    // The German note begins like the English one, so it takes the place of the first.
    nums.language = 2;
    mtext.yes_word = "JA";
    choose("GLYF", 300);
    ASSERT_TRUE(returns([] { CHGICON(); }));
    EXPECT_EQ(file("A.000"),
              changed(first, "GLYF", 300, note("<NUL>", "0    ", " GLYF", "300  ", 2)));
}

TEST_F(ChangeIcon, AMissingFileStopsTheCommandAfterTheFilesBeforeIt) {
    setup("key Y\nmove 20 70\nexpect 15 C:\\WORK\\GONE.000\n"
          "expect 16 Error  6416 during open.\nkey Enter\n");
    make_dir(t / "WORK");
    const std::string a = geos_file("TEST", 1, ""), c = geos_file("TEST", 1, "");
    put("A.000", a);
    put("C.000", c);
    list({{"A.000", true}, {"GONE.000", true}, {"C.000", true}});
    choose("ICON", 2);
    ASSERT_TRUE(run());
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(file("A.000"), changed(a, "ICON", 2, note(" TEST", "1    ", " ICON", "2    ")));
    EXPECT_EQ(file("C.000"), c);
    EXPECT_FALSE(mtest::reads(29, 7, done, scr.message_color));
}

TEST_F(ChangeIcon, AReadOnlyFileIsNotWrittenWhoeverRunsTheProgram) {
    setup("key Y\nmove 20 70\nexpect 15 C:\\WORK\\LOCKED.000\n"
          "expect 16 Error  6413 during open.\nkey Enter\n");
    make_dir(t / "WORK");
    const std::string a = geos_file("TEST", 1, "");
    put("LOCKED.000", a);
    ::chmod((t / "WORK/LOCKED.000").c_str(), 0444);
    list({{"LOCKED.000", true}});
    choose("ICON", 2);
    ASSERT_TRUE(run());
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(file("LOCKED.000"), a);
}

TEST_F(ChangeIcon, AFileWithoutAWholeGeosHeaderIsReportedAndLeftAlone) {
    // Too short for a header, or replaced by a file that is no GEOS file since the list was
    // built: nothing is written, the size stays.
    std::string not_geos = geos_file("TEST", 1, "");
    not_geos[0] = 'M', not_geos[1] = 'Z';
    for (const std::string& bytes : {header("SHORT").substr(0, 100), not_geos}) {
        setup("key Y\nmove 20 70\nexpect 16 Error    -1 during read.\nkey Enter\n");
        make_dir(t / "WORK");
        put("A.000", bytes);
        list({{"A.000", true}});
        choose("ICON", 2);
        ASSERT_TRUE(run());
        EXPECT_TRUE(mtest::script_ok());
        EXPECT_EQ(file("A.000"), bytes);
    }
}

TEST_F(ChangeIcon, AWriteThatStopsPartWayLeavesTheHeaderAsItWas) {
    // The host lets only the first 60 bytes be written: the new token characters (56..59) go
    // in, then the write fails.
    setup("key Y\nmove 20 70\nexpect 16 Error  6407 during write.\nkey Enter\n");
    make_dir(t / "WORK");
    const std::string original = geos_file("TEST", 1, "");
    put("A.000", original);
    list({{"A.000", true}});
    choose("ICON", 2);
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 60;
    void (*old_handler)(int) = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool returned = run();
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, old_handler);
    ASSERT_TRUE(returned);
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(file("A.000"), original);
}

TEST_F(ChangeIcon, NoAnswerOrNoMarkedFileWritesNothing) {
    // "No" to the question; then, with nothing marked, "Yes" to a count of 0.
    setup("key N\nexpect 15 Change    0 selected file(s) to Icon: \"ICON,2    \"?\nkey Y\n");
    make_dir(t / "WORK");
    const std::string original = geos_file("TEST", 1, "");
    put("A.000", original);
    list({{"A.000", true}});
    choose("ICON", 2);
    ASSERT_TRUE(run());
    EXPECT_EQ(file("A.000"), original);

    list({{"A.000", false}});
    ASSERT_TRUE(run());
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(file("A.000"), original);
    EXPECT_EQ(plat::rt::bell_count(), 0);
}

TEST(ChangeNote, TheNotesRule) {
    const std::string tmpl = help_text(114).substr(0, 100);
    struct Case {
        std::string notes;
        bool replaced;
    } cases[] = {
        {std::string(100, '\0'), true},
        {std::string(22, '\0') + "text after the first 22 bytes", true},
        {std::string(21, '\0') + "x", false},
        {"@DIRNAME Folder created by someone", true},
        {"@DIRNAME Folder made by someone", false},
        {tmpl.substr(0, 22) + "anything after", true},
        {tmpl.substr(0, 21), false},
        {user_notes, false},
    };
    for (const Case& c : cases) {
        std::string notes = c.notes;
        notes.resize(100, '\0');
        EXPECT_EQ(CHGNOTES(notes.data(), tmpl.data()), c.replaced) << c.notes;
    }
}

TEST_F(ChangeIcon, AFileThatIsNotTheOneExpectedIsLeftAlone) {
    // The DOS path leads to A.000, but the caller looked at B.000 (a folder whose DOS names
    // changed in between): nothing is written; with A.000's own identity it is changed.
    make_dir(t / "WORK");
    const std::string a = geos_file("TEST", 1, ""), b = geos_file("TEST", 1, "");
    put("A.000", a);
    put("B.000", b);
    std::string host_a, host_b;
    ASSERT_EQ(plat::dos::host_path("C:\\WORK\\A.000", host_a), 0);
    ASSERT_EQ(plat::dos::host_path("C:\\WORK\\B.000", host_b), 0);
    const std::string template_text = help_text(114).substr(0, 100);
    HeaderChange change;
    int16 code = 0;
    const FileIdentity other{host_b};
    EXPECT_EQ(change_file("C:\\WORK\\A.000", IconId{{'I', 'C', 'O', 'N'}, 2}, template_text.data(),
                          26, true, change, code, {}, &other),
              ChangeStep::other_file);
    EXPECT_EQ(file("A.000"), a);
    const FileIdentity own{host_a};
    EXPECT_EQ(change_file("C:\\WORK\\A.000", IconId{{'I', 'C', 'O', 'N'}, 2}, template_text.data(),
                          26, true, change, code, {}, &own),
              ChangeStep::changed);
    EXPECT_EQ(file("A.000"), changed(a, "ICON", 2, note(" TEST", "1    ", " ICON", "2    ")));
    EXPECT_EQ(file("B.000"), b);
}
