// Where the token databases are: LOCALTDB, GET_STDB from GEOS.INI, and the "GeoWorks Path"
// dialog GEOS_PTH.
#include <string>

#include "geos/geos_env.h"
#include "tokens/geospath.h"

using namespace genv;

namespace {

struct GeosPath : Env {
    void start(const std::string& script = "") {
        setup(script);
        make_dir(t / "GW");
    }
    // GET_STDB on C:\GW with this GEOS.INI; the path starts as "unchanged".
    std::string shared(const std::string& ini, int16& status) {
        write_file(t / "GW/GEOS.INI", ini);
        Text<141> path = make_text<141>("unchanged");
        GET_STDB(make_text<128>("C:\\GW"), path, status);
        return path.str();
    }
    void database(const std::string& folder, std::size_t size) {
        make_dir(t / folder);
        make_dir(t / (folder + "/PRIVDATA"));
        write_file(t / (folder + "/PRIVDATA/TOKEN_DA.000"), std::string(size, '\x38'));
    }
    int16 dialog() {
        int16 result = -5;
        EXPECT_TRUE(returns([&] { GEOS_PTH(result); }));
        EXPECT_TRUE(mtest::script_ok());
        return result;
    }
};

// Backspaces that empty an input field of n characters (the cursor starts after the text).
std::string clear(int n) {
    std::string s = "key";
    for (int k = 0; k < n; ++k) s += " Backspace";
    return s + "\n";
}

} // namespace

TEST_F(GeosPath, LocalDatabasePath) {
    const struct {
        const char *geoworks, *local;
    } cases[] = {
        {"C:\\GEOWORKS", "C:\\GEOWORKS\\PRIVDATA\\TOKEN_DA.000"},
        {"C:\\GEOWORKS\\", "C:\\GEOWORKS\\PRIVDATA\\TOKEN_DA.000"},
        {"C:", "C:\\PRIVDATA\\TOKEN_DA.000"},
        {"", "TOKEN_DA.000"},
    };
    for (const auto& c : cases) {
        Text<141> path;
        LOCALTDB(make_text<128>(c.geoworks), path);
        EXPECT_EQ(path.str(), c.local) << c.geoworks;
    }
    // A path of the full 128 characters: the name is cut at the end of the field.
    Text<141> path;
    LOCALTDB(make_text<128>(std::string(128, 'A')), path);
    EXPECT_EQ(path.str(), std::string(128, 'A') + "\\PRIVDATA\\TOK");
}

