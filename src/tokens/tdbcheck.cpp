// The check of a token database, layer by layer: the GEOS header and what GEOS checks when it
// opens the file, the VM block table and its free space, the database groups and item heaps,
// the token map, the index, the moniker lists and the pictures.
#include "tokens/tdbcheck.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string_view>

#include "common/le_bytes.h"
#include "geos/geosfile.h"

namespace {

using Bytes = std::span<const std::uint8_t>;

// Positions stored in the VM structures count from the end of this header, so a stored position p
// lies at file offset 256 + p.
constexpr std::uint32_t geos_header_size = 256;
constexpr std::uint16_t vm_file_sig = 0xADEB, vm_header_sig = 0x00FB;
// A handle is the byte offset of its entry inside the VM header. The table starts at 0x20 with 12
// bytes an entry, so the handles run 0x20, 0x2C, 0x38 and so on.
constexpr std::uint16_t first_handle = 0x20, entry_size = 12;
// Block IDs that pick what the database layer reads: used blocks with the first go to
// read_group(), those with the second to read_item_block(). Blocks with other IDs get the VM
// checks but are not parsed by their ID.
constexpr std::uint16_t uid_group = 0xFF01, uid_item_block = 0xFF02;
constexpr std::uint16_t list_type = 0xFFFF;
// Structures in a group come in runs: 64 item structures of 4 bytes (256 bytes) or 5 block
// structures of 6 bytes (30 bytes). split_runs() steps by these sizes.
constexpr int item_run = 64, block_run = 5;

// The result has six characters for any input, since only the low 16 bits are shown. Callers that
// want just a byte rely on that and cut with substr(4): 0x00FE becomes "FE".
std::string hex4(unsigned v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%04X", v & 0xFFFF);
    return b;
}
std::string num(std::uint64_t v) { return std::to_string(v); }

// Rounds up and leaves multiples alone: 0 stays 0, 17 becomes 32. The sum would wrap for values
// just below 2^32, but the callers pass sizes read from 16-bit words.
std::uint32_t round16(std::uint32_t v) { return (v + 15) & ~15u; }
std::uint32_t round4(std::uint32_t v) { return (v + 3) & ~3u; }

std::string block_place(unsigned h) { return "block " + hex4(h); }
std::string item_place(unsigned g, unsigned i) {
    return "group " + hex4(g) + ", item " + hex4(i);
}

// The ID as text: the four characters (others than printable ASCII as \xNN) and the maker.
std::string id_place(Bytes id, std::size_t k) {
    // Needs at least six bytes in `id`: four characters and the maker word. token_layer() passes a
    // whole 24-byte index entry.
    std::string s = "token ";
    for (std::size_t c = 0; c < 4; ++c) {
        const unsigned char ch = id[c];
        // A backslash is escaped too, as \x5C, so a literal one in a token can't be mistaken for
        // the start of an escape.
        if (ch >= 0x20 && ch < 0x7F && ch != '\\') {
            s += static_cast<char>(ch);
        } else {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", ch);
            s += b;
        }
    }
    // The maker is shown as a signed number, so the stored word 0xFFFF reads as -1.
    const std::int16_t m = le::s16(id, 4);
    return s + "," + std::to_string(m) + " (entry " + num(k) + ")";
}

// One entry of the VM block table.
struct Handle {
    // vm_layer() fills only the half of the fields that matches `used`; the other half keeps its
    // zeros. A used entry therefore has next == 0 and free_size == 0.
    std::uint16_t h = 0;
    bool used = false;
    std::uint8_t sig = 0, flags = 0;
    std::uint16_t uid = 0, size = 0;
    std::uint32_t pos = 0;
    // Free entries.
    std::uint16_t next = 0, prev = 0;
    std::uint32_t free_size = 0, free_pos = 0;
    // True when all of a free entry but its link to the next is zero. The link is left out of the
    // test because an unassigned handle needs it to stay on its list.
    bool zero_but_next = false;
    // Set by walk_list() for the handles it reaches. A free entry with neither mark has dropped
    // off both lists, and tiling() counts only the ranges marked on_assigned.
    bool on_unassigned = false, on_assigned = false;
};

// `ref_count` is the number stored in the file, `live` the number of references that item()
// followed through this structure. db_references() compares the two once the token layer has named
// every item.
struct BlockInfo {
    std::uint16_t block = 0, ref_count = 0;
    int live = 0;
};

// A group as read_group() finds it. The sets and maps are keyed by the offset of the structure
// inside the group block, which is also how the file refers to them.
struct Group {
    std::uint16_t h = 0;
    Bytes bytes;
    std::uint32_t used_size = 0; // DBGH_blockSize
    std::uint32_t base = 16;
    // Stays false when the block is too short to parse. The group is still kept in groups_, so
    // that item() can stop quietly instead of reporting the same trouble for each item.
    bool readable = false;
    std::map<std::uint16_t, BlockInfo> in_use; // block-info offset -> info
    std::set<std::uint16_t> free_items, free_blocks;
    // Filled by item(), one more for each reference, so a count above 1 means that two places name
    // the same item.
    std::map<std::uint16_t, int> live_items; // item -> references
};

// An item block is a small heap: a table of chunk handles, then the chunks. read_item_block()
// fills the heap part, read_group() the ownership and item() the `owned` counts.
struct ItemBlock {
    std::uint16_t h = 0;
    Bytes bytes;
    // True only when the chunks could be walked to the end of the heap. item() gives no bytes from
    // a block where this is false, and db_references() skips it.
    bool readable = false;
    std::uint16_t table = 0, handles = 0;
    std::uint32_t heap_end = 0;
    std::map<std::uint16_t, std::uint16_t> chunk_size; // data address -> size word
    std::set<std::uint16_t> free_chunks;
    // The key is the offset of the handle's slot in the table, not the address of the chunk's
    // data.
    std::map<std::uint16_t, int> owned; // chunk handle -> live items naming it
    std::uint16_t owner = 0, info = 0;
    // How many block structures on the groups' lists name this block. One is right: 0 is lost
    // space, and 2 or more means that lists share it.
    int owners = 0;
};

// Each layer leaves results in the fields that the next one reads, so the steps run once and in
// the order given in run(). The object keeps a view of the file and a reference to the result;
// both must outlive it.
class Checker {
public:
    Checker(Bytes file, TdbCheck& out) : f_(file), out_(out) {}

    // open_path() finds the VM header, vm_layer() builds table_, db_structures() builds groups_
    // and item_blocks_ from it, and token_layer() follows the references and counts them.
    // db_references() comes last because it compares those counts with what the file stores; run
    // earlier, it would call every item lost.
    void run(TdbCheckDepth depth) {
        // False means that the VM header can't be located or has no room for its own entry. Other
        // fatal findings do not stop the run, so one check can report several problems.
        if (!open_path()) return;
        if (depth == TdbCheckDepth::open_path) return;
        if (!vm_layer()) return;
        db_structures();
        token_layer();
        db_references();
    }

private:
    Bytes f_;
    TdbCheck& out_;
    std::uint32_t vm_size_ = 0;  // file size as the VM layer counts it
    std::uint32_t header_pos_ = 0, header_size_ = 0;
    // geos_header_size + header_pos_, set by open_path() after it has checked that the whole
    // header lies inside the file. The offsets added to H_ are offsets in the VM header.
    std::uint64_t H_ = 0; // file offset of the VM header
    // The end of the block table, one past the last entry. It is 0 until vm_layer() sets it, so
    // valid_handle() accepts nothing before that.
    std::uint16_t last_handle_ = 0;
    // Holds an entry for every handle below last_handle_, used or free. used() hands out pointers
    // into the map; they stay good because std::map does not move its elements.
    std::map<std::uint16_t, Handle> table_;
    std::map<std::uint16_t, Group> groups_;
    std::map<std::uint16_t, ItemBlock> item_blocks_;
    // Two different entry points: db_map_ leads to the token index, map_block_ is the token map
    // that gives each moniker type its group. open_path() sets the first, vm_layer() the second.
    std::uint16_t db_map_ = 0, map_block_ = 0;
    bool double_byte_ = false;

