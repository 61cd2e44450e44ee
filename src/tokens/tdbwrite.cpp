// Changing a token database in memory, as GEOS's token code changes it, and writing it compacted.
#include "tokens/tdbwrite.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>

#include "common/le_bytes.h"

namespace tdb_write {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Positions stored in the file count from the end of these 256 bytes, so a lookup adds geos_header
// and file() subtracts it.
constexpr std::uint32_t geos_header = 256;
// A block handle is the byte offset of its 12-byte entry in the VM header. The entry at 0x20 is
// the header's own, so other blocks start at 0x2C, then 0x38 and so on.
constexpr std::uint16_t first_handle = 0x20, entry_size = 12;
constexpr std::uint16_t uid_group = 0xFF01, uid_item_block = 0xFF02;
constexpr std::uint16_t list_type = 0xFFFF;
// block_with_room wants the size to stay below this, while db_resize also accepts exactly this. At
// 8000 bytes, a new item of 192 is turned away but growth by 192 stays in place.
constexpr std::uint32_t item_block_limit = 8192;
constexpr std::uint16_t heap_table = 20, new_handles = 32, more_handles = 24;

// A reference the model cannot follow: the bytes are not the sound database it expects.
struct Broken : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads of file words go through here, so an offset outside its block ends as Broken, which
// define_token and remove_token turn into a false result.
std::uint16_t w(std::span<const std::uint8_t> b, std::size_t at) {
    std::uint16_t v;
    if (!le::u16_at(b, at, v)) throw Broken("a reference outside its block");
    return v;
}
// The low word comes first: words 0x5678, 0x0001 read as 0x00015678.
std::uint32_t d(std::span<const std::uint8_t> b, std::size_t at) {
    return w(b, at) | static_cast<std::uint32_t>(w(b, at + 2)) << 16;
}
// Never grows the block, so callers must resize first. Only the low 16 bits are stored; put32 and
// the update counter in file() rely on that.
void put(Bytes& b, std::size_t at, unsigned v) {
    if (at + 2 > b.size()) throw Broken("a write outside its block");
    le::put16(b, at, static_cast<std::uint16_t>(v & 0xFFFF));
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    put(b, at, v & 0xFFFF);
    put(b, at + 2, v >> 16);
}
std::uint32_t round16(std::uint32_t v) { return (v + 15) & ~15u; }
std::uint32_t round4(std::uint32_t v) { return (v + 3) & ~3u; }

// An item block's heap, chunks in address order.
struct Heap {
    // Its length is the offset of the handle table, the same number as its word 2, which table()
    // reads. The two must stay equal.
    Bytes head; // the bytes before the handle table (LMem and item block headers)
    // Per handle slot: -1 free, -2 a chunk of size 0, else the index into chunks.
    std::vector<int> slots;
    struct Chunk {
        int slot;
        Bytes data;
    };
    std::vector<Chunk> chunks;

