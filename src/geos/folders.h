// Walking folders: the subfolders of one folder (LISTSUBS), the breadth-first walk of a folder
// tree into the folder list (FALLSUBS), the walk step of "Select Folders/Files" (FOLDWALK), and
// the iterator over the GEOS files of one folder (NEXTGEOS). The directory search itself is
// FINDFILE (geos/findfile.h); whether a folder has a descriptor is HASDIRNM (geos/hasdirnm.h).
//
// The folder list is the folder_list swap file: record k is the path of folder k without drive
// letter
// (\GEOWORKS\DOCUMENT), nums.folder_count the number of records, or -27 (Esc) / -1 (swap file
// error) after a failed walk; opt.folder_list_valid is true while it describes the current
// folder.
#pragma once

#include "common/fixed_text.h"
#include "common/records.h"
#include "common/status.h"

// Entries of the subfolder array FALLSUBS tries first, then halves twice.
constexpr int16 subfolder_array_entries = 256;
// Characters of a path that the folder list keeps (its swap record length).
constexpr std::size_t folder_record_length = 96;

// The subfolders of `folder` ("." and ".." left out, hidden and system folders included), in
// the order of the directory search, as full paths: folder + "\" + name, blank-padded. The
// folder may end with a backslash. At most `capacity` entries are written (the array is
// blanked first); the first `skip` subfolders are passed over, so that a caller with a small
// array can fetch a large folder in pieces: `more` (when given) tells whether subfolders are
// left beyond those returned. A subfolder whose path does not fit in 128 characters is left out.
void LISTSUBS(const Text<128>& folder, int16& count, Text<128>* subfolders,
              int16 capacity = subfolder_array_entries, int16 skip = 0, bool* more = nullptr);

// Builds the folder list breadth first from `start` (a path without drive letter, or with one):
// the start folder, then its subfolders, then those of the first subfolder, and so on, until
// every folder is listed or the list holds `limit` folders. Esc ends the walk (folder_count
// -27); a swap file error ends it with a message (-1). A subfolder whose path is longer than
// a folder-list record holds is left out, with all the folders below it.
void FALLSUBS(int16 limit, const Text<128>& start);

// The walk step of "Select Folders/Files": in folders mode, while the folder list is not valid,
// walks the current folder (FALLSUBS with the limit, the main program passes 1024) under a
// one-row box; an Esc, a swap file error or a click on a menu title counts as an abort
// (folder_count 0, the list stays invalid, "Cancelled." and the bell). Status 0 when the list
// is valid or not needed (files mode), -27 after an abort.
void FOLDWALK(int16 limit, int16& status);

// One step over the GEOS files of the folder in entry.folder (drive and path, set by the
// caller): mode 0 all GEOS files, mode 1 the folder's descriptor (the first @DIRNAME.* that is
// a GEOS file; done then). first true starts the search. found: the entry holds the next GEOS
// file (DOS name, long name in display form, token, date, time, attributes, size; its folder
// and mark stay). done: no further file.
void NEXTGEOS(int16 mode, FileEntry& entry, bool& first, bool& done, bool& found);
