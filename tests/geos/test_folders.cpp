// The folder walks: LISTSUBS, FALLSUBS, the walk step of "Select Folders/Files", NEXTGEOS and
// HASDIRNM.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "geos/findfile.h"
#include "geos/folders.h"
#include "geos/hasdirnm.h"
#include "geos_env.h"

using namespace genv;

namespace {

struct Folders : Env {
    // The folder list as FALLSUBS left it.
    std::vector<std::string> folder_records() {
        std::vector<std::string> out;
        int16 s;
        for (int16 n = 1; n <= nums.folder_count; ++n) {
            const Read<Text<128>> got = FolderList::read(n);
            s = got.status;
            EXPECT_EQ(s, 0);
            out.push_back(got.entry.str());
        }
        return out;
    }
    void walk(const char* start, int16 limit = 1024) {
        ASSERT_TRUE(returns([&] { FALLSUBS(limit, make_text<128>(start)); }));
    }
    void dirs(std::initializer_list<const char*> paths) {
        for (const char* p : paths) make_dir(t / p);
    }
};

} // namespace

TEST_F(Folders, BreadthFirstInDirectoryOrderWithHiddenFolders) {
    // B is made before A and A2 before A1, so the sorted result below cannot come from the order
    // of creation.
    dirs({"TREE", "TREE/B", "TREE/B/B1", "TREE/B/B1/B11", "TREE/A", "TREE/A/A2", "TREE/A/A1",
          "TREE/.hidden", "TREE/.hidden/H1"});
    write_file(t / "TREE/FILE.TXT", "not a folder");
    walk("\\TREE");
    // One level after the other: 1 + 3 + 4 + 1 = 9 records. The hidden folder appears under its
    // short name, and its subfolder is built on that name.
    EXPECT_EQ(folder_records(),
              (std::vector<std::string>{"\\TREE", "\\TREE\\A", "\\TREE\\B", "\\TREE\\HIDDEN~1",
                                        "\\TREE\\A\\A1", "\\TREE\\A\\A2", "\\TREE\\B\\B1",
                                        "\\TREE\\HIDDEN~1\\H1", "\\TREE\\B\\B1\\B11"}));
    EXPECT_EQ(nums.folder_count, 9);
}

TEST_F(Folders, EachRealFolderIsListedOnceThoughLinksLeadBack) {
    // Links to the folder itself, the folder above the walk, the top of the walk, and twice to
    // a folder outside the walked tree: every real folder once, the outside one through its
    // first link.
    dirs({"TREE", "TREE/A", "TREE/B", "OUT", "OUT/DEEP"});
    auto link = [&](const char* target, const char* name) {
        ASSERT_EQ(::symlink(target, (t / name).c_str()), 0) << name;
    };
    // A relative target is resolved from the directory that holds the link, so "../../OUT" below
    // TREE/A leads to OUT beside TREE.
    link(".", "TREE/SELF");
    link("..", "TREE/UP");
    link("..", "TREE/A/TOP");
    link("../../OUT", "TREE/A/OUT1");
    link("../../OUT", "TREE/B/OUT2");
    link("../A", "TREE/B/TOA");
    walk("\\TREE");
    // UP is missing although its target is not in the list: folders above the start count as known
    // too. OUT1 wins over OUT2 because the subfolders of A are read before those of B.
    EXPECT_EQ(folder_records(), (std::vector<std::string>{"\\TREE", "\\TREE\\A", "\\TREE\\B",
                                                       "\\TREE\\A\\OUT1",
                                                       "\\TREE\\A\\OUT1\\DEEP"}));
}

TEST_F(Folders, StartFolderForms) {
    dirs({"ONE", "TWO", "TWO/LEAF"});
    walk("\\");
    // PROG is not made by this test but already stands in the root of the drive.
    EXPECT_EQ(folder_records(),
              (std::vector<std::string>{"\\", "\\ONE", "\\PROG", "\\TWO", "\\TWO\\LEAF"}));
    walk("C:\\");
    // Each record continues the start text as given, so a drive letter there appears in all of
    // them.
    EXPECT_EQ(folder_records(), (std::vector<std::string>{"C:\\", "C:\\ONE", "C:\\PROG", "C:\\TWO",
                                                       "C:\\TWO\\LEAF"}));
    walk("\\TWO\\LEAF\\");
    // The start folder is stored unchanged, closing backslash included.
    EXPECT_EQ(folder_records(), (std::vector<std::string>{"\\TWO\\LEAF\\"}));
    walk("\\NOSUCH");
    // The start is recorded even if it does not exist; the walk then simply finds nothing below
    // it.
    EXPECT_EQ(folder_records(), (std::vector<std::string>{"\\NOSUCH"}));
}

