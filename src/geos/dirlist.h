// The entries of the current folder, listed into the directory entry list.
#pragma once

#include "common/status.h"

// Fills the directory entry list with the entries of the current folder: the folders first (the
// root entry "\" for "." moved behind the others), then the files, leaving out the program's
// swap files. Returns the number of folders.
int16 DIR_LIST();
