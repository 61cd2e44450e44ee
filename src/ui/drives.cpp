// Drives, directories and path texts.
#include "ui/drives.h"

#include <algorithm>
#include <string>

#include "common/records.h"
#include "platform/dosfs.h"

// Reads and sets the DOS drive and folder, turning 0-based drive numbers into letters and back.
// LIST_DRIVES scans the drives until the caller's done flag is set, using FLOPPY_OK for numbers 0
// and 1 and DOS allocation information for the rest. It gets the drive count by selecting a drive,
// so with letter A it selects C. PATHLINE only formats text.
void GET_CWD(Text<2>& drive, Text<128>& dir) {
    int16 d = plat::dos::current_drive();
    char text[2] = {static_cast<char>('A' + d), ':'};
    drive.assign(std::string_view(text, 2));
    std::string cwd;
    plat::dos::get_current_dir(0, cwd);
    // The DOS call fills a zeroed 128-byte buffer with up to 127 characters.
    Text<128> buffer;
    buffer.fill('\0');
    buffer.put(1, "\\");
    buffer.put(2, std::string_view(cwd).substr(0, 127));
    buffer.nul_to_blank();
    dir = buffer;
}

void SET_DRIVE(std::string_view drive) {
    if (drive.empty()) return;
    char c = drive[0];
    if (c >= 'A' && c <= 'Z')
        plat::dos::select_drive(static_cast<int16>(c - 'A'));
    else if (c >= 'a' && c <= 'z')
        plat::dos::select_drive(static_cast<int16>(c - 'a'));
}

void SET_DRIVE(const Text<2>& drive) {
    SET_DRIVE(drive.view());
}

void SET_DIR(std::string_view dir, int16& status) {
    status = plat::dos::change_dir(trim_right(dir.substr(0, 128)));
}

int16 FLOPPY_OK(int16 drive) {
    if (drive != 0 && drive != 1) return -1;
    int16 type = plat::dos::bios_disk_type(drive);
    // Type 3 comes back as -3, which LIST_DRIVES turns down because it takes only 1 and 2.
    return type >= 0 && type <= 2 ? type : static_cast<int16>(-type);
}

void LIST_DRIVES(bool& done, char current_letter, int16& last_drive, int16& count, int16 list[26],
                 Text<2>& cdrom) {
    if (done) return;
    // The number of logical drives, by selecting the current drive (C: instead of A:).
    int16 current = static_cast<int16>(current_letter - 'A');
    if (current_letter == 'A') current = 2;
    int16 logical = plat::dos::select_drive(current);
    int16 last = static_cast<int16>(logical - 1);
    // The CD-ROM drive.
    int16 cd_count = 0, cd_first = 0;
    plat::dos::cdrom_info(cd_count, cd_first);
    if (cd_first > 1) {
        char text[2] = {static_cast<char>('A' + cd_first), ':'};
        cdrom.assign(std::string_view(text, 2));
    } else {
        cdrom.blank();
    }
    // The drives that count.
    count = 0;
    last_drive = 0;
    for (int16 d = 0; d <= last && d < 26; ++d) {
        // Just the first CD-ROM drive is skipped; a second one goes through the allocation test
        // below.
        if (cd_count > 0 && d == cd_first) continue;
        bool counts;
        if (d >= 2) {
            // This call counts drives from 1, so C, number 2 here, is passed as 3.
            uint8 info = plat::dos::alloc_info(static_cast<int16>(d + 1));
            counts = info != 0 && (info & 0x80) == 0;
        } else {
            int16 type = FLOPPY_OK(d);
            counts = type == 1 || type == 2;
        }
        if (!counts) continue;
        list[count++] = d;
        last_drive = d;
    }
    done = true;
}

void PATHLINE(int16 width, const Text<128>& folder, const Text<32>& name, Text<132>& text) {
    int p = static_cast<int>(folder.trimmed()) + 1;
    int available = width - 32;
    // s is the 1-based start of the kept tail. Width 80 leaves 48: a 60-character folder gives p =
    // 61 and s = 16, so 45 characters stay.
    int s = available < p + 2 ? p - available + 3 : 1;
    std::string line;
    if (s < p)
        line =
            std::string(folder.sub(static_cast<std::size_t>(s), static_cast<std::size_t>(p - s)));
    if (line.empty() || line.back() != '\\') line += '\\';
    line += '"';
    line += name.trim();
    line += '"';
    // The dots overwrite the first three characters, so the line does not grow.
    if (s != 1) line.replace(0, std::min<std::size_t>(3, line.size()), "...");
    text = line;
}
