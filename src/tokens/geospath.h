// Where the token databases are: the local TOKEN_DA.000 in PRIVDATA below the GeoWorks path,
// the shared one that GEOS.INI names under SHAREDTOKENDATABASE, and Setup -> "GeoWorks Path",
// which changes the GeoWorks path (strs.geoworks_path).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/fixed_text.h"
#include "common/status.h"

// The local token database of a GeoWorks path: "C:\GEOWORKS" gives
// "C:\GEOWORKS\PRIVDATA\TOKEN_DA.000"; an empty path gives "TOKEN_DA.000" (the current folder).
void LOCALTDB(const Text<128>& geoworks_path, Text<141>& path);

// The shared token database named in GEOS.INI of the GeoWorks path. Status 0: the path is the
// value of the first line SHAREDTOKENDATABASE=... anywhere in the file, upper-cased, without
// blanks, with a backslash and TOKEN_DA.000 appended. Status -1: GEOS.INI cannot be opened (the
// path is left as it was), or it holds no such line or cannot be read (the path is blank).
void GET_STDB(const Text<128>& geoworks_path, Text<141>& path, int16& status);

// The same lookup in the bytes of a GEOS.INI: status 0 with the path, or -1 (path blank) when
// no line names a shared token database.
int16 shared_tdb_of(std::span<const std::uint8_t> ini, Text<141>& path);
// The most bytes of GEOS.INI that are looked at.
constexpr std::size_t geos_ini_limit = 16u << 20;

// Setup -> "GeoWorks Path": asks for a new GeoWorks path and accepts it only when its
// PRIVDATA\TOKEN_DA.000 exists and is not empty, after a Yes to "Is "<path>" OK?". Result 1 when
// a new path was stored (settings_changed is set), else 0.
void GEOS_PTH(int16& result);
