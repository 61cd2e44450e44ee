// The shared records of the subsystems above the toolkit: options, texts and numbers that the
// file, token and settings commands pass to each other, and the two value types every layer
// speaks of, IconId and FileEntry. Each record has one instance with static storage; the owner
// of a field is the operation that fills it. Fields are added by the subsystem that owns them.
#pragma once

#include <cstdint>

#include "common/fixed_text.h"
#include "common/status.h"

// An icon identity: four token characters (any byte values, NUL allowed) and the signed
// manufacturer ID. The null icon is four NUL characters with manufacturer 0.
struct IconId {
    char token[4];
    int16 manufacturer;
};

// One entry of the file list (189 bytes in the swap file).
struct FileEntry {
    Text<128> folder;
    Text<12> dos_name;
    uint16_t dos_date, dos_time;
    uint8 attributes;
    int32 size;
    Text<32> long_name;
    IconId token;
    bool selected;
};

// ---------------------------------------------------------------------------- OptionFlags
// One-byte options, each with a working copy and a saved copy; list state; open flags of files.
struct OptionFlags {
    bool settings_changed;
    // Options kept in GLYPHER4.INI: the working copy the commands use and the saved copy the
    // file holds (the saved copies are taken into the working ones once at start-up).
    bool iconlist_at_start, iconlist_at_start_saved;
    bool sort_icons_by_name, sort_icons_by_name_saved;
    bool sort_icons_by_id, sort_icons_by_id_saved;
    bool sort_icons_after_read, sort_icons_after_read_saved;
    bool use_shared_tdb, use_shared_tdb_saved;
    bool sort_by_dos_name, sort_by_dos_name_saved;
    bool sort_by_dos_date, sort_by_dos_date_saved;
    bool sort_by_geos_name, sort_by_geos_name_saved;
    bool sort_by_icon, sort_by_icon_saved;
    bool file_mode, file_mode_saved;  // 1 files mode, 0 folders mode
    // GLYPHER4.INI is open (only inside INI_IO).
    bool settings_open;
    // GLYPHER4.HLP is open: from the first successful fetch to the end of the program.
    bool help_open;
    // Validity of the lists.
    bool file_list_built, file_list_sorted, icons_sorted;
    // The icon list was read by a pattern scan of a database whose structure did not read.
    bool icons_by_scan;
    bool folder_list_valid;  // the folder list describes the current folder
    bool select_all, deselect_all;
    // Swap files: open flag of each list, indexed by its ListKind (index 0 unused).
    bool swap_open[5];
    // The drive list has been built.
    bool drive_list_done;
};

// ---------------------------------------------------------------------------- StringState
struct StringState {
    Text<2> current_drive, start_drive;
    Text<128> current_dir, start_dir;  // "\" + path, blank-padded
    Text<128> geoworks_path;  // upper case, blank-padded, no trailing backslash
    // The token databases: the local one below the GeoWorks path (PRIVDATA\TOKEN_DA.000) and
    // the shared one that GEOS.INI names (GET_STDB).
    Text<141> local_tdb_path, shared_tdb_path;
    // The CD-ROM drive ("D:") or two blanks.
    Text<2> cdrom_drive;
    // The icon chosen from the icon list (or typed in by hand).
    IconId selected_icon;
    // The one-character marker of folders without a descriptor in the directory list.
    char list_marker;
};

// ---------------------------------------------------------------------------- IntegerState
struct IntegerState {
    int16 language, saved_language; // lang_english or lang_german
    int16 chosen_menu, chosen_item;
    int16 file_count, selected_count, icon_count, selected_icon_index;
    int16 folder_count, icons_per_folder;
    // Swap files: record count of each list, indexed by its ListKind (index 0 unused).
    int16 swap_count[5];
    // The drive table: 0-based drive numbers (0 = A:), their count
    // and the last usable drive number.
    int16 drive_count, last_drive;
    int16 drive_list[26];
    // GEOS header text to the screen code page (GEOS2PC), set at start-up (GEOSINIT): row 0
    // the ten screen (code page 437) characters, row 1 their GEOS character-set codes.
    int16 geos_char_pairs[2][10];
};

extern OptionFlags opt;
extern StringState strs;
extern IntegerState nums;

// The two languages of nums.language.
constexpr int16 lang_english = 1, lang_german = 2;

// The program speaks German now.
inline bool in_german() {
    return nums.language == lang_german;
}