    // Findings stay in the order in which the layers meet them; nothing sorts or merges them
    // afterwards.
    void add(TdbSeverity s, std::string place, std::string text) {
        out_.findings.push_back({s, std::move(place), std::move(text)});
    }
    void fatal(std::string place, std::string text) {
        add(TdbSeverity::fatal, std::move(place), std::move(text));
    }
    void error(std::string place, std::string text) {
        add(TdbSeverity::error, std::move(place), std::move(text));
    }
    void warning(std::string place, std::string text) {
        add(TdbSeverity::warning, std::move(place), std::move(text));
    }

    // 0 where the bytes are not all there.
    static std::uint16_t w(Bytes b, std::uint64_t at) {
        std::uint16_t v = 0;
        le::u16_at(b, at, v);
        return v;
    }
    // The low word comes first: the words 0x5678, 0x1234 give 0x12345678. Where only the low word
    // is there, the high half counts as 0.
    static std::uint32_t d(Bytes b, std::uint64_t at) {
        return w(b, at) | static_cast<std::uint32_t>(w(b, at + 2)) << 16;
    }

    // Checks the range and the alignment, not whether the block is in use. With last_handle_ =
    // 0x38 the valid handles are 0x20 and 0x2C; 0x21 fails on alignment and 0x38 on the range.
    bool valid_handle(std::uint32_t h) const {
        return h >= first_handle && (h - first_handle) % entry_size == 0 && h < last_handle_;
    }
    // Null for a number that is no handle as well as for a free entry, so callers can pass any
    // word read from the file.
    const Handle* used(std::uint16_t h) const {
        const auto it = table_.find(h);
        return it != table_.end() && it->second.used ? &it->second : nullptr;
    }
    // The bytes of a used block that lies inside the file.
    Bytes block_bytes(std::uint16_t h) const {
        // The sum is made in 64 bits, since a position near 2^32 would wrap and seem to fit. An
        // empty result stands for a free or unknown handle, a block past the end of the file, and
        // a block of size 0 alike.
        const Handle* e = used(h);
        if (!e || std::uint64_t{e->pos} + e->size > vm_size_) return {};
        return f_.subspan(geos_header_size + e->pos, e->size);
    }

    // ---------------------------------------------------------------- open path
    bool open_path() {
        // The VM file header takes 24 bytes. With both headers known to be there, the fixed fields
        // below, the long name included, can be read without further length checks.
        if (f_.size() < geos_header_size + 24) {
            fatal("file", "shorter than the GEOS header and the VM file header (" +
                              num(f_.size()) + " bytes)");
            return false;
        }
        // The length is capped before the cast so that a file of 4 GB or more does not wrap to a
        // small size.
        vm_size_ = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(f_.size() - geos_header_size, 0xFFFFFFFFu));
        if (!has_geos_signature(f_))
            fatal("GEOS header", "no GEOS file signature: GEOS does not open the file");
        if (w(f_, geos_header::file_type) != 2)
            fatal("GEOS header", "file type " + num(w(f_, geos_header::file_type)) +
                                     ", not 2 (a VM file)");
        // Bit 0x0400 decides how wide characters are for the rest of the check: it picks the
        // comparison in long_name_ok() and the search for the end of a text moniker.
        const std::uint16_t flags = w(f_, geos_header::file_flags);
        double_byte_ = (flags & 0x0400) != 0;
        out_.counts.double_byte = double_byte_;
        if (flags & 0x8000)
            fatal("GEOS header", "the template flag is set: GEOS opens templates read-only");
        if (double_byte_)
            warning("GEOS header", "a database of a double-byte (DBCS) GEOS: only such an "
                                   "installation opens it");
        const std::uint16_t major = w(f_, geos_header::protocol),
                            minor = w(f_, geos_header::protocol + 2);
        if (major != 2 || minor != 0)
            fatal("GEOS header", "protocol " + num(major) + "." + num(minor) +
                                     ", not 2.0: GEOS deletes the file");
        if (!long_name_ok())
            fatal("GEOS header", "the long name is not \"Token Database\": GEOS does not "
                                 "find the file");

        // The two signatures belong to different places: 0xADEB to this file header, 0x00FB to the
        // VM header at H_, which vm_layer() checks. Finding the second one here has its own
        // message.
        const std::uint16_t sig = w(f_, geos_header_size);
        if (sig == vm_header_sig)
            fatal("VM file header",
                  "left in the middle of an update (0x00FB): GEOS deletes the file");
        else if (sig != vm_file_sig)
            fatal("VM file header", "signature " + hex4(sig) + ", not 0xADEB");
        // Size and position of the VM header follow the signature at offsets 2 and 4. All later
        // steps need them, so a size of 0 or a header outside the file ends the check here.
        header_size_ = w(f_, geos_header_size + 2);
        header_pos_ = d(f_, geos_header_size + 4);
        if (header_size_ == 0) {
            fatal("VM file header", "the VM header size is 0");
            return false;
        }
        // Added in 64 bits: the position 0xFFFFFFF0 with 0x20 bytes would wrap to 0x10 in 32 bits
        // and pass.
        if (std::uint64_t{header_pos_} + header_size_ > vm_size_) {
            fatal("VM file header", "the VM header (" + num(header_size_) + " bytes at " +
                                        num(header_pos_) + ") runs past the end of the file");
            return false;
        }
        H_ = std::uint64_t{geos_header_size} + header_pos_;
        // 0x20 + 12 = 44 bytes are the least that hold the fixed fields and the first entry, which
        // the next steps read.
        if (header_size_ < first_handle + entry_size) {
            fatal("VM header", "only " + num(header_size_) + " bytes: no room for its own entry");
            return false;
        }
        // Only a coarse bound at this depth. tiling() later compares the same field with the sum
        // of the blocks in use.
        const std::uint32_t used_size = d(f_, H_ + 24);
        if (used_size == 0 || used_size > vm_size_)
            fatal("VM header", "the used size " + num(used_size) + " is 0 or more than the file (" +
                                   num(vm_size_) + ")");
        // The first entry of the block table describes the VM header itself, so its size (offset
        // 6) and position (offset 8) must repeat what the VM file header says.
        if (w(f_, H_ + first_handle + 6) != header_size_ ||
            d(f_, H_ + first_handle + 8) != header_pos_)
            fatal(block_place(first_handle),
                  "the VM header's own entry does not give its size and position");

        // The database map and the sizes of groups and item blocks, checked when GEOS opens it.
        const std::uint32_t end = std::min<std::uint32_t>(header_size_, w(f_, H_ + 8));
        // table_ does not exist yet at this point, so the entries are read straight from the file.
        // This turns a handle into the file offset of its entry.
        auto entry = [&](std::uint32_t h) { return H_ + h; };
        db_map_ = w(f_, H_ + 30);
        if (db_map_ != 0) {
            const std::uint32_t h = db_map_;
            // Has to be known before the entry is touched, because f_[...] below is not
            // bounds-checked as w() and d() are. An entry inside header_size_ is inside the file,
            // as tested above.
            const bool in_table = h >= first_handle && (h - first_handle) % entry_size == 0 &&
                                  h + entry_size <= header_size_;
            const std::uint16_t size = in_table ? w(f_, entry(h) + 6) : 0;
            const std::uint32_t pos = in_table ? d(f_, entry(h) + 8) : 0;
            // Bit 0 of byte 2 marks an entry in use. The tests build on each other: the size means
            // something only for a used entry, and the block's own handle is read only when its 16
            // bytes lie in the file.
            if (!in_table || !(f_[entry(h) + 2] & 1))
                fatal(block_place(h), "the database map is no block in use");
            else if (size != 16)
                fatal(block_place(h), "the database map has " + num(size) + " bytes, not 16");
            else if (std::uint64_t{pos} + 16 > vm_size_)
                fatal(block_place(h), "the database map lies past the end of the file");
            else if (w(f_, geos_header_size + std::uint64_t{pos}) != db_map_)
                fatal(block_place(h), "the database map does not name its own handle");
        }
        // Goes over the raw entries and stops before one that `end` would cut, where `end` is the
        // smaller of the header's size and the table's stated end. Alignment of that end is left
        // to vm_layer().
        for (std::uint32_t h = first_handle; h + entry_size <= end; h += entry_size) {
            if (!(f_[entry(h) + 2] & 1)) continue;
            const std::uint16_t uid = w(f_, entry(h) + 4), size = w(f_, entry(h) + 6);
            if (uid == uid_group && size < 16)
                fatal(block_place(h), "a group block of " + num(size) + " bytes (at least 16)");
            if (uid == uid_item_block && size < 20)
                fatal(block_place(h),
                      "an item block of " + num(size) + " bytes (at least 20)");
        }
        return true;
    }

