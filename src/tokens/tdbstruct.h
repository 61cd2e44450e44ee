// The structure of a token database file as GEOS reads it: a VM file (header, block table),
// its database map, groups and items, and the live token index.
//
// The reader works on the bytes of the whole file and checks every position and size against
// them before use, so a damaged file gives an error, never a read outside the bytes, and never
// a hang (no reference is followed more than once). Its results name file offsets, so a writer
// can patch the file in place.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/records.h"

// One entry of the live token index.
struct TdbLiveEntry {
    IconId id;
    std::uint32_t file_offset; // of the entry's 24 bytes
    std::uint16_t moniker_group, moniker_item;
    std::uint16_t flags;
};

enum class TdbStructError {
    none,
    not_vm_file,   // no token database signature, or no VM header where it points
    being_written, // left in the middle of a write (GEOS deletes such a file)
    bad_reference, // a position, size or handle outside the file or its block table
    loop,          // a reference leads back to a block already on the way
};

constexpr std::uint32_t tdb_entry_size = 24;

struct TdbStructure {
    std::uint32_t base = 0;          // stored positions are counted from this file offset
    std::uint32_t vm_header = 0;     // file offset of the VM header
    std::uint16_t map_block = 0;     // handle of the database map block
    std::uint16_t map_group = 0, map_item = 0; // the database item that holds the index
    std::uint32_t index_offset = 0;  // file offset of the index (entry 0, the dummy)
    std::uint32_t index_size = 0;    // bytes of the index item
    std::vector<TdbLiveEntry> entries; // index order, the dummy entry 0 left out
};

// Reads the structure; on an error `out` is left empty (no entries).
TdbStructError read_tdb_structure(std::span<const std::uint8_t> file, TdbStructure& out);

// The bytes of database item (group, item); empty when the reference does not hold.
std::span<const std::uint8_t> tdb_item(std::span<const std::uint8_t> file,
                                       const TdbStructure& s, std::uint16_t group,
                                       std::uint16_t item);

// The file offset of the bytes of VM block `handle` and their size; false when the handle or
// the block lies outside the file.
bool tdb_block(std::span<const std::uint8_t> file, const TdbStructure& s, std::uint16_t handle,
               std::uint32_t& offset, std::uint32_t& size);

// The live entry with this ID (the first one, as GEOS looks it up), or nullptr.
const TdbLiveEntry* tdb_find_live(const TdbStructure& s, const IconId& id);

// A short English name of the error, for standard error and the tests.
std::string_view tdb_struct_error_name(TdbStructError e);