TEST_F(Folders, TheLimitEndsTheWalkOnATreeOf2000Folders) {
    // 20 folders of 99 subfolders each, below \TREE.
    make_dir(t / "TREE");
    // With \TREE itself this makes 1 + 20 + 1980 = 2001 folders, well over the default limit of
    // 1024.
    for (int d = 0; d < 20; ++d) {
        char name[32];
        std::snprintf(name, sizeof name, "TREE/D%02d", d);
        make_dir(t / name);
        for (int s = 0; s < 99; ++s) {
            char sub[40];
            std::snprintf(sub, sizeof sub, "%s/S%02d", name, s);
            make_dir(t / sub);
        }
    }
    walk("\\TREE");
    ASSERT_EQ(nums.folder_count, 1024);
    EXPECT_EQ(nums.swap_count[folder_list], 1024); // no record written beyond the limit
    const std::vector<std::string> list = folder_records();
    // The vector index is one less than the record number: list[0] is \TREE, and list[1] to
    // list[20] are D00 to D19.
    EXPECT_EQ(list[1], "\\TREE\\D00");
    EXPECT_EQ(list[20], "\\TREE\\D19");
    EXPECT_EQ(list[21], "\\TREE\\D00\\S00");
    // D00..D09 add 99 each (records 22..1011), D10 the first 13.
    EXPECT_EQ(list[1011], "\\TREE\\D10\\S00");
    EXPECT_EQ(list[1023], "\\TREE\\D10\\S12");

    walk("\\TREE", 5);
    EXPECT_EQ(nums.folder_count, 5);
}

TEST_F(Folders, AFolderWithMoreSubfoldersThanTheArrayIsFetchedInPieces) {
    make_dir(t / "BIG");
    for (int i = 0; i < 300; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "BIG/F%03d", i);
        make_dir(t / name);
    }
    // LISTSUBS into an array of exactly 64 entries.
    std::vector<Text<128>> small(64);
    // Both start with values other than the expected ones, so LISTSUBS has to set them.
    int16 n = -1;
    bool more = false;
    LISTSUBS(make_text<128>("\\BIG"), n, small.data(), 64, 0, &more);
    EXPECT_EQ(n, 64);
    EXPECT_TRUE(more);
    EXPECT_EQ(small[63].str(), "\\BIG\\F063");
    // Skipping 256 of 300 leaves 44, F256 to F299. They fit into the array, so more becomes false.
    LISTSUBS(make_text<128>("\\BIG\\"), n, small.data(), 64, 256, &more);
    EXPECT_EQ(n, 44);
    EXPECT_FALSE(more);
    EXPECT_EQ(small[0].str(), "\\BIG\\F256");
    // The first call left F044 here; the entry after the last one must be blanked.
    EXPECT_TRUE(small[44].is_blank());

    // The first allocation (256 entries) fails: the walk runs with 128 and misses nothing.
    plat::options.fail_alloc = 1;
    // With 128 entries the 300 subfolders arrive in pieces of 128, 128 and 44.
    walk("\\BIG");
    plat::options.fail_alloc = 0;
    const std::vector<std::string> list = folder_records();
    ASSERT_EQ(list.size(), 301u);
    // The last name of the first piece; list[0] is \BIG itself.
    EXPECT_EQ(list[128], "\\BIG\\F127");
    EXPECT_EQ(list[300], "\\BIG\\F299");
}

TEST_F(Folders, APathLongerThanAFolderRecordIsLeftOut) {
    // \L + 9 folders of 8 characters: 2 + 81 = 83 characters; one more gives 92, then 101.
    std::string host = "L", dos = "\\L";
    make_dir(t / host);
    for (int i = 0; i < 11; ++i) {
        // The host path and the DOS path grow together, one for making the folder and one for
        // comparing lengths.
        host += "/ABCDEFGH";
        dos += "\\ABCDEFGH";
        make_dir(t / host);
    }
    make_dir(t / "L/SHORT");
    walk("\\L");
    const std::vector<std::string> list = folder_records();
    ASSERT_EQ(list.size(), 12u); // \L, its two subfolders, 9 deeper levels up to 92 characters
    // Breadth first puts the deepest folder last, so the final record is also the longest.
    EXPECT_EQ(list.back().size(), 92u);
    for (const std::string& p : list) EXPECT_LE(p.size(), folder_record_length);
}

TEST_F(Folders, EscEndsTheWalk) {
    dirs({"A", "A/B"});
    mtest::key(plat::key_escape);
    walk("\\A");
    // The count carries the status of the abort instead of the number of folders found so far.
    EXPECT_EQ(nums.folder_count, -27);
}

