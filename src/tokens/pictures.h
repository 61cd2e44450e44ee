// The pictures of the token databases: those of one live entry, those of a whole file, and the
// pictures of the current icon list (common/picture.h) loaded from the databases of the
// GeoWorks path.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/picture.h"
#include "common/status.h"
#include "tokens/tdbstruct.h"

// The pictures of a live entry: every moniker of its list that reads, in list order.
std::vector<Picture> entry_pictures(std::span<const std::uint8_t> file, const TdbStructure& s,
                                    const TdbLiveEntry& entry);

// Keeps the chosen picture of every live entry of the file in icon_pictures (an ID that has a
// picture already keeps it). The number of live entries with a picture; -1 when the file's
// structure does not read.
int keep_file_pictures(std::span<const std::uint8_t> file);

// The pictures of the current icon list, from the local token database of the GeoWorks path
// and, with use_shared_tdb, the shared one (the local file first, as GEOS looks tokens up).
// Shows nothing: a database that is missing or does not read simply gives no pictures.
void LOADPICT();