    // Handles are offsets of table slots: with the table at 20, slot 3 has handle 26. A handle
    // stays the same when chunks move, so item structures can keep it across a contraction.
    std::uint16_t table() const { return w(head, 2); }
    std::uint16_t handle_of(int slot) const { return static_cast<std::uint16_t>(table() + 2 * slot); }
    int slot_of(std::uint16_t handle) const {
        if (handle < table() || (handle - table()) % 2 != 0) throw Broken("a chunk handle outside the table");
        const int s = (handle - table()) / 2;
        if (s >= static_cast<int>(slots.size())) throw Broken("a chunk handle outside the table");
        return s;
    }
    // Both negative slot values throw, since neither has stored bytes. The reference lasts only
    // until the next alloc or free_slot on this heap, as both change the chunks vector.
    Bytes& data(std::uint16_t handle) {
        const int c = slots[static_cast<std::size_t>(slot_of(handle))];
        if (c < 0) throw Broken("an item names a free chunk");
        return chunks[static_cast<std::size_t>(c)].data;
    }
    // Must agree with the layout bytes() writes, before its rounding to 16: the head, two bytes
    // per slot, then each chunk with its size word, rounded to 4.
    std::uint32_t size() const {
        std::uint32_t at = table() + 2u * static_cast<std::uint32_t>(slots.size());
        for (const Chunk& c : chunks) at += round4(static_cast<std::uint32_t>(c.data.size()) + 2);
        return at;
    }
    void free_slot(std::uint16_t handle) {
        const int s = slot_of(handle);
        const int c = slots[static_cast<std::size_t>(s)];
        slots[static_cast<std::size_t>(s)] = -1;
        if (c < 0) return;
        chunks.erase(chunks.begin() + c);
        // Erasing a chunk moves the later ones down one place, so the slots that point past it
        // must follow. With chunk 1 of 0, 1, 2 erased, the slot that held 2 now holds 1.
        for (int& v : slots)
            if (v > c) --v;
    }
    // A new chunk of n zero bytes at the end of the heap; its handle.
    std::uint16_t alloc(std::size_t n) {
        // The lowest free slot is taken first. When none is free the table grows by 24 slots,
        // which adds 48 bytes to size() besides the chunk itself.
        auto it = std::find(slots.begin(), slots.end(), -1);
        if (it == slots.end()) {
            slots.insert(slots.end(), more_handles, -1);
            it = slots.end() - more_handles;
        }
        const int s = static_cast<int>(it - slots.begin());
        chunks.push_back({s, Bytes(n, 0)});
        *it = static_cast<int>(chunks.size() - 1);
        return handle_of(s);
    }
    static Heap parse(std::span<const std::uint8_t> b) {
        Heap h;
        const std::uint16_t table = w(b, 2), n = w(b, 10);
        if (table < 20 || table + 2u * n > b.size()) throw Broken("a heap's handle table");
        h.head.assign(b.begin(), b.begin() + table);
        std::vector<std::pair<std::uint16_t, int>> by_address;
        for (int s = 0; s < n; ++s) {
            const std::uint16_t v = w(b, table + 2u * s);
            // The 0 for a used slot is a placeholder; the pass over the sorted addresses below
            // sets the real chunk index.
            h.slots.push_back(v == 0 ? -1 : v == 0xFFFF ? -2 : 0);
            if (v != 0 && v != 0xFFFF) by_address.emplace_back(v, s);
        }
        // Slot order says nothing about where chunks lie. Sorting by address keeps their order in
        // memory, so bytes() packs them in the same sequence.
        std::sort(by_address.begin(), by_address.end());
        for (const auto& [address, s] : by_address) {
            // The size word sits just before the address a slot holds and counts its own 2 bytes:
            // a chunk of 24 data bytes has 26 there.
            const std::uint16_t size_word = w(b, address - 2u);
            if (size_word < 2 || address + size_word - 2u > b.size()) throw Broken("a chunk's size");
            h.slots[static_cast<std::size_t>(s)] = static_cast<int>(h.chunks.size());
            h.chunks.push_back({s, Bytes(b.begin() + address, b.begin() + address + size_word - 2)});
        }
        return h;
    }
    // Contracted: chunks one after the other, no free space, the size rounded to 16.
    Bytes bytes(std::uint16_t own) const {
        Bytes out = head;
        const std::uint16_t table_at = table();
        out.resize(table_at + 2 * slots.size(), 0);
        // Example: a table at 20 with 32 slots ends at 84. A first chunk of 24 bytes gets its size
        // word 26 at 84 and its address is 86; 26 rounds to 28, so the next size word is at 112.
        std::uint32_t at = static_cast<std::uint32_t>(out.size());
        std::vector<std::uint16_t> address(chunks.size());
        for (std::size_t c = 0; c < chunks.size(); ++c) {
            const std::uint32_t size_word = static_cast<std::uint32_t>(chunks[c].data.size()) + 2;
            out.resize(at + round4(size_word), 0);
            put(out, at, size_word);
            std::copy(chunks[c].data.begin(), chunks[c].data.end(), out.begin() + at + 2);
            address[c] = static_cast<std::uint16_t>(at + 2);
            at += round4(size_word);
        }
        // Checked before any address is written to the table, since past this size the 16-bit
        // addresses collected above would have been cut off.
        if (at > 0xFFF0) throw Broken("an item block larger than 64 KiB");
        for (std::size_t s = 0; s < slots.size(); ++s) {
            const int c = slots[s];
            put(out, table_at + 2 * s, c == -1 ? 0 : c == -2 ? 0xFFFF : address[static_cast<std::size_t>(c)]);
        }
        put(out, 0, own);
        put(out, 4, w(out, 4) | 0x0100);
        // The heap's end is stored unrounded; only the block itself is padded to 16, which file()
        // demands of each block.
        put(out, 8, at);
        put(out, 10, static_cast<unsigned>(slots.size()));
        put(out, 12, 0);
        put(out, 14, 0);
        put(out, 16, own);
        out.resize(round16(at), 0);
        return out;
    }
};

struct Block {
    Bytes entry;  // its 12 bytes of the block table
    Bytes data;   // the bytes (groups, token map, unchanged blocks)
    // Once true, heap holds the current contents and data is stale until file() rebuilds it. Code
    // that reads or changes an item block must therefore go through heap().
    bool heap_parsed = false;
    Heap heap;
    std::uint32_t old_pos = 0;
    bool is_new = false;
    std::size_t order = 0;
};

// An editable copy of the database. The constructor splits the file into blocks by handle,
// define() and remove() change them, and file() lays them out again. Items are named by a group
// block and an offset in it: the item structure there leads to a block structure and a chunk
// handle, and the block structure leads to the item block. Item blocks are parsed only when first
// touched, so the others are written back as read.
class Model {
public:
    explicit Model(std::span<const std::uint8_t> f) {
        if (f.size() < geos_header + 24) throw Broken("no VM file header");
        geos_.assign(f.begin(), f.begin() + geos_header);
        file_header_.assign(f.begin() + geos_header, f.begin() + geos_header + 24);
        const std::uint32_t size = w(f, geos_header + 2), pos = d(f, geos_header + 4);
        // Summed in 64 bits because the position is a 32-bit value from the file and could wrap a
        // narrower sum past the check.
        if (std::uint64_t{geos_header} + pos + size > f.size()) throw Broken("the VM header");
        header_.assign(f.begin() + geos_header + pos, f.begin() + geos_header + pos + size);
        last_handle_ = w(header_, 8);
        // last_handle_ is the end of the table, not an entry. Requiring at least 44 bytes also
        // covers the fixed words this class reads, up to offset 30, and the first 32 bytes and own
        // entry that file() copies.
        if (last_handle_ > header_.size() || last_handle_ < first_handle + entry_size)
            throw Broken("the block table");
        std::vector<std::uint16_t> unassigned;
        for (std::uint16_t h = first_handle + entry_size; h + entry_size <= last_handle_; h += entry_size) {
            Bytes entry(header_.begin() + h, header_.begin() + h + entry_size);
            // Bit 0 of byte 2 marks an entry in use; new_block sets it too by storing 0xFF.
            if (!(entry[2] & 1)) continue;
            Block b;
            b.entry = entry;
            const std::uint16_t bsize = w(entry, 6);
            b.old_pos = d(entry, 8);
            if (std::uint64_t{geos_header} + b.old_pos + bsize > f.size()) throw Broken("a block outside the file");
            b.data.assign(f.begin() + geos_header + b.old_pos, f.begin() + geos_header + b.old_pos + bsize);
            blocks_[h] = std::move(b);
        }
        // Free handles: the unassigned list keeps its order; the handles of free space go on
        // its head, as the space itself goes with the compaction.
        std::vector<std::uint16_t> order;
        // The guard ends a list that loops. A table with 16-bit offsets and 12-byte entries has
        // room for fewer than 5500 entries, so a sound list never reaches 6000.
        for (std::uint16_t h = w(header_, 6), guard = 0; h != 0 && guard < 6000; h = w(header_, h), ++guard)
            order.push_back(h);
        // free_ is used from the back, so the list goes in reversed. With unassigned A, B and free
        // space C, D it becomes B, A, C, D, and D is handed out first.
        for (auto it = order.rbegin(); it != order.rend(); ++it) free_.push_back(*it);
        for (std::uint16_t h = w(header_, 2), guard = 0; h != 0 && guard < 6000; h = w(header_, h), ++guard)
            free_.push_back(h);
        std::size_t k = 0;
        std::vector<std::pair<std::uint32_t, std::uint16_t>> by_pos;
        for (auto& [h, b] : blocks_) by_pos.emplace_back(b.old_pos, h);
        std::sort(by_pos.begin(), by_pos.end());
        // Blocks are ranked by old file position, not by handle. new_block continues the count, so
        // reusing a low handle does not move a new block forward.
        for (const auto& [p, h] : by_pos) blocks_[h].order = k++;
        next_order_ = k;
        map_block_ = w(header_, 20);
        db_map_ = w(header_, 30);
        if (!blocks_.count(map_block_) || !blocks_.count(db_map_)) throw Broken("the maps");
    }