TEST_F(Folders, ASwapFileErrorEndsTheWalkWithAMessage) {
    setup(ok_box_script({{15, "FALLSUBS: Error  -300 in SwapFile"}}));
    dirs({"A", "A/B"});
    int16 s;
    SWAP_IO(folder_list, swap::op_delete, "", s);
    walk("\\A");
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(nums.folder_count, -1);
}

// ---------------------------------------------------------------------------- walk step
TEST_F(Folders, WalkStepShowsItsBoxAndMakesTheListValid) {
    setup("expect 15 Looking for all folders below this one ...\n");
    dirs({"W", "W/X", "W/Y"});
    // FOLDWALK takes no start folder; it walks from the current one, which go sets.
    go("\\W");
    int16 status = 99;
    ASSERT_TRUE(returns([&] { FOLDWALK(1024, status); }));
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(opt.folder_list_valid);
    EXPECT_EQ(nums.folder_count, 3);
    EXPECT_EQ(mtest::text_at(15, 1, 80).find("Looking"), std::string::npos);   // box erased
    EXPECT_TRUE(mtest::reads(29, 2, std::string(60, ' '), scr.message_color)); // cleared
    EXPECT_EQ(plat::rt::bell_count(), 0);

    // Valid already, or files mode: nothing is walked.
    nums.folder_count = 77;
    // This tree can never give 77, so the value surviving both calls shows that neither walked.
    FOLDWALK(1024, status);
    EXPECT_EQ(status, 0);
    // With the list marked invalid again, file mode alone has to prevent the walk.
    opt.folder_list_valid = false;
    opt.file_mode = true;
    FOLDWALK(1024, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(nums.folder_count, 77);
}

TEST_F(Folders, WalkStepAbortedByEscOrAMenuTitleClick) {
    dirs({"W", "W/X"});
    for (bool click : {false, true}) {
        setup(click ? "click 1 20\n" : "");
        go("\\W");
        if (!click) mtest::key(plat::key_escape);
        int16 status = 99;
        ASSERT_TRUE(returns([&] { FOLDWALK(1024, status); }));
        EXPECT_EQ(status, -27);
        EXPECT_FALSE(opt.folder_list_valid);
        // FALLSUBS leaves -27 in the count after Esc; the step hands that on as its status and
        // leaves the count at 0.
        EXPECT_EQ(nums.folder_count, 0);
        EXPECT_TRUE(mtest::reads(29, 2, "Cancelled.", scr.message_color));
        EXPECT_EQ(plat::rt::bell_count(), 1);
    }
}

// ---------------------------------------------------------------------------- NEXTGEOS
namespace {

// Copies of the results, since NEXTGEOS reports through strs.current_file and each hit replaces
// the one before.
struct Found {
    std::string dos_name, long_name;
    FileEntry entry;
};

std::vector<Found> next_geos(int16 mode, const std::string& folder) {
    std::vector<Found> out;
    FileEntry current{};
    current.folder = folder;
    bool first = true, done = false, found = false;
    for (int guard = 0; guard < 100000 && !done; ++guard) {
        NEXTGEOS(mode, current, first, done, found);
        if (found)
            out.push_back({current.dos_name.str(), std::string(current.long_name.view()), current});
    }
    EXPECT_TRUE(done);
    return out;
}

void set_mtime(const std::string& path, long seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

} // namespace

TEST_F(Folders, NextGeosListsEveryGeosFileOfTheFolder) {
    use_utc();
    make_dir(t / "DOCS");
    make_dir(t / "DOCS/SUB");
    write_file(t / "DOCS/@DIRNAME.000", header("My Folder", "FLDR", 7));
    // The literal is split so that the "f" is not read as part of the hex escape, and the length 6
    // keeps the NUL. The name ends at that NUL: the "x" is dropped and blanks fill it to 32
    // characters.
    write_file(t / "DOCS/LETTER.GEO", header(std::string("Br\x9A"
                                                         "f\0x",
                                                         6),
                                             "WRIT", -5, 300));
    write_file(t / "DOCS/PLAIN.TXT",
               "plain text, long enough to be read as a header" + std::string(100, '.'));
    // A GEOS file one level down, which must not be counted: only the folder itself is searched.
    write_file(t / "DOCS/SUB/INNER.GEO", header("Inner"));
    set_mtime(t / "DOCS/LETTER.GEO", 1718454897); // 2024-06-15 12:34:57
    std::vector<Found> found = next_geos(0, "C:\\DOCS");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].dos_name, "@DIRNAME.000"); // a descriptor counts like any GEOS file
    EXPECT_EQ(found[0].long_name, "My Folder" + std::string(23, ' '));
    const FileEntry& e = found[1].entry;
    EXPECT_EQ(found[1].dos_name, "LETTER.GEO");
    EXPECT_EQ(found[1].long_name, "Br\x94"
                                  "f" +
                                      std::string(28, ' '));
    EXPECT_EQ(std::string(e.token.token, 4), "WRIT");
    EXPECT_EQ(e.token.manufacturer, -5);
    EXPECT_EQ(e.size, 300);
    EXPECT_EQ(e.attributes, 0x20);
    EXPECT_EQ(e.dos_date, (2024 - 1980) << 9 | 6 << 5 | 15);
    // DOS times hold two-second units, so the odd second 57 is stored as 28, that is 56.
    EXPECT_EQ(e.dos_time, 12 << 11 | 34 << 5 | 56 / 2);
    // The folder given with a closing backslash, or as text with NULs, finds the same.
    EXPECT_EQ(next_geos(0, "C:\\DOCS\\").size(), 2u);
    EXPECT_EQ(next_geos(0, std::string("C:\\DOCS\0\0", 9)).size(), 2u);
    EXPECT_TRUE(next_geos(0, "C:\\NOSUCH").empty());
}