    // The name starts at offset 4 and must match with its terminator, so a longer name that only
    // begins the same way fails. "Token Database" has 14 characters, which puts the end byte at
    // offset 18, or the end word at offset 32 in a double-byte file.
    bool long_name_ok() const {
        static constexpr std::string_view name = "Token Database";
        if (double_byte_) {
            // Runs one step past the last character, where the wanted value is 0, to include the
            // terminator.
            for (std::size_t k = 0; k <= name.size(); ++k) {
                const unsigned want = k < name.size() ? static_cast<unsigned char>(name[k]) : 0;
                if (w(f_, 4 + 2 * k) != want) return false;
            }
            return true;
        }
        return std::memcmp(f_.data() + 4, name.data(), name.size()) == 0 &&
               f_[4 + name.size()] == 0;
    }

    // ---------------------------------------------------------------- VM layer
    bool vm_layer() {
        // Reads the block table, walks the two lists of free entries, then compares the header's
        // counters and the layout of the file with what was found. It returns false only when not
        // even the first entry fits in the table.
        const std::string hp = "VM header";
        if (w(f_, H_) != vm_header_sig) error(hp, "signature " + hex4(w(f_, H_)) + ", not 0x00FB");
        std::uint32_t last = w(f_, H_ + 8);
        // A table end must lie on an entry boundary: 0x20 + 12 * n with n at least 1, and inside
        // the header.
        if (last < first_handle + entry_size || (last - first_handle) % entry_size != 0 ||
            last > header_size_) {
            error(hp, "the end of the block table (" + num(last) +
                          ") is no entry boundary inside the header (" + num(header_size_) +
                          " bytes)");
            last = std::min(last, header_size_);
            if (last < first_handle + entry_size) return false;
            // Goes on with the whole entries that fit. An end of 58 in a larger header becomes 32
            // + (26 / 12) * 12 = 56, which keeps two entries.
            last = first_handle + (last - first_handle) / entry_size * entry_size;
        } else if (round16(last) != header_size_) {
            error(hp, "the header has " + num(header_size_) + " bytes, not the table's " +
                          num(last) + " rounded up to 16");
        }
        last_handle_ = static_cast<std::uint16_t>(last);

        int n_used = 0;
        for (std::uint32_t h = first_handle; h < last; h += entry_size) {
            const std::uint64_t at = H_ + h;
            Handle e;
            e.h = static_cast<std::uint16_t>(h);
            // In a free entry this byte is the low half of the back link. Handles are 0x20 plus a
            // multiple of 12 and so are even, which keeps bit 0 clear there and lets one bit tell
            // the two layouts apart.
            e.used = f_[at + 2] & 1;
            if (e.used) {
                ++n_used;
                e.sig = f_[at + 2];
                e.flags = f_[at + 3];
                e.uid = w(f_, at + 4);
                e.size = w(f_, at + 6);
                e.pos = d(f_, at + 8);
                if (e.sig != 0xFF)
                    error(block_place(h), "block type " + hex4(e.sig).substr(4) +
                                              " (the file was not closed cleanly)");
                // A block without bytes has no place in the file, so size and position are both
                // zero or both not.
                if ((e.size == 0) != (e.pos == 0))
                    error(block_place(h), "size " + num(e.size) + " at position " + num(e.pos) +
                                              " (size 0 goes with position 0)");
            } else {
                e.next = w(f_, at);
                e.prev = w(f_, at + 2);
                e.free_size = d(f_, at + 4);
                e.free_pos = d(f_, at + 8);
                e.zero_but_next = e.prev == 0 && e.free_size == 0 && e.free_pos == 0;
            }
            // Stored whatever was found wrong with it. walk_list() depends on that: a handle that
            // passes valid_handle() is sure to have its entry here.
            table_[e.h] = e;
        }
        if (used(first_handle) == nullptr) error(block_place(first_handle), "the VM header's entry is not in use");

        // The unassigned list.
        int n_unassigned = walk_list(w(f_, H_ + 6), false);
        // Both walks must come before the loop below and before tiling(), which read the marks the
        // walks set.
        int n_assigned = walk_list(w(f_, H_ + 2), true);
        for (auto& [h, e] : table_) {
            if (e.used) continue;
            // The size alone decides which list a free entry belongs to: without space it has to
            // be on the unassigned list, with space on the free list.
            if (e.free_size == 0) {
                if (!e.on_unassigned)
                    error(block_place(h), "a free handle that is on no list");
                else if (!e.zero_but_next)
                    error(block_place(h), "an unassigned handle whose bytes are not zero");
            } else if (!e.on_assigned) {
                error(block_place(h), "free space (" + num(e.free_size) + " bytes at " +
                                          num(e.free_pos) + ") that is not on the free list");
            }
        }
        // The header's counters are compared with what was really counted. A walk that broke off
        // returns the length up to that point, so damage in a list can also show up as a wrong
        // count here.
        if (w(f_, H_ + 14) != n_used)
            error(hp, "counts " + num(w(f_, H_ + 14)) + " handles in use, the table has " +
                          num(n_used));
        if (w(f_, H_ + 12) != n_unassigned)
            error(hp, "counts " + num(w(f_, H_ + 12)) + " unassigned handles, the list has " +
                          num(n_unassigned));
        if (w(f_, H_ + 10) != n_assigned)
            error(hp, "counts " + num(w(f_, H_ + 10)) + " free ranges, the list has " +
                          num(n_assigned));
        out_.counts.used_blocks = n_used;
        out_.counts.unassigned = n_unassigned;
        out_.counts.free_ranges = n_assigned;

        // Needs the on_assigned marks; a range that is not on the free list is left out and its
        // bytes appear as a gap.
        tiling();

        // Only noted here. Whether the block exists and reads as a token map is tested in
        // token_layer().
        map_block_ = w(f_, H_ + 20);
        return true;
    }