    // -------------------------------------------------------------- the token layer
    void define(const IconId& id, const std::vector<NewMoniker>& monikers) {
        if (monikers.empty()) throw Broken("no picture");
        // Runs before anything is allocated, so the freed structures and handles are available to
        // the new entry. Its result is ignored, as a new ID has nothing to remove.
        remove(id);
        // Throws when the map lacks this group, while a group for a moniker type is created on
        // demand below.
        const std::uint16_t lists = group_of(list_type, false);
        const std::uint16_t list = db_alloc(lists, 6 * monikers.size());
        // The entry, appended to the index.
        Bytes entry(24, 0);
        std::memcpy(entry.data(), id.token, 4);
        put(entry, 4, static_cast<std::uint16_t>(id.manufacturer));
        put(entry, 6, lists);
        put(entry, 8, list);
        const auto [ig, ii] = index_item();
        const std::size_t old = item_data(ig, ii).size();
        db_resize(ig, ii, old + 24);
        // Fetched only after db_resize, which may have moved the index into another item block and
        // freed the old chunk.
        Bytes& index = item_data(ig, ii);
        std::copy(entry.begin(), entry.end(), index.begin() + static_cast<std::ptrdiff_t>(old));
        for (std::size_t k = 0; k < monikers.size(); ++k) {
            const std::uint16_t g = group_of(monikers[k].type, true);
            const std::uint16_t it = db_alloc(g, monikers[k].bytes.size());
            item_data(g, it) = monikers[k].bytes;
            // Fetched again for each moniker, because db_alloc may add a chunk to the same heap
            // and leave an earlier reference dangling.
            Bytes& l = item_data(lists, list);
            put(l, 6 * k, monikers[k].type);
            put(l, 6 * k + 2, g);
            put(l, 6 * k + 4, it);
        }
    }

