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

// A token database laid out as GEOS leaves one after an update, every structure sound: the
// GEOS header ("Token Database", protocol 2.0), the token map, the database map with its empty
// ungroup group, the index in a group of its own, the moniker lists in the 0xFFFF group and the
// monikers of each type in a group of their own (one run of 64 item structures and one of 5
// block structures each, one item block), all blocks in handle order, the VM header last and
// `spare` unassigned handles. With `free_range` a 32-byte free range lies after the index's
// item block.
struct FixtureMoniker {
    unsigned type; // the list-entry word, 0x13C6 ...
    Bytes bytes;   // the moniker item
};
struct FixtureToken {
    std::string token;
    int manufacturer = 0;
    std::vector<FixtureMoniker> monikers;
};
struct FixtureOptions {
    bool double_byte = false;
    int spare = 3;
    bool free_range = false;
};

// A moniker item: a bitmap drawn at the pen (0x51 colour, 0x4D monochrome) and the end code.
inline Bytes bitmap_moniker(unsigned vm_type, unsigned width, unsigned height, unsigned b_type,
                            const Bytes& rows, unsigned compaction = 0) {
    Bytes m;
    m.push_back(static_cast<std::uint8_t>(vm_type));
    put16(m, 1, width);
    put16(m, 3, height);
    m.push_back((b_type & 7) == 0 ? 0x4D : 0x51);
    put16(m, 6, 6 + static_cast<unsigned>(rows.size()));
    put16(m, 8, width);
    put16(m, 10, height);
    m.push_back(static_cast<std::uint8_t>(compaction));
    m.push_back(static_cast<std::uint8_t>(b_type));
    m.insert(m.end(), rows.begin(), rows.end());
    m.push_back(0);
    return m;
}
// A monochrome 48 x 30 picture (type 0x13C1) whose rows are all `fill`.
inline FixtureMoniker mono_48x30(std::uint8_t fill = 0x5A) {
    return {0x13C1, bitmap_moniker(0x41, 48, 30, 0x00, Bytes(6 * 30, fill))};
}
// A 4-bit 15 x 15 tool picture with mask (type 0x04C6), colour `c` everywhere.
inline FixtureMoniker color_15x15(std::uint8_t c = 9) {
    Bytes rows;
    for (int y = 0; y < 15; ++y) {
        rows.push_back(0xFF);
        rows.push_back(0xFE);
        for (int x = 0; x < 8; ++x) rows.push_back(static_cast<std::uint8_t>(c << 4 | c));
    }
    return {0x04C6, bitmap_moniker(0x46, 15, 15, 0x11, rows)};
}