    // Walks a free list; its length. The assigned list also has its order checked.
    int walk_list(std::uint16_t head, bool assigned) {
        const std::string what = assigned ? "the free list" : "the unassigned list";
        // A damaged link can lead back to an earlier entry (0x2C to 0x38 to 0x2C); without this
        // set the walk would not end.
        std::set<std::uint16_t> seen;
        // prev starts at 0, so the first entry's back link has to be 0.
        std::uint16_t h = head, prev = 0;
        int n = 0;
        const Handle* last = nullptr;
        while (h != 0) {
            // Must come before table_[h], which would otherwise create an entry for a handle that
            // does not exist.
            if (!valid_handle(h)) {
                error("VM header", what + " names " + hex4(h) + ", no handle of the table");
                break;
            }
            if (!seen.insert(h).second) {
                error("VM header", what + " runs in a loop at " + hex4(h));
                break;
            }
            Handle& e = table_[h];
            // A used entry carries block data where a free one has its links, so there is no next
            // entry to follow and the walk ends.
            if (e.used) {
                error(block_place(h), "a block in use is on " + what);
                break;
            }
            if (assigned) {
                // Such an entry gets no on_assigned mark and does not become `last`, so the order
                // of the ranges is checked against the last entry that has space.
                if (e.free_size == 0) {
                    error(block_place(h), "a handle without space is on the free list");
                } else {
                    e.on_assigned = true;
                    if (e.prev != prev)
                        error(block_place(h), "the free list's back link names " +
                                                  hex4(e.prev) + ", not " + hex4(prev));
                    if (last) {
                        // Ranges must ascend with used blocks between them. After a range of 0x40
                        // bytes at 0x100, which ends at 0x140, one at 0x130 overlaps, one at 0x140
                        // touches, and one at 0x150 passes.
                        const std::uint64_t end = std::uint64_t{last->free_pos} + last->free_size;
                        if (e.free_pos < end)
                            error(block_place(h), "free space out of order or overlapping the "
                                                  "range before");
                        else if (e.free_pos == end)
                            error(block_place(h), "free space that touches the range before "
                                                  "(GEOS merges such ranges)");
                    }
                    last = &e;
                }
            } else {
                if (e.free_size != 0)
                    error(block_place(h), "a handle with free space is on the unassigned list");
                else
                    e.on_unassigned = true;
            }
            // Entries with findings count too, because the header's counter is about the length of
            // the list, not about its good entries.
            ++n;
            prev = h;
            h = e.next;
        }
        // The free list also has its tail in the header, at offset 4. For an empty list prev is
        // still 0, and the header has to say 0 as well.
        if (assigned && w(f_, H_ + 4) != prev)
            error("VM header", "the last free range is " + hex4(prev) + ", the header says " +
                                   hex4(w(f_, H_ + 4)));
        return n;
    }

    // Used blocks and free ranges cover the file from the end of the VM file header.
    void tiling() {
        // Collects the used blocks and listed free ranges, sorts them by position and sweeps once
        // over the file. `at` is the first byte not yet covered, so a range that starts below it
        // overlaps and one that starts above it leaves a gap.
        struct Range {
            std::uint64_t pos, size;
            std::uint16_t h;
            bool used;
        };
        std::vector<Range> ranges;
        std::uint64_t used_sum = 0;
        for (const auto& [h, e] : table_) {
            if (e.used) {
                used_sum += e.size;
                if (e.size % 16 != 0)
                    error(block_place(h), "its size " + num(e.size) + " is no multiple of 16");
                // Bit 0 of the flags marks a block that is a heap. It must be set for item blocks
                // and clear for the rest, so a mismatch is reported in either direction.
                const bool lmem = e.flags & 1;
                if (lmem != (e.uid == uid_item_block))
                    error(block_place(h), lmem ? "marked as a heap, but no item block"
                                               : "an item block not marked as a heap");
                // Blocks of size 0 take no room. At position 0 they would be reported as lying in
                // the VM file header.
                if (e.size) ranges.push_back({e.pos, e.size, h, true});
            } else if (e.on_assigned) {
                if (e.free_size % 16 != 0)
                    error(block_place(h), "free space of " + num(e.free_size) +
                                              " bytes, no multiple of 16");
                ranges.push_back({e.free_pos, e.free_size, h, false});
            }
        }
        // table_ is ordered by handle, which says nothing about the place in the file.
        std::sort(ranges.begin(), ranges.end(),
                  [](const Range& a, const Range& b) { return a.pos < b.pos; });
        // Starts behind the 24 bytes of the VM file header. A first block of 64 bytes at 24 moves
        // it to 88; if the next one starts at 104, a gap of 16 bytes is reported.
        std::uint64_t at = 24;
        for (std::size_t k = 0; k < ranges.size(); ++k) {
            const Range& r = ranges[k];
            const std::string place = block_place(r.h);
            if (r.pos < at)
                error(place, (r.pos < 24 ? "lies in the VM file header" : "overlaps the block before") +
                                 std::string(" (position ") + num(r.pos) + ")");
            else if (r.pos > at)
                error(place, "a gap of " + num(r.pos - at) + " bytes before it (position " +
                                 num(r.pos) + ") that no free range describes");
            // The maximum keeps the sweep from going back when a range lies inside an earlier one:
            // with at = 200, a block from 100 to 150 leaves it at 200.
            at = std::max(at, r.pos + r.size);
            if (r.pos + r.size > vm_size_)
                error(place, "runs past the end of the file");
            // Looks at the neighbour in file order. A free range that is last in the file has none
            // and is not reported here.
            if (!r.used && k + 1 < ranges.size() && !ranges[k + 1].used)
                error(place, "free space followed by free space");
            if (!r.used && k + 1 < ranges.size() && ranges[k + 1].pos != r.pos + r.size)
                error(place, "free space not followed at once by a block");
        }
        // Only a warning: bytes behind the last range belong to no block, and the ranges
        // themselves may still be in order.
        if (at < vm_size_)
            warning("file", num(vm_size_ - at) + " bytes after the last block");
        // This field is the sum of the sizes of the blocks in use, with free ranges left out, and
        // not the length of the file.
        const std::uint32_t used_size = d(f_, H_ + 24);
        if (used_size != used_sum)
            error("VM header", "the used size is " + num(used_size) + ", the blocks in use have " +
                                   num(used_sum) + " bytes");
    }

    // ---------------------------------------------------------------- database layer
    void db_structures() {
        // Two passes, since read_group() looks up the item blocks it names and counts their
        // owners. Reading a group first would find its item blocks missing.
        for (const auto& [h, e] : table_) {
            if (!e.used) continue;
            if (e.uid == uid_item_block) read_item_block(h);
        }
        for (const auto& [h, e] : table_) {
            if (!e.used) continue;
            if (e.uid == uid_group) read_group(h);
        }
        // Can be judged only after the lists of all groups have been followed.
        for (auto& [h, ib] : item_blocks_) {
            if (ib.owners == 0)
                error(block_place(h), "an item block that belongs to no group");
        }
    }

