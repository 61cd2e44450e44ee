// Whether a folder has a folder descriptor file.
#pragma once

#include <string_view>

// True when the folder holds a file matching @DIRNAME.0*; always true for the root folder.
// ".." searches the current directory, which the program keeps equal to the current folder.
bool HASDIRNM(std::string_view folder);
