// The seed inputs of the fuzz targets, built from the project's own fixtures: mkseeds OUT HELP
// writes OUT/<target>/<name>, with HELP (the built GLYPHER4.HLP) and the real token databases
// beside the project when they are there.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "geos/dirname.h"
#include "settings/settings.h"
#include "support/real_tdb.h"
#include "support/png_bytes.h"
#include "support/vm_file.h"
#include "tokens/iconlist_text.h"
#include "tokens/monikers.h"
#include "tokens/tdbstruct.h"

namespace fs = std::filesystem;
using test_support::Bytes;

namespace {

// Writes a fixed set of sample inputs, one file per seed, in a directory named after its target.
// main stores its first argument in this variable before the first seed call, because the
// overloads of seed all end in the pointer form, which builds its path from it. The samples range
// from plain text and binary records to token databases and pictures, and the small database built
// midway is reused for several targets. The help file and the real databases are optional: when no
// bytes come back for them, their seeds are left out and the run still succeeds.
fs::path out;

// Existing directories are accepted and an existing file is truncated, so a second run replaces
// its seeds. Binary mode keeps line ends and control bytes exactly as given.
void seed(const std::string& target, const std::string& name, const void* bytes, std::size_t n) {
    fs::create_directories(out / target);
    std::ofstream(out / target / name, std::ios::binary)
        .write(static_cast<const char*>(bytes), static_cast<std::streamsize>(n));
}
// Writes text.size() bytes, so NULs inside the string reach the file. A bare literal converts only
// up to its first NUL, which is why data holding NULs is passed as a std::string with an explicit
// length.
void seed(const std::string& target, const std::string& name, const std::string& text) {
    seed(target, name, text.data(), text.size());
}
void seed(const std::string& target, const std::string& name, const Bytes& bytes) {
    seed(target, name, bytes.data(), bytes.size());
}

// A database as the scan sees it: zero bytes with icon entries at offsets 254 + 8k.
Bytes scan_database(std::initializer_list<std::pair<int, const char*>> entries, std::size_t n) {
    Bytes db(n, 0);
    for (const auto& [k, id] : entries) {
        // Entry 0 starts at 254 and entry 31 at 502. Entry 32 starts at 510, so its four token
        // characters straddle offset 512. The buffer must reach past at + 6 for the largest k.
        const std::size_t at = 254 + 8 * static_cast<std::size_t>(k);
        std::memcpy(db.data() + at, id, 4);
        // The fifth character of the id is the low byte of the manufacturer; the high byte keeps
        // its zero.
        db[at + 4] = static_cast<std::uint8_t>(id[4]);
        db[at + 6] = 0x38;
    }
    return db;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkseeds OUT HELP\n");
        return 2;
    }
    out = argv[1];

    seed("script", "keys", "# a run\nwait 10\nkey Enter F1 Shift+Tab a Ctrl+C\ntype Hallo\n"
                           "click 1 44\nrclickxy 20 30\nexpect 3 Hello\nshot after\ndump\nquit\n");
    seed("script", "crlf", "move 20 70\r\nkey Esc\r\nwait 100\r\n");

    const std::string names[] = {"README.TXT", "readme.txt", "Long file name.text", ".hidden",
                                 "TOKEN_DA.000", "a b", "GEOS.INI", "\xC3\xA4rger.txt"};
    std::string joined;
    // The NUL is appended as a one-character string, since the literal "\0" would convert to an
    // empty text and the names would run together.
    for (const std::string& n : names) joined += n + std::string(1, '\0');
    seed("dosnames", "folder", joined);

    std::ifstream help(argv[2], std::ios::binary);
    // A file that cannot be opened gives an empty vector, and the next line then writes no seed.
    const Bytes help_bytes{std::istreambuf_iterator<char>(help), std::istreambuf_iterator<char>()};
    if (!help_bytes.empty()) seed("helpfile", "GLYPHER4.HLP", help_bytes);
    seed("helpfile", "two-records", std::string(768, ' '));