    // The group block holds its own handle at offset 0, the heads of three lists at 6 (item blocks
    // in use), 8 (free items) and 10 (free block structures), and the bytes in use at 12. Each
    // list links its structures through their first word, with 0 as the end.
    void read_group(std::uint16_t h) {
        Group g;
        g.h = h;
        g.bytes = block_bytes(h);
        ++out_.counts.groups;
        const std::string place = "group " + hex4(h);
        if (g.bytes.size() < 16) {
            error(place, "the group block does not read");
            // Kept even though it is unreadable, so that the group counts as existing: the token
            // map's test and item() look it up in groups_.
            groups_[h] = g;
            return;
        }
        const Bytes b = g.bytes;
        if (w(b, 0) != h) error(place, "names " + hex4(w(b, 0)) + " as its own handle");
        g.used_size = w(b, 12);
        // The block must be exactly the used bytes rounded up to 16: 302 bytes in use need a block
        // of 304, and one of 320 is reported.
        if (g.used_size > b.size() || round16(g.used_size) != b.size())
            error(place, num(g.used_size) + " bytes in use in a block of " + num(b.size()) +
                             " (the block is the bytes in use rounded up to 16)");
        // Clamped to the block so that inside(), item() and split_runs() can take used_size as a
        // limit that never passes the bytes at hand.
        g.used_size = std::min<std::uint32_t>(g.used_size, static_cast<std::uint32_t>(b.size()));
        if (g.used_size < 14) error(place, "only " + num(g.used_size) + " bytes in use");
        g.base = 14; // the lowest start of the structures; the run split finds the real one
        // True when a structure of `size` bytes at `off` lies wholly between the group's header
        // and the end of its used bytes. The sum is 32 bits wide, so an offset near 0xFFFF does
        // not wrap.
        auto inside = [&](std::uint32_t off, std::uint32_t size) {
            return off >= g.base && off + size <= g.used_size;
        };
        // Item blocks in use.
        std::set<std::uint16_t> seen;
        // Each of these structures has 6 bytes: the link, the handle of the item block and the
        // count of references to it. The walk stops at the first link that leads outside or back,
        // as nothing after it can be relied on.
        for (std::uint16_t off = w(b, 6); off != 0; off = w(b, off)) {
            if (!inside(off, 6)) {
                error(place, "its list of item blocks names " + hex4(off) +
                                 ", outside its structures");
                break;
            }
            if (!seen.insert(off).second) {
                error(place, "its list of item blocks runs in a loop");
                break;
            }
            BlockInfo info{w(b, off + 2u), w(b, off + 4u), 0};
            const Handle* e = used(info.block);
            const std::string ip = place + ", block info " + hex4(off);
            if (!e || e->uid != uid_item_block) {
                error(ip, "names " + hex4(info.block) + ", which is no item block");
            } else {
                // This finds an existing element and does not create one: db_structures() has
                // already stored every used item block, the unreadable ones too.
                ItemBlock& ib = item_blocks_[info.block];
                // Only the first list that names the block becomes its owner; later ones are
                // reported and leave the owner as it is.
                if (++ib.owners > 1) {
                    error(ip, "names item block " + hex4(info.block) +
                                  ", which another list names too");
                } else {
                    ib.owner = h;
                    ib.info = off;
                    // The link goes both ways: the item block keeps its own handle at offset 16
                    // and the offset of its block structure at 18. Both are compared only when the
                    // heap could be read.
                    if (ib.readable) {
                        if (w(ib.bytes, 16) != info.block)
                            error(block_place(info.block),
                                  "the item block names " + hex4(w(ib.bytes, 16)) +
                                      " as its handle");
                        if (w(ib.bytes, 18) != off)
                            error(block_place(info.block),
                                  "the item block names " + hex4(w(ib.bytes, 18)) +
                                      " as its block info, the group " + hex4(off));
                    }
                }
            }
            // Recorded even after a finding, so that items which name this structure are not
            // reported a second time as naming an unlisted one.
            g.in_use[off] = info;
        }
        // A fresh set for each list, since it only detects loops within one list. A block
        // structure that is on both lists is caught further down.
        seen.clear();
        // Free item structures have 4 bytes and only their link is read, so the limit differs from
        // the 6 bytes of the block structures.
        for (std::uint16_t off = w(b, 8); off != 0; off = w(b, off)) {
            if (!inside(off, 4)) {
                error(place, "its free item list names " + hex4(off) + ", outside its structures");
                break;
            }
            if (!seen.insert(off).second) {
                error(place, "its free item list runs in a loop");
                break;
            }
            g.free_items.insert(off);
        }
        seen.clear();
        for (std::uint16_t off = w(b, 10); off != 0; off = w(b, off)) {
            if (!inside(off, 6)) {
                error(place, "its free block list names " + hex4(off) + ", outside its structures");
                break;
            }
            if (!seen.insert(off).second) {
                error(place, "its free block list runs in a loop");
                break;
            }
            if (g.in_use.count(off))
                error(place, "block info " + hex4(off) + " is both in use and free");
            g.free_blocks.insert(off);
        }
        // True even when a list broke off. Structures that were not reached are then neither in
        // use nor free, which split_runs() reports.
        g.readable = true;
        groups_[h] = g;
    }

    // The heap's header has its handle at offset 0, the handle table's offset at 2, flags at 4,
    // type at 6, size at 8, number of handles at 10, first free chunk at 12 and free bytes at 14.
    // Every early return stores the block first, unreadable, so that read_group() can still count
    // its owners.
    void read_item_block(std::uint16_t h) {
        ItemBlock ib;
        ib.h = h;
        ib.bytes = block_bytes(h);
        ++out_.counts.item_blocks;
        const std::string place = block_place(h) + " (item block)";
        const Bytes b = ib.bytes;
        if (b.size() < 20) {
            error(place, "does not read");
            item_blocks_[h] = ib;
            return;
        }
        if (w(b, 0) != h) warning(place, "names " + hex4(w(b, 0)) + " as its heap's handle");
        if (!(w(b, 4) & 0x0100))
            warning(place, "the heap lacks its VM flag (GEOS sets it when it reads the block)");
        if (w(b, 6) != 0) warning(place, "heap type " + num(w(b, 6)) + ", not 0");
        ib.table = w(b, 2);
        ib.handles = w(b, 10);
        const std::uint32_t block_size = w(b, 8);
        if (block_size > b.size() || round16(block_size) != b.size()) {
            error(place, "a heap of " + num(block_size) + " bytes in a block of " +
                             num(b.size()) + " (the block is the heap rounded up to 16)");
            item_blocks_[h] = ib;
            return;
        }
        // Where the handle table ends the chunks begin: a table at 20 with 10 handles of 2 bytes
        // gives 40. The table must start at or after 20, behind the heap header and the two words
        // at 16 and 18.
        const std::uint32_t heap = ib.table + 2u * ib.handles;
        if (ib.table < 20 || ib.table % 2 != 0 || heap > block_size) {
            error(place, "its handle table (" + num(ib.handles) + " handles at " +
                             num(ib.table) + ") does not fit the heap");
            item_blocks_[h] = ib;
            return;
        }
        // The chunks, one after the other up to the end of the heap.
        std::uint32_t p = heap;
        bool walk_ok = true;
        while (p < block_size) {
            if (p + 2 > block_size) {
                walk_ok = false;
                break;
            }
            // The size word counts itself, and the next chunk starts at a multiple of 4. A size
            // word of 7 means 5 bytes of data and a step of 8. Values below 2 are refused; with 0
            // the walk would never move on.
            const std::uint16_t size_word = w(b, p);
            if (size_word < 2 || p + round4(size_word) > block_size) {
                error(place, "the chunk at " + num(p + 2) + " has size word " + num(size_word) +
                                 ", which does not fit the heap");
                walk_ok = false;
                break;
            }
            // Keyed by the address of the data, 2 past the size word, because the chunk handles
            // and the free list use that address.
            ib.chunk_size[static_cast<std::uint16_t>(p + 2)] = size_word;
            p += round4(size_word);
        }
        if (walk_ok && p != block_size) {
            error(place, "the chunks do not end where the heap ends");
            walk_ok = false;
        }
        if (heap % 4 != 0) error(place, "the chunks start at " + num(heap) + ", no multiple of 4");
        ib.heap_end = block_size;
        // Free chunks.
        std::uint32_t free_sum = 0;
        std::uint16_t last = 0;
        std::set<std::uint16_t> seen;
        // A free chunk keeps the address of the next one in the first word of its data. It is
        // looked up among the walked chunks before it is followed.
        for (std::uint16_t c = w(b, 12); c != 0; c = w(b, c)) {
            if (!ib.chunk_size.count(c)) {
                error(place, "its free list names " + num(c) + ", which is no chunk");
                break;
            }
            // The addresses must rise from link to link, which also ends a list that runs in a
            // loop.
            if (c <= last || !seen.insert(c).second) {
                error(place, "its free list is not in ascending order");
                break;
            }
            ib.free_chunks.insert(c);
            // Free bytes are counted with the size word and the padding: a size word of 6 adds 8.
            free_sum += round4(ib.chunk_size[c]);
            last = c;
        }
        if (free_sum != w(b, 14))
            error(place, "the heap counts " + num(w(b, 14)) + " free bytes, its free chunks have " +
                             num(free_sum));
        if (!ib.free_chunks.empty())
            warning(place, num(ib.free_chunks.size()) +
                               " free chunks (GEOS leaves none in a block it writes)");
        // The handles: free, empty, or the address of a chunk in use, no two the same.
        std::set<std::uint16_t> pointed;
        for (std::uint16_t k = 0; k < ib.handles; ++k) {
            const std::uint16_t v = w(b, ib.table + 2u * k);
            // 0 is a free handle and 0xFFFF one whose chunk has no bytes. Neither points at data,
            // so many handles may share these values.
            if (v == 0 || v == 0xFFFF) continue;
            const std::string hp = place + ", chunk handle " + num(ib.table + 2u * k);
            if (!ib.chunk_size.count(v) || ib.free_chunks.count(v))
                error(hp, "points at " + num(v) + ", which is no chunk in use");
            else if (!pointed.insert(v).second)
                error(hp, "points at the chunk of another handle");
        }
        // Only after a complete walk: with part of the chunks unknown, this and the handle test
        // would not fit together.
        if (walk_ok)
            for (const auto& [c, size] : ib.chunk_size)
                if (!ib.free_chunks.count(c) && !pointed.count(c))
                    error(place, "the chunk at " + num(c) + " is neither free nor named by a "
                                                            "handle");
        // Depends on the walk alone. A wrong free list or handle is reported but leaves the block
        // readable, so its good items can still be checked.
        ib.readable = walk_ok;
        item_blocks_[h] = ib;
    }

