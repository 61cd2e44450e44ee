// The swap files: the store of the four lists' records.
#include "lists/swap.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/records.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace {

plat::files::File unit[5];
// Why the last create of each kind left its file closed (0: it opened): reads and writes
// report this cause, not merely that the file is not open.
int16 create_failure[5];
// The record buffer of each kind: the last record transferred.
uint8 buffer[5][189];

// Records are read from the file a block at a time: one block of each kind is held in memory,
// read whole when a record of it is first wanted, and every write goes into it when it holds
// the record.
constexpr int32 block_records = 512;
struct Block {
    std::vector<uint8> data;
    int32 first = 0;        // record number of its first record; 0: none held
    int32 file_records = 0; // whole records in the file, those still waiting counted
};
Block block[5];

// Writes wait in memory, a run of consecutive records of each kind, and reach the file in one
// write: when the run is full, when a write falls outside it (before or after it, or beyond its
// end), and before anything reads the file. Each run sets aside the room of its records on the
// disk when it starts, so that a full disk is told at the record that does not fit and not
// later, at the write of the run. When the room cannot be set aside (the disk full, the file
// too large, a file system that cannot), the next run's worth of writes of that kind go to the
// file one at a time, and a full disk is told by the very write that fails; the room is asked
// for again after them.
constexpr std::size_t run_bytes = 64 * 1024;
struct Run {
    std::vector<uint8> data;
    int32 first = 0; // record number of its first record; 0: nothing waiting
    int32 count = 0;
    int32 one_at_a_time = 0; // writes still to go to the file one at a time
};
Run run[5];

int32 run_capacity(ListKind kind) {
    return static_cast<int32>(run_bytes / static_cast<std::size_t>(swap::record_length[kind]));
}

// The waiting records to the file: 0, or the status of the write (its records may then be
// lost, and the next writes of the kind go to the file one at a time).
int16 flush(ListKind kind) {
    Run& r = run[kind];
    if (r.count == 0) return 0;
    const int16 s = plat::files::write_records(unit[kind], r.first, r.count, r.data.data());
    r.first = 0;
    r.count = 0;
    if (s != 0) r.one_at_a_time = run_capacity(kind);
    return s;
}

// The waiting copy of a record, or null.
const uint8* waiting(ListKind kind, int32 record) {
    const Run& r = run[kind];
    if (r.count == 0 || record < r.first || record >= r.first + r.count) return nullptr;
    return r.data.data() + static_cast<std::size_t>(record - r.first) *
                               static_cast<std::size_t>(swap::record_length[kind]);
}

// The record buffer of the kind as record `record`: into the run, or to the file.
int16 put(ListKind kind, int32 record) {
    Run& r = run[kind];
    plat::files::File& f = unit[kind];
    const std::size_t length = static_cast<std::size_t>(swap::record_length[kind]);
    if (r.one_at_a_time == 0 && plat::files::is_open(f)) {
        const int32 capacity = run_capacity(kind);
        const bool inside = r.count > 0 && record >= r.first && record <= r.first + r.count &&
                            record - r.first < capacity;
        if (!inside) {
            const int16 s = flush(kind);
            if (s != 0) return s;
            if (plat::files::reserve_records(f, record, capacity) == 0) {
                r.data.resize(length * static_cast<std::size_t>(capacity));
                r.first = record;
            } else {
                r.one_at_a_time = capacity;
            }
        }
        if (r.one_at_a_time == 0) {
            std::memcpy(r.data.data() + static_cast<std::size_t>(record - r.first) * length,
                        buffer[kind], length);
            r.count = std::max(r.count, record - r.first + 1);
            return 0;
        }
    }
    if (r.one_at_a_time > 0) --r.one_at_a_time;
    return plat::files::write_record(f, record, buffer[kind]);
}

// Makes the block of the record the one held: 0, or the status of reading it.
int16 hold(ListKind kind, int32 record) {
    Block& b = block[kind];
    const int32 first = (record - 1) / block_records * block_records + 1;
    if (b.first == first) return 0;
    const std::size_t length = static_cast<std::size_t>(swap::record_length[kind]);
    b.data.assign(length * block_records, 0);
    b.first = first;
    if (first > b.file_records) return 0;
    if (const int16 s = flush(kind); s != 0) {
        b.first = 0;
        return s;
    }
    int32 got = 0;
    const int16 read =
        plat::files::read_records(unit[kind], first, block_records, b.data.data(), got);
    if (read != 0) {
        b.first = 0;
    } else if (got < block_records) {
        // The file ends in this block (a partial last record does not count).
        b.file_records = first - 1 + got;
        const std::size_t whole = length * static_cast<std::size_t>(got);
        std::fill(b.data.begin() + static_cast<std::ptrdiff_t>(whole), b.data.end(), uint8{0});
    }
    return read;
}

