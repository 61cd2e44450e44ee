// The program state the tests of the lists and the layers above them run in: the headless
// 640 x 480 screen on the virtual clock (2026-12-22 10:30:00), drive C: mapped to a temporary
// folder, the program folder C:\PROG\ with a copy of the generated GLYPHER4.HLP and the four
// swap files, English texts.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/records.h"
#include "lists/lists.h"
#include "platform/dosfs.h"
#include "platform/runtime.h"
#include "support/temp_drive.h"
#include "ui/helpfile.h"
#include "ui/menus_test_env.h"
#include "ui/toolkit.h"

namespace lenv {

using namespace test_support;

// Only the program folder C:\PROG\ on a temporary drive, with every swap file closed and empty
// counts, for tests of the swap files themselves (no screen); the swap files a test opened are
// deleted at its end.
struct SwapFolder : ::testing::Test {
    TempDir t;
    void SetUp() override {
        make_dir(t / "PROG");
        map_drives(t.path);
        mtext.program_dir = "C:\\PROG\\";
        scr.program_dir_length = 8;
        for (int k = 0; k <= 4; ++k) {
            opt.swap_open[k] = false;
            nums.swap_count[k] = 0;
        }
    }
    void TearDown() override { delete_lists(); }
};

inline std::string generated_help() {
    return (std::filesystem::path(GLYPHER_BIN).parent_path() / "GLYPHER4.HLP").string();
}

struct Env : ::testing::Test {
    TempDir t;

    // Screen, drive, program folder and records; the script plays while operations poll. The
    // run ends (a quit request at the next poll) only long after the script's last line.
    virtual void setup(const std::string& script = "") {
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
        strs.current_drive = "C:";
        strs.current_dir = "\\";
        ASSERT_EQ(create_lists(mtext.program_dir.trim()), 0);
    }
    void SetUp() override { setup(); }
    void TearDown() override {
        close_files();
        mtest::finish_screen();
    }
    void close_files() {
        delete_lists();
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

} // namespace lenv