    // The bytes of a live item; empty (after an error at `place`) when it does not hold.
    Bytes item(std::uint16_t group, std::uint16_t item_no, const std::string& place) {
        // Follows group and item number to the item structure, from there to a block structure and
        // a chunk handle, and through the item block's handle table to the data. Every call counts
        // as one reference in live_items, `live` and `owned`, so it must be made exactly once for
        // each reference in the file.
        const std::string ip = place + ": " + item_place(group, item_no);
        const auto git = groups_.find(group);
        if (git == groups_.end()) {
            error(ip, "the group is no group block in use");
            return {};
        }
        Group& g = git->second;
        // No new finding, as read_group() has already reported the group.
        if (!g.readable) return {};
        if (item_no < g.base || std::uint32_t{item_no} + 4 > g.used_size) {
            error(ip, "the item lies outside the group's structures");
            return {};
        }
        // Counted before the item is followed further, so its structure counts as in use even when
        // it leads nowhere; otherwise it would also be reported as lost.
        ++g.live_items[item_no];
        const std::uint16_t info = w(g.bytes, item_no), chunk = w(g.bytes, item_no + 2u);
        const auto bit = g.in_use.find(info);
        if (bit == g.in_use.end()) {
            error(ip, "its block info " + hex4(info) + " is not on the group's list of item blocks");
            return {};
        }
        // One more user of this block structure, to be compared with its stored reference count.
        ++bit->second.live;
        const auto ibit = item_blocks_.find(bit->second.block);
        if (ibit == item_blocks_.end() || !ibit->second.readable) return {};
        ItemBlock& ib = ibit->second;
        // The handle must be the offset of a slot in the table: with a table at 20 and 10 handles,
        // the even numbers from 20 to 38.
        if (chunk < ib.table || chunk >= ib.table + 2u * ib.handles ||
            (chunk - ib.table) % 2 != 0) {
            error(ip, "its chunk handle " + num(chunk) + " is outside the handle table of " +
                          block_place(ib.h));
            return {};
        }
        // Done before the slot's value is looked at, so a handle with a bad address is not
        // reported as lost space as well.
        ++ib.owned[chunk];
        const std::uint16_t data = w(ib.bytes, chunk);
        if (data == 0) {
            error(ip, "its chunk handle " + num(chunk) + " in " + block_place(ib.h) + " is free");
            return {};
        }
        // An item without bytes is valid at this level. token_layer() needs content in the index,
        // the lists and the monikers, and reports the empty span itself.
        if (data == 0xFFFF) return Bytes{};
        const auto cit = ib.chunk_size.find(data);
        // Silent because read_item_block() has reported every handle that points at no chunk in
        // use.
        if (cit == ib.chunk_size.end() || ib.free_chunks.count(data)) return {};
        ++out_.counts.items;
        // The stored size includes its own 2 bytes: a size word of 26 gives 24 bytes of item, one
        // index entry.
        return ib.bytes.subspan(data, cit->second - 2u);
    }

    // The findings of a split of the group's structure area into runs from `base`.
    std::vector<TdbFinding> split_runs(const Group& g, std::uint32_t base) const {
        // Returns its findings instead of recording them, so that db_references() can try two
        // bases and keep the better result.
        std::vector<TdbFinding> found;
        const std::uint16_t h = g.h;
        const std::string place = "group " + hex4(h);
        auto err = [&](std::string pl, std::string text) {
            found.push_back({TdbSeverity::error, std::move(pl), std::move(text)});
        };
        // Relies on live_items, which the token layer fills; before that, items in use would look
        // lost.
        const auto is_item = [&](std::uint32_t q) {
            return g.live_items.count(static_cast<std::uint16_t>(q)) ||
                   g.free_items.count(static_cast<std::uint16_t>(q));
        };
        const auto is_block = [&](std::uint32_t q) {
            return g.in_use.count(static_cast<std::uint16_t>(q)) ||
                   g.free_blocks.count(static_cast<std::uint16_t>(q));
        };
        std::set<std::uint32_t> item_places, block_places;
        std::uint32_t p = base;
        while (p < g.used_size) {
            // The first structure alone decides the kind of a run, and the whole run must fit.
            // From base 16 an item run ends at 272, and a block run after it at 302.
            if (is_item(p) && p + 4 * item_run <= g.used_size) {
                for (int k = 0; k < item_run; ++k) {
                    const std::uint32_t q = p + 4u * k;
                    item_places.insert(q);
                    if (!is_item(q)) err(item_place(h, q), "neither in use nor free (a lost item)");
                }
                p += 4 * item_run;
            } else if (is_block(p) && p + 6 * block_run <= g.used_size) {
                for (int k = 0; k < block_run; ++k) {
                    const std::uint32_t q = p + 6u * k;
                    block_places.insert(q);
                    if (!is_block(q))
                        err(place + ", block info " + hex4(q),
                            "neither in use nor free (a lost block structure)");
                }
                p += 6 * block_run;
            } else {
                err(place, "no run of structures starts at " + hex4(p));
                // Without a known kind there is no step to the next run, so the split ends here
                // and skips the comparisons below, which would report everything behind this
                // point.
                return found;
            }
        }
        // The opposite direction: the loop above looks for places that nobody names, these look
        // for names that hit no place, such as an item number 2 bytes off.
        for (const auto& [it, refs] : g.live_items)
            if (!item_places.count(it)) err(item_place(h, it), "not at the place of an item structure");
        for (std::uint16_t it : g.free_items)
            if (!item_places.count(it))
                err(place, "its free item list names " + hex4(it) +
                               ", not the place of an item structure");
        for (const auto& [off, info] : g.in_use)
            if (!block_places.count(off))
                err(place, "block info " + hex4(off) + " is not at the place of a block structure");
        for (std::uint16_t off : g.free_blocks)
            if (!block_places.count(off))
                err(place, "its free block list names " + hex4(off) +
                               ", not the place of a block structure");
        return found;
    }

    // Structures, references and reference counts, after the token layer named the live items.
    void db_references() {
        for (auto& [h, g] : groups_) {
            if (!g.readable) continue;
            const std::string place = "group " + hex4(h);
            for (const auto& [it, refs] : g.live_items) {
                if (refs > 1)
                    error(item_place(h, it), "named by " + num(refs) + " references (GEOS "
                                                                      "frees it twice)");
                if (g.free_items.count(it))
                    error(item_place(h, it), "in use and on the free item list");
            }
            // The stored count must equal the number of references followed. With 3 stored and
            // only 2 items found, something that no token reaches still holds the block.
            for (const auto& [off, info] : g.in_use) {
                if (info.ref_count == 0)
                    error(place + ", block info " + hex4(off), "reference count 0");
                else if (info.live != info.ref_count)
                    error(place + ", block info " + hex4(off),
                          "reference count " + num(info.ref_count) + ", but " + num(info.live) +
                              " items in use name " + block_place(info.block));
            }
            // The structure area: runs of 64 items and of 5 block structures, from offset 16
            // (or 14 in groups made by older kernels).
            std::vector<TdbFinding> best;
            // Lets the first base that is tried set `best` even when it has findings. On a tie the
            // earlier base, 16, stays.
            bool first = true;
            for (const std::uint32_t base : {16u, 14u}) {
                if (base > g.used_size) continue;
                std::vector<TdbFinding> found = split_runs(g, base);
                if (first || found.size() < best.size()) best = std::move(found);
                first = false;
                if (best.empty()) break;
            }
            // Only the findings of the better base are reported; those of the other come from a
            // wrong guess at the layout.
            out_.findings.insert(out_.findings.end(), best.begin(), best.end());
        }
        // Every chunk in use belongs to a live item.
        for (auto& [h, ib] : item_blocks_) {
            if (!ib.readable) continue;
            for (std::uint16_t k = 0; k < ib.handles; ++k) {
                const std::uint16_t c = static_cast<std::uint16_t>(ib.table + 2u * k);
                const std::uint16_t v = w(ib.bytes, c);
                // A handle with 0xFFFF counts as in use here too: its chunk is empty, but some
                // item should still name it.
                if (v != 0 && !ib.owned.count(c))
                    error(block_place(h) + ", chunk handle " + num(c),
                          "no item in use names this chunk (lost space)");
            }
        }
    }

