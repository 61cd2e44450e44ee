// The commands "Change Path" (CHGPATH) and "Change Drive" (CHGDRIVE).
#include <string>
#include <vector>

#include "geos/chgpath.h"
#include "geos_env.h"
#include "platform/runtime.h"
#include "ui/drives.h"
#include "ui/menus.h"

using namespace genv;

namespace {

struct ChangePath : Env {
    void start(const std::string& script, int16 item = 1) {
        setup(script);
        scr.mark_color = 1;
        scr.directory_color = 9;
        nums.chosen_menu = 1;
        nums.chosen_item = item;
        strs.list_marker = '\x1A';
        make_dir(t / "GEOWORKS");
        make_dir(t / "GEOWORKS/DOCUMENT");
        write_file(t / "GEOWORKS/README.TXT", "read me");
        write_file(t / "GEOWORKS/DOCUMENT/LETTER.000", header("Letter"));
        // A list built for the folder the command starts in.
        opt.file_list_built = opt.file_list_sorted = opt.folder_list_valid = true;
        nums.file_count = 5;
        nums.selected_count = 2;
    }
    // The start folder and the current folder.
    void begin_in(const std::string& dir) {
        go(dir);
        strs.current_drive = "C:";
        strs.start_drive = "C:";
        strs.start_dir = dir;
    }
    // D: as a second drive (host folder d, holding WORK), with its own current folder.
    void add_d(const std::string& d_dir = "", bool with_work = true) {
        make_dir(t / "d");
        if (with_work) make_dir(t / "d/WORK");
        plat::options.drives.clear();
        add_drive('C', t.path);
        add_drive('D', t / "d");
        plat::dos::reset();
        plat::dos::select_drive(2);
        if (!d_dir.empty()) {
            ASSERT_EQ(plat::dos::change_dir("D:" + d_dir), 0);
        }
        ASSERT_EQ(plat::dos::change_dir("C:\\"), 0);
    }
    void expect_lists_dropped() {
        EXPECT_FALSE(opt.file_list_built);
        EXPECT_FALSE(opt.file_list_sorted);
        EXPECT_FALSE(opt.folder_list_valid);
        EXPECT_EQ(nums.file_count, 0);
        EXPECT_EQ(nums.selected_count, 0);
    }
    std::string dos_dir() {
        std::string d;
        plat::dos::get_current_dir(0, d);
        return d;
    }
};

} // namespace

TEST_F(ChangePath, UpWithDotDotAndIntoAFolder) {
    // \GEOWORKS\DOCUMENT lists "..", the root entry and LETTER.000; ".." leads to \GEOWORKS,
    // which lists "..", DOCUMENT (no descriptor: the arrow), the root entry, README.TXT.
    start("expect 5 \\             LETTER.000\n"
          "key Enter\n"
          "expect 5 \xE2\x86\x92"
          "DOCUMENT      \\             README.TXT\n"
          "key Right\nkey Enter\n"
          "expect 5 \\             LETTER.000\n"
          "key Esc\n");
    begin_in("\\GEOWORKS\\DOCUMENT");
    ASSERT_TRUE(returns([] { CHGPATH(); }));
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(strs.current_dir.str(), "\\GEOWORKS\\DOCUMENT");
    EXPECT_EQ(strs.current_drive.str(), "C:");
    EXPECT_EQ(dos_dir(), "GEOWORKS\\DOCUMENT");
    expect_lists_dropped();
    EXPECT_TRUE(mtest::reads(29, 2, std::string(78, ' '), scr.message_color)); // blank again

    // The root entry goes to the root.
    start("key Right\nkey Enter\nkey Esc\n");
    begin_in("\\GEOWORKS\\DOCUMENT");
    ASSERT_TRUE(returns([] { CHGPATH(); }));
    EXPECT_EQ(strs.current_dir.str(), "\\");
}

TEST_F(ChangePath, StatusRowsWhileBrowsing) {
    // The script ends while the list is open: the screen stays as it was.
    start("key Enter\nmove 20 20\n");
    begin_in("\\GEOWORKS\\DOCUMENT");
    EXPECT_FALSE(returns([] { CHGPATH(); }));
    EXPECT_TRUE(mtest::reads(29, 2, "Enter = open   F2 = start folder", scr.message_color));
    EXPECT_TRUE(mtest::reads(30, 2, "C:\\GEOWORKS ", scr.message_color));
}

TEST_F(ChangePath, AFileEntryIsNotFound) {
    // The message stands for 4 seconds, then the same folder is listed again.
    start("key Right\nkey Right\nkey Right\nkey Enter\n"
          "expect 5 \xE2\x86\x92"
          "DOCUMENT      \\             README.TXT\n"
          "key Esc\n");
    begin_in("\\GEOWORKS");
    const int32 clock = time_of_day();
    ASSERT_TRUE(returns([] { CHGPATH(); }));
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_GE(time_of_day() - clock, 400);
    EXPECT_EQ(strs.current_dir.str(), "\\GEOWORKS");
    EXPECT_EQ(dos_dir(), "GEOWORKS");
    EXPECT_TRUE(opt.file_list_built);
    EXPECT_EQ(nums.file_count, 5);
}

TEST_F(ChangePath, MessagesOfARefusedChange) {
    const struct {
        int16 language, status;
        const char* text;
    } cases[] = {
        {1, 3, "Path \"README.TXT\" not found"},
        {2, 3, "Pfad \"README.TXT\" nicht gefunden"},
        {1, 5, "Error     5 changing to \"README.TXT  \""},
        {2, 15, "Fehler    15 beim wechsel auf \"README.TXT  \""},
    };
    for (const auto& c : cases) {
        nums.language = c.language;
        EXPECT_EQ(path_change_message(c.status, make_text<12>("README.TXT"), "README.TXT"), c.text);
    }
    // A folder with more entries than the list holds.
    nums.language = 1;
    EXPECT_EQ(dir_list_cap_message(32767, 1000000), "First 32,767 of 1,000,000 entries shown");
    nums.language = 2;
    EXPECT_EQ(dir_list_cap_message(32767, 70002), "Nur die ersten 32.767 von 70.002 Eintr\x84gen gezeigt");
}