    // False when no entry has the ID.
    bool remove(const IconId& id) {
        const auto [ig, ii] = index_item();
        Bytes& index = item_data(ig, ii);
        // Slot 0 of the index is never compared. With 72 bytes, slots 1 and 2 are tried; k then
        // reaches 3, and 96 > 72 means not found.
        std::size_t k = 1;
        for (; 24 * (k + 1) <= index.size(); ++k)
            if (std::memcmp(index.data() + 24 * k, id.token, 4) == 0 &&
                static_cast<std::int16_t>(w(index, 24 * k + 4)) == id.manufacturer)
                break;
        if (24 * (k + 1) > index.size()) return false;
        const std::uint16_t lg = w(index, 24 * k + 6), li = w(index, 24 * k + 8);
        index.erase(index.begin() + static_cast<std::ptrdiff_t>(24 * k),
                    index.begin() + static_cast<std::ptrdiff_t>(24 * (k + 1)));
        touch_item(ig, ii);
        // A copy, since db_free erases chunks and could shift or destroy the list while it is
        // being walked.
        const Bytes list = item_data(lg, li);
        for (std::size_t j = 0; j + 6 <= list.size(); j += 6) db_free(w(list, j + 2), w(list, j + 4));
        db_free(lg, li);
        return true;
    }