    // ---------------------------------------------------------------- token layer
    void token_layer() {
        // The token map: moniker types and their groups.
        const std::string mp = block_place(map_block_) + " (token map)";
        // The map of types is read first, then the path from index to moniker list to moniker,
        // with item() resolving every step. A bad token map does not end the check: the table
        // stays empty, and each moniker is reported as having no group.
        std::map<std::uint16_t, std::uint16_t> type_group;
        std::uint16_t list_group = 0;
        const Handle* me = used(map_block_);
        const Bytes m = block_bytes(map_block_);
        if (!me || m.size() < 8) {
            error(mp, "the token map is no block in use");
        } else {
            // Two words come first, the bytes allocated and the bytes in use, then 4-byte pairs of
            // type and group. One pair is the least, hence the 8; with 16 bytes in use there are
            // pairs at 4, 8 and 12.
            const std::uint16_t allocated = w(m, 0), in_use = w(m, 2);
            if (allocated != m.size())
                error(mp, num(allocated) + " bytes allocated in a block of " + num(m.size()));
            if (in_use > allocated || in_use > m.size() || in_use < 8 || in_use % 4 != 0)
                error(mp, num(in_use) + " bytes in use, of " + num(allocated));
            const std::uint32_t end = std::min<std::uint32_t>(in_use, static_cast<std::uint32_t>(m.size()));
            for (std::uint32_t at = 4; at + 4 <= end; at += 4) {
                const std::uint16_t type = w(m, at), group = w(m, at + 2);
                const std::string ep = mp + ", type " + hex4(type);
                if (at == 4 && type != list_type) error(ep, "the first type is not 0xFFFF");
                if (type != list_type && !(type & 0x80))
                    error(ep, "a type without the list bit (0x0080)");
                // emplace() keeps the first group given for a type, and the monikers below are
                // compared with that one.
                if (!type_group.emplace(type, group).second) error(ep, "a type named twice");
                if (!groups_.count(group))
                    error(ep, "its group " + hex4(group) + " is no group block in use");
            }
            // The group under type 0xFFFF holds the moniker lists. Without it list_group stays 0
            // and the lists do not match it.
            if (type_group.count(list_type)) list_group = type_group[list_type];
        }

        // The index.
        const Bytes dbm = block_bytes(db_map_);
        if (db_map_ == 0 || dbm.size() < 8) {
            error("file", "no database map: no token index");
            return;
        }
        // The database map gives the index as a group at offset 4 and an item at offset 6. Passing
        // them through item() also marks the index as in use for db_references().
        const std::uint16_t ig = w(dbm, 4), ii = w(dbm, 6);
        const Bytes index = item(ig, ii, "token index");
        if (index.empty()) {
            error("token index", "the index does not read");
            return;
        }
        if (index.size() % 24 != 0)
            error("token index", num(index.size()) + " bytes, not a multiple of 24");
        const std::size_t n = index.size() / 24;
        std::set<std::string> ids;
        // Starts at 1, so the first 24 bytes are not taken as a token: an index of 72 bytes holds
        // two.
        for (std::size_t k = 1; k < n; ++k) {
            const Bytes e = index.subspan(24 * k, 24);
            ++out_.counts.tokens;
            const std::string place = id_place(e, k);
            // The ID is all six bytes, characters and maker. Building the string from a range
            // keeps zero bytes, so IDs that differ only after one stay distinct.
            if (!ids.insert(std::string(e.begin(), e.begin() + 6)).second)
                error(place, "a second entry with this ID (GEOS never finds it)");
            if (w(e, 10) & 0x8000) warning(place, "the relocation flag is set");
            const std::uint16_t lg = w(e, 6), li = w(e, 8);
            if (lg != list_group)
                error(place, "its moniker list is in " + hex4(lg) +
                                 ", not in the group of moniker lists " + hex4(list_group));
            // Two entries that share a list raise its count in live_items to 2, which
            // db_references() reports.
            const Bytes list = item(lg, li, place + ", moniker list");
            if (list.empty()) {
                error(place, "the moniker list does not read or is empty");
                continue;
            }
            if (list.size() % 6 != 0)
                error(place, "a moniker list of " + num(list.size()) + " bytes, not 6 a moniker");
            // A record is the type, the group and the item of one moniker. A remainder of fewer
            // than 6 bytes is reported above and not read.
            for (std::size_t j = 0; j + 6 <= list.size(); j += 6) {
                const std::uint16_t type = w(list, j), mg = w(list, j + 2), mi = w(list, j + 4);
                const std::string mpl = place + ", moniker " + num(j / 6 + 1) + " (type " +
                                        hex4(type) + ")";
                if (!(type & 0x80)) error(mpl, "the list bit (0x0080) is clear");
                const auto tg = type_group.find(type);
                if (tg == type_group.end())
                    error(mpl, "the token map has no group for this type");
                else if (tg->second != mg)
                    error(mpl, "lies in group " + hex4(mg) + ", the token map gives " +
                                   hex4(tg->second));
                // Called even when the group is not the one expected, so the moniker's reference
                // is still counted.
                const Bytes moniker = item(mg, mi, mpl);
                if (moniker.empty()) {
                    error(mpl, "the moniker does not read or is empty");
                    continue;
                }
                check_moniker(moniker, type, mpl);
            }
        }
    }

    // Needs at least one byte, which the caller ensures by skipping empty items. Byte 0 holds the
    // moniker's own type. Text starts at offset 4; a picture has its width at 1, its height at 3
    // and its first drawing element at 5.
    void check_moniker(Bytes mk, std::uint16_t type, const std::string& place) {
        ++out_.counts.monikers;
        const std::uint8_t vm_type = mk[0];
        if (vm_type & 0x80) error(place, "the moniker is marked as a list");
        // Bit 0x80 is the list bit, set in the list's type and clear in the moniker's own, so only
        // the low 7 bits are compared.
        if ((vm_type & 0x7F) != (type & 0x7F))
            warning(place, "the moniker's own type " + hex4(vm_type).substr(4) +
                               " differs from its list's");
        // Bit 0x40 tells pictures from text.
        if (!(vm_type & 0x40)) {
            ++out_.counts.text_monikers;
            if (mk.size() < 5) {
                error(place, "a text moniker of " + num(mk.size()) + " bytes");
                return;
            }
            bool ends = false;
            if (double_byte_) {
                // Steps by whole characters from offset 4. Two zero bytes that belong to
                // neighbouring characters do not count as the end.
                for (std::size_t at = 4; at + 2 <= mk.size(); at += 2)
                    if (w(mk, at) == 0) ends = true;
            } else {
                ends = std::find(mk.begin() + 4, mk.end(), 0) != mk.end();
            }
            if (!ends) warning(place, "a text moniker without its end");
            return;
        }
        if (mk.size() < 6) {
            error(place, "a picture moniker of " + num(mk.size()) + " bytes");
            return;
        }
        const std::uint16_t width = w(mk, 1), height = w(mk, 3);
        // The style is in bits 8 to 11 of the type given by the list: a type of 0x03xx has style
        // 3. The moniker's own type is one byte and does not carry it.
        const int style = (type >> 8) & 0x0F;
        if (style == 3 && width <= 16)
            warning(place, "an icon " + num(width) + " wide (the file manager shows the default "
                                                     "icon for 16 and less)");
        if (style == 4 && width > 16)
            warning(place, "a tool icon " + num(width) + " wide (the file manager shows the "
                                                         "default icon for more than 16)");
        // These two codes start a bitmap element, which is checked in full. Anything else is
        // counted as a drawing, and only its last byte is looked at.
        const std::uint8_t op = mk[5];
        if (op != 0x4D && op != 0x51) {
            ++out_.counts.drawings;
            if (mk.back() != 0) warning(place, "a drawing that does not end with its end code");
            return;
        }
        if (mk.size() < 9) {
            error(place, "the bitmap element is cut off");
            return;
        }
        const std::size_t size = w(mk, 6);
        // The bitmap starts at offset 8 and one end byte follows it. With a size of 100 the
        // moniker needs 109 bytes, and byte 108 must be 0. The test comes first because mk[8 +
        // size] is read without a bounds check.
        if (8 + size + 1 > mk.size()) {
            error(place, "the bitmap (" + num(size) + " bytes) runs past the moniker");
            return;
        }
        if (mk[8 + size] != 0) {
            error(place, "the drawing does not end after its bitmap");
            return;
        }
        if (8 + size + 1 != mk.size())
            error(place, num(mk.size() - 9 - size) + " bytes after the end of the drawing");
        const Bytes bm = mk.subspan(8, size);
        // False means that the bitmap was rejected, and its stated size is then not compared with
        // the moniker's.
        if (!check_bitmap(bm, place)) return;
        if (w(bm, 0) != width || w(bm, 2) != height)
            warning(place, "the moniker says " + num(width) + "x" + num(height) +
                               ", its bitmap is " + num(w(bm, 0)) + "x" + num(w(bm, 2)));
    }