TEST_F(Folders, NextGeosModeOneTakesTheFirstDescriptorOnly) {
    dirs({"TWO", "BAD", "NONE"});
    write_file(t / "TWO/@DIRNAME.000", header("First"));
    write_file(t / "TWO/@DIRNAME.001", header("Second"));
    write_file(t / "TWO/OTHER.GEO", header("Other"));
    write_file(t / "BAD/@DIRNAME.000", "not a GEOS header" + std::string(100, ' '));
    write_file(t / "BAD/OTHER.GEO", header("Other"));
    write_file(t / "NONE/OTHER.GEO", header("Other"));
    std::vector<Found> found = next_geos(1, "C:\\TWO");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].dos_name, "@DIRNAME.000");
    EXPECT_EQ(found[0].long_name.substr(0, 5), "First");
    // The descriptor here has no GEOS header, and the search does not fall back on OTHER.GEO,
    // which has one.
    EXPECT_TRUE(next_geos(1, "C:\\BAD").empty());
    EXPECT_TRUE(next_geos(1, "C:\\NONE").empty());
}

TEST_F(Folders, NextGeosIsLinearOnAFolderOfThousandsOfFiles) {
    make_dir(t / "MANY");
    const std::string geos = header("Document");
    for (int i = 0; i < 5000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "MANY/F%05d.GEO", i);
        // Odd numbers get a GEOS header, so 2500 of the 5000 files count.
        write_file(t / name, i % 2 ? geos : std::string(256, 'x'));
    }
    const auto start = std::chrono::steady_clock::now();
    const std::size_t n = next_geos(0, "C:\\MANY").size();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(n, 2500u);
    std::printf("NEXTGEOS over 5000 files: %.3f s\n", seconds);
    // A generous bound for slow machines. Starting the directory again for each file would mean
    // about 12.5 million entry reads instead of 5000.
    EXPECT_LT(seconds, 10.0);
}

// ---------------------------------------------------------------------------- HASDIRNM
TEST_F(Folders, HasDirNameForTheRootAndOtherFolders) {
    dirs({"NAMED", "PLAIN", "ODD"});
    // An empty file is enough: the test goes by the name and does not need a GEOS header.
    write_file(t / "NAMED/@DIRNAME.000", "");
    write_file(t / "ODD/@DIRNAME.TXT", "");
    make_dir(t / "PLAIN/@DIRNAME.000"); // a folder of that name is no descriptor
    EXPECT_TRUE(HASDIRNM("\\"));        // the root, though it holds no descriptor
    // Trailing blanks, as in fixed-length text, do not count.
    EXPECT_TRUE(HASDIRNM("\\     "));
    EXPECT_TRUE(HASDIRNM("\\NAMED"));
    EXPECT_TRUE(HASDIRNM("C:\\NAMED\\"));
    EXPECT_FALSE(HASDIRNM("\\PLAIN"));
    EXPECT_FALSE(HASDIRNM("\\ODD"));
    EXPECT_FALSE(HASDIRNM("\\NOSUCH"));
    go("\\NAMED");
    EXPECT_TRUE(HASDIRNM("..")); // ".." is the current folder itself
    go("\\PLAIN");
    // The folder above is the root, which gives true, so false here proves that ".." was not taken
    // as the parent.
    EXPECT_FALSE(HASDIRNM(".."));
}