    Bytes file() {
        // Every item block that changed, contracted.
        for (auto& [h, b] : blocks_)
            if (b.heap_parsed) b.data = b.heap.bytes(h);
        while (free_.size() < 3) extend_table();
        const std::uint32_t header_size = round16(last_handle_);
        std::vector<std::uint16_t> order;
        for (const auto& [h, b] : blocks_) order.push_back(h);
        std::sort(order.begin(), order.end(),
                  [&](std::uint16_t a, std::uint16_t b) { return blocks_[a].order < blocks_[b].order; });
        Bytes out = geos_;
        out.resize(geos_header + 24, 0);
        std::uint64_t used = header_size;
        Bytes header(header_size, 0);
        // Carries over the fixed words that are not rewritten below, among them the handles of the
        // token map and the database map at 20 and 30.
        std::copy(header_.begin(), header_.begin() + 32, header.begin());
        for (std::uint16_t h : order) {
            Block& b = blocks_[h];
            if (b.data.size() % 16 != 0 || b.data.size() > 0xFFF0) throw Broken("a block's size");
            // The first block lands at 24, just after the VM file header, whose space was reserved
            // above and is filled in last.
            const std::uint32_t pos = static_cast<std::uint32_t>(out.size() - geos_header);
            out.insert(out.end(), b.data.begin(), b.data.end());
            used += b.data.size();
            // The uid and flags of the entry are kept; only size and position change. An empty
            // block gets position 0.
            Bytes e = b.entry;
            put(e, 6, static_cast<unsigned>(b.data.size()));
            put32(e, 8, b.data.empty() ? 0 : pos);
            std::copy(e.begin(), e.end(), header.begin() + h);
        }
        const std::uint32_t header_pos = static_cast<std::uint32_t>(out.size() - geos_header);
        // The header's own entry.
        std::copy(header_.begin() + first_handle, header_.begin() + first_handle + entry_size,
                  header.begin() + first_handle);
        put(header, first_handle + 6, header_size);
        put32(header, first_handle + 8, header_pos);
        // The unassigned list: the last of free_ is its head.
        for (std::size_t k = 0; k < free_.size(); ++k)
            put(header, free_[k], k == 0 ? 0 : free_[k - 1]);
        put(header, 2, 0);
        put(header, 4, 0);
        put(header, 6, free_.empty() ? 0 : free_.back());
        put(header, 8, last_handle_);
        put(header, 10, 0);
        put(header, 12, static_cast<unsigned>(free_.size()));
        // The extra one is the VM header, which has an entry in the table but is not in blocks_.
        put(header, 14, static_cast<unsigned>(blocks_.size() + 1));
        put32(header, 24, static_cast<std::uint32_t>(used));
        out.insert(out.end(), header.begin(), header.end());
        // The VM file header: consistent, the update counted.
        Bytes fh(24, 0);
        put(fh, 0, 0xADEB);
        put(fh, 2, header_size);
        put32(fh, 4, header_pos);
        // Goes from 0xFFFF to 0, as put keeps only 16 bits.
        put(fh, 8, w(file_header_, 8) + 1u);
        std::copy(fh.begin(), fh.end(), out.begin() + geos_header);
        return out;
    }

private:
    Bytes geos_, file_header_, header_;
    std::uint16_t last_handle_ = 0;
    // Adding or erasing another block leaves references to a map element valid, so methods may
    // hold a block's data while item blocks come and go.
    std::map<std::uint16_t, Block> blocks_;
    std::vector<std::uint16_t> free_; // unassigned handles; the back is the list's head
    std::size_t next_order_ = 0;
    std::uint16_t map_block_ = 0, db_map_ = 0;

