// The entries of the current folder, listed into the directory entry list.
#pragma once

#include "common/status.h"

// The most entries the directory entry list holds (its record numbers are 16-bit).
constexpr int32 dir_list_room = 32767;

// What a listing met besides the records it wrote.
struct DirListing {
    int32 entries = 0;      // the entries the folder has for the list, also those left out
    bool cancelled = false; // Esc while a large folder was read: the list is empty
};

// Fills the directory entry list with the entries of the current folder: the folders first (the
// root entry "\" for "." moved behind the others), then the files, leaving out the program's
// swap files. Returns the number of folders. A folder with more entries than the list holds
// keeps every folder (up to the room) and as many files, in search order, as are left room
// for; `listing.entries` then tells how many there were. The keyboard is polled while a large
// folder is read, so Esc ends the listing (and a quit request the program).
int16 DIR_LIST(DirListing& listing);
inline int16 DIR_LIST() {
    DirListing listing;
    return DIR_LIST(listing);
}
