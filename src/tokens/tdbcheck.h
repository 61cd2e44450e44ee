// The check of a token database as GEOS reads it: every structure of the file, from the GEOS
// header and the VM block table down to the database groups, the item heaps, the token map, the
// index, the moniker lists and each picture's bytes.
//
// Each problem names its place in words (block handle, group, item, token) and how grave it is:
//   fatal   - GEOS rejects the file when it opens it: it deletes the database (all icons added
//             since it was made are lost) or does not start;
//   error   - GEOS opens the file, but the structure is broken: wrong icons, a crash, or damage
//             that the next change of the file makes worse;
//   warning - a state GEOS tolerates (and that real databases show), reported for information.
// The file is parsed from its bytes only; nothing is read outside them, however damaged they are.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class TdbSeverity { fatal, error, warning };

struct TdbFinding {
    TdbSeverity severity;
    std::string place; // "block 0x0120", "group 0x0038, item 0x0014", "token FLDR,0", ...
    std::string text;
};

// What the check walked, for the summary line.
struct TdbCheckCounts {
    int used_blocks = 0, free_ranges = 0, unassigned = 0;
    int groups = 0, item_blocks = 0, items = 0;
    int tokens = 0, monikers = 0, text_monikers = 0;
    int drawings = 0; // pictures drawn by elements other than one bitmap: walked, not verified
    bool double_byte = false;
};

struct TdbCheck {
    std::vector<TdbFinding> findings;
    TdbCheckCounts counts;
    int count(TdbSeverity s) const;
    int errors() const { return count(TdbSeverity::fatal) + count(TdbSeverity::error); }
    int warnings() const { return count(TdbSeverity::warning); }
    bool fatal() const { return count(TdbSeverity::fatal) > 0; }
    bool sound() const { return errors() == 0; }
};

enum class TdbCheckDepth {
    open_path, // only what GEOS checks when it opens the database (the fatal findings)
    full,      // every structure
};

TdbCheck check_tdb(std::span<const std::uint8_t> file, TdbCheckDepth depth = TdbCheckDepth::full);

// "error", "warning", "fatal error".
const char* tdb_severity_name(TdbSeverity s);
