// The pictures of the current icon list.
#include "common/picture.h"

#include <utility>

// Holds the one picture store that all functions here share. Pictures enter decoded or as a
// source, and a look-up decodes a source on first use and keeps the result. Every change to the
// decoded pictures must also adjust decoded_bytes, which the budget check relies on.
PictureStore icon_pictures;

namespace {

// Token bytes fill bits 0 to 31, the manufacturer bits 32 to 47: "ABCD" with 1 gives 0x144434241.
// The unsigned casts stop negative values from spreading into higher bits.
std::uint64_t key_of(const IconId& id) {
    std::uint64_t k = 0;
    for (int i = 0; i < 4; ++i)
        k |= std::uint64_t{static_cast<std::uint8_t>(id.token[i])} << (8 * i);
    return k | std::uint64_t{static_cast<std::uint16_t>(id.manufacturer)} << 32;
}

// Drops the decoded pixels of every picture that can be decoded again, but `keep`.
void drop_decoded(const KeptPicture* keep) {
    for (auto& [key, kept] : icon_pictures.by_id) {
        // A picture without a decoder could not be restored, so it stays and keeps counting
        // towards the budget.
        if (&kept == keep || !kept.decoded || !kept.source.decode) continue;
        icon_pictures.decoded_bytes -= kept.picture.rgba.size();
        kept.picture = Picture{};
        kept.decoded = false;
    }
}

} // namespace

const Picture* find_picture(const IconId& id) {
    auto it = icon_pictures.by_id.find(key_of(id));
    if (it == icon_pictures.by_id.end()) return nullptr;
    KeptPicture& kept = it->second;
    if (kept.decoded) return &kept.picture;
    const PictureSource& s = kept.source;
    if (!s.decode || !s.pool || s.at + s.size > s.pool->size()) return nullptr;
    Picture p;
    // After a failure the source is emptied, so later look-ups return nullptr without calling the
    // decoder again.
    if (!s.decode(std::span<const std::uint8_t>(s.pool->data() + s.at, s.size), p)) {
        // It read when it was chosen; bytes that no longer read give no picture.
        kept.source = PictureSource{};
        return nullptr;
    }
    // The new picture is kept even when it alone exceeds the budget.
    if (icon_pictures.decoded_bytes + p.rgba.size() > picture_store_budget) drop_decoded(&kept);
    icon_pictures.decoded_bytes += p.rgba.size();
    ++icon_pictures.decodes;
    kept.picture = std::move(p);
    kept.decoded = true;
    return &kept.picture;
}

bool keep_picture(const IconId& id, Picture picture) {
    KeptPicture kept;
    kept.picture = std::move(picture);
    kept.decoded = true;
    // Read before the move below, which may empty the vector.
    const std::size_t bytes = kept.picture.rgba.size();
    const bool taken = icon_pictures.by_id.try_emplace(key_of(id), std::move(kept)).second;
    if (taken) icon_pictures.decoded_bytes += bytes;
    return taken;
}

bool keep_picture_source(const IconId& id, PictureSource source) {
    KeptPicture kept;
    kept.source = std::move(source);
    return icon_pictures.by_id.try_emplace(key_of(id), std::move(kept)).second;
}

void move_picture(const IconId& from, const IconId& to) {
    auto& map = icon_pictures.by_id;
    auto it = map.find(key_of(from));
    if (it == map.end() || map.count(key_of(to)) != 0) return;
    KeptPicture p = std::move(it->second);
    map.erase(it);
    map.emplace(key_of(to), std::move(p));
}

void clear_pictures() {
    icon_pictures.by_id.clear();
    icon_pictures.loaded = false;
    icon_pictures.decoded_bytes = 0;
    icon_pictures.decodes = 0;
}
