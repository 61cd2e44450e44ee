// Test support: minimal GEOS VM files, as token databases are: a 256-byte GEOS header, the
// file header at 256, blocks, a VM header with its block table at the end, a database map, and
// groups whose item blocks hold the items. Tests place blocks at chosen offsets (an entry across
// a record boundary) and patch bytes afterwards (dead copies, damaged references).
#pragma once

#include <cstdint>
#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, std::size_t at, unsigned v) {
    if (at + 2 > b.size()) b.resize(at + 2, 0);
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
inline void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}
inline unsigned get16(const Bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

// One 24-byte token entry.
struct TokenEntry {
    std::string token; // 4 characters (shorter ones are padded with NUL)
    int manufacturer = 0;
    unsigned moniker_group = 0x38, moniker_item = 0x14, flags = 0;
};

inline Bytes entry_bytes(const TokenEntry& e) {
    Bytes b(24, 0);
    for (std::size_t k = 0; k < 4 && k < e.token.size(); ++k)
        b[k] = static_cast<std::uint8_t>(e.token[k]);
    put16(b, 4, static_cast<unsigned>(e.manufacturer) & 0xFFFF);
    put16(b, 6, e.moniker_group);
    put16(b, 8, e.moniker_item);
    put16(b, 10, e.flags);
    return b;
}

class VmFile {
public:
    static constexpr std::uint32_t base = 256;

    // A new block with these bytes; its handle (0x20, 0x2C, 0x38, ... in order).
    std::uint16_t add_block(Bytes data = {}) {
        const auto h = static_cast<std::uint16_t>(first_handle + 12 * blocks_.size());
        blocks_.push_back(Block{h, std::move(data), 0, 0});
        return h;
    }
    // A database group: a group block and its one item block. Returns the group's handle.
    std::uint16_t add_group() {
        const std::uint16_t g = add_block();
        const std::uint16_t ib = add_block();
        groups_[g] = Group{ib, {}};
        return g;
    }
    // A new item of the group with these bytes; its item number.
    std::uint16_t add_item(std::uint16_t group, Bytes data) {
        Group& g = groups_.at(group);
        g.items.push_back(std::move(data));
        return static_cast<std::uint16_t>(group_items_at + 4 * (g.items.size() - 1));
    }
    Bytes& item(std::uint16_t group, std::uint16_t item) {
        return groups_.at(group).items.at((item - group_items_at) / 4);
    }
    // The database map names this item as the token index.
    void set_map(std::uint16_t group, std::uint16_t item) {
        map_group_ = group;
        map_item_ = item;
    }
    // Puts the block's bytes at this file offset (not over another placed block).
    void place(std::uint16_t handle, std::uint32_t file_offset) { block(handle).place_at = file_offset; }
    std::uint16_t item_block(std::uint16_t group) const { return groups_.at(group).item_block; }

    // The file. Afterwards block_offset and item_offset tell where things went.
    Bytes build() {
        if (map_block_ == 0) map_block_ = add_block();
        Bytes mb(16, 0);
        put16(mb, 0, map_block_);
        put16(mb, 4, map_group_);
        put16(mb, 6, map_item_);
        block(map_block_).data = mb;
        for (auto& [g, grp] : groups_) fill_group(g, grp);

        Bytes f(base + 16, 0);
        put16(f, 52, 2); // protocol 2.0
        put16(f, base, 0xADEB);
        // Placed blocks first, at their offsets; the others after the last of them, in order.
        std::uint32_t at = base + 16;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> used;
        for (Block& b : blocks_) {
            if (!b.place_at) continue;
            const std::uint32_t end = b.place_at + static_cast<std::uint32_t>(b.data.size());
            for (auto [from, to] : used)
                if (b.place_at < to && from < end) throw std::logic_error("blocks overlap");
            if (b.place_at < base + 16) throw std::logic_error("block in the file header");
            used.emplace_back(b.place_at, end);
            b.offset = b.place_at;
            at = std::max(at, end + (end & 1));
        }
        for (Block& b : blocks_) {
            if (b.place_at) continue;
            b.offset = at;
            at += static_cast<std::uint32_t>(b.data.size());
            at += at & 1;
        }
        f.resize(at, 0);
        for (const Block& b : blocks_) std::copy(b.data.begin(), b.data.end(), f.begin() + b.offset);
        const std::uint32_t h = at;
        const std::uint32_t header_size = first_handle + 12 * static_cast<std::uint32_t>(blocks_.size());
        f.resize(h + header_size, 0);
        put16(f, h, 0x00FB);
        put16(f, h + 30, map_block_);
        for (const Block& b : blocks_) {
            put16(f, h + b.handle + 6, static_cast<unsigned>(b.data.size()));
            put32(f, h + b.handle + 8, b.offset - base);
        }
        put16(f, base + 2, header_size);
        put32(f, base + 4, h - base);
        vm_header_ = h;
        return f;
    }
    std::uint32_t block_offset(std::uint16_t handle) { return block(handle).offset; }
    std::uint32_t vm_header() const { return vm_header_; }
    std::uint16_t map_block() const { return map_block_; }
    // File offset of the item's data (after build).
    std::uint32_t item_offset(std::uint16_t group, std::uint16_t item) {
        Group& g = groups_.at(group);
        return block(g.item_block).offset + g.data_at.at((item - group_items_at) / 4);
    }

    static constexpr std::uint16_t first_handle = 0x20;
    static constexpr std::uint16_t group_info_at = 16, group_items_at = 20;

private:
    struct Block {
        std::uint16_t handle;
        Bytes data;
        std::uint32_t place_at, offset;
    };
    struct Group {
        std::uint16_t item_block;
        std::vector<Bytes> items;
        std::vector<std::uint32_t> data_at = {};
    };
    Block& block(std::uint16_t h) {
        for (Block& b : blocks_)
            if (b.handle == h) return b;
        throw std::out_of_range("no such block");
    }
    // Group block: 16 header bytes, the item block's info (u16, handle) at 16, then per item
    // u16 info, u16 chunk. Item block: 16 header bytes, the chunk handles, then each chunk as
    // u16 size + 2 and the data.
    void fill_group(std::uint16_t g, Group& grp) {
        Bytes gb(group_items_at + 4 * grp.items.size(), 0);
        put16(gb, 0, g);
        put16(gb, group_info_at + 2, grp.item_block);
        Bytes ib(16 + 2 * grp.items.size(), 0);
        grp.data_at.clear();
        for (std::size_t k = 0; k < grp.items.size(); ++k) {
            const std::size_t chunk = 16 + 2 * k;
            put16(gb, group_items_at + 4 * k, group_info_at);
            put16(gb, group_items_at + 4 * k + 2, static_cast<unsigned>(chunk));
            if (ib.size() & 1) ib.push_back(0);
            put16(ib, ib.size(), static_cast<unsigned>(grp.items[k].size() + 2));
            const std::size_t data = ib.size();
            put16(ib, chunk, static_cast<unsigned>(data));
            ib.insert(ib.end(), grp.items[k].begin(), grp.items[k].end());
            grp.data_at.push_back(static_cast<std::uint32_t>(data));
        }
        block(g).data = gb;
        block(grp.item_block).data = ib;
    }

    std::vector<Block> blocks_;
    std::map<std::uint16_t, Group> groups_;
    std::uint16_t map_block_ = 0, map_group_ = 0, map_item_ = 0;
    std::uint32_t vm_header_ = 0;
};

// A token database: one group (handle 0x20) whose item block (0x2C) holds the token index with
// the dummy entry 0 and these entries. Further items and blocks may be added before build().
struct TokenDb {
    VmFile vm;
    std::uint16_t group, index;
    explicit TokenDb(const std::vector<TokenEntry>& entries) {
        group = vm.add_group();
        Bytes idx(24, 0);
        for (const TokenEntry& e : entries) {
            const Bytes b = entry_bytes(e);
            idx.insert(idx.end(), b.begin(), b.end());
        }
        index = vm.add_item(group, idx);
        vm.set_map(group, index);
    }
    Bytes build() { return vm.build(); }
    // File offset of entry k (1 = the first after the dummy), after build().
    std::uint32_t entry_offset(std::size_t k) {
        return vm.item_offset(group, index) + static_cast<std::uint32_t>(24 * k);
    }
};

// A damaged database whose index lies over its own chunk handle: the index is the eighth item of
// its group, and its chunk points at offset 6 of the item block, so that the six ID bytes of its
// one entry cover the handle that leads to the index. The structure reads; writing any other ID
// into that entry breaks the reference. index_entry: the file offset of that entry.
inline Bytes index_over_its_handle(std::uint32_t& index_entry) {
    VmFile vm;
    const std::uint16_t group = vm.add_group();
    for (int k = 0; k < 7; ++k) vm.add_item(group, Bytes{1, 2});
    const std::uint16_t index = vm.add_item(group, Bytes(48, 0));
    vm.set_map(group, index);
    Bytes f = vm.build();
    const std::uint32_t items = vm.block_offset(vm.item_block(group));
    put16(f, items + 16 + 2 * 7, 6); // the chunk handle of the eighth item
    put16(f, items + 4, 48 + 2);     // the size word before the chunk
    index_entry = items + 6 + 24;
    return f;
}

} // namespace test_support
