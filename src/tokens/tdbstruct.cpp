// The structure of a token database file: VM header, block table, database map, items, the
// live token index.
#include "tokens/tdbstruct.h"

#include <cstring>

#include "common/le_bytes.h"

namespace {

// Follows the references of a token database held in memory, from the file signature to the VM
// header, the database map and the item that holds the live index, and copies the index entries
// out. read_tdb_structure drives this; tdb_block turns a handle into a file range, and locate_item
// uses it twice to go from a group and item to the item's data. Each step checks its range before
// the next one relies on it. The filled TdbStructure is then what tdb_item and tdb_find_live work
// from, together with the same file bytes.
constexpr std::uint16_t file_signature = 0xADEB;  // at offset 256 of a token database
constexpr std::uint16_t vm_header_signature = 0x00FB;
constexpr std::uint32_t geos_header_size = 256;   // stored positions count from here
constexpr std::uint32_t block_entry_size = 12;
constexpr std::uint32_t map_handle_at = 30;      // in the VM header

using le::u16_at;
using le::u32_at;

// The item's group block, item block and data, each checked against the file.
struct ItemPath {
    // Filled only when locate_item succeeds. The offset counts from the start of the file, not of
    // the block.
    std::uint16_t item_block = 0;
    std::uint32_t offset = 0, size = 0;
};

TdbStructError locate_item(std::span<const std::uint8_t> f, const TdbStructure& s,
                           std::uint16_t group, std::uint16_t item, ItemPath& out) {
    std::uint32_t g_off, g_size;
    if (!tdb_block(f, s, group, g_off, g_size)) return TdbStructError::bad_reference;
    // The item's info word and chunk handle, and the item block named at info + 2; all inside
    // the group block.
    std::uint16_t info, chunk, item_block;
    // Four bytes are read at item: the info word and the chunk handle. In a group block of 100
    // bytes the highest accepted item is 96.
    if (std::uint64_t{item} + 4 > g_size) return TdbStructError::bad_reference;
    if (!u16_at(f, std::uint64_t{g_off} + item, info) ||
        !u16_at(f, std::uint64_t{g_off} + item + 2, chunk))
        return TdbStructError::bad_reference;
    if (std::uint64_t{info} + 4 > g_size ||
        !u16_at(f, std::uint64_t{g_off} + info + 2, item_block))
        return TdbStructError::bad_reference;
    // An item block that is the group or the map block itself would have its bytes read as two
    // different layouts.
    if (item_block == group || item_block == s.map_block) return TdbStructError::loop;
    std::uint32_t i_off, i_size;
    if (!tdb_block(f, s, item_block, i_off, i_size)) return TdbStructError::bad_reference;
    // The chunk handle names the data offset; the word before the data is its size + 2.
    std::uint16_t data, size_plus_2;
    if (std::uint64_t{chunk} + 2 > i_size || !u16_at(f, std::uint64_t{i_off} + chunk, data))
        return TdbStructError::bad_reference;
    // data must leave room for the size word before it, and a size word below 2 would wrap round
    // in the subtraction below. A word of 26 means 24 bytes of data; a word of 2 is a valid empty
    // item.
    if (data < 2 || data > i_size || !u16_at(f, std::uint64_t{i_off} + data - 2, size_plus_2) ||
        size_plus_2 < 2)
        return TdbStructError::bad_reference;
    const std::uint32_t size = size_plus_2 - 2u;
    if (std::uint64_t{data} + size > i_size) return TdbStructError::bad_reference;
    out.item_block = item_block;
    out.offset = i_off + data;
    out.size = size;
    return TdbStructError::none;
}

} // namespace

bool tdb_block(std::span<const std::uint8_t> f, const TdbStructure& s, std::uint16_t handle,
               std::uint32_t& offset, std::uint32_t& size) {
    // A handle names a block-table entry after the header fields, never the fields themselves.
    if (handle < map_handle_at + 2) return false;
    // Sums are made in 64 bits because a stored position near the 32-bit limit would wrap:
    // FFFFFFFFh + 256 would come out as 255 and pass the check.
    const std::uint64_t entry = std::uint64_t{s.vm_header} + handle;
    if (entry + block_entry_size > f.size()) return false;
    std::uint16_t sz;
    std::uint32_t pos;
    if (!u16_at(f, entry + 6, sz) || !u32_at(f, entry + 8, pos)) return false;
    const std::uint64_t start = std::uint64_t{s.base} + pos;
    // A block of size 0 passes here; callers refuse it through their own checks for the fields
    // they need.
    if (start + sz > f.size()) return false;
    offset = static_cast<std::uint32_t>(start);
    size = sz;
    return true;
}