    SettingsRecord record;
    default_settings_record(record);
    seed("settings", "first-start", record, sizeof record);
    record[16] = 26;
    seed("settings", "clock-row-26", record, sizeof record);
    // The first 100 bytes of the same record, so byte 16 still holds 26 here.
    seed("settings", "short", record, 100);

    std::uint8_t header[256];
    Text<12> long_name;
    long_name.assign("Pictures 1");
    descriptor_header(long_name, 4, 10, true, "Icon pictures made by Glypher", 0x5D98, 0x5000,
                      header);
    seed("header", "picture-folder", header, sizeof header);
    descriptor_header(long_name, 4, 10, false, "", 0x5D98, 0x5000, header);
    // Copies the 256 header bytes, then adds six for an icon ID: WORD and manufacturer 16,
    // little-endian, 262 bytes in all.
    Bytes with_icon(header, header + 256);
    for (char c : std::string("WORD\x10\x00", 6)) with_icon.push_back(static_cast<std::uint8_t>(c));
    seed("header", "folder-and-icon", with_icon);
    // The literal is split so that the escape \x04 does not take in the digit 4 after it. The
    // length is 12 name characters, 6 binary bytes and 9 characters of text, 27 in all.
    seed("descriptor", "picture", std::string("Pictures 1  \x01\x98\x5D\x00\x50\x04" "4.10Notes", 27));

    seed("geosini", "shared", "[paths]\r\nini = C:\\GEOWORKS\r\n\r\n[system]\r\n"
                              "sharedTokenDatabase = F:\\geos\\privdata\r\nfs = megafile.geo\r\n");
    seed("geosini", "none", "[system]\nhandles = 200\n");

    std::string list = "Icon list";
    list.resize(59, ' ');
    list += "24.12.26 10:30:00\r\nIcon ID    Icon ID\r\n---- ----- ---- -----\r\n";
    const char* ids[] = {"FLDR", "WORD", "nAPP", "ABCD", "dPIX", "Wxyz", "1234", "GEOS", "fPIX"};
    // The null icon takes the first cell, so the loop's icons start in cell 1 of the first row.
    std::string line = "<NUL>,0";
    for (int k = 0; k < 9; ++k) {
        IconId icon{};
        std::memcpy(icon.token, ids[k], 4);
        icon.manufacturer = static_cast<int16>(k * 1000 - 3);
        Text<10> column;
        iconlist_text::icon_column(icon, column);
        // Seven cells make a row: at k = 6 the first row, holding the null icon and icons 0 to 5,
        // is flushed and icon 6 opens the next one.
        if ((k + 1) % 7 == 0) {
            list += line + "\r\n";
            line.clear();
        }
        // Pads to the start of the cell, 11 characters apiece: for k = 0 the seven characters of
        // the null icon grow to 11. The column text is 10 wide, which leaves one blank between
        // cells.
        line.resize(11 * static_cast<std::size_t>((k + 1) % 7), ' ');
        line += column.view();
    }
    list += line + "\r\n---- -----\r\n";
    seed("iconlist", "ICONLIST.TXT", list);

