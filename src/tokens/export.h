// Exporting the pictures of token databases as PNG files, with a page that shows them all:
// for looking at the icons outside GEOS.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/picture.h"
#include "common/records.h"

// The file name of a picture of the icon: TOKEN_MANUF_WxH.png, or TOKEN_MANUF_WxH_mono.png for
// a monochrome one; token characters other than ASCII letters and digits are written as "_" and
// two upper-case hex digits. `repeat` counts the pictures of the same kind and size the icon
// had before this one: from the second on, "_2", "_3", ... comes before ".png".
std::string picture_file_name(const IconId& id, const Picture& picture, int repeat);

// A token database to export: a name for messages and the bytes of the whole file.
struct ExportSource {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// Writes every picture of every live entry of the databases (the first file's entries first;
// an ID already exported from an earlier file is left out, as GEOS finds the first one) into
// the folder, which is created when missing, and index.html, a page that shows every icon in
// list order with its ID and its pictures. Every file is written under a temporary name and
// renamed when whole. Progress goes to `progress` (about once a second on a long export) and a
// summary line to `summary`. Returns the exit code: 0, or 1 after a message on `progress` when a
// database does not read or a file cannot be written.
int export_icons(const std::vector<ExportSource>& sources, const std::string& folder,
                 std::FILE* progress, std::FILE* summary);