std::span<const std::uint8_t> tdb_item(std::span<const std::uint8_t> file,
                                       const TdbStructure& s, std::uint16_t group,
                                       std::uint16_t item) {
    ItemPath p;
    // Any error becomes an empty span, which an item of size 0 gives as well. A filled span points
    // into the caller's file bytes and lasts no longer than they do.
    if (locate_item(file, s, group, item, p) != TdbStructError::none) return {};
    return file.subspan(p.offset, p.size);
}

TdbStructError read_tdb_structure(std::span<const std::uint8_t> f, TdbStructure& out) {
    // Results are collected in a local structure and moved to out only at the end, so each early
    // return leaves out empty.
    out = TdbStructure{};
    std::uint16_t sig;
    if (!u16_at(f, geos_header_size, sig)) return TdbStructError::not_vm_file;
    // The VM header signature at this place is told apart from an unknown one, so that a
    // half-written file gets its own error.
    if (sig == vm_header_signature) return TdbStructError::being_written;
    if (sig != file_signature) return TdbStructError::not_vm_file;
    std::uint32_t p;
    if (!u32_at(f, geos_header_size + 4, p)) return TdbStructError::not_vm_file;
    TdbStructure s;
    s.base = geos_header_size;
    const std::uint64_t h = std::uint64_t{s.base} + p;
    std::uint16_t vm_sig;
    if (!u16_at(f, h, vm_sig) || vm_sig != vm_header_signature)
        return TdbStructError::not_vm_file;
    s.vm_header = static_cast<std::uint32_t>(h);
    if (!u16_at(f, h + map_handle_at, s.map_block)) return TdbStructError::bad_reference;
    std::uint32_t m_off, m_size;
    // The 8 bytes required here cover the two words at 4 and 6, which is why their reads below go
    // unchecked.
    if (!tdb_block(f, s, s.map_block, m_off, m_size) || m_size < 8)
        return TdbStructError::bad_reference;
    u16_at(f, std::uint64_t{m_off} + 4, s.map_group);
    u16_at(f, std::uint64_t{m_off} + 6, s.map_item);
    // locate_item compares only the item block with the map block, so the group has to be compared
    // here, before the call.
    if (s.map_group == s.map_block) return TdbStructError::loop;
    ItemPath index;
    if (const TdbStructError e = locate_item(f, s, s.map_group, s.map_item, index);
        e != TdbStructError::none)
        return e;
    s.index_offset = index.offset;
    s.index_size = index.size;
    // Bytes after the last whole entry are ignored. An index of 72 bytes has 3 entries, of which 1
    // and 2 are kept.
    const std::uint32_t count = index.size / tdb_entry_size;
    // An index without even the dummy entry gives count 0, where count - 1 would wrap to a huge
    // reserve.
    s.entries.reserve(count > 0 ? count - 1 : 0);
    for (std::uint32_t k = 1; k < count; ++k) {
        // k stays below count, so all 24 bytes lie in the item that locate_item has checked, and
        // the copies below need no test of their own.
        const std::uint32_t at = index.offset + k * tdb_entry_size;
        TdbLiveEntry e{};
        std::memcpy(e.id.token, f.data() + at, 4);
        std::uint16_t m = 0;
        u16_at(f, at + 4, m);
        e.id.manufacturer = static_cast<int16>(m);
        u16_at(f, at + 6, e.moniker_group);
        u16_at(f, at + 8, e.moniker_item);
        u16_at(f, at + 10, e.flags);
        // Kept so that a writer can reach this entry in the file without following the references
        // again.
        e.file_offset = at;
        s.entries.push_back(e);
    }
    out = std::move(s);
    return TdbStructError::none;
}

const TdbLiveEntry* tdb_find_live(const TdbStructure& s, const IconId& id) {
    for (const TdbLiveEntry& e : s.entries)
        if (std::memcmp(e.id.token, id.token, 4) == 0 && e.id.manufacturer == id.manufacturer)
            return &e;
    return nullptr;
}

std::string_view tdb_struct_error_name(TdbStructError e) {
    switch (e) {
    case TdbStructError::none: return "readable";
    case TdbStructError::not_vm_file: return "not a VM file";
    case TdbStructError::being_written: return "left in the middle of a write";
    case TdbStructError::bad_reference: return "a reference outside the file";
    case TdbStructError::loop: return "a reference loop";
    }
    // Reached only by a value that is none of the enumerators. A new enumerator needs its own case
    // above, or it is reported as unknown.
    return "unknown";
}
