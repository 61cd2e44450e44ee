// End to end: the folder descriptors of a folder tree listed, looked at in the file information
// window, marked, given an icon typed in by hand with "Change Icon in File(s)", and the exact
// bytes of the headers afterwards.
#include <gtest/gtest.h>

#include <string>

#include "e2e.h"
#include "screen_picture.h"

namespace {

using e2e::shows;

const std::string help_file = (e2e::fs::path(GLYPHER_BIN).parent_path() / "GLYPHER4.HLP").string();

// Text N of the generated help file (English), 192 bytes.
std::string help_text(int n) {
    e2e::Sandbox reader;
    return reader.read(help_file).substr(static_cast<std::size_t>((n + 10) * 384), 192);
}

// A folder descriptor as a user may have it: its name, notes and token, creator GLYF.
std::string descriptor(const std::string& name, const std::string& notes,
                       const std::string& token = std::string(4, '\0'), int manufacturer = 0) {
    std::string h(256, '\0');
    h.replace(0, 4, "\xC7\x45\xC1\x53");
    h.replace(4, name.size(), name);
    h.replace(56, 4, token);
    h[60] = static_cast<char>(manufacturer & 0xFF);
    h[61] = static_cast<char>(manufacturer >> 8 & 0xFF);
    h.replace(62, 4, "GLYF");
    h.replace(68, notes.size(), notes);
    for (int k = 204; k < 256; ++k) h[static_cast<std::size_t>(k)] = static_cast<char>(k);
    return h;
}

// The header after the change to NEWI,42 on 22.12.26; with `old`, the change note.
std::string changed(std::string h, const std::string& old_token = "",
                    const std::string& old_id = "") {
    h.replace(56, 6, std::string("NEWI") + '\x2A' + '\0');
    if (!old_token.empty()) {
        std::string note = help_text(114).substr(0, 100);
        note.replace(23, 5, old_token);
        note.replace(29, 5, old_id);
        note.replace(38, 5, " NEWI");
        note.replace(44, 5, "42   ");
        note.replace(72, 2, "26");
        h.replace(68, 100, note);
    }
    return h;
}

// Folders/Files -> "Select Folders/Files"; Icons -> "Manual Icon Input" (item 5) from the first
// item; from there Up three times is "Change Icon in File(s)".
const std::string select_files = "click 1 32\nkey Enter\nwait 20\n";
const std::string manual_icon = "click 1 44\nkey Up\nkey Up\nkey Up\nkey Up\nkey Enter\nwait 5\n";
const std::string change_icon = "key Up\nkey Up\nkey Up\nkey Enter\nwait 5\n";

} // namespace

TEST(EndToEndChangeIcon, FolderDescriptorsOfATreeGetATypedIcon) {
    e2e::Sandbox box;
    const std::string creation = descriptor("GEOWORKS", "@DIRNAME Folder created by Glypher 4.10");
    const std::string empty = descriptor("DOCUMENT", "");
    const std::string own = descriptor("NOTES", "My notes", "OLD!", 3);
    box.write(box.drive / "GEOWORKS" / "@DIRNAME.000", creation);
    box.write(box.drive / "GEOWORKS" / "DOCUMENT" / "@DIRNAME.000", empty);
    box.write(box.drive / "NOTES" / "@DIRNAME.000", own);

    // The list of the three descriptors, all marked; the FILE INFO button (row 4, column 3)
    // for the first; Esc twice back to the menu. The icon typed in, the change confirmed.
    auto r = box.run(select_files + "dump\nkey Enter\nkey Enter\nkey Enter\nclick 4 4\nwait 10\n" +
                     "dump\nkey Esc\nkey Esc\n" + manual_icon + "type NEWI,42\nkey Enter\nkey Y\n" +
                     change_icon + "dump\nkey Y\nwait 5\ndump\nshot progress\nkey Enter\nwait 5\n" +
                     "dump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.screens.size(), 5u) << r.out;
    EXPECT_TRUE(shows(r.screens[0], "Select Folders/Files     3 found"));
    EXPECT_TRUE(shows(r.screens[1], "FILE INFO"));
    EXPECT_TRUE(shows(r.screens[1], "Folder:   C:\\GEOWORKS\\DOCUMENT"));
    EXPECT_TRUE(shows(r.screens[1], "Marked:   YES"));
    EXPECT_TRUE(shows(r.screens[1], "Kind: Folder descriptor"));
    EXPECT_TRUE(shows(r.screens[1], "  1/  3"));
    EXPECT_TRUE(shows(r.screens[2], "Change    3 selected file(s) to Icon: \"NEWI,42   \"?"));
    // The progress window lists the changed files; the bell rings once, at the end.
    EXPECT_TRUE(shows(r.screens[3], "C:\\GEOWORKS\\DOCUMENT\\@DIRNAME.000"));
    EXPECT_TRUE(shows(r.screens[3], "C:\\NOTES\\@DIRNAME.000"));
    ASSERT_EQ(r.bells.size(), 5u);
    EXPECT_EQ(r.bells[3], r.bells[2] + 1);
    e2e::Picture shot;
    ASSERT_TRUE(shot.load((box.root / "progress.png").string()));
    EXPECT_GT(shot.find(14, "Changing    3 selected file(s) to Icon: \"NEWI,42\""), 0);
    EXPECT_GT(shot.find(29, "Done: the icons have been changed. Press a key or click to go on."),
              0);
    // A key: the window goes.
    EXPECT_FALSE(shows(r.screens[4], "C:\\NOTES\\@DIRNAME.000"));

    EXPECT_EQ(box.read(box.drive / "GEOWORKS" / "@DIRNAME.000"),
              changed(creation, "<NUL>", "0    "));
    EXPECT_EQ(box.read(box.drive / "GEOWORKS" / "DOCUMENT" / "@DIRNAME.000"),
              changed(empty, "<NUL>", "0    "));
    EXPECT_EQ(box.read(box.drive / "NOTES" / "@DIRNAME.000"), changed(own));
}
