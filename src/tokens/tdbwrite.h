// Changing a token database as GEOS changes it when an application defines or removes a token,
// in memory: from the bytes of a sound database to the bytes of the new one.
//
// The change is made on a model of the file's blocks the way GEOS's token code makes it:
// removing a token takes its 24 bytes out of the index (the later entries move down) and frees
// its moniker list and every moniker (a chunk freed in its item block, the item structure put
// on its group's free list, an item block whose last item goes freed with its block
// structure); defining one first removes an entry of the same ID, then allocates the moniker
// list in the group of moniker lists, appends the 24-byte entry to the index, and allocates
// each moniker in the group of its type (a new group for a type the token map does not know
// yet). Items go into the first item block of their group with room (below 8192 bytes), else a
// new one; structures come from the group's free lists, else a new run of 64 item or 5 block
// structures.
//
// The file is then written compacted, as GEOS leaves it after compacting and truncating: every
// block in use one after the other from the end of the VM file header (old blocks in their old
// order, new ones after them), the VM header last; no free space, every free handle on the
// unassigned list (at least 3 of them); changed item blocks contracted (no free chunks, the
// heap ending with its last chunk); the 256-byte GEOS header and every unchanged block byte for
// byte as they were.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/records.h"

namespace tdb_write {

struct NewMoniker {
    std::uint16_t type;              // the list-entry word (0x13C6 ...)
    std::vector<std::uint8_t> bytes; // the moniker item
};

// Defines `id` with these monikers (at least one). An entry with the same ID is removed first.
// False with a message when the bytes do not form a database this model reads.
bool define_token(std::span<const std::uint8_t> file, const IconId& id,
                  const std::vector<NewMoniker>& monikers, std::vector<std::uint8_t>& out,
                  std::string& error);

// Removes the entry of `id` and frees its pictures. False with a message when there is none or
// the bytes do not read.
bool remove_token(std::span<const std::uint8_t> file, const IconId& id,
                  std::vector<std::uint8_t>& out, std::string& error);

} // namespace tdb_write
