// The pictures of the token databases.
#include "tokens/pictures.h"

#include "common/records.h"
#include "tokens/geospath.h"
#include "tokens/monikers.h"
#include "tokens/tdbscan.h"

// Reads token database files into pictures by icon ID. LOADPICT loads the local and perhaps the
// shared file, keep_file_pictures walks the live entries of each, and entry_pictures follows one
// entry's moniker list and decodes its items. The results gather in the shared icon_pictures.
std::vector<Picture> entry_pictures(std::span<const std::uint8_t> file, const TdbStructure& s,
                                    const TdbLiveEntry& entry) {
    std::vector<Picture> pictures;
    if (entry.moniker_group == 0) return pictures;
    const auto list = tdb_item(file, s, entry.moniker_group, entry.moniker_item);
    for (const MonikerRef& ref : read_moniker_list(list)) {
        Picture p;
        // Monikers that give no picture are dropped, so positions here need not match the moniker
        // list.
        if (decode_moniker(tdb_item(file, s, ref.group, ref.item), p) == MonikerResult::picture)
            pictures.push_back(std::move(p));
    }
    return pictures;
}

int keep_file_pictures(std::span<const std::uint8_t> file) {
    TdbStructure s;
    if (read_tdb_structure(file, s) != TdbStructError::none) return -1;
    int with_picture = 0;
    for (const TdbLiveEntry& entry : s.entries) {
        std::vector<Picture> pictures = entry_pictures(file, s, entry);
        const int k = choose_picture(pictures);
        if (k < 0) continue;
        ++with_picture;
        // The index k is into this entry's own vector, which is discarded next, so the picture can
        // be moved out.
        keep_picture(entry.id, std::move(pictures[static_cast<std::size_t>(k)]));
    }
    return with_picture;
}

void LOADPICT() {
    clear_pictures();
    Text<141> path;
    std::vector<std::uint8_t> bytes;
    LOCALTDB(strs.geoworks_path, path);
    if (tdb_load_file(path.trim(), bytes) == 0) keep_file_pictures(bytes);
    if (opt.use_shared_tdb) {
        int16 status = 0;
        Text<141> shared;
        shared.blank();
        GET_STDB(strs.geoworks_path, shared, status);
        if (status == 0 && tdb_load_file(shared.trim(), bytes) == 0) keep_file_pictures(bytes);
    }
    // Set even when no picture was found; TDB_RENAME reloads only if it is set.
    icon_pictures.loaded = true;
}
