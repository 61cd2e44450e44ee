// The descriptor test of a folder.
#include "geos/hasdirnm.h"

#include <string>

#include "common/fixed_text.h"
#include "geos/findfile.h"

// Turns the folder name into a search pattern and steps through the matches until one is a file,
// not a directory; a lone backslash returns true without searching.
bool HASDIRNM(std::string_view folder) {
    folder = trim_right(folder);
    if (folder == "\\") return true;
    std::string pattern;
    if (folder != "..") {
        pattern = folder;
        // GEOS becomes GEOS\@DIRNAME.0*, while an empty name becomes \@DIRNAME.0* and so searches
        // the root.
        if (pattern.empty() || pattern.back() != '\\') pattern += '\\';
    }
    pattern += "@DIRNAME.0*";
    bool first = true, done = false;
    DirEntry entry;
    for (;;) {
        FINDFILE(first, done, entry, pattern, plat::dos::FindDetail::names);
        if (done) return false;
        if (!entry.is_directory && entry.name.sub(1, 8) == "@DIRNAME") return true;
    }
}
