// The pictures of the token databases.
#include "tokens/pictures.h"

#include <algorithm>
#include <memory>

#include "common/records.h"
#include "platform/platform.h"
#include "tokens/geospath.h"
#include "tokens/tdbscan.h"

namespace {

using Bytes = std::span<const std::uint8_t>;

// Little-endian: the bytes 34h 12h read as 1234h. The caller must make sure that at + 1 is inside
// `b`.
std::uint16_t u16(Bytes b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Group and item fill separate halves, so no two pairs collide: group 2, item 5 gives 00020005h.
std::uint32_t key_of(std::uint16_t group, std::uint16_t item) {
    return std::uint32_t{group} << 16 | item;
}

// Items looked at that are remembered; a file that names more distinct items is cut short
// (a real database of 490 KB names about a thousand).
constexpr std::size_t max_remembered = std::size_t{1} << 18;

// How often read_file_pictures asks whether to stop: every so many entries, or sooner after
// so many steps of work (well under a millisecond).
constexpr std::size_t entries_between_polls = 32;
constexpr std::size_t work_between_polls = std::size_t{1} << 18;

// Reduces the result to a bool, the form in which the decoder is handed to PictureSource.
bool decode_kept(Bytes bitmap, Picture& out) {
    return decode_bitmap(bitmap, out) == MonikerResult::picture;
}

std::size_t rgba_bytes(const PictureChoice& c) {
    return static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height) * 4;
}

} // namespace

PictureReader::PictureReader(Bytes file, const TdbStructure& s, PictureLimits limits)
    : file_(file), s_(s), limits_(limits) {}

// Asks for steps before they are done. The first refusal marks the entry as cut and counts it
// once; every later call fails until list_of starts the next entry. Once the file's work is used
// up, later entries are refused at their first step.
bool PictureReader::charge(std::size_t steps) {
    if (entry_cut_) return false;
    if (entry_work_ + steps > limits_.entry_work || counts_.work + steps > limits_.file_work) {
        entry_cut_ = true;
        ++counts_.cut_short;
        return false;
    }
    entry_work_ += steps;
    counts_.work += steps;
    return true;
}

// Failures are remembered like successes, so an unreadable item is parsed once and too_large
// counts it once. The returned pointer stays valid while more items are added, because
// unordered_map does not move its elements when it grows; choose relies on this for its
// candidates.
PictureReader::Looked* PictureReader::look(std::uint16_t group, std::uint16_t item) {
    const std::uint32_t key = key_of(group, item);
    if (auto it = looked_.find(key); it != looked_.end()) return &it->second;
    if (looked_.size() >= max_remembered) {
        if (!entry_cut_) {
            entry_cut_ = true;
            ++counts_.cut_short;
        }
        return nullptr;
    }
    Looked l;
    const Bytes moniker = tdb_item(file_, s_, group, item);
    Bytes bitmap;
    l.result = moniker_bitmap(moniker, bitmap);
    if (l.result == MonikerResult::picture) l.result = read_bitmap_header(bitmap, l.header);
    if (l.result == MonikerResult::too_large) ++counts_.too_large;
    // The offset is a pointer difference, so it depends on tdb_item giving a view into file_ and
    // not a copy.
    if (l.result == MonikerResult::picture)
        l.choice = {static_cast<std::uint32_t>(bitmap.data() - file_.data()),
                    static_cast<std::uint32_t>(bitmap.size()), l.header.width, l.header.height,
                    l.header.color};
    return &looked_.emplace(key, l).first->second;
}

bool PictureReader::rows_read(Looked& l) {
    if (l.rows_checked) return l.rows_read;
    // A refusal leaves rows_checked unset, so the rows are not taken for bad and a later entry can
    // still have them checked.
    if (entry_cut_ || !charge(1)) return false;
    std::size_t steps = 0;
    l.rows_read = check_bitmap_rows(file_.subspan(l.choice.at, l.choice.size), l.header, steps) ==
                  MonikerResult::picture;
    l.rows_checked = true;
    // The walk is bounded by the rows of one picture; it counts after the fact.
    entry_work_ += steps;
    counts_.work += steps;
    return l.rows_read;
}

// Must run first for each entry, as it resets the entry's work and cut flag. The new mark makes
// the entry_mark values left by earlier entries stale without a walk over looked_; it starts at 1,
// so a fresh Looked with mark 0 never matches.
Bytes PictureReader::list_of(const TdbLiveEntry& entry) {
    ++mark_;
    entry_work_ = 0;
    entry_cut_ = false;
    if (entry.moniker_group == 0) return {};
    return tdb_item(file_, s_, entry.moniker_group, entry.moniker_item);
}

