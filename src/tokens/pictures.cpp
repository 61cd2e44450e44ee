// The pictures of the token databases.
#include "tokens/pictures.h"

#include "common/records.h"
#include "platform/files.h"
#include "tokens/geospath.h"
#include "tokens/monikers.h"

namespace files = plat::files;

std::vector<Picture> entry_pictures(std::span<const std::uint8_t> file, const TdbStructure& s,
                                    const TdbLiveEntry& entry) {
    std::vector<Picture> pictures;
    if (entry.moniker_group == 0) return pictures;
    const auto list = tdb_item(file, s, entry.moniker_group, entry.moniker_item);
    for (const MonikerRef& ref : read_moniker_list(list)) {
        Picture p;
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
        keep_picture(entry.id, std::move(pictures[static_cast<std::size_t>(k)]));
    }
    return with_picture;
}

int16 read_whole_file(std::string_view dos_path, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    std::uint32_t size = 0;
    int16 status = files::file_size(dos_path, size);
    if (status != 0) return status;
    constexpr int32 chunk = 65536;
    files::File f;
    status = files::open_existing(f, dos_path, chunk, files::read_only);
    if (status != 0) return status;
    std::vector<std::uint8_t> all(static_cast<std::size_t>(size) + chunk);
    for (std::uint32_t at = 0; at < size && status <= 0; at += chunk)
        status = files::read_record(f, static_cast<int32>(at / chunk + 1), all.data() + at);
    files::close(f);
    // The last record is a partial one, whose read reports the end of the file.
    if (status > 0) return status;
    all.resize(size);
    bytes = std::move(all);
    return 0;
}

void LOADPICT() {
    clear_pictures();
    Text<141> path;
    std::vector<std::uint8_t> bytes;
    LOCALTDB(strs.geoworks_path, path);
    if (read_whole_file(path.trim(), bytes) == 0) keep_file_pictures(bytes);
    if (opt.use_shared_tdb) {
        int16 status = 0;
        Text<141> shared;
        shared.blank();
        GET_STDB(strs.geoworks_path, shared, status);
        if (status == 0 && read_whole_file(shared.trim(), bytes) == 0) keep_file_pictures(bytes);
    }
    icon_pictures.loaded = true;
}
