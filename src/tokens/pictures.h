// The pictures of the token databases: those of one live entry, those of a whole file, and the
// pictures of the current icon list (common/picture.h) loaded from the databases of the
// GeoWorks path.
//
// A picture is chosen from the headers of the bitmaps an entry's moniker list names; only the
// chosen one's rows are checked (without unpacking), and it is decoded only when a window shows
// it or the export writes it. The work and the decoded bytes of one entry and of one file have
// limits (PictureLimits), so that a damaged or hostile database costs little: a list that names
// one large bitmap thousands of times, thousands of entries sharing such a list, bitmaps whose
// rows run short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/picture.h"
#include "common/status.h"
#include "tokens/monikers.h"
#include "tokens/tdbstruct.h"

// What the pictures of one database may cost. Work is counted in steps: one for each moniker
// reference or header looked at, one for each packet of rows checked.
struct PictureLimits {
    std::size_t entry_work = std::size_t{1} << 20;
    std::size_t file_work = std::size_t{64} << 20;
    // RGBA bytes decoded (the export decodes every picture of an entry).
    std::size_t entry_decoded = std::size_t{8} << 20;
    std::size_t file_decoded = std::size_t{512} << 20;
};

// What the pictures of one database came to.
struct PictureCounts {
    std::size_t work = 0, decoded = 0; // used of the limits
    int too_large = 0; // bitmaps larger than any icon, left out (each item counted once)
    int cut_short = 0; // entries whose pictures a limit cut short
};

// A moniker of an entry that reads as a picture: its bitmap in the file, its size and kind.
struct PictureChoice {
    std::uint32_t at = 0, size = 0; // file offset and length of the bitmap
    int width = 0, height = 0;
    bool color = false;
};

// Reads the pictures of one database file, within the limits; remembers what it has looked at
// (an item named many times is read once).
class PictureReader {
  public:
    PictureReader(std::span<const std::uint8_t> file, const TdbStructure& s,
                  PictureLimits limits = {});
    // The picture the windows show of the entry: of the monikers that read, the one
    // choose_picture would take. False when there is none.
    bool choose(const TdbLiveEntry& entry, PictureChoice& out);
    // Every moniker of the entry's list that reads as a picture, in list order, an item named
    // twice once.
    std::vector<PictureChoice> pictures(const TdbLiveEntry& entry);
    // Decodes a picture of the file, counted against the decoded limits (`entry_decoded` is the
    // entry's so far). False when a limit leaves no room for it (the entry counts as cut short).
    bool decode(const PictureChoice& c, Picture& out, std::size_t& entry_decoded);
    const PictureCounts& counts() const { return counts_; }

  private:
    struct Looked {
        MonikerResult result = MonikerResult::format;
        PictureChoice choice;
        BitmapHeader header;
        bool rows_checked = false, rows_read = false;
        std::uint32_t entry_mark = 0; // the last entry that named it
    };
    // The item's header, read once; nullptr once the limits are used up.
    Looked* look(std::uint16_t group, std::uint16_t item);
    bool rows_read(Looked& l);
    bool charge(std::size_t steps);
    std::span<const std::uint8_t> list_of(const TdbLiveEntry& entry);

    std::span<const std::uint8_t> file_;
    const TdbStructure& s_;
    PictureLimits limits_;
    PictureCounts counts_;
    std::unordered_map<std::uint32_t, Looked> looked_;
    std::unordered_map<std::uint32_t, int> chosen_by_list_; // list -> chosen index, -1: none
    std::vector<PictureChoice> chosen_;
    std::unordered_map<std::uint32_t, std::vector<PictureChoice>> pictures_by_list_;
    std::size_t pictures_remembered_ = 0;
    std::uint32_t mark_ = 0;
    std::size_t entry_work_ = 0;
    bool entry_cut_ = false;
};

// The pictures of a live entry: every moniker of its list that reads, in list order.
std::vector<Picture> entry_pictures(std::span<const std::uint8_t> file, const TdbStructure& s,
                                    const TdbLiveEntry& entry);

// How the pictures of one file went into icon_pictures.
struct FilePictures {
    bool readable = false; // the file's structure reads
    bool stopped = false;  // `stop` said so before the end
    int with_picture = 0;  // live entries with a picture
    PictureCounts counts;
};

// Keeps the chosen picture of every live entry of the file in icon_pictures, undecoded (an ID
// that has a picture already keeps it). `stop`, when given, is asked now and then (at most a few
// milliseconds of work apart) and ends the reading when it says true.
FilePictures read_file_pictures(std::span<const std::uint8_t> file,
                                const std::function<bool()>& stop = {}, PictureLimits limits = {});
// The same without a stop: the number of live entries with a picture; -1 when the file's
// structure does not read.
int keep_file_pictures(std::span<const std::uint8_t> file);

// The notes on standard error for what the limits left out of a database's pictures (nothing
// when they left nothing out).
void note_left_out(std::FILE* to, std::string_view name, const PictureCounts& counts);

// The pictures of the current icon list, from the local token database of the GeoWorks path
// and, with use_shared_tdb, the shared one (the local file first, as GEOS looks tokens up).
// Shows nothing: a database that is missing or does not read simply gives no pictures. `stop`
// as for read_file_pictures; true when the pictures were read to the end. Without a `stop` a
// pending quit request ends it.
// `read`: files the caller has read already (their paths and bytes, as TDB_READ keeps them),
// so that they are not read again.
struct ReadTdbFile {
    std::string path;
    std::vector<std::uint8_t> bytes;
};
bool load_pictures(const std::function<bool()>& stop, std::vector<ReadTdbFile>* read = nullptr);
void LOADPICT();