    Block& block(std::uint16_t h) {
        const auto it = blocks_.find(h);
        if (it == blocks_.end()) throw Broken("a reference to a block not in use");
        return it->second;
    }
    Heap& heap(std::uint16_t h) {
        Block& b = block(h);
        if (!b.heap_parsed) {
            b.heap = Heap::parse(b.data);
            b.heap_parsed = true;
        }
        return b.heap;
    }
    // A parsed block counts at its contracted size, an unparsed one at its size in the file, free
    // space included. Touching an item can thus change whether its block has room.
    std::uint32_t disk_size(std::uint16_t h) {
        Block& b = block(h);
        return b.heap_parsed ? round16(b.heap.size()) : static_cast<std::uint32_t>(b.data.size());
    }

    void extend_table() {
        // Handles are 16-bit offsets, so the table must end below 64 KiB.
        if (last_handle_ + 4u * entry_size > 0xFFF0) throw Broken("the block table is full");
        for (int k = 0; k < 4; ++k) {
            // The highest new handle ends up at the back and is used first: from 80 the handles
            // 80, 92, 104 and 116 are added, and new_block takes 116.
            free_.push_back(last_handle_);
            last_handle_ = static_cast<std::uint16_t>(last_handle_ + entry_size);
        }
        header_.resize(std::max<std::size_t>(header_.size(), last_handle_), 0);
    }
    std::uint16_t new_block(std::uint16_t uid, std::uint8_t flags, Bytes data) {
        if (free_.empty()) extend_table();
        const std::uint16_t h = free_.back();
        free_.pop_back();
        Block b;
        b.entry.assign(entry_size, 0);
        b.entry[2] = 0xFF;
        b.entry[3] = flags;
        put(b.entry, 4, uid);
        b.data = std::move(data);
        b.is_new = true;
        b.order = next_order_++;
        blocks_[h] = std::move(b);
        return h;
    }
    void free_block(std::uint16_t h) {
        blocks_.erase(h);
        free_.push_back(h);
    }

    // The (group, item) of the index.
    std::pair<std::uint16_t, std::uint16_t> index_item() {
        // The database map names the index by group and item offset. These stay valid when
        // db_resize moves the data, so the map needs no update.
        const Bytes& m = block(db_map_).data;
        return {w(m, 4), w(m, 6)};
    }
    // The group of the token map for a moniker type; with `make`, a new one when there is none.
    std::uint16_t group_of(std::uint16_t type, bool make) {
        // Word 0 is the map's allocated size, word 2 the bytes in use, and the type and group
        // pairs start at 4.
        Bytes& m = block(map_block_).data;
        const std::uint16_t in_use = w(m, 2);
        for (std::uint32_t at = 4; at + 4 <= in_use; at += 4)
            if (w(m, at) == type) return w(m, at + 2);
        if (!make) throw Broken("the token map has no group of moniker lists");
        Bytes g(16, 0);
        const std::uint16_t h = new_block(uid_group, 0, {});
        put(g, 0, h);
        // Word 12 of a group is the end of its structures, so the first run starts at 16, right
        // after the header. The list heads at 6, 8 and 10 are still 0, meaning empty.
        put(g, 12, 16);
        block(h).data = g;
        Bytes& map = block(map_block_).data; // the reference above may have moved
        // Example: with 16 bytes in use and 16 allocated, a pair needs 20, so the map grows to 32.
        // Steps of 16 keep a size that file() accepts.
        if (in_use + 4u > w(map, 0)) {
            const unsigned allocated = w(map, 0) + 16u;
            map.resize(allocated, 0);
            put(map, 0, allocated);
        }
        put(map, in_use, type);
        put(map, in_use + 2u, h);
        put(map, 2, in_use + 4u);
        return h;
    }

