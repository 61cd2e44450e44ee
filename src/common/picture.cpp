// The pictures of the current icon list.
#include "common/picture.h"

#include <utility>

// Stores pictures in a hash map where lookups, inserts and renames all pack the icon ID into one
// 64-bit key.
PictureStore icon_pictures;

namespace {

std::uint64_t key_of(const IconId& id) {
    std::uint64_t k = 0;
    for (int i = 0; i < 4; ++i)
        k |= std::uint64_t{static_cast<std::uint8_t>(id.token[i])} << (8 * i);
    // The cast to uint16_t stops a negative manufacturer from sign-extending into bits 48..63;
    // token "ABCD" with manufacturer 1 gives 0x144434241.
    return k | std::uint64_t{static_cast<std::uint16_t>(id.manufacturer)} << 32;
}

} // namespace

const Picture* find_picture(const IconId& id) {
    auto it = icon_pictures.by_id.find(key_of(id));
    return it == icon_pictures.by_id.end() ? nullptr : &it->second;
}

bool keep_picture(const IconId& id, Picture picture) {
    return icon_pictures.by_id.try_emplace(key_of(id), std::move(picture)).second;
}

void move_picture(const IconId& from, const IconId& to) {
    auto& map = icon_pictures.by_id;
    auto it = map.find(key_of(from));
    // Also covers `from` equal to `to`: the target is then taken and the entry stays.
    if (it == map.end() || map.count(key_of(to)) != 0) return;
    Picture p = std::move(it->second);
    map.erase(it);
    map.emplace(key_of(to), std::move(p));
}

void clear_pictures() {
    icon_pictures.by_id.clear();
    icon_pictures.loaded = false;
}