    seed("tdbscan", "entries", scan_database({{0, "ABCD\x01"}, {1, "EFGH\x02"}, {31, "WXYZ\x03"},
                                              {32, "LAST\x04"}},
                                             1500));
    test_support::TokenDb db({{"FLDR", 0, 0x68, 0x20, 0}, {"nAPP", -2, 0x38, 0x24, 0x8000},
                              {"WORD", 16431, 0x38, 0x28, 0}});
    const Bytes small = db.build();
    seed("tdbstruct", "three", small);
    seed("tdbscan", "three", small);
    test_support::TokenDb across({{"FLDR", 0, 0x68, 0x20, 0}, {"ACRS", 7, 0x38, 0x24, 0}});
    across.vm.place(across.vm.item_block(across.group), 500);
    seed("tdbstruct", "across-records", across.build());
    std::uint32_t entry_at = 0;
    seed("tdbstruct", "index-over-its-handle", test_support::index_over_its_handle(entry_at));
    // Hand-made pictures, so the moniker target has seeds also where the real databases are not:
    // a monochrome moniker of 8 x 2, a 4-bit masked bitmap in PackBits, a moniker list.
    {
        // Pictures to import: 48 x 30 with alpha, a 16 x 16 palette picture, grey 1-bit.
        Bytes rgba;
        // Every ninth pixel, from k = 0, is transparent. As 48 is no multiple of 9, these pixels
        // shift from row to row.
        for (int k = 0; k < 48 * 30; ++k)
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(k * 5), static_cast<std::uint8_t>(k),
                                     static_cast<std::uint8_t>(k / 7), static_cast<std::uint8_t>(k % 9 ? 255 : 0)});
        seed("iconimport", "rgba-48x30", test_support::rgba_png(48, 30, rgba));
        Bytes pal_rows;
        for (int y = 0; y < 16; ++y) {
            // Each PNG row begins with its filter byte, 0 for none.
            pal_rows.push_back(0);
            // Two 4-bit palette indices per byte: the high one runs through 0 to 2, the low one is
            // 1, so all stay within the three colours. For x = 1, y = 1 the byte is 0x21.
            for (int x = 0; x < 8; ++x) pal_rows.push_back(static_cast<std::uint8_t>((x + y) % 3 << 4 | 1));
        }
        seed("iconimport", "palette-16x16",
             test_support::png_file(16, 16, 4, 3, pal_rows, {255, 0, 0, 0, 255, 0, 0, 0, 255}));
        Bytes grey(16 * 3, 0x0F);
        // Clears the filter byte of each three-byte row; 0x0F is no PNG filter type.
        for (int y = 0; y < 16; ++y) grey[y * 3] = 0;
        seed("iconimport", "grey-1bit", test_support::png_file(16, 16, 1, 0, grey));
        seed("tdbadd", "add-two", std::string("\x00\x10\x21\x05\x03", 5) + std::string(64, '\x40'));
        seed("tdbadd", "add-remove", std::string("\x03\x00\x21\x0F\x00\x01\x08", 7));
        seed("tdbadd", "redefine", std::string("\x05\x01\x00\x00\x07\x02\x01\x02\x03\x04\x01\x05\x05\x00\x00", 15));
    }
    seed("monikers", "mono-moniker",
         std::string("\x00\x08\x00\x02\x00\x4d\x08\x00\x08\x00\x02\x00\x00\x00\xf0\x0f", 16));
    // Read as PackBits from \xfd on, this gives four times C0, then 12 34, twice 80, then 56 78:
    // ten bytes.
    seed("monikers", "color-packbits",
         std::string("\x04\x00\x02\x00\x01\x11\xfd\xc0\x01\x12\x34\xff\x80\x01\x56\x78", 16));
    seed("monikers", "list", std::string("\x00\x00\x38\x00\x20\x00\x01\x00\x38\x00\x24\x00", 12));
    seed("monikers", "three", small);
    for (const char* name : {"misc", "windemo"}) {
        const Bytes real = test_support::read_real_tdb(name);
        if (real.empty()) continue;
        seed("tdbstruct", name, real);
        seed("tdbscan", name, real);
        seed("monikers", name, real);
        // The moniker lists and the monikers of the first entries, one item a seed.
        TdbStructure s;
        // The whole file is already written as a seed above, so a database whose structure does
        // not read loses only its single-item seeds.
        if (read_tdb_structure(real, s) != TdbStructError::none) continue;
        for (std::size_t k = 0; k < s.entries.size() && k < 8; ++k) {
            const TdbLiveEntry& e = s.entries[k];
            const auto list = tdb_item(real, s, e.moniker_group, e.moniker_item);
            const std::string stem = std::string(name) + "-" + std::to_string(k);
            seed("monikers", stem + "-list", list.data(), list.size());
            for (const MonikerRef& m : read_moniker_list(list)) {
                const auto item = tdb_item(real, s, m.group, m.item);
                seed("monikers", stem + "-" + std::to_string(m.item), item.data(), item.size());
            }
        }
    }
    return 0;
}
