// GLYPHER4.INI: the 194-byte record of the first start, the round trip, and damaged or short
// files.
#include "fixture.h"
#include "platform/files.h"
#include "support/settings_record.h"
#include "support/write_faults.h"

namespace {

using fixture::ProgramState;
namespace fs = std::filesystem;

// The record of the first start, built byte by byte.
std::string first_start_record() {
    return test_support::settings_record();
}

class SettingsFile : public ProgramState {
  protected:
    void SetUp() override {
        ProgramState::SetUp();
        // INI_LOAD starts from the zero state of the records.
        for (auto& entry : scr.color_table)
            for (auto& level : entry) level = 0;
        menu.current_menu = 1;
        scr.current_item[4] = 1;
    }
};

TEST_F(SettingsFile, FirstStartWritesTheDefaultsAndOpensAtGeoWorksPath) {
    ASSERT_FALSE(fs::exists(ini()));
    INI_LOAD();
    EXPECT_EQ(read_file(ini()), first_start_record());

    EXPECT_EQ(menu.current_menu, 4);
    EXPECT_EQ(scr.current_item[4], 2); // "GeoWorks Path" (the menus' table says so)
    EXPECT_EQ(mtext.program_name.str(), "Glypher");
    EXPECT_EQ(mtext.program_version.str(), "4.10");
    EXPECT_EQ(nums.language, 1);
    EXPECT_EQ(nums.saved_language, 1);
    EXPECT_EQ(strs.geoworks_path.str(), "C:\\GEOWORKS");
    EXPECT_TRUE(opt.sort_by_geos_name_saved);
    EXPECT_FALSE(opt.sort_by_geos_name); // the working copies are the start-up's business
    copy_saved_options();
    EXPECT_TRUE(opt.sort_by_geos_name);
    EXPECT_TRUE(opt.sort_icons_by_name && opt.sort_icons_by_id);
    // The palette: entry 1 programs index 8, entry 15 index 9.
    EXPECT_EQ(palette(8), (std::vector<int>{44, 46, 41}));
    EXPECT_EQ(palette(9), (std::vector<int>{48, 0, 0}));
}

TEST_F(SettingsFile, SavedValuesComeBackAndAreKeptAsTheyAre) {
    INI_LOAD();
    opt.file_mode_saved = true;
    opt.sort_by_geos_name_saved = false;
    opt.sort_by_icon_saved = true;
    opt.use_shared_tdb_saved = true;
    ui.text_clock = true;
    menu.clock_row = 3;
    nums.saved_language = 2;
    nums.icons_per_folder = 260;
    strs.geoworks_path = "D:\\GEOS\\ENSEMBLE";
    scr.color_table[5][0] = 70; // above 63: stored as it is
    scr.color_table[5][1] = 1;
    scr.color_table[5][2] = 2;
    int16 st = 99;
    INI_IO(st, ini_write);
    ASSERT_EQ(st, 0);
    const std::string bytes = read_file(ini());
    ASSERT_EQ(bytes.size(), 194u);
    EXPECT_EQ(bytes[9], 1);
    EXPECT_EQ(bytes[11], 1);
    EXPECT_EQ(bytes[12], 2);
    EXPECT_EQ(static_cast<uint8_t>(bytes[14]), 260 & 0xFF);
    EXPECT_EQ(bytes[15], 1);
    EXPECT_EQ(bytes[16], 3);
    EXPECT_EQ(bytes.substr(18, 17), "D:\\GEOS\\ENSEMBLE ");
    EXPECT_EQ(bytes[146 + 12], 70);

    // A fresh start reads them back.
    opt = OptionFlags{};
    nums = IntegerState{};
    strs.geoworks_path.blank();
    ui.text_clock = false;
    for (auto& entry : scr.color_table)
        for (auto& level : entry) level = 0;
    menu.current_menu = 1;
    INI_LOAD();
    EXPECT_EQ(menu.current_menu, 1) << "an existing file does not open the GeoWorks path";
    EXPECT_TRUE(opt.file_mode_saved && opt.sort_by_icon_saved && opt.use_shared_tdb_saved);
    EXPECT_FALSE(opt.sort_by_geos_name_saved);
    EXPECT_TRUE(ui.text_clock);
    EXPECT_EQ(menu.clock_row, 3);
    EXPECT_EQ(nums.saved_language, 2);
    EXPECT_EQ(nums.language, 1) << "the start-up switches the language later";
    EXPECT_EQ(nums.icons_per_folder, 260);
    EXPECT_EQ(strs.geoworks_path.str(), "D:\\GEOS\\ENSEMBLE");
    EXPECT_EQ(scr.color_table[5][0], 70);
    // Entry 5 is role 5, palette index 12: the level 70 is programmed as 63.
    EXPECT_EQ(palette(12), (std::vector<int>{63, 1, 2}));
    EXPECT_EQ(read_file(ini()), bytes) << "nothing to repair, nothing written";
}

TEST_F(SettingsFile, BlackEntriesGetTheirDefaultsAndTheFileIsRewritten) {
    std::string record = first_start_record();
    record[146 + 3 * 6] = record[146 + 3 * 6 + 1] = record[146 + 3 * 6 + 2] = 0; // entry 7
    record[146 + 3 * 9] = 0; // entry 10: only red is 0, which is kept
    record[16] = 7;          // a clock row outside 1..3 is taken as it is
    record[17] = 1;          // and only its low byte is read
    write_file(ini(), record);
    INI_LOAD();
    EXPECT_EQ(scr.color_table[7][0], 21);
    EXPECT_EQ(scr.color_table[10][0], 0);
    EXPECT_EQ(scr.color_table[10][2], 63);
    EXPECT_EQ(palette(14), (std::vector<int>{21, 21, 21}));
    EXPECT_EQ(menu.clock_row, 7);
    const std::string after = read_file(ini());
    ASSERT_EQ(after.size(), 194u);
    EXPECT_EQ(after[146 + 3 * 6], 21);
    EXPECT_EQ(after[146 + 3 * 9], 0);
    EXPECT_EQ(after[16], 7);
    EXPECT_EQ(after[17], 0);
}

// INI_LOAD runs before the screen is laid out and the key table is set: it must draw nothing
// (a box there could not be closed). Its message is shown by show_settings_message once the
// screen is ready.
void load_before_the_layout() {
    const std::vector<std::string> screen = plat::fb::screen_text();
    const int bells = plat::rt::bell_count();
    menu = MenuState{}; // no key table, no work area yet
    INI_LOAD();
    EXPECT_EQ(plat::fb::screen_text(), screen) << "INI_LOAD drew on the screen";
    EXPECT_EQ(plat::rt::bell_count(), bells);
    lay_out_screen();
    analyse_menus();
    lay_out_titles();
}

// Shows the pending message and closes it with Enter; true when the box showed `message` on
// row 15 with the bell.
bool shown_and_closed(const std::string& message) {
    std::string error;
    EXPECT_TRUE(plat::rt::testing::load_script("expect 15 " + message + "\nwait 5\nkey Enter\n",
                                               error))
        << error;
    const int bells = plat::rt::bell_count();
    show_settings_message();
    return plat::rt::script_exit_code() == -1 && plat::rt::bell_count() == bells + 1 &&
           settings_message().empty();
}

TEST_F(SettingsFile, DamagedOrUnreadableFileGetsAMessageAndTheDefaults) {
    // Each is shown, runs with the defaults and leaves the file as it is (no first start).
    struct Case {
        const char* what;
        std::string content; // of the file; "/" for a folder of that name
        const char* message;
    } cases[] = {
        {"empty", "", "GLYPHER4.INI is damaged: the default settings are used"},
        {"cut short", first_start_record().substr(0, 30), "GLYPHER4.INI is damaged"},
        {"too long", first_start_record() + "xx", "GLYPHER4.INI is damaged"},
        {"a folder", "/", "Error  6403 reading GLYPHER4.INI: is a folder"},
    };
    for (const Case& c : cases) {
        fs::remove_all(ini());
        if (c.content == "/") {
            fs::create_directory(ini());
        } else {
            std::string bad = c.content;
            if (bad.size() > 12) bad[12] = 2; // German, which must not be taken
            write_file(ini(), bad);
        }
        opt = OptionFlags{};
        nums.saved_language = 0;
        load_before_the_layout();
        EXPECT_NE(settings_message().find(c.message), std::string::npos) << c.what;
        EXPECT_EQ(nums.saved_language, 1) << c.what;
        EXPECT_TRUE(opt.sort_by_geos_name_saved) << c.what;
        EXPECT_EQ(menu.current_menu, 0) << c.what; // not the first start's Setup menu
        EXPECT_FALSE(settings_file_created()) << c.what;
        if (c.content != "/") {
            EXPECT_EQ(fs::file_size(ini()), c.content.size()) << c.what;
        }
        EXPECT_TRUE(shown_and_closed(c.message)) << c.what << ": the message was not shown";
    }
    // A whole file has nothing to say.
    fs::remove_all(ini());
    write_file(ini(), first_start_record());
    load_before_the_layout();
    EXPECT_EQ(settings_message(), "");
    // The next Save writes the file whole.
    fs::remove_all(ini());
    write_file(ini(), "");
    int16 st = -5;
    INI_SAVE(st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(fs::file_size(ini()), 194u);
}

TEST_F(SettingsFile, WritesAreWholeOrLeaveTheOldFile) {
    namespace files = plat::files;
    // The first start on a full disk leaves no file (so the next start is a first start
    // again) and says so.
    write_faults::fail_writes_after(100, ENOSPC);
    load_before_the_layout();
    write_faults::fail_writes_after(-1, 0);
    EXPECT_TRUE(shown_and_closed("Error  6405 writing to GLYPHER4.INI: disk full"))
        << "the message was not shown";
    EXPECT_FALSE(fs::exists(ini()));
    for (const auto& e : fs::directory_iterator(ini().parent_path()))
        EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << e.path();
    INI_LOAD();
    EXPECT_TRUE(settings_file_created());
    const std::string saved = read_file(ini());
    ASSERT_EQ(saved.size(), 194u);

    // A Save that fails part way keeps the saved settings.
    nums.icons_per_folder = 12;
    write_faults::fail_writes_after(50, ENOSPC);
    std::string error;
    ASSERT_TRUE(plat::rt::testing::load_script(
        "expect 15 Error  6405 writing to GLYPHER4.INI\nwait 5\nkey Enter\n", error))
        << error;
    int16 st = 0;
    INI_SAVE(st);
    write_faults::fail_writes_after(-1, 0);
    EXPECT_EQ(st, status::disk_full);
    EXPECT_EQ(read_file(ini()), saved);
    for (const auto& e : fs::directory_iterator(ini().parent_path()))
        EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << e.path();
}

TEST_F(SettingsFile, BadModeAndMissingFile) {
    int16 st = 0;
    INI_IO(st, 4);
    EXPECT_EQ(st, -99);
    EXPECT_FALSE(fs::exists(ini()));
    INI_IO(st, ini_read);
    EXPECT_EQ(st, -2);
    EXPECT_FALSE(fs::exists(ini()));

    // A write to a missing file creates it.
    INI_IO(st, ini_write);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(fs::file_size(ini()), 194u);
    EXPECT_FALSE(opt.settings_open);
}

TEST_F(SettingsFile, SaveWritesTheRecordAndClearsTheChangedFlag) {
    INI_LOAD();
    EXPECT_TRUE(settings_file_created());
    nums.icons_per_folder = 99;
    opt.settings_changed = true;
    int16 st = -5;
    INI_SAVE(st);
    EXPECT_EQ(st, 0);
    EXPECT_FALSE(opt.settings_changed);
    EXPECT_EQ(read_file(ini())[14], 99);

    // A file removed meanwhile is created and written by the same Save.
    fs::remove(ini());
    nums.icons_per_folder = 98;
    opt.settings_changed = true;
    INI_SAVE(st);
    EXPECT_EQ(st, 0);
    EXPECT_FALSE(opt.settings_changed);
    ASSERT_EQ(fs::file_size(ini()), 194u);
    EXPECT_EQ(read_file(ini())[14], 98);

    INI_LOAD();
    EXPECT_FALSE(settings_file_created());
}

TEST_F(SettingsFile, SaveFailureIsShownWithItsCauseAndKeepsTheChangedFlag) {
    struct Case {
        const char* what;
        bool folder; // a folder where the file should be; else a read-only file
        const char* message;
        int16 status;
    } cases[] = {
        {"a folder", true, "Error  6403 writing to GLYPHER4.INI", status::is_directory},
        {"read-only", false, "Error  6413 writing to GLYPHER4.INI", status::access_denied},
    };
    for (const Case& c : cases) {
        fs::remove_all(ini());
        if (c.folder) {
            fs::create_directory(ini());
        } else {
            write_file(ini(), first_start_record());
            fs::permissions(ini(), fs::perms::owner_read | fs::perms::group_read);
        }
        opt.settings_changed = true;
        const int bells = plat::rt::bell_count();
        std::string error;
        ASSERT_TRUE(plat::rt::testing::load_script(
            std::string("expect 15 ") + c.message + "\nwait 5\nkey Enter\n", error))
            << error;
        int16 st = 0;
        INI_SAVE(st);
        EXPECT_EQ(st, c.status) << c.what;
        EXPECT_TRUE(opt.settings_changed) << c.what;
        EXPECT_EQ(plat::rt::script_exit_code(), -1) << c.what << ": the message was not shown";
        EXPECT_EQ(plat::rt::bell_count(), bells + 1) << c.what;
        if (!c.folder) {
            EXPECT_EQ(read_file(ini()), first_start_record()) << c.what;
        }
    }
}

TEST(ProgramPath, FolderAndBaseName) {
    struct Case {
        const char* path;
        const char* dir;
        int dir_length;
        const char* base;
    } cases[] = {
        {"C:\\TOOLS\\GLYPHER4.EXE", "C:\\TOOLS\\", 9, "GLYPHER4"},
        {"GLYPHER4.EXE", "", 0, "GLYPHER4"},
        {"Y:\\GLYPHER4.EXE", "Y:\\", 3, "GLYPHER4"},
        {"C:\\A.B\\PROG", "C:\\A.B\\", 7, "PROG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        split_program_path(c.path);
        EXPECT_EQ(mtext.program_dir.str(), c.dir);
        EXPECT_EQ(scr.program_dir_length, c.dir_length);
        EXPECT_EQ(mtext.program_base.str(), c.base);
        EXPECT_EQ(scr.program_base_length, static_cast<int16>(std::string(c.base).size()));
    }
    split_program_path("C:\\TOOLS\\GLYPHER4.EXE");
    EXPECT_EQ(settings_path(), "C:\\TOOLS\\GLYPHER4.INI");
    mtext.program_dir = "C:\\TOOLS";
    scr.program_dir_length = 8;
    EXPECT_EQ(settings_path(), "C:\\TOOLS\\GLYPHER4.INI");
}

} // namespace