TEST_F(ChangePath, F2GoesBackToTheStartFolderOnTheStartDrive) {
    start("key F2\nkey Esc\n");
    add_d();
    go("\\GEOWORKS");
    strs.current_drive = "C:";
    strs.start_drive = "D:";
    strs.start_dir = "\\WORK";
    ASSERT_TRUE(returns([] { CHGPATH(); }));
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_EQ(strs.current_drive.str(), "D:");
    EXPECT_EQ(strs.current_dir.str(), "\\WORK");
    EXPECT_EQ(plat::dos::current_drive(), 3);
    expect_lists_dropped();
}

TEST_F(ChangePath, EndsOnMenuClickAndOnAnEmptyFolder) {
    start("click 1 19\n");
    begin_in("\\GEOWORKS");
    ASSERT_TRUE(returns([] { CHGPATH(); }));
    EXPECT_EQ(MENU_HIT(), 1);
    EXPECT_EQ(strs.current_dir.str(), "\\GEOWORKS");
    EXPECT_TRUE(opt.file_list_built);

    // The root of an empty drive lists nothing: the command ends without waiting.
    start("");
    add_d("", false);
    plat::dos::select_drive(3);
    strs.current_drive = "D:";
    strs.current_dir = "\\";
    ASSERT_TRUE(returns([] { CHGPATH(); }));
    EXPECT_EQ(strs.current_drive.str(), "D:");
}

TEST_F(ChangePath, ChangeDriveFromTheGrid) {
    struct Case {
        const char* script;
        const char* current;
        const char* drive;
        const char* dir;
        bool changed;
    } cases[] = {
        {"key Down\nkey Enter\n", "C:", "D:", "\\WORK", true},
        {"key Esc\n", "C:", "C:", "\\", false},
        {"key Enter\n", "D:", "D:", "\\WORK", true}, // the current drive is chosen first
        {"rclick 20 20\n", "C:", "C:", "\\", false},
        {"click 1 19\n", "C:", "C:", "\\", false},
    };
    for (const Case& c : cases) {
        start(c.script, 2);
        add_d("\\WORK");
        plat::dos::select_drive(static_cast<int16>(c.current[0] - 'A'));
        strs.current_drive = c.current;
        strs.current_dir = "\\";
        opt.drive_list_done = false;
        LIST_DRIVES(opt.drive_list_done, 'C', nums.last_drive, nums.drive_count, nums.drive_list,
                    strs.cdrom_drive);
        ASSERT_EQ(nums.drive_count, 2);
        std::vector<uint8> save(static_cast<std::size_t>(scr.textbox_capacity));
        ASSERT_TRUE(returns([&] { CHGDRIVE(save.data(), 4, 18); })) << c.script;
        EXPECT_TRUE(mtest::script_ok()) << c.script;
        EXPECT_EQ(strs.current_drive.str(), c.drive) << c.script;
        if (c.changed) {
            EXPECT_EQ(strs.current_dir.str(), c.dir) << c.script;
            EXPECT_EQ(plat::dos::current_drive(), c.drive[0] - 'A');
            expect_lists_dropped();
            EXPECT_TRUE(mtest::reads(30, 2, std::string(c.drive) + c.dir + " ", scr.message_color));
        } else {
            EXPECT_EQ(nums.file_count, 5) << c.script;
        }
    }
}

TEST_F(ChangePath, DriveGridBelowThePullDown) {
    start("move 20 20\n", 2);
    add_d();
    strs.current_drive = "D:";
    nums.drive_count = 2;
    nums.drive_list[0] = 2;
    nums.drive_list[1] = 3;
    std::vector<uint8> save(static_cast<std::size_t>(scr.textbox_capacity));
    EXPECT_FALSE(returns([&] { CHGDRIVE(save.data(), 4, 18); }));
    // One drive to a row from row 7, at the pull-down's column; D: has the focus.
    EXPECT_TRUE(mtest::reads(7, 18, "C:", scr.text_foreground_color));
    EXPECT_TRUE(mtest::reads(8, 18, "D:", scr.text_highlight_color));
}

TEST_F(ChangePath, AFolderOfSeventyThousandFiles) {
    // The list holds 32,767 of the 70,002 entries, and the message line says so; Esc while the
    // folder is read ends the command.
    start("wait 1000\nmove 20 20\n");
    make_dir(t / "BIG");
    for (int i = 0; i < 70000; ++i) write_file(t / ("BIG/F" + std::to_string(100000 + i)), "");
    // The script ends while the list is open: the screen stays as it was.
    begin_in("\\BIG");
    EXPECT_FALSE(returns([] { CHGPATH(); }));
    EXPECT_EQ(nums.swap_count[dir_entry_list], 32767);
    EXPECT_TRUE(mtest::reads(29, 2, "First 32,767 of 70,002 entries shown", scr.message_color));

    setup("key Esc\n");
    begin_in("\\BIG");
    ASSERT_TRUE(returns([] { CHGPATH(); }));
    EXPECT_TRUE(mtest::script_ok());
    EXPECT_TRUE(mtest::reads(29, 2, "Cancelled.", scr.message_color));
    EXPECT_EQ(nums.swap_count[dir_entry_list], 0);
    EXPECT_EQ(plat::rt::bell_count(), 1);
}
