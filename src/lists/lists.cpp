// The typed lists: the record layouts of the four swap files.
#include "lists/lists.h"

#include <cstring>

namespace {

void put16(uint8* p, uint16_t v) {
    p[0] = static_cast<uint8>(v & 0xff);
    p[1] = static_cast<uint8>(v >> 8);
}
uint16_t get16(const uint8* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
void put32(uint8* p, uint32_t v) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8>(v >> (8 * k));
}
uint32_t get32(const uint8* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// File list, 189 bytes: folder 128, DOS name 12, date 2, time 2, attributes 2, size 4,
// long name 32, token 4, manufacturer 2, selected 1. Integers little-endian.
void encode(const FileEntry& e, uint8* b) {
    std::memcpy(b, e.folder.c, 128);
    std::memcpy(b + 128, e.dos_name.c, 12);
    put16(b + 140, e.dos_date);
    put16(b + 142, e.dos_time);
    put16(b + 144, e.attributes);
    put32(b + 146, static_cast<uint32_t>(e.size));
    std::memcpy(b + 150, e.long_name.c, 32);
    std::memcpy(b + 182, e.token.token, 4);
    put16(b + 186, static_cast<uint16_t>(e.token.manufacturer));
    b[188] = e.selected ? 1 : 0;
}
void decode(const uint8* b, FileEntry& e) {
    std::memcpy(e.folder.c, b, 128);
    std::memcpy(e.dos_name.c, b + 128, 12);
    e.dos_date = get16(b + 140);
    e.dos_time = get16(b + 142);
    e.attributes = static_cast<uint8>(get16(b + 144));
    e.size = static_cast<int32>(get32(b + 146));
    std::memcpy(e.long_name.c, b + 150, 32);
    std::memcpy(e.token.token, b + 182, 4);
    e.token.manufacturer = static_cast<int16>(get16(b + 186));
    e.selected = b[188] == 1;
}

// Icon list, 6 bytes: token 4, manufacturer 2.
void encode(const IconId& icon, uint8* b) {
    std::memcpy(b, icon.token, 4);
    put16(b + 4, static_cast<uint16_t>(icon.manufacturer));
}
void decode(const uint8* b, IconId& icon) {
    std::memcpy(icon.token, b, 4);
    icon.manufacturer = static_cast<int16>(get16(b + 4));
}

// Folder list, 96 bytes: the first 96 characters of the path; the rest reads as blanks.
void encode(const Text<128>& path, uint8* b) {
    std::memcpy(b, path.c, 96);
}
void decode(const uint8* b, Text<128>& path) {
    std::memcpy(path.c, b, 96);
    std::memset(path.c + 96, ' ', 32);
}

// Directory list, 13 bytes: name 12, flag 1 (1 a folder, 0 a file).
void encode(const DirectoryEntry& e, uint8* b) {
    std::memcpy(b, e.name.c, 12);
    b[12] = e.directory ? 1 : 0;
}
void decode(const uint8* b, DirectoryEntry& e) {
    std::memcpy(e.name.c, b, 12);
    e.directory = b[12] == 1;
}

} // namespace

template <class Entry, ListKind Kind> Read<Entry> SwapList<Entry, Kind>::read(int16 n) {
    uint8 bytes[swap::longest_record] = {};
    Read<Entry> got;
    SWAP_IO(Kind, swap::op_read, n, bytes, got.status);
    if (!swap::refused(got.status)) decode(bytes, got.entry);
    return got;
}

template <class Entry, ListKind Kind>
int16 SwapList<Entry, Kind>::write(int16 n, const Entry& entry) {
    uint8 bytes[swap::longest_record] = {};
    encode(entry, bytes);
    int16 status = 0;
    SWAP_IO(Kind, swap::op_write, n, bytes, status);
    return status;
}

template struct SwapList<FileEntry, file_list>;
template struct SwapList<IconId, icon_list>;
template struct SwapList<Text<128>, folder_list>;
template struct SwapList<DirectoryEntry, dir_entry_list>;

int16 create_lists(std::string_view program_folder) {
    int16 failed = 0;
    for (ListKind kind : list_kinds) {
        int16 status = 0;
        SWAP_IO(kind, swap::op_create, program_folder, status);
        if (status != 0) failed = status;
    }
    return failed;
}

int16 delete_lists() {
    int16 failed = 0;
    for (ListKind kind : list_kinds) {
        if (!opt.swap_open[kind]) continue;
        int16 status = 0;
        SWAP_IO(kind, swap::op_delete, "", status);
        if (status != 0) failed = status;
    }
    return failed;
}
