// End to end: glypher add-icon, remove-icon and check-tdb on copies of the real token databases
// and of fixtures: what they print, their exit status, and the files they leave.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "e2e.h"
#include "support/png_bytes.h"
#include "support/real_tdb.h"
#include "support/vm_file.h"
#include "tokens/monikers.h"
#include "tokens/pictures.h"
#include "tokens/tdbcheck.h"
#include "tokens/tdbstruct.h"

namespace {

namespace fs = e2e::fs;
using Bytes = std::vector<std::uint8_t>;

// Outcome of one glypher run: its exit status and everything it wrote to the two output streams.
// The -1 stands until a normal exit is seen, so a run ended by a signal cannot pass for one of the
// statuses 0, 1 or 2 that the tests expect.
struct Result {
    int exit_code = -1;
    std::string out, err;
};

// A picture in the 16 colours with a transparent corner.
Bytes picture(int w, int h, int seed) {
    // Builds RGBA rows from top to bottom, four bytes a pixel. Colours come straight from
    // geos_colors so that a stored picture can be compared exactly, with no rounding to a nearest
    // colour.
    Bytes rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Two neighbouring columns share a colour and each row shifts the pattern by one: with
            // seed 1, x = 6 and y = 2 give 3 + 2 + 1 = colour 6. Alpha is 0 where x + y < 4, which
            // makes 4 + 3 + 2 + 1 = 10 transparent pixels in the upper left corner.
            const auto& c = geos_colors[static_cast<std::size_t>((x / 2 + y + seed) % 16)];
            rgba.insert(rgba.end(), {c[0], c[1], c[2], static_cast<std::uint8_t>(x + y < 4 ? 0 : 255)});
        }
    return rgba;
}

// Writes both PNG files into the root of the sandbox, which is also the directory run() changes
// to, so the commands in the tests can name their files without a path.
struct IconCommands : ::testing::Test {
    e2e::Sandbox box;
    void SetUp() override {
        box.write(box.root / "large.png", as_text(test_support::rgba_png(48, 30, picture(48, 30, 1))));
        box.write(box.root / "tool.png", as_text(test_support::rgba_png(15, 15, picture(15, 15, 5))));
    }
    static std::string as_text(const Bytes& b) { return std::string(b.begin(), b.end()); }
    Bytes bytes(const fs::path& p) const {
        const std::string s = box.read(p);
        return Bytes(s.begin(), s.end());
    }
    // The words go to the shell unquoted and are split at blanks there, while the paths are in
    // single quotes. Each run overwrites out.txt and err.txt, so the Result takes copies of their
    // text before the next one starts.
    Result run(const std::string& words) const {
        Result r;
        const fs::path out = box.root / "out.txt", err = box.root / "err.txt";
        const std::string cmd = "cd '" + box.root.string() + "' && '" GLYPHER_BIN "' --home '" +
                                box.home.string() + "' " + words + " >'" + out.string() + "' 2>'" +
                                err.string() + "' </dev/null";
        const int status = std::system(cmd.c_str());
        // std::system returns a wait status, not an exit code; WEXITSTATUS has a meaning only
        // after WIFEXITED.
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = box.read(out);
        r.err = box.read(err);
        return r;
    }
};

// Lists the live entries as "TTTT,m" in the order of the structure, or nothing if the structure
// cannot be read. The token is taken with an explicit length of 4, so no terminating zero is
// needed.
std::vector<std::string> ids(const Bytes& f) {
    TdbStructure s;
    std::vector<std::string> out;
    if (read_tdb_structure(f, s) != TdbStructError::none) return out;
    for (const TdbLiveEntry& e : s.entries)
        out.push_back(std::string(e.id.token, 4) + "," + std::to_string(e.id.manufacturer));
    return out;
}

} // namespace