inline Bytes sound_tdb(const std::vector<FixtureToken>& tokens, FixtureOptions o = {}) {
    if (tokens.empty()) throw std::logic_error("a fixture has at least one token");
    constexpr unsigned pos0 = 24, header_handle = 0x20;
    std::vector<Bytes> blocks; // by handle (index 0 = the header's)
    std::vector<unsigned> uids, flags;
    auto handle_of = [](std::size_t k) { return static_cast<unsigned>(0x20 + 12 * k); };
    auto new_block = [&](unsigned uid, unsigned fl) {
        blocks.emplace_back();
        uids.push_back(uid);
        flags.push_back(fl);
        return handle_of(blocks.size() - 1);
    };
    auto pad16 = [](Bytes& b) { b.resize((b.size() + 15) & ~std::size_t{15}, 0); };
    new_block(0x8000, 0); // the header
    const unsigned token_map = new_block(0, 0);
    const unsigned db_map = new_block(0xFF00, 0);
    const unsigned ungroup = new_block(0xFF01, 0);

    // A group with these items, in one item block.
    struct Made {
        unsigned group;
        std::vector<unsigned> items;
    };
    auto make_group = [&](const std::vector<Bytes>& items) {
        if (items.size() > 64) throw std::logic_error("at most 64 items a group");
        const unsigned g = new_block(0xFF01, 0);
        const unsigned ib = new_block(0xFF02, 1);
        Bytes gb(302, 0);
        put16(gb, 0, g);
        put16(gb, 6, 272);
        put16(gb, 8, items.size() < 64 ? 16 + 4 * static_cast<unsigned>(items.size()) : 0);
        put16(gb, 10, 278);
        put16(gb, 12, 302);
        Made made{g, {}};
        const unsigned handles = 32;
        Bytes b(20 + 2 * handles, 0);
        for (std::size_t k = 0; k < 64; ++k) {
            const unsigned at = 16 + 4 * static_cast<unsigned>(k);
            if (k < items.size()) {
                put16(gb, at, 272);
                put16(gb, at + 2, 20 + 2 * static_cast<unsigned>(k));
                made.items.push_back(at);
                put16(b, b.size(), static_cast<unsigned>(items[k].size() + 2));
                put16(b, 20 + 2 * k, static_cast<unsigned>(b.size()));
                b.insert(b.end(), items[k].begin(), items[k].end());
                b.resize((b.size() + 3) & ~std::size_t{3}, 0);
            } else if (k + 1 < 64) {
                put16(gb, at, at + 4);
            }
        }
        put16(gb, 272, 0);
        put16(gb, 274, ib);
        put16(gb, 276, static_cast<unsigned>(items.size()));
        for (unsigned at = 278; at < 302; at += 6) put16(gb, at, at + 6 < 302 ? at + 6 : 0);
        pad16(gb);
        put16(b, 0, ib);
        put16(b, 2, 20);
        put16(b, 4, 0x0100);
        put16(b, 8, static_cast<unsigned>(b.size()));
        put16(b, 10, handles);
        put16(b, 16, ib);
        put16(b, 18, 272);
        pad16(b);
        blocks[(g - 0x20) / 12] = gb;
        blocks[(ib - 0x20) / 12] = b;
        return made;
    };

    Bytes index(24 * (tokens.size() + 1), 0);
    const Made index_group = make_group({index});

    // The monikers of each type, in a group of their own.
    std::vector<unsigned> types;
    for (const FixtureToken& t : tokens)
        for (const FixtureMoniker& m : t.monikers)
            if (std::find(types.begin(), types.end(), m.type) == types.end()) types.push_back(m.type);
    std::vector<Bytes> lists(tokens.size());
    const Made list_group = make_group(lists); // sizes fixed below
    std::map<unsigned, Made> by_type;
    std::map<unsigned, std::size_t> used_of_type;
    for (unsigned type : types) {
        std::vector<Bytes> items;
        for (const FixtureToken& t : tokens)
            for (const FixtureMoniker& m : t.monikers)
                if (m.type == type) items.push_back(m.bytes);
        by_type[type] = make_group(items);
    }
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        Bytes& list = lists[k];
        for (const FixtureMoniker& m : tokens[k].monikers) {
            const Made& g = by_type[m.type];
            const std::size_t j = list.size();
            put16(list, j, m.type);
            put16(list, j + 2, g.group);
            put16(list, j + 4, g.items.at(used_of_type[m.type]++));
        }
        Bytes e = entry_bytes({tokens[k].token, tokens[k].manufacturer, list_group.group,
                               list_group.items[k], 0});
        std::copy(e.begin(), e.end(), index.begin() + 24 * static_cast<std::ptrdiff_t>(k + 1));
    }
    // The lists and the index with their real bytes: rebuild those two groups in place.
    {
        const std::size_t saved = blocks.size();
        const Made again_index = make_group({index});
        const Made again_lists = make_group(lists);
        blocks[(index_group.group - 0x20) / 12] = blocks[(again_index.group - 0x20) / 12];
        blocks[(index_group.group - 0x20) / 12 + 1] = blocks[(again_index.group - 0x20) / 12 + 1];
        blocks[(list_group.group - 0x20) / 12] = blocks[(again_lists.group - 0x20) / 12];
        blocks[(list_group.group - 0x20) / 12 + 1] = blocks[(again_lists.group - 0x20) / 12 + 1];
        for (unsigned h : {index_group.group, list_group.group}) {
            Bytes& gb = blocks[(h - 0x20) / 12];
            Bytes& ib = blocks[(h - 0x20) / 12 + 1];
            put16(gb, 0, h);
            put16(gb, 274, h + 12);
            put16(ib, 0, h + 12);
            put16(ib, 16, h + 12);
        }
        blocks.resize(saved);
        uids.resize(saved);
        flags.resize(saved);
    }

    Bytes tm(4, 0);
    put16(tm, 4, 0xFFFF);
    put16(tm, 6, list_group.group);
    for (unsigned type : types) {
        put16(tm, tm.size(), type);
        put16(tm, tm.size(), by_type[type].group);
    }
    unsigned allocated = 64;
    while (allocated < tm.size()) allocated += 16;
    put16(tm, 2, static_cast<unsigned>(tm.size()));
    put16(tm, 0, allocated);
    tm.resize(allocated, 0);
    blocks[(token_map - 0x20) / 12] = tm;
    Bytes dm(16, 0);
    put16(dm, 0, db_map);
    put16(dm, 4, index_group.group);
    put16(dm, 6, index_group.items[0]);
    put16(dm, 8, ungroup);
    blocks[(db_map - 0x20) / 12] = dm;
    Bytes ug(16, 0);
    put16(ug, 0, ungroup);
    put16(ug, 4, 0x8000);
    put16(ug, 12, 16);
    blocks[(ungroup - 0x20) / 12] = ug;

    // The file: GEOS header, VM file header, blocks, the VM header.
    const std::size_t used = blocks.size();
    const std::size_t table = used + (o.free_range ? 1 : 0) + static_cast<std::size_t>(o.spare);
    const unsigned last_handle = handle_of(table);
    const unsigned header_size = (last_handle + 15) & ~15u;
    Bytes f(256 + pos0, 0);
    static const std::uint8_t sig[4] = {0xC7, 0x45, 0xC1, 0x53};
    std::copy(sig, sig + 4, f.begin());
    const std::string name = "Token Database";
    for (std::size_t k = 0; k < name.size(); ++k) {
        if (o.double_byte)
            put16(f, 4 + 2 * k, static_cast<unsigned char>(name[k]));
        else
            f[4 + k] = static_cast<std::uint8_t>(name[k]);
    }
    put16(f, 40, 2);
    put16(f, 42, o.double_byte ? 0x0400 : 0);
    put16(f, 52, 2);
    std::vector<std::uint32_t> pos(used, 0);
    std::uint32_t free_pos = 0;
    const unsigned free_handle = handle_of(used);
    std::uint64_t used_size = header_size;
    for (std::size_t k = 1; k < used; ++k) {
        pos[k] = static_cast<std::uint32_t>(f.size() - 256);
        f.insert(f.end(), blocks[k].begin(), blocks[k].end());
        used_size += blocks[k].size();
        if (o.free_range && handle_of(k) == index_group.group + 12) {
            free_pos = static_cast<std::uint32_t>(f.size() - 256);
            f.insert(f.end(), 32, 0xCC);
        }
    }
    const std::uint32_t header_pos = static_cast<std::uint32_t>(f.size() - 256);
    Bytes h(header_size, 0);
    put16(h, 0, 0x00FB);
    if (o.free_range) {
        put16(h, 2, free_handle);
        put16(h, 4, free_handle);
        put16(h, 10, 1);
        put32(h, free_handle + 4, 32);
        put32(h, free_handle + 8, free_pos);
    }
    // Spare handles: pushed one after the other, so the highest is the head.
    const std::size_t first_spare = used + (o.free_range ? 1 : 0);
    put16(h, 6, o.spare ? handle_of(table - 1) : 0);
    for (std::size_t k = first_spare + 1; k < table; ++k) put16(h, handle_of(k), handle_of(k - 1));
    put16(h, 8, last_handle);
    put16(h, 12, static_cast<unsigned>(o.spare));
    put16(h, 14, static_cast<unsigned>(used));
    put16(h, 16, 1);
    put16(h, 20, token_map);
    put16(h, 22, 0x4640);
    put32(h, 24, static_cast<std::uint32_t>(used_size));
    put16(h, 30, db_map);
    for (std::size_t k = 0; k < used; ++k) {
        const unsigned e = handle_of(k);
        h[e + 2] = 0xFF;
        h[e + 3] = static_cast<std::uint8_t>(flags[k]);
        put16(h, e + 4, uids[k]);
        put16(h, e + 6, k == 0 ? header_size : static_cast<unsigned>(blocks[k].size()));
        put32(h, e + 8, k == 0 ? header_pos : pos[k]);
    }
    f.insert(f.end(), h.begin(), h.end());
    put16(f, 256, 0xADEB);
    put16(f, 258, header_size);
    put32(f, 260, header_pos);
    (void)header_handle;
    return f;
}

// The file offset of VM block `handle` of a file whose VM header is sound, and its size.
inline std::uint32_t block_at(const Bytes& f, unsigned handle, unsigned* size = nullptr) {
    const std::uint32_t h = 256 + (get16(f, 260) | get16(f, 262) << 16);
    if (size) *size = get16(f, h + handle + 6);
    return 256 + (get16(f, h + handle + 8) | get16(f, h + handle + 10) << 16);
}
inline std::uint32_t vm_header_at(const Bytes& f) {
    return 256 + (get16(f, 260) | get16(f, 262) << 16);
}

// Three tokens with the pictures of a real database's kinds.
inline std::vector<FixtureToken> fixture_tokens() {
    return {
        {"FLDR", 0, {mono_48x30(0x5A), color_15x15(9)}},
        {"nAPP", 5, {mono_48x30(0xFF)}},
        {"WORD", 16431, {color_15x15(12), mono_48x30(0x00)}},
    };
}

} // namespace test_support
