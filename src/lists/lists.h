// The program's four lists, typed: each reads and writes its own entries through the swap file
// store (lists/swap.h), which keeps a block of records in memory and lets writes wait in runs.
//
//   FileList       FileEntry        the file list: GEOS files or folder descriptors
//   IconList       IconId           the icon list
//   FolderList     Text<128>        the folder list of the folder walk (96 characters kept)
//   DirectoryList  DirectoryEntry   the entries of the current folder, for Change Path
//
// read(n) gives record n (1..count()) with the store's status; write(n, entry) writes it as
// record n and gives the status; count() is the highest record written since the list was made
// or emptied (empty() sets it to 0 before a list is built again). The record layouts are in
// lists.cpp; the statuses are those of SWAP_IO.
#pragma once

#include "common/fixed_text.h"
#include "common/records.h"
#include "common/status.h"
#include "lists/swap.h"

// One entry of the directory list: a name of the current folder and whether it is a folder.
struct DirectoryEntry {
    Text<12> name;
    bool directory = false;
};

// An entry read from a list with the status of the read. After a refused read (swap::refused)
// the entry is empty; after a read that failed in the file it holds the last record transferred
// of the list.
template <class Entry> struct Read {
    Entry entry{};
    int16 status = 0;
    bool ok() const { return status == 0; }
};

template <class Entry, ListKind Kind> struct SwapList {
    using entry_type = Entry;
    static constexpr ListKind kind = Kind;
    static Read<Entry> read(int16 n);
    static int16 write(int16 n, const Entry& entry);
    static int16 count() { return nums.swap_count[Kind]; }
    static void empty() { nums.swap_count[Kind] = 0; }
};

using FileList = SwapList<FileEntry, file_list>;
using IconList = SwapList<IconId, icon_list>;
using FolderList = SwapList<Text<128>, folder_list>;
using DirectoryList = SwapList<DirectoryEntry, dir_entry_list>;

// The swap files of all four lists made empty in the program folder, or deleted (those open):
// the status of the last that failed, else 0.
int16 create_lists(std::string_view program_folder);
int16 delete_lists();
