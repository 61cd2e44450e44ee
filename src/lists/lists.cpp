// The typed lists: the record layouts of the four swap files.
#include "lists/lists.h"

#include <cstring>
#include <span>

#include "common/icon_id.h"
#include "common/le_bytes.h"

namespace {

// File list, 189 bytes: folder 128, DOS name 12, date 2, time 2, attributes 2, size 4,
// long name 32, token 4, manufacturer 2, selected 1. Integers little-endian.
void encode(const FileEntry& e, std::span<uint8> b) {
    std::memcpy(b.data(), e.folder.c, 128);
    std::memcpy(b.data() + 128, e.dos_name.c, 12);
    le::put16(b, 140, e.dos_date);
    le::put16(b, 142, e.dos_time);
    le::put16(b, 144, e.attributes);
    le::put32(b, 146, static_cast<uint32_t>(e.size));
    std::memcpy(b.data() + 150, e.long_name.c, 32);
    put_icon_id(b, 182, e.token);
    b[188] = e.selected ? 1 : 0;
}
void decode(std::span<const uint8> b, FileEntry& e) {
    std::memcpy(e.folder.c, b.data(), 128);
    std::memcpy(e.dos_name.c, b.data() + 128, 12);
    e.dos_date = le::u16(b, 140);
    e.dos_time = le::u16(b, 142);
    e.attributes = static_cast<uint8>(le::u16(b, 144));
    e.size = static_cast<int32>(le::u32(b, 146));
    std::memcpy(e.long_name.c, b.data() + 150, 32);
    e.token = icon_id_at(b, 182);
    e.selected = b[188] == 1;
}

// Icon list, 6 bytes: token 4, manufacturer 2.
void encode(const IconId& icon, std::span<uint8> b) {
    put_icon_id(b, 0, icon);
}
void decode(std::span<const uint8> b, IconId& icon) {
    icon = icon_id_at(b, 0);
}

// Folder list, 96 bytes: the first 96 characters of the path; the rest reads as blanks.
void encode(const Text<128>& path, std::span<uint8> b) {
    std::memcpy(b.data(), path.c, 96);
}
void decode(std::span<const uint8> b, Text<128>& path) {
    std::memcpy(path.c, b.data(), 96);
    std::memset(path.c + 96, ' ', 32);
}

// Directory list, 13 bytes: name 12, flag 1 (1 a folder, 0 a file).
void encode(const DirectoryEntry& e, std::span<uint8> b) {
    std::memcpy(b.data(), e.name.c, 12);
    b[12] = e.directory ? 1 : 0;
}
void decode(std::span<const uint8> b, DirectoryEntry& e) {
    std::memcpy(e.name.c, b.data(), 12);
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
