// Changing the icon of the marked files: "Change Icon in File(s)" of the Icons menu.
//
// CHGICON writes strs.selected_icon into the header of every marked entry of the file list
// (the file_list swap file): the 256-byte header is read, its token (offsets 56..61) replaced, the
// user notes renewed when they are empty, a folder descriptor's creation note or a change note
// of this command (text record 114 is the template), and the 256 bytes are written back in
// place. Nothing else of the file is touched. The list records keep the token read when the
// list was built.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <span>
#include <string_view>

#include "common/records.h"
#include "common/status.h"

namespace chgicon {
// Where the change note puts its fields (0-based within the 100 bytes of the notes).
constexpr int old_token = 23, old_manufacturer = 29, new_token = 38, new_manufacturer = 44,
              year = 72;
constexpr int template_record = 114, done_record = 62;
} // namespace chgicon

// The command: asks with a Yes/No box, then changes the marked files one by one with a
// progress window; the first failure is reported and ends it. A header whose write fails is
// written back as it was read.
void CHGICON();

// The notes rule: true when the 100 bytes of user notes may be replaced by a change note
// (no notes, a folder descriptor's creation note, or a note that begins like the template).
bool CHGNOTES(const char* notes, const char* note_template);

// The change note: the 100-byte template with the old and the new icon and the last two digits
// of the year put in at their places.
void CHGNOTE(const char* note_template, const IconId& old_icon, const IconId& new_icon, int16 year,
             char* notes);

// How the rewrite of one file's header ended.
enum class ChangeStep {
    changed,      // written (or, without write, found as it would be written)
    open_failed,  // code: the open's file-layer code (6413 for a file the DOS view shows
                  // read-only, or one the user may not write)
    read_failed,  // code: the read's file-layer code
    not_geos,     // no GEOS signature (code -1): left alone
    cut_short,    // a GEOS signature but fewer than 256 bytes (code -1): left alone
    write_failed, // code: the write's file-layer code; the header as read is written back
    other_file,   // the path no longer leads to the file expected (a folder changed): left alone
};

// The host file the caller expects the DOS path to lead to (as the DOS view resolves it), for
// change_file to check that the path still leads there.
struct FileIdentity {
    std::string host_path;
};

// What the rewrite changed: the icon the header had, and whether the notes became a change
// note.
struct HeaderChange {
    IconId old_icon{};
    bool notes_changed = false;
};

// Rewrites the header of the file at the DOS path in place, as CHGICON does for each marked
// file: open for reading and writing, read the 256 bytes, set_header_icon, write them back,
// close. Without `write` everything but the write is done (so a dry run meets the refusals a
// real one meets). `opened` runs once the file is open. With `expected`, a file that is not
// that one is closed again untouched (other_file).
ChangeStep change_file(std::string_view path, const IconId& icon, const char* note_template,
                       int16 year, bool write, HeaderChange& change, int16& code,
                       const std::function<void()>& opened = {},
                       const FileIdentity* expected = nullptr);

// The rewrite of one header in memory: the token (offsets 56..61) becomes `icon`, and the notes
// (68..167) a change note when CHGNOTES allows it. No other byte changes. The old icon, as the
// header had it, goes to old_icon.
void set_header_icon(std::span<std::uint8_t, 256> header, const IconId& icon,
                     const char* note_template, int16 year, IconId& old_icon);