TEST_F(GeosPath, SharedDatabaseFromGeosIni) {
    start();
    const struct {
        const char* ini;
        int16 status;
        const char* path;
    } cases[] = {
        {"[paths]\r\nsharedtokendatabase=x:\\tdb\\\r\n", 0, "X:\\TDB\\TOKEN_DA.000"},
        {" sharedTokenDatabase = n:\\geos20\\shared\r\n", 0, "N:\\GEOS20\\SHARED\\TOKEN_DA.000"},
        {"SHAREDTOKENDATABASE=\r\n", 0, "\\TOKEN_DA.000"},
        {"SHARED TOKEN DATABASE = c:\\b\n", 0, "C:\\B\\TOKEN_DA.000"},
        {"SHAREDTOKENDATABASE=C:\\ONE\r\nSHAREDTOKENDATABASE=C:\\TWO\r\n", 0,
         "C:\\ONE\\TOKEN_DA.000"},
        {"SHAREDTOKENDATABASE=C:\\NUL\0\0\r\n", 0, "C:\\NUL\\TOKEN_DA.000"},
        {"xSHAREDTOKENDATABASE=c:\\a\r\n", -1, ""},
        {"[paths]\r\n\r\ntokendatabase=c:\\a\r\n", -1, ""},
        {"", -1, ""},
    };
    for (const auto& c : cases) {
        int16 status = 5;
        // The NUL case needs its length: the literal holds NUL bytes.
        std::string ini = c.ini;
        static const char with_nuls[] = "SHAREDTOKENDATABASE=C:\\NUL\0\0\r\n";
        if (ini.rfind("SHAREDTOKENDATABASE=C:\\NUL", 0) == 0)
            ini.assign(with_nuls, sizeof with_nuls - 1);
        EXPECT_EQ(shared(ini, status), c.path) << c.ini;
        EXPECT_EQ(status, c.status) << c.ini;
    }
    // A line longer than 132 characters is cut there.
    int16 status = 5;
    const std::string value = "C:\\" + std::string(150, 'V');
    EXPECT_EQ(shared("SHAREDTOKENDATABASE=" + value + "\r\n", status),
              value.substr(0, 112) + "\\TOKEN_DA.000");
    // Without GEOS.INI the path stays as it was.
    Text<141> path = make_text<141>("unchanged");
    GET_STDB(make_text<128>("C:\\NOWHERE"), path, status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(path.str(), "unchanged");
}

TEST_F(GeosPath, AcceptsAPathWithADatabaseAfterYes) {
    // The box: title row 14, the path row 15, the input row 16, the question row 19. No goes
    // back to the input with the typed text; Yes stores it without its backslash.
    start(clear(6) + "type c:\\gw\\\nkey Enter\n"
                     "expect 19 Is \"C:\\GW\" OK?\n"
                     "key n\n"
                     "expect 16 C:\\GW\nkey Enter\n"
                     "expect 19 Is \"C:\\GW\" OK?\n"
                     "key y\n");
    database("GW", 300);
    strs.geoworks_path = "C:\\OLD";
    EXPECT_EQ(dialog(), 1);
    EXPECT_EQ(strs.geoworks_path.str(), "C:\\GW");
    EXPECT_TRUE(opt.settings_changed);
    // The box is gone.
    EXPECT_EQ(mtest::row_text(15).find("OLD"), std::string::npos);
}

TEST_F(GeosPath, RefusesAFolderWithoutADatabase) {
    const struct {
        int16 language;
        const char *empty, *none;
    } cases[] = {
        {1, "Token_Da not found in C:\\EMPTY\\PRIVDATA\\", "Token_Da not found in C:\\NONE\\"},
        {2, "Token_Da nicht in C:\\EMPTY\\PRIVDATA\\ gefunden!", "Token_Da nicht in C:\\NONE\\"},
    };
    for (const auto& c : cases) {
        // An empty TOKEN_DA.000 does not count; the refused text is offered again.
        start(clear(6) + "type c:\\empty\nkey Enter\nexpect 19 " + c.empty +
              "\nkey Enter\nexpect 16 C:\\EMPTY\n" + clear(8) +
              "type c:\\none\nkey Enter\nexpect 19 " + c.none + "\nkey Enter\nkey Esc\n");
        nums.language = c.language;
        database("EMPTY", 0);
        strs.geoworks_path = "C:\\OLD";
        EXPECT_EQ(dialog(), 0);
        EXPECT_EQ(strs.geoworks_path.str(), "C:\\OLD");
        EXPECT_FALSE(opt.settings_changed);
    }
}

TEST_F(GeosPath, TheUnchangedPathEndsTheDialog) {
    // No database is there: the dialog ends without a check or a question.
    for (const std::string& script :
         {std::string("key Enter\n"), clear(11) + "type c:\\geoworks\\\nkey Enter\n"}) {
        start(script);
        strs.geoworks_path = "C:\\GEOWORKS";
        EXPECT_EQ(dialog(), 0) << script;
        EXPECT_EQ(strs.geoworks_path.str(), "C:\\GEOWORKS");
        EXPECT_FALSE(opt.settings_changed);
    }
}

TEST_F(GeosPath, TheBoxShowsTitlePathAndHint) {
    // The script ends while the dialog waits: the screen stays as it is.
    const std::string long_path = "C:\\" + std::string(40, 'A') + "\\" + std::string(50, 'B');
    for (const std::string& path : {std::string("C:\\OLD"), long_path}) {
        start("move 20 20\n");
        strs.geoworks_path.assign(path);
        int16 result = -5;
        EXPECT_FALSE(returns([&] { GEOS_PTH(result); }));
        EXPECT_TRUE(mtest::reads(
            14, 19, "GeoWorks path (with PRIVDATA\\TOKEN_DA.000):", scr.text_highlight_color));
        const std::string shown = path.size() > 78 ? "C:.." + path.substr(path.size() - 72) : path;
        EXPECT_TRUE(mtest::reads(15, 3, shown, scr.text_foreground_color)) << path;
        EXPECT_TRUE(mtest::reads(29, 2, "Enter = OK     Esc or right mouse button = cancel",
                                 scr.message_color));
    }
}