// Collects the monikers whose headers read, sorts them by preference and takes the first whose
// rows are complete. Rows of less preferred pictures are therefore not walked unless a better one
// fails.
bool PictureReader::choose(const TdbLiveEntry& entry, PictureChoice& out) {
    const Bytes list = list_of(entry);
    if (list.empty()) return false;
    // Entries that share a list share its choice.
    const std::uint32_t list_key = key_of(entry.moniker_group, entry.moniker_item);
    if (auto it = chosen_by_list_.find(list_key); it != chosen_by_list_.end()) {
        if (it->second < 0) return false;
        out = chosen_[static_cast<std::size_t>(it->second)];
        return true;
    }
    std::vector<Looked*> candidates;
    for (std::size_t at = 0; at + 6 <= list.size(); at += 6) {
        // When a limit ends the list early, the candidates found so far still go on to the sort.
        if (!charge(1)) break;
        Looked* l = look(u16(list, at + 2), u16(list, at + 4));
        if (!l) break;
        // A second reference to an item is never better than the first.
        if (l->result != MonikerResult::picture || l->entry_mark == mark_) continue;
        l->entry_mark = mark_;
        candidates.push_back(l);
    }
    // The order choose_picture prefers, the first of equal ones first.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Looked* a, const Looked* b) {
        return shown_before(a->choice.width, a->choice.height, a->choice.color, b->choice.width,
                            b->choice.height, b->choice.color);
    });
    int chosen = -1;
    for (Looked* l : candidates) {
        if (rows_read(*l)) {
            chosen = static_cast<int>(chosen_.size());
            chosen_.push_back(l->choice);
            break;
        }
        if (entry_cut_) break;
    }
    // "None" is stored as -1, so a list without a picture is not walked again either. The outcome
    // of a list that was cut short is kept in the same way, and its later users do not add to
    // cut_short.
    if (chosen_by_list_.size() < max_remembered) chosen_by_list_.emplace(list_key, chosen);
    if (chosen < 0) return false;
    out = chosen_[static_cast<std::size_t>(chosen)];
    return true;
}

// Unlike choose, this checks the rows of every candidate and keeps the list's order.
std::vector<PictureChoice> PictureReader::pictures(const TdbLiveEntry& entry) {
    std::vector<PictureChoice> found;
    const Bytes list = list_of(entry);
    if (list.empty()) return found;
    // Entries that share a list share its pictures.
    const std::uint32_t list_key = key_of(entry.moniker_group, entry.moniker_item);
    if (auto it = pictures_by_list_.find(list_key); it != pictures_by_list_.end())
        return it->second;
    for (std::size_t at = 0; at + 6 <= list.size(); at += 6) {
        if (!charge(1)) break;
        Looked* l = look(u16(list, at + 2), u16(list, at + 4));
        if (!l) break;
        if (l->result != MonikerResult::picture || l->entry_mark == mark_) continue;
        l->entry_mark = mark_;
        if (rows_read(*l)) found.push_back(l->choice);
        if (entry_cut_) break;
    }
    // The extra one per list makes empty results count too, so lists without pictures cannot fill
    // the map without bound.
    if (pictures_remembered_ + found.size() + 1 <= max_remembered) {
        pictures_remembered_ += found.size() + 1;
        pictures_by_list_.emplace(list_key, found);
    }
    return found;
}

bool PictureReader::decode(const PictureChoice& c, Picture& out, std::size_t& entry_decoded) {
    const std::size_t bytes = rgba_bytes(c);
    // Tested before decoding, so a picture over the limit takes no memory. With the default 8 MiB
    // an entry has room for 32 pictures of 256 x 256, at 262144 bytes each.
    if (entry_decoded + bytes > limits_.entry_decoded ||
        counts_.decoded + bytes > limits_.file_decoded) {
        if (!entry_cut_) {
            entry_cut_ = true;
            ++counts_.cut_short;
        }
        return false;
    }
    if (decode_bitmap(file_.subspan(c.at, c.size), out) != MonikerResult::picture) return false;
    // Only a successful decode is charged.
    entry_decoded += bytes;
    counts_.decoded += bytes;
    return true;
}

std::vector<Picture> entry_pictures(Bytes file, const TdbStructure& s, const TdbLiveEntry& entry) {
    PictureReader reader(file, s);
    std::vector<Picture> pictures;
    // Shared by all decodes of the entry, so the limit applies to their sum. A refused picture
    // does not end the loop, and a smaller one after it may still fit.
    std::size_t decoded = 0;
    for (const PictureChoice& c : reader.pictures(entry)) {
        Picture p;
        if (reader.decode(c, p, decoded)) pictures.push_back(std::move(p));
    }
    return pictures;
}

