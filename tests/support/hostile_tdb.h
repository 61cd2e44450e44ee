// Test support: small token databases built to cost a picture reader as much as possible: one
// entry whose moniker list names one large PackBits bitmap thousands of times, many entries each
// with a large picture, and many entries sharing a long list of bitmaps whose rows run short.
// A few kilobytes of file each, they decode into gigabytes when every reference is decoded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/vm_file.h"

namespace test_support {

// A bitmap of width x height in the format bits of `type` (0 monochrome, 1 4-bit, 0x12 8-bit
// with mask and a palette is not made here), PackBits-packed as runs of 129 equal bytes over
// the whole row stream; `short_by` bytes of the stream left out at its end (a bitmap whose
// last rows do not unpack).
inline Bytes packed_bitmap(int width, int height, std::uint8_t type, std::size_t short_by = 0) {
    Bytes b;
    put16(b, 0, static_cast<unsigned>(width));
    put16(b, 2, static_cast<unsigned>(height));
    b.push_back(1); // PackBits
    b.push_back(type);
    const std::size_t mask = (type & 0x10) ? (static_cast<std::size_t>(width) + 7) / 8 : 0;
    const std::size_t pixels = (type & 7) == 0   ? (static_cast<std::size_t>(width) + 7) / 8
                               : (type & 7) == 1 ? (static_cast<std::size_t>(width) + 1) / 2
                                                 : static_cast<std::size_t>(width);
    std::size_t left = (mask + pixels) * static_cast<std::size_t>(height);
    Bytes stream;
    while (left > 0) {
        const std::size_t run = left >= 129 ? 129 : left;
        if (run >= 2) {
            stream.push_back(static_cast<std::uint8_t>(257 - run));
            stream.push_back(0xA5);
        } else {
            stream.push_back(0);
            stream.push_back(0xA5);
        }
        left -= run;
    }
    stream.resize(stream.size() > short_by ? stream.size() - short_by : 0);
    b.insert(b.end(), stream.begin(), stream.end());
    return b;
}

// A picture moniker item holding the bitmap.
inline Bytes bitmap_moniker(const Bytes& bitmap) {
    Bytes m = {0x00, 0, 0, 0, 0, 0x51};
    put16(m, 1, get16(bitmap, 0));
    put16(m, 3, get16(bitmap, 2));
    put16(m, 6, static_cast<unsigned>(bitmap.size()));
    m.insert(m.end(), bitmap.begin(), bitmap.end());
    return m;
}

// A moniker list of `count` references to item `item` of group `group`.
inline Bytes repeated_list(std::uint16_t group, std::uint16_t item, std::size_t count) {
    Bytes list;
    for (std::size_t k = 0; k < count; ++k) {
        put16(list, 6 * k, 0);
        put16(list, 6 * k + 2, group);
        put16(list, 6 * k + 4, item);
    }
    return list;
}

inline std::string hostile_token(std::size_t k) {
    std::string t = "H000";
    t[1] = static_cast<char>('A' + k / 100 % 26);
    t[2] = static_cast<char>('0' + k / 10 % 10);
    t[3] = static_cast<char>('0' + k % 10);
    return t;
}

// An item in a group of its own (an item block holds at most 64 KB): its group and item.
struct ItemRef {
    std::uint16_t group, item;
};
inline ItemRef own_item(TokenDb& db, Bytes data) {
    const std::uint16_t g = db.vm.add_group();
    return {g, db.vm.add_item(g, std::move(data))};
}
inline void set_list(TokenDb& db, std::size_t entry, ItemRef list) {
    put16(db.vm.item(db.group, db.index), 24 * entry + 6, list.group);
    put16(db.vm.item(db.group, db.index), 24 * entry + 8, list.item);
}

// The most references a list holds in an item block of VmFile.
constexpr std::size_t max_references = 10919;

// One entry, HOST,1, whose list names one side x side monochrome PackBits bitmap `references`
// times (2,000 make a file of about 14.5 KB).
inline Bytes many_references_db(std::size_t references, int side = 1024) {
    TokenDb db({{"HOST", 1}});
    const ItemRef bitmap = own_item(db, bitmap_moniker(packed_bitmap(side, side, 0)));
    set_list(db, 1, own_item(db, repeated_list(bitmap.group, bitmap.item, references)));
    return db.build();
}

// `entries` entries, each with its own one-reference list to its own side x side 4-bit
// PackBits bitmap.
inline Bytes many_pictures_db(std::size_t entries, int side = 1024) {
    std::vector<TokenEntry> ids;
    for (std::size_t k = 0; k < entries; ++k) ids.push_back({hostile_token(k), 1});
    TokenDb db(ids);
    for (std::size_t k = 0; k < entries; ++k) {
        const ItemRef bitmap = own_item(db, bitmap_moniker(packed_bitmap(side, side, 1)));
        set_list(db, k + 1, own_item(db, repeated_list(bitmap.group, bitmap.item, 1)));
    }
    return db.build();
}

// `entries` entries sharing one list of `references` references to one side x side monochrome
// bitmap whose PackBits stream ends a packet short: no picture reads, each costs a decode.
inline Bytes bad_bitmaps_db(std::size_t entries, std::size_t references, int side = 1024) {
    std::vector<TokenEntry> ids;
    for (std::size_t k = 0; k < entries; ++k) ids.push_back({hostile_token(k), 1});
    TokenDb db(ids);
    const ItemRef bitmap = own_item(db, bitmap_moniker(packed_bitmap(side, side, 0, 2)));
    const ItemRef list = own_item(db, repeated_list(bitmap.group, bitmap.item, references));
    for (std::size_t k = 0; k < entries; ++k) set_list(db, k + 1, list);
    return db.build();
}

} // namespace test_support