// A list made anew or deleted: nothing held, nothing waiting (the file goes, or starts empty).
void forget_blocks(ListKind kind) {
    block[kind] = Block();
    run[kind] = Run();
}

std::string swap_name(ListKind kind, std::string_view folder) {
    std::string dir(folder);
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    std::string name = "GLYPH4_ .SWP";
    name[7] = static_cast<char>('0' + kind);
    return dir + name;
}

} // namespace

void SWAPSYNC(ListKind kind, int16& status) {
    if (kind < file_list || kind > dir_entry_list) {
        status = swap::bad_kind;
        return;
    }
    status = flush(kind);
    block[kind].first = 0;
}

void SWAP_IO(ListKind kind, int16 operation, std::string_view folder, int16& status) {
    if (kind < file_list || kind > dir_entry_list) {
        status = swap::bad_kind;
        return;
    }
    const int32 length = swap::record_length[kind];
    plat::files::File& f = unit[kind];
    if (operation == swap::op_create) {
        if (opt.swap_open[kind]) {
            status = swap::create_open;
            return;
        }
        std::string name = swap_name(kind, folder);
        forget_blocks(kind);
        plat::files::open_or_create(f, name, length);
        plat::files::close_delete(f);
        status = plat::files::open_or_create(f, name, length);
        create_failure[kind] = status;
        opt.swap_open[kind] = true;
    } else if (operation == swap::op_delete) {
        if (!opt.swap_open[kind]) {
            status = swap::delete_closed;
            return;
        }
        forget_blocks(kind);
        status = plat::files::close_delete(f);
        nums.swap_count[kind] = 0;
        opt.swap_open[kind] = false;
    } else {
        status = swap::bad_kind;
    }
}

void SWAP_IO(ListKind kind, int16 operation, int16 record, std::span<uint8> bytes, int16& status) {
    if (kind < file_list || kind > dir_entry_list ||
        bytes.size() < static_cast<std::size_t>(swap::record_length[kind])) {
        status = swap::bad_kind;
        return;
    }
    const int32 length = swap::record_length[kind];
    plat::files::File& f = unit[kind];
    switch (operation) {
    case swap::op_read: {
        if (!opt.swap_open[kind]) {
            status = swap::read_closed;
            return;
        }
        if (record < 1) {
            status = swap::read_below;
            return;
        }
        if (record > nums.swap_count[kind]) {
            status = swap::read_above;
            return;
        }
        const Block& b = block[kind];
        const uint8* held = nullptr;
        if (b.first != 0 && record >= b.first && record < b.first + block_records)
            status = 0; // the block held has every write of its records
        else if ((held = waiting(kind, record)) != nullptr)
            status = 0;
        else
            status = plat::files::is_open(f) ? hold(kind, record) : status::not_open;
        if (status == status::not_open && create_failure[kind] != 0) status = create_failure[kind];
        if (status == 0) {
            // Present when the file holds it (a gap before a later record reads as zeros).
            if (held == nullptr && record <= b.file_records)
                held = b.data.data() + (record - b.first) * length;
            if (held != nullptr)
                std::memcpy(buffer[kind], held, static_cast<std::size_t>(length));
            else
                status = -1;
        }
        if (status < 0) status = -1;
        std::memcpy(bytes.data(), buffer[kind], static_cast<std::size_t>(length));
        return;
    }
    case swap::op_write: {
        if (!opt.swap_open[kind]) {
            status = swap::write_closed;
            return;
        }
        if (record < 1) {
            status = swap::write_below;
            return;
        }
        plat::note_activity();
        std::memcpy(buffer[kind], bytes.data(), static_cast<std::size_t>(length));
        status = put(kind, record);
        if (status == status::not_open && create_failure[kind] != 0) status = create_failure[kind];
        if (status == 0) {
            Block& b = block[kind];
            b.file_records = std::max(b.file_records, static_cast<int32>(record));
            if (b.first != 0 && record >= b.first && record < b.first + block_records)
                std::memcpy(b.data.data() + (record - b.first) * length, buffer[kind],
                            static_cast<std::size_t>(length));
        }
        if (record > nums.swap_count[kind]) nums.swap_count[kind] = record;
        return;
    }
    default:
        // The program uses no other operation codes.
        status = swap::bad_kind;
        return;
    }
}