    // Headers, palette and rows of a bitmap; false when its size does not read.
    bool check_bitmap(Bytes b, const std::string& place) {
        // Works in three steps: the 6-byte header, the longer header of a complex bitmap with its
        // palette, and the length of the rows. Once the row data is reached it returns true even
        // after an error there, because width and height are known by then.
        if (b.size() < 6) {
            error(place, "a bitmap of " + num(b.size()) + " bytes");
            return false;
        }
        const std::uint32_t width = w(b, 0), height = w(b, 2);
        const std::uint8_t compact = b[4], type = b[5];
        const int format = type & 7;
        if (width == 0 || height == 0) {
            error(place, "a bitmap " + num(width) + "x" + num(height));
            return false;
        }
        if (type & 0x20) error(place, "a bitmap kept elsewhere (huge) inside a moniker");
        // The low 3 bits of the type give the format. The row lengths below are known for 0 to 3
        // only.
        if (format > 3) {
            error(place, "bitmap format " + num(format));
            return false;
        }
        if (compact == 2) {
            warning(place, "an LZG-compacted bitmap: its rows were not checked");
            return true;
        }
        if (compact > 2) {
            error(place, "bitmap compaction " + num(compact));
            return false;
        }
        // A simple bitmap has its rows straight after the 6-byte header and holds all of them. A
        // complex one replaces both values.
        std::size_t rows_at = 6;
        std::uint32_t rows = height;
        // Bit 0x08 marks a complex bitmap, whose header has 20 bytes: first row at 6, number of
        // rows held at 8, offset of the rows at 12 and offset of the palette at 14.
        if (type & 0x08) {
            if (b.size() < 20) {
                error(place, "a complex bitmap of " + num(b.size()) + " bytes");
                return false;
            }
            if (w(b, 6) != 0) error(place, "the bitmap's rows do not start at row 0");
            rows = w(b, 8);
            if (rows == 0 || rows > height) {
                error(place, "the bitmap holds " + num(rows) + " of its " + num(height) + " rows");
                return false;
            }
            rows_at = w(b, 12);
            // Also makes the subspan() below valid, since the offset can't pass the end of the
            // bitmap.
            if (rows_at < 20 || rows_at > b.size()) {
                error(place, "the bitmap's rows start at " + num(rows_at));
                return false;
            }
            if (type & 0x40) {
                const std::size_t pal = w(b, 14);
                // The palette is a count and 3 bytes a colour, and must end before the rows: 16
                // colours take 2 + 48 = 50 bytes. The count is read as 0, and then refused, when
                // its own word lies outside.
                const std::size_t count = pal >= 20 && pal + 2 <= b.size() ? w(b, pal) : 0;
                if (pal < 20 || pal + 2 + 3 * count > rows_at || count == 0 || count > 256) {
                    error(place, "the bitmap's palette does not read");
                    return false;
                }
            }
        } else if (type & 0x40) {
            error(place, "a palette flag on a simple bitmap");
            return false;
        }
        // The mask has one bit for each pixel, rounded up to whole bytes in each row.
        const std::uint32_t mask = (type & 0x10) ? (width + 7) / 8 : 0;
        // For a width of 33, the formats 0 to 3 take 5, 17, 33 and 99 bytes a row. With a mask a
        // row of format 1 has 5 + 17 = 22.
        const std::uint32_t pixels = format == 0   ? (width + 7) / 8
                                     : format == 1 ? (width + 1) / 2
                                     : format == 2 ? width
                                                   : 3 * width;
        const std::uint32_t row = mask + pixels;
        const Bytes stream = b.subspan(rows_at);
        if (compact == 0) {
            // Multiplied in 64 bits, because the largest width and height give more than 32 bits
            // hold.
            if (stream.size() != std::uint64_t{row} * rows)
                error(place, "the bitmap has " + num(stream.size()) + " bytes of rows, not " +
                                 num(std::uint64_t{row} * rows));
            return true;
        }
        // Unpacks lengths only: `at` moves through the packed bytes while `filled` counts what
        // they would produce. Every row must come out at exactly `row` bytes.
        std::size_t at = 0;
        for (std::uint32_t r = 0; r < rows; ++r) {
            std::uint32_t filled = 0;
            while (filled < row) {
                if (at >= stream.size()) {
                    error(place, "the packed rows end in row " + num(r + 1) + " of " + num(rows));
                    return true;
                }
                const unsigned n = stream[at++];
                std::uint32_t count;
                // A packet below 128 is followed by n + 1 literal bytes, any other by one byte
                // repeated 257 - n times. So 5 stands for 6 literals and 251 for 6 copies.
                if (n < 128) {
                    count = n + 1;
                    at += count;
                } else {
                    count = 257 - n;
                    at += 1;
                }
                // The step above may have gone past the end of the data, so this is tested before
                // the packet counts as unpacked.
                if (at > stream.size()) {
                    error(place, "the packed rows end in row " + num(r + 1) + " of " + num(rows));
                    return true;
                }
                filled += count;
                // Each row is packed on its own, so a packet must end at or before the end of its
                // row. The check stops here, as the following rows could no longer be told apart.
                if (filled > row) {
                    error(place, "a packet crosses the end of row " + num(r + 1));
                    return true;
                }
            }
        }
        if (at != stream.size())
            error(place, num(stream.size() - at) + " bytes after the packed rows");
        return true;
    }
};

} // namespace

int TdbCheck::count(TdbSeverity s) const {
    return static_cast<int>(std::count_if(findings.begin(), findings.end(),
                                          [s](const TdbFinding& f) { return f.severity == s; }));
}

// The Checker lives only for this call. The result owns its texts and keeps no reference to
// `file`, so the caller may drop the bytes afterwards.
TdbCheck check_tdb(std::span<const std::uint8_t> file, TdbCheckDepth depth) {
    TdbCheck out;
    Checker(file, out).run(depth);
    return out;
}

const char* tdb_severity_name(TdbSeverity s) {
    switch (s) {
    case TdbSeverity::fatal: return "fatal error";
    case TdbSeverity::error: return "error";
    case TdbSeverity::warning: return "warning";
    }
    // Reached only by a value that is none of the three severities, so the caller gets a printable
    // string and never null.
    return "?";
}
