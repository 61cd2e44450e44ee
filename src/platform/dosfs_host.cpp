// The DOS view's host services (see dosfs.h): what the CD-ROM extension, the BIOS disk service
// and the DOS allocation call tell of the drives, and the command interpreter's folder commands.
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "common/fixed_text.h"
#include "platform/dosfs.h"
#include "platform/dosfs_internal.h"
#include "platform/dosfs_shared.h"
#include "platform/platform.h"

namespace plat::dos {

// Answers questions about drives from the table in g and runs the MD and CD commands through
// make_dir and change_dir. The drive queries build the table first if needed; they differ in
// whether a drive number counts from 0 or takes 0 as the current drive.
uint8 alloc_info(int16 drive) {
    ensure_init();
    note_activity();
    int d = drive == 0 ? g.current : drive - 1;
    if (d < 0 || d >= 26 || !g.drives[d].present) return 0xff;
    return g.drives[d].cdrom ? 1 : 8;
}

// first counts from 0 for A and means something only when count is not 0: CD-ROMs on D and E give
// count 2, first 3.
void cdrom_info(int16& count, int16& first) {
    ensure_init();
    count = 0;
    first = 0;
    for (int n = 0; n < 26; ++n) {
        if (!g.drives[n].present || !g.drives[n].cdrom) continue;
        if (count == 0) first = static_cast<int16>(n);
        ++count;
    }
}

int16 bios_disk_type(int16 drive) {
    ensure_init();
    if (drive < 0 || drive > 1) return 0;
    return g.drives[drive].present && g.drives[drive].floppy ? 2 : 0;
}

int16 run_command(std::string_view line) {
    note_activity();
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\0' || line.back() == '\r' ||
                             line.back() == '\n'))
        line.remove_suffix(1);
    std::size_t n = 0;
    while (n < line.size() && std::isalpha(static_cast<unsigned char>(line[n]))) ++n;
    // The verb ends at the first character that is not a letter, so "cd\games" splits into CD and
    // "\games", and "cd.." into CD and "..".
    std::string verb = upper(line.substr(0, n));
    std::string_view arg = line.substr(n);
    while (!arg.empty() && (arg.front() == ' ' || arg.front() == '\t')) arg.remove_prefix(1);
    if (verb == "MD" || verb == "MKDIR") {
        if (arg.empty()) return dos_error::path_not_found;
        return make_dir(arg);
    }
    if (verb == "CD" || verb == "CHDIR") {
        // CD without a folder succeeds and changes nothing.
        if (arg.empty()) return 0;
        return change_dir(arg);
    }
    return 1;
}

} // namespace plat::dos
