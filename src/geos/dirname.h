// Folder descriptor files: a new @DIRNAME.000 makes a DOS folder a named GEOS folder.
//
// HDRWRITE writes the 256-byte header (geos/geosfile.h) of a new descriptor; MKDIRNAM adds the
// program's version and reports the result; MKDIRHERE is the command "Create @DIRNAME.000" for
// the current folder; MKDIRENT is F10 in the directory list of "Change Path". An existing
// descriptor is never overwritten: it counts as success.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/fixed_text.h"
#include "common/status.h"

// The creator token of every header the program writes.
constexpr const char* glypher_creator = "GLYF";

// The major and minor number of a version text "major.minor" (the digits before the first
// full stop, and those after it).
void VERSNUM(std::string_view version, int16& major, int16& minor);

// The 256 bytes of a new descriptor's header: signature, the long name (trailing blanks dropped),
// type 4, the release major.minor twice, the token "fPIX",255 of a picture folder (else none),
// the creator "GLYF" with the major number, the first 95 (picture) or 94 bytes of `notes`, and
// the DOS creation date and time.
void descriptor_header(const Text<12>& long_name, int16 major, int16 minor, bool picture,
                       std::string_view notes, uint16_t date, uint16_t time,
                       std::span<std::uint8_t, 256> header);

// Writes `directory`\@DIRNAME.000 (an empty directory: the current folder) with the long name
// (trailing blanks dropped), the release major.minor and the date and time of now. mode_status
// in: 1 picture folder (token "fPIX", 255, notes of text 11), 0 plain folder (no token, notes of
// text 12); out: 0 written or already there, otherwise the failure code (a file whose write
// failed is removed again).
void HDRWRITE(std::string_view directory, const Text<12>& long_name, int16 major, int16 minor,
              int16& mode_status);

// A plain descriptor with the program's version (mtext.program_version), and a message box
// with the result: "...\@DIRNAME.000 has been created." or "... Error #nnnnn. NOT created!".
void MKDIRNAM(std::string_view directory, const Text<12>& long_name, int16& status);

// The command "Create @DIRNAME.000": a descriptor in the current folder, named after it. Status
// 0 created or present, -1 the current path has no backslash, otherwise the failure code. On
// success the file list is to be built again.
void MKDIRHERE(int16& status);

// F10 in the directory list, for the entry under the cursor (its 12-character name and whether
// it is a folder). A subfolder gets a descriptor named after it; ".." stands for the current
// folder itself, and `reread` then asks for the directory list to be read again. An entry
// that has a descriptor already (the root entry "\" always has) or is not a folder only sounds
// the bell (status -1). Otherwise the status of MKDIRNAM.
void MKDIRENT(const Text<12>& entry, bool is_directory, int16& status, bool& reread);
