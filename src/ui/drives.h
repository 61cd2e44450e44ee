// Drives, directories and path texts: GET_CWD, SET_DRIVE, SET_DIR, LIST_DRIVES,
// UPCASE, PATHLINE, FLOPPY_OK. They stand on the DOS view of platform/dosfs.h.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/fixed_text.h"
#include "common/status.h"

// The current drive ("C:") and its current folder ("\" + path, blank-padded).
void GET_CWD(Text<2>& drive, Text<128>& dir);
// Makes the drive named by the first character (A..Z, a..z) current; anything else is ignored.
void SET_DRIVE(const Text<2>& drive);
void SET_DRIVE(std::string_view drive);
// Changes the current folder (the first 128 characters of the text, trailing blanks dropped).
// Status 0 or the DOS error code (3 path not found, 5 access denied, 15 invalid drive).
void SET_DIR(std::string_view dir, int16& status);
template <std::size_t N> void SET_DIR(const Text<N>& dir, int16& status) {
    SET_DIR(dir.view(), status);
}
// Fills the drive list once (only while done is false; sets it): the usable drives as 0-based
// numbers (diskette drives only when installed, the first CD-ROM drive left out), their count,
// the last usable drive number, and the CD-ROM drive text ("D:" or two blanks).
void LIST_DRIVES(bool& done, char current_letter, int16& last_drive, int16& count, int16 list[26],
                 Text<2>& cdrom);
// Upper-cases a..z in the trimmed text; every other character stays.
template <std::size_t N> void UPCASE(Text<N>& text) {
    std::size_t n = text.trimmed();
    for (std::size_t i = 0; i < n; ++i)
        if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 32);
}
// The path-and-name line of a file list entry, from its folder and its long name: the path,
// cut to its tail behind "..." when it does not fit in width - 32 characters, a backslash, and
// the name in double quotes.
void PATHLINE(int16 width, const Text<128>& folder, const Text<32>& name, Text<132>& text);
// The BIOS type of diskette drive 0 (A:) or 1 (B:) when it is 0..2, else its negation; -1 for
// other drive numbers.
int16 FLOPPY_OK(int16 drive);
