// The program state the tests of the GEOS header, the folder walks and the folder descriptors
// run in: the headless 640 x 480 screen on the virtual clock (2026-12-22 10:30:00), drive C:
// mapped to a temporary folder, the program folder C:\PROG\ with a copy of the generated
// GLYPHER4.HLP and the four swap files, the GEOS start-up values, English texts.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "common/records.h"
#include "geos/geosfile.h"
#include "platform/dosfs.h"
#include "platform/runtime.h"
#include "support/temp_drive.h"
#include "tokens/swap.h"
#include "ui/helpfile.h"
#include "ui/menus_test_env.h"
#include "ui/toolkit.h"

namespace genv {

using namespace test_support;

inline std::string generated_help() {
    return (std::filesystem::path(GLYPHER_BIN).parent_path() / "GLYPHER4.HLP").string();
}

// A 256-byte GEOS header: signature, long name (up to 32 bytes, NUL-padded), token characters
// and manufacturer at 56..61; the rest zero. `size` cuts or extends the file.
inline std::string header(std::string_view long_name, std::string_view token = "TEST",
                          int manufacturer = 0, std::size_t size = 256) {
    std::string h(256, '\0');
    const char signature[4] = {'\xC7', '\x45', '\xC1', '\x53'};
    h.replace(0, 4, signature, 4);
    h.replace(4, std::min<std::size_t>(long_name.size(), 32), long_name.substr(0, 32));
    h.replace(56, 4, std::string(token).append(4, '\0').substr(0, 4));
    h[60] = static_cast<char>(manufacturer & 0xFF);
    h[61] = static_cast<char>((manufacturer >> 8) & 0xFF);
    h.resize(size, '\0');
    return h;
}

struct Env : ::testing::Test {
    TempDir t;

    // Screen, drive, program folder and records; the script plays while operations poll. The
    // run ends (a quit request at the next poll) only long after the script's last line.
    void setup(const std::string& script = "") {
        close_files();
        mtest::start_screen(script + "wait 8640000\nmove 1 1\n");
        opt = OptionFlags{};
        strs = StringState{};
        nums = IntegerState{};
        nums.language = 1;
        make_dir(t / "PROG");
        write_file(t / "PROG/GLYPHER4.HLP", read_file(generated_help()));
        map_drives(t.path);
        mtext.program_dir = "C:\\PROG\\";
        scr.program_dir_length = 8;
        mtext.program_version = "4.10";
        GEOSINIT();
        strs.current_drive = "C:";
        strs.current_dir = "\\";
        int16 s;
        for (int16 k = 1; k <= 4; ++k) {
            SWAP_IO(k, swap::op_create, 0, s);
            ASSERT_EQ(s, 0);
        }
    }
    void SetUp() override { setup(); }
    void TearDown() override {
        close_files();
        mtest::finish_screen();
    }
    void close_files() {
        int16 s;
        for (int16 k = 1; k <= 4; ++k)
            if (opt.swap_open[k]) SWAP_IO(k, swap::op_delete, 0, s);
        HLPCLOSE();
    }

    // Makes the DOS current folder (and strs.current_dir) the folder, "\" + path.
    void go(const std::string& dir) {
        ASSERT_EQ(plat::dos::change_dir("C:" + dir), 0) << dir;
        strs.current_dir = dir;
    }
};

// Runs a modal operation; false when it was still waiting when the script ended.
template <class F> bool returns(F&& operation) {
    return mtest::returns(operation);
}

// The script of one OK box: a first harmless event, the expected rows, Enter.
inline std::string ok_box_script(std::initializer_list<std::pair<int, std::string>> rows) {
    std::string s = "move 20 70\n";
    for (const auto& [row, text] : rows) s += "expect " + std::to_string(row) + " " + text + "\n";
    return s + "key Enter\n";
}

} // namespace genv