// `file` is needed only during the call, because the chosen bitmaps are copied into a pool that
// the kept sources share.
FilePictures read_file_pictures(Bytes file, const std::function<bool()>& stop,
                                PictureLimits limits) {
    FilePictures result;
    TdbStructure s;
    if (read_tdb_structure(file, s) != TdbStructError::none) return result;
    result.readable = true;
    PictureReader reader(file, s, limits);
    // The chosen bitmaps' bytes, each once, for decoding when they are shown.
    auto pool = std::make_shared<std::vector<std::uint8_t>>();
    std::unordered_map<std::uint32_t, std::size_t> pooled; // file offset -> pool offset
    std::size_t work_at_poll = 0;
    for (std::size_t k = 0; k < s.entries.size(); ++k) {
        // The first test holds at k = 0, so a stop that is already pending ends the reading before
        // any entry. Stops are noticed only between entries, and pictures kept by then remain.
        if (stop && (k % entries_between_polls == 0 ||
                     reader.counts().work - work_at_poll >= work_between_polls)) {
            if (stop()) {
                result.stopped = true;
                break;
            }
            work_at_poll = reader.counts().work;
        }
        const TdbLiveEntry& entry = s.entries[k];
        PictureChoice c;
        if (!reader.choose(entry, c)) continue;
        ++result.with_picture;
        // Entries that choose the same bitmap share one copy. Offsets are kept instead of pointers
        // because the pool may move as it grows: after a first bitmap of 700 bytes at 0, the next
        // one lies at 700.
        auto [it, added] = pooled.try_emplace(c.at, pool->size());
        if (added) pool->insert(pool->end(), file.begin() + c.at, file.begin() + c.at + c.size);
        keep_picture_source(entry.id, PictureSource{pool, it->second, c.size, decode_kept});
    }
    result.counts = reader.counts();
    return result;
}

int keep_file_pictures(Bytes file) {
    const FilePictures r = read_file_pictures(file);
    return r.readable ? r.with_picture : -1;
}

void note_left_out(std::FILE* to, std::string_view name, const PictureCounts& counts) {
    // A string_view need not end in NUL, so the name is printed with an explicit length.
    const int n = static_cast<int>(name.size());
    if (counts.too_large > 0)
        std::fprintf(to, "glypher: %.*s: %d picture%s larger than %d x %d left out\n", n,
                     name.data(), counts.too_large, counts.too_large == 1 ? "" : "s",
                     max_picture_side, max_picture_side);
    if (counts.cut_short > 0)
        std::fprintf(to,
                     "glypher: %.*s: the pictures of %d icon%s cut short (more work or memory "
                     "than a token database may take)\n",
                     n, name.data(), counts.cut_short, counts.cut_short == 1 ? "" : "s");
}

bool load_pictures(const std::function<bool()>& stop, std::vector<ReadTdbFile>* read) {
    clear_pictures();
    // An empty `stop` is replaced here, so read_file_pictures is always given something to ask.
    const std::function<bool()> halt = stop ? stop : [] { return plat::quit_pending(); };
    auto one_file = [&](std::string_view path) {
        std::vector<std::uint8_t> bytes;
        ReadTdbFile* known = nullptr;
        if (read)
            for (ReadTdbFile& f : *read)
                if (f.path == path && !f.bytes.empty()) {
                    known = &f; // taken once (a second file of the same path is read again)
                    break;
                }
        if (known)
            bytes = std::move(known->bytes);
        else if (tdb_load_file(path, bytes) != 0)
            return true;
        const FilePictures r = read_file_pictures(bytes, halt);
        note_left_out(stderr, path, r.counts);
        return !r.stopped;
    };
    Text<141> path;
    LOCALTDB(strs.geoworks_path, path);
    bool whole = one_file(path.trim());
    // The shared database is skipped when the local one was stopped. Its turn comes second because
    // an ID that already has a picture keeps it.
    if (whole && opt.use_shared_tdb) {
        int16 status = 0;
        Text<141> shared;
        shared.blank();
        GET_STDB(strs.geoworks_path, shared, status);
        if (status == 0) whole = one_file(shared.trim());
    }
    // Set even after a stop or when no database could be read; only the return value tells whether
    // the reading was complete.
    icon_pictures.loaded = true;
    return whole;
}

void LOADPICT() {
    load_pictures({});
}
