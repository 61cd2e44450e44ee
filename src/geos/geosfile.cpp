// The GEOS file header: CHK4GEOS, GEOS2PC and their start-up values.
#include "geos/geosfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/icon_id.h"
#include "common/le_bytes.h"
#include "platform/files.h"
#include "ui/boxes.h"
#include "ui/toolkit.h"

bool has_geos_signature(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= sizeof geos_header::signature &&
           std::memcmp(bytes.data(), geos_header::signature, sizeof geos_header::signature) == 0;
}

IconId header_token(std::span<const std::uint8_t, geos_header::size> header) {
    return icon_id_at(header, geos_header::token);
}

void set_header_token(std::span<std::uint8_t, geos_header::size> header, const IconId& token) {
    put_icon_id(header, geos_header::token, token);
}

void write_geos_header(const NewGeosHeader& f, std::span<std::uint8_t, geos_header::size> header) {
    namespace h = geos_header;
    std::fill(header.begin(), header.end(), std::uint8_t{0});
    std::memcpy(header.data(), h::signature, sizeof h::signature);
    std::memcpy(header.data() + h::long_name, f.long_name.data(),
                std::min<std::size_t>(f.long_name.size(), h::long_name_length));
    std::memcpy(header.data() + h::long_name_rest, f.long_name_rest, h::long_name_rest_length);
    le::put16(header, h::file_type, f.file_type);
    le::put16(header, h::release, f.release_major);
    le::put16(header, h::release + 2, f.release_minor);
    le::put16(header, h::release + 4, f.release_major);
    le::put16(header, h::release + 6, f.release_minor);
    le::put16(header, h::protocol, f.protocol_major);
    le::put16(header, h::protocol + 2, f.protocol_minor);
    set_header_token(header, f.token);
    put_icon_id(header, h::creator, f.creator);
    std::memcpy(header.data() + h::notes, f.notes.data(),
                std::min<std::size_t>(f.notes.size(), h::notes_length));
    le::put16(header, h::created_date, f.created_date);
    le::put16(header, h::created_time, f.created_time);
}

void GEOSINIT() {
    // Screen characters (Ä Ö Ü ß ä ö ü ' ç, and 255) and their GEOS codes.
    static constexpr int16 screen[10] = {142, 153, 154, 225, 132, 148, 129, 39, 135, 255};
    static constexpr int16 geos[10] = {128, 133, 134, 167, 138, 154, 159, 213, 169, 255};
    std::copy(screen, screen + 10, nums.geos_char_pairs[0]);
    std::copy(geos, geos + 10, nums.geos_char_pairs[1]);
}

namespace {

// The pairs as a table of the 256 bytes (the first pair of a GEOS code wins), made again when
// the pairs are not those it was made from.
struct CharTable {
    int16 pairs[2][10] = {};
    bool made = false;
    unsigned char to_screen[256] = {};
};

const unsigned char* screen_codes() {
    static CharTable t;
    if (!t.made || std::memcmp(t.pairs, nums.geos_char_pairs, sizeof t.pairs) != 0) {
        std::memcpy(t.pairs, nums.geos_char_pairs, sizeof t.pairs);
        for (int b = 0; b < 256; ++b) t.to_screen[b] = static_cast<unsigned char>(b);
        for (int k = 9; k >= 0; --k) {
            const int16 geos = t.pairs[1][k];
            if (geos >= 0 && geos < 256)
                t.to_screen[geos] = static_cast<unsigned char>(t.pairs[0][k]);
        }
        t.made = true;
    }
    return t.to_screen;
}

} // namespace

void GEOS2PC(char* text, int16 length) {
    const unsigned char* to_screen = screen_codes();
    for (int16 i = 0; i < length; ++i)
        text[i] = static_cast<char>(to_screen[static_cast<unsigned char>(text[i])]);
}

void LONGNAME(Text<32>& long_name) {
    bool ended = false;
    for (std::size_t i = 0; i < long_name.size; ++i) {
        if (long_name[i] == '\0') ended = true;
        if (ended) long_name[i] = ' ';
    }
}

namespace {

// The two-line box of an open failure: the code and the path the open was given.
void open_failure(int16 code, std::string_view path) {
    char number[16];
    std::snprintf(number, sizeof number, "%5d", static_cast<int>(code));
    Text<78> lines[2];
    lines[0] = std::string("CHK4GEOS Error") + number + " in \"";
    lines[1] = "\"" + std::string(path) + "\"";
    int16 column = 80;
    for (const Text<78>& line : lines)
        column = std::min<int16>(column, static_cast<int16>((80 - line.trimmed()) / 2));
    OKBOX(static_cast<int16>(scr.text_rows / 2), column, 2, lines, 1);
}

} // namespace

void CHK4GEOS(std::string_view directory, const Text<12>& dos_name, int16& status, IconId& token,
              Text<32>& long_name) {
    status = -1;

    // The path: the directory with NUL characters as blanks, a backslash unless it ends with
    // one, and the name.
    Text<141> path;
    path.assign(directory.substr(0, 128));
    path.nul_to_blank();
    const std::size_t end = path.trimmed();
    if (end == 0 || path[end - 1] != '\\') path.put(end + 1, "\\");
    path.append(dos_name.view());
    const std::string_view name = path.trim();

    plat::files::File file;
    const int16 opened =
        plat::files::open_existing(file, name, geos_header::scan_length, plat::files::read_only);
    if (opened != 0) {
        plat::files::close(file);
        // A file the user may not read is passed over without a word.
        if (opened != status::access_denied) open_failure(opened, name);
        return;
    }
    unsigned char head[geos_header::scan_length];
    const int16 read = plat::files::read_record(file, 1, head);
    plat::files::close(file);
    if (read != 0) return;
    status = read_geos_header(head, token, long_name);
}

int16 read_geos_header(std::span<const std::uint8_t> bytes, IconId& token, Text<32>& long_name) {
    if (bytes.size() < static_cast<std::size_t>(geos_header::scan_length)) return -1;
    if (!has_geos_signature(bytes)) return -1;
    unsigned char head[geos_header::scan_length];
    std::memcpy(head, bytes.data(), sizeof head);
    token = icon_id_at(bytes, geos_header::token);
    GEOS2PC(reinterpret_cast<char*>(head), geos_header::scan_length);
    std::memcpy(long_name.c, head + geos_header::long_name, geos_header::long_name_length);
    bool ended = false;
    for (std::size_t i = 0; i < long_name.size; ++i) {
        if (long_name[i] == '\0') ended = true;
        if (ended) long_name[i] = '\0';
    }
    return 0;
}
