// The GEOS file test CHK4GEOS and the character translation GEOS2PC.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "geos/geosfile.h"
#include "geos_env.h"

using namespace genv;

namespace {

struct Chk4Geos : Env {
    int16 status = 99;
    IconId token{};
    Text<32> long_name{};

    // CHK4GEOS as the scan calls it; false when it was left waiting in a box.
    bool check(std::string_view dir, const char* name) {
        return returns([&] { CHK4GEOS(dir, make_text<12>(name), status, token, long_name); });
    }
};

} // namespace

TEST_F(Chk4Geos, FilesThatAreNotGeosFiles) {
    make_dir(t / "GEOS");
    const std::string ascii = "GEOS" + header("Name").substr(4);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"SHORT.DAT", header("Name", "TEST", 0, 65)}, // signature, but one byte short
        {"ASCII.DAT", ascii},                         // "GEOS" in plain ASCII
        {"EMPTY.DAT", ""},
        {"EXACT.DAT", header("Name", "TEST", 0, 66)}, // the contrast: 66 bytes are enough
    };
    for (const auto& c : cases) write_file(t / ("GEOS/" + std::string(c.name)), c.bytes);
    for (const auto& c : cases) {
        status = 99;
        ASSERT_TRUE(check("C:\\GEOS", c.name)) << c.name << ": no box expected";
        EXPECT_EQ(status, std::string(c.name) == "EXACT.DAT" ? 0 : -1) << c.name;
    }
    EXPECT_EQ(plat::rt::bell_count(), 0);
}

TEST_F(Chk4Geos, LongNameTokenAndManufacturer) {
    make_dir(t / "GEOS");
    const std::string full(32, 'N');
    // Token bytes that the table would translate stay as stored; the name is translated.
    write_file(t / "GEOS/FULL.DAT", header(full, "\x8A\xD5z\x80", -2));
    write_file(t / "GEOS/NUL.DAT", header(std::string("AB\0XY", 5), "FILE", 0x1234));
    write_file(t / "GEOS/UML.DAT", header("B\x8A"
                                          "r \x86\xD5"));

    ASSERT_TRUE(check("C:\\GEOS", "FULL.DAT"));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(long_name.view(), full);
    EXPECT_EQ(std::string(token.token, 4), "\x8A\xD5z\x80");
    EXPECT_EQ(token.manufacturer, -2);

    ASSERT_TRUE(check("C:\\GEOS", "NUL.DAT"));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(long_name.view(), std::string("AB") + std::string(30, '\0'));
    EXPECT_EQ(token.manufacturer, 0x1234);
    LONGNAME(long_name);
    EXPECT_EQ(long_name.view(), "AB" + std::string(30, ' '));

    ASSERT_TRUE(check("C:\\GEOS", "UML.DAT"));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(long_name.str(), std::string("B\x84r \x9A'") + std::string(26, '\0'));
}

TEST_F(Chk4Geos, DirectoryFormsGiveTheSamePath) {
    make_dir(t / "GEOS");
    write_file(t / "GEOS/DOC.000", header("Doc"));
    const std::string forms[] = {"C:\\GEOS\\", "C:\\GEOS", std::string("C:\\GEOS\0\0  ", 11),
                                 "C:\\GEOS" + std::string(121, ' ')};
    for (const std::string& dir : forms) {
        status = 99;
        ASSERT_TRUE(check(dir, "DOC.000"));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(long_name.sub(1, 3), "Doc");
    }
    // The open failure box names the path it tried, the same for every form.
    for (const std::string& dir : forms) {
        setup(ok_box_script({{15, "CHK4GEOS Error 6416 in \""}, {16, "\"C:\\GEOS\\NOFILE.TXT\""}}));
        status = 99;
        ASSERT_TRUE(check(dir, "NOFILE.TXT  ")) << "the box did not show the expected lines";
        EXPECT_TRUE(mtest::script_ok());
        EXPECT_EQ(status, -1);
        EXPECT_EQ(plat::rt::bell_count(), 1);
    }
}

TEST_F(Chk4Geos, AFileTheUserMayNotReadIsPassedOverSilently) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    make_dir(t / "GEOS");
    write_file(t / "GEOS/LOCKED.DAT", header("Locked"));
    ::chmod((t / "GEOS/LOCKED.DAT").c_str(), 0);
    ASSERT_TRUE(check("C:\\GEOS", "LOCKED.DAT")) << "no box expected";
    EXPECT_EQ(status, -1);
}

TEST(Geos2Pc, EveryPairOnceAndOtherBytesUnchanged) {
    GEOSINIT();
    // GEOS bytes, then bytes that are not in the table.
    const std::string geos = "\x80\x85\x86\xA7\x8A\x9A\x9F\xD5\xA9\xFF"
                             "A\x84\x94\x81\x8E";
    // 86h becomes 9Ah, which is itself a GEOS code (for ö): it must not be translated again.
    const std::string screen = "\x8E\x99\x9A\xE1\x84\x94\x81'\x87\xFF"
                               "A\x84\x94\x81\x8E";
    std::string text = geos;
    GEOS2PC(text.data(), static_cast<int16>(text.size()));
    EXPECT_EQ(text, screen);
    // Only the first `length` bytes.
    text = "\x80\x80";
    GEOS2PC(text.data(), 1);
    EXPECT_EQ(text, "\x8E\x80");
}