    // Follows item structure to block structure to item block to chunk. It parses the item block
    // on the way, so even a read makes file() write that block contracted.
    Bytes& item_data(std::uint16_t g, std::uint16_t item) {
        Bytes& gb = block(g).data;
        const std::uint16_t info = w(gb, item), chunk = w(gb, item + 2u);
        const std::uint16_t ib = w(gb, info + 2u);
        return heap(ib).data(chunk);
    }
    void touch_item(std::uint16_t g, std::uint16_t item) {
        Bytes& gb = block(g).data;
        heap(w(gb, w(gb, item) + 2u)); // parsed, so that it is written again
    }

    // A run of `count` structures of `size` bytes at the end of the group's structures, linked
    // in ascending order; the offset of the first.
    std::uint16_t new_run(std::uint16_t g, unsigned count, unsigned size) {
        Bytes& gb = block(g).data;
        const std::uint32_t at = w(gb, 12), end = at + count * size;
        if (end > 0xFFF0) throw Broken("a group larger than 64 KiB");
        gb.resize(std::max<std::size_t>(gb.size(), round16(end)), 0);
        std::fill(gb.begin() + at, gb.begin() + end, 0);
        // The links are offsets within the group, 0 ending the list. Five structures of 6 bytes at
        // 16 link to 22, 28, 34, 40 and 0, and the group is padded from 46 to 48.
        for (unsigned k = 0; k < count; ++k)
            put(gb, at + k * size, k + 1 < count ? at + (k + 1) * size : 0);
        put(gb, 12, end);
        gb.resize(round16(end), 0);
        return static_cast<std::uint16_t>(at);
    }
    // An item structure, from the free list or a new run.
    std::uint16_t take_item(std::uint16_t g) {
        Bytes* gb = &block(g).data;
        std::uint16_t item = w(*gb, 8);
        if (item == 0) {
            item = new_run(g, 64, 4);
            gb = &block(g).data;
        }
        // Unlinks the head: its first word is the next free item. That word is still a link until
        // db_alloc overwrites it, so the order matters.
        put(*gb, 8, w(*gb, item));
        return item;
    }
    // An item block of the group with room for n more bytes (a new one when none has); its
    // block-info offset.
    std::uint16_t block_with_room(std::uint16_t g, std::size_t n) {
        {
            Bytes& gb = block(g).data;
            int guard = 0;
            // Walks the group's list from its head and takes the first fit. New blocks are put at
            // the head, so they are tried before older ones.
            for (std::uint16_t off = w(gb, 6); off != 0 && guard < 20000; off = w(gb, off), ++guard)
                if (disk_size(w(gb, off + 2u)) + n < item_block_limit) return off;
        }
        std::uint16_t info = w(block(g).data, 10);
        if (info == 0) info = new_run(g, 5, 6);
        Bytes head(heap_table, 0);
        const std::uint16_t ib = new_block(uid_item_block, 1, {});
        put(head, 0, ib);
        put(head, 2, heap_table);
        put(head, 4, 0x0100);
        put(head, 16, ib);
        put(head, 18, info);
        Block& b = block(ib);
        b.heap.head = head;
        b.heap.slots.assign(new_handles, -1);
        // Set by hand because the heap is built here in memory; otherwise heap() would try to
        // parse the block's empty data.
        b.heap_parsed = true;
        Bytes& gb = block(g).data;
        // Must come before the next line: the structure's first word is its free-list link until
        // it is reused as the link in the block list.
        put(gb, 10, w(gb, info));
        put(gb, info, w(gb, 6));
        put(gb, info + 2u, ib);
        // The count starts at 0 and the caller must add its item, as db_alloc and db_resize do;
        // db_free relies on it to know when the block is empty.
        put(gb, info + 4u, 0);
        put(gb, 6, info);
        return info;
    }
    std::uint16_t db_alloc(std::uint16_t g, std::size_t n) {
        const std::uint16_t item = take_item(g);
        const std::uint16_t info = block_with_room(g, n);
        Bytes& gb = block(g).data;
        const std::uint16_t ib = w(gb, info + 2u);
        const std::uint16_t chunk = heap(ib).alloc(n);
        put(gb, info + 4u, w(gb, info + 4u) + 1u);
        put(gb, item, info);
        put(gb, item + 2u, chunk);
        return item;
    }
    void db_free(std::uint16_t g, std::uint16_t item) {
        Bytes& gb = block(g).data;
        const std::uint16_t info = w(gb, item), chunk = w(gb, item + 2u);
        const std::uint16_t ib = w(gb, info + 2u);
        heap(ib).free_slot(chunk);
        // The item offset becomes the head of the free list, so the next db_alloc in this group
        // gets the same offset again.
        put(gb, item, w(gb, 8));
        put(gb, 8, item);
        const unsigned refs = w(gb, info + 4u) - 1u;
        put(gb, info + 4u, refs);
        if (refs != 0) return;
        // The last item of the block: the block goes, and its structure to the free list.
        if (w(gb, 6) == info) {
            put(gb, 6, w(gb, info));
        } else {
            int guard = 0;
            std::uint16_t off = w(gb, 6);
            while (off != 0 && w(gb, off) != info && guard++ < 20000) off = w(gb, off);
            if (off == 0) throw Broken("an item block not on its group's list");
            put(gb, off, w(gb, info));
        }
        put(gb, info, w(gb, 10));
        put(gb, 10, info);
        free_block(ib);
    }
    // The item resized: in place when it shrinks, is alone in its block or the block has room;
    // else moved into another block.
    void db_resize(std::uint16_t g, std::uint16_t item, std::size_t n) {
        Bytes& gb = block(g).data;
        const std::uint16_t info = w(gb, item), chunk = w(gb, item + 2u);
        const std::uint16_t ib = w(gb, info + 2u);
        Bytes& data = heap(ib).data(chunk);
        const std::size_t old = data.size();
        // An item alone in its block may grow past the limit, since moving it to a block of its
        // own would gain nothing.
        if (n <= old || w(gb, info + 4u) == 1 || disk_size(ib) + (n - old) <= item_block_limit) {
            data.resize(n, 0);
            return;
        }
        // Needed because free_slot destroys the chunk that data refers to.
        Bytes copy = data;
        copy.resize(n, 0);
        heap(ib).free_slot(chunk);
        // Cannot reach 0 here: a count of 1 was handled in place above, so the old block keeps at
        // least one item and is not freed.
        put(gb, info + 4u, w(gb, info + 4u) - 1u);
        const std::uint16_t to = block_with_room(g, n);
        Bytes& g2 = block(g).data;
        const std::uint16_t ib2 = w(g2, to + 2u);
        const std::uint16_t c2 = heap(ib2).alloc(n);
        heap(ib2).data(c2) = std::move(copy);
        put(g2, to + 4u, w(g2, to + 4u) + 1u);
        // The item structure stays where it is and only points elsewhere, so every stored (group,
        // item) pair still finds the data.
        put(g2, item, to);
        put(g2, item + 2u, c2);
    }
};

} // namespace

// Works on a copy and assigns out only after file() succeeds, so on failure out is untouched and
// error holds the message. Exceptions other than Broken, such as a failed allocation, pass to the
// caller.
bool define_token(std::span<const std::uint8_t> file, const IconId& id,
                  const std::vector<NewMoniker>& monikers, std::vector<std::uint8_t>& out,
                  std::string& error) {
    try {
        Model m(file);
        m.define(id, monikers);
        out = m.file();
        return true;
    } catch (const Broken& e) {
        error = e.what();
        return false;
    }
}

bool remove_token(std::span<const std::uint8_t> file, const IconId& id,
                  std::vector<std::uint8_t>& out, std::string& error) {
    try {
        Model m(file);
        // An absent ID is reported as a failure here, whereas define() treats it as the normal
        // case; out is not written.
        if (!m.remove(id)) {
            error = "no entry with this ID";
            return false;
        }
        out = m.file();
        return true;
    } catch (const Broken& e) {
        error = e.what();
        return false;
    }
}

} // namespace tdb_write