TEST_F(IconCommands, AddCheckRemoveOnTheRealDatabases) {
    SKIP_WITHOUT_REAL_TDB();
    for (const char* name : {"misc", "windemo"}) {
        // Kept in memory as the reference for the backup and for the ID lists. Writing it anew in
        // each round also means that the second database does not inherit changes made to the
        // first.
        const std::string original = box.read(test_support::real_tdb_folder() + "/" + name + "/TOKEN_DA.000");
        box.write(box.root / "TOKEN_DA.000", original);
        Result r = run("add-icon LETR,16431 large.png tool.png --tdb TOKEN_DA.000");
        ASSERT_EQ(r.exit_code, 0) << name << r.err;
        EXPECT_NE(r.out.find("Added LETR,16431 in TOKEN_DA.000 with 4 pictures"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("GEOS must not be running"), std::string::npos);
        EXPECT_NE(r.err.find("48x30 colour from large.png"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("15x15 colour tool from tool.png"), std::string::npos) << r.err;
        EXPECT_EQ(box.read(box.root / "TOKEN_DA.BAK"), original);

        r = run("check-tdb TOKEN_DA.000");
        EXPECT_EQ(r.exit_code, 0) << r.out;
        EXPECT_NE(r.out.find("TOKEN_DA.000: sound"), std::string::npos) << r.out;

        const Bytes after = bytes(box.root / "TOKEN_DA.000");
        // The new ID is expected after all the old ones, whose order must not change. The picture
        // comparison below relies on this when it takes entries.back() as the added icon.
        std::vector<std::string> want = ids(Bytes(original.begin(), original.end()));
        want.push_back("LETR,16431");
        EXPECT_EQ(ids(after), want) << name;
        TdbStructure s;
        ASSERT_EQ(read_tdb_structure(after, s), TdbStructError::none);
        const std::vector<Picture> pictures = entry_pictures(after, s, s.entries.back());
        ASSERT_EQ(pictures.size(), 4u);
        const Bytes large = picture(48, 30, 1), tool = picture(15, 15, 5);
        // Of the four pictures, the first must match large.png and the last tool.png; the two
        // between are only counted.
        for (const auto& [p, src] : {std::pair{&pictures[0], &large}, std::pair{&pictures[3], &tool}})
            for (std::size_t k = 0; k < p->rgba.size(); k += 4) {
                ASSERT_EQ(p->rgba[k + 3], (*src)[k + 3]) << name << " " << k;
                // Alpha must agree in every pixel, but the colour under a transparent one is not
                // compared.
                if ((*src)[k + 3]) {
                    ASSERT_TRUE(std::equal(&p->rgba[k], &p->rgba[k] + 3, &(*src)[k])) << name << " " << k;
                }
            }

        // Taken: refused without --replace, redefined with it; then removed.
        r = run("add-icon LETR,16431 large.png --tdb TOKEN_DA.000");
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.err.find("the ID is in the database already (--replace redefines it)"), std::string::npos) << r.err;
        // A refusal must leave the file byte for byte as the first add-icon left it.
        EXPECT_EQ(bytes(box.root / "TOKEN_DA.000"), after);
        r = run("add-icon LETR,16431 large.png --tdb TOKEN_DA.000 --replace --dither");
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.out.find("Redefined LETR,16431"), std::string::npos) << r.out;
        r = run("remove-icon LETR,16431 --tdb TOKEN_DA.000");
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.out.find("Removed LETR,16431 and its pictures"), std::string::npos) << r.out;
        // After the removal the ID lists are compared, not the bytes; check_tdb then covers the
        // structure of the file.
        EXPECT_EQ(ids(bytes(box.root / "TOKEN_DA.000")), ids(Bytes(original.begin(), original.end())));
        EXPECT_TRUE(check_tdb(bytes(box.root / "TOKEN_DA.000")).sound());
        r = run("remove-icon LETR,16431 --tdb TOKEN_DA.000");
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.err.find("no icon with this ID in the database"), std::string::npos) << r.err;
    }
}

TEST_F(IconCommands, RefusalsAndExitStatus) {
    const Bytes sound = test_support::sound_tdb(test_support::fixture_tokens());
    box.write(box.root / "TOKEN_DA.000", as_text(sound));
    Bytes damaged = sound;
    damaged[54] = 1; // protocol 2.1
    box.write(box.root / "BAD.000", as_text(damaged));
    // One pixel short of the 15x15 minimum in both directions.
    box.write(box.root / "small.png", as_text(test_support::rgba_png(14, 14, picture(14, 14, 0))));
    box.write(box.root / "text.png", "no picture");
    struct Case {
        const char* words;
        int exit_code;
        const char* says;
    };
    // Status 2 stands for a malformed command line or a database that does not exist, 1 for a
    // request that is refused because of a picture, the ID or the state of the database. A missing
    // PNG therefore gives 1, a missing database 2.
    const Case cases[] = {
        {"add-icon ABC,1 large.png --tdb TOKEN_DA.000", 2, "the token of an icon ID has four characters"},
        {"add-icon ABCD,99999 large.png --tdb TOKEN_DA.000", 2, "a number -32767..32767"},
        {"add-icon ABCD,1 --tdb TOKEN_DA.000", 2, ""},
        {"add-icon ABCD,1 missing.png --tdb TOKEN_DA.000", 1, "cannot read the picture missing.png"},
        {"add-icon ABCD,1 text.png --tdb TOKEN_DA.000", 1, "is no PNG file"},
        {"add-icon ABCD,1 small.png --tdb TOKEN_DA.000", 1, "at least 15x15"},
        {"add-icon ABCD,1 large.png --tdb BAD.000", 1, "the database has 1 error"},
        {"add-icon ABCD,1 large.png --tdb NONE.000", 2, "no such file"},
        {"add-icon FLDR,0 large.png --tdb TOKEN_DA.000", 1, "in the database already"},
    };
    for (const Case& c : cases) {
        const Result r = run(c.words);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.words << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.words << "\n" << r.err;
        // The cases share both databases, so each one is checked for leaving them untouched; a
        // write in one case would also spoil the starting point of the next.
        EXPECT_EQ(bytes(box.root / "TOKEN_DA.000"), sound) << c.words;
        EXPECT_EQ(bytes(box.root / "BAD.000"), damaged) << c.words;
    }
    // check-tdb: 0 sound, 1 errors (each named), 2 a file that cannot be read.
    Result r = run("check-tdb TOKEN_DA.000");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "TOKEN_DA.000: sound: 3 icons, 5 pictures (0 text), 12 blocks; 0 warnings\n");
    // One file with errors decides the status, even though the other is sound.
    r = run("check-tdb TOKEN_DA.000 BAD.000");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("BAD.000: 1 error (GEOS deletes such a file when it starts), 0 warnings\n"
                         "  fatal error: GEOS header: protocol 2.1, not 2.0: GEOS deletes the file\n"),
              std::string::npos)
        << r.out;
    // The unreadable file outranks the one with errors: 2, not 1.
    r = run("check-tdb BAD.000 NONE.000");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("NONE.000: cannot read"), std::string::npos) << r.err;
}
