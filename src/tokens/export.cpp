// The export of icon pictures.
#include "tokens/export.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <span>

#include "common/cp437.h"
#include "common/icon_id.h"
#include "platform/png_file.h"
#include "platform/whole_file.h"
#include "tokens/pictures.h"
#include "tokens/tdbstruct.h"

namespace {

// The ranges are compared by hand, so the answer does not change with the C locale as isalnum's
// could. The byte arrives unsigned, so a code page 437 character from 128 up lies above all three
// ranges and gets escaped.
bool plain(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Walks the four token characters in order. The token "A b1" becomes "A_20b1". The underscore is
// not plain either and becomes "_5F", so an underscore in the result starts an escape and cannot
// be mistaken for a stored character.
std::string token_name(const IconId& id) {
    std::string s;
    for (char ch : id.token) {
        const auto c = static_cast<unsigned char>(ch);
        if (plain(c)) {
            s += static_cast<char>(c);
        } else {
            // Room for the underscore, two digits and the closing NUL. An unsigned byte needs at
            // most two hex digits, so the text fills the buffer exactly at its longest.
            char hex[4];
            std::snprintf(hex, sizeof hex, "_%02X", c);
            s += hex;
        }
    }
    return s;
}

// The ID as the icon list shows it: the four characters (code page 437) and the manufacturer.
std::string shown_id(const IconId& id) {
    return icon_id_text(id, TokenShown::as_stored);
}

// Code page 437 text as the screen shows it, in UTF-8 with the characters HTML reserves escaped.
std::string html_escaped(const std::string& bytes) {
    // Conversion comes before escaping. The four reserved characters are ASCII, and no byte of a
    // multi-byte UTF-8 sequence is in the ASCII range, so a byte-wise switch cannot split or alter
    // a converted character.
    std::string out;
    for (char c : cp437::to_utf8(bytes)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Text into the batch of files written whole.
bool write_text_file(plat::whole_file::Batch& batch, const std::string& path,
                     const std::string& text, std::string& error) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    return batch.add(path, {data, text.size()}, error);
}

// One table row of the page. The two lists run in parallel: index i in both is the same picture,
// so they must be appended to together. Both stay empty for an icon without a picture, which still
// gets its row.
struct IconRow {
    IconId id;
    std::vector<std::string> files;        // the PNG files of its pictures
    std::vector<std::string> descriptions; // "48x30 colour"
};

} // namespace

std::string picture_file_name(const IconId& id, const Picture& picture, int repeat) {
    // Token "ABCD" of manufacturer 0 with a 48 x 30 colour picture gives "ABCD_0_48x30.png". A
    // monochrome one with repeat 1 gives "ABCD_0_48x30_mono_2.png", because the number shown is
    // repeat + 1.
    std::string name = token_name(id) + "_" + std::to_string(id.manufacturer) + "_" +
                       std::to_string(picture.width) + "x" + std::to_string(picture.height);
    if (!picture.color) name += "_mono";
    if (repeat > 0) name += "_" + std::to_string(repeat + 1);
    return name + ".png";
}

int export_icons(const std::vector<ExportSource>& sources, const std::string& folder,
                 std::FILE* progress, std::FILE* summary) {
    namespace fs = std::filesystem;
    using clock = std::chrono::steady_clock;
    // The reason the folder could not be made is the one to tell (a read-only disk), not what
    // the look at it afterwards finds (nothing there).
    std::error_code made, looked;
    // With an error_code argument the call reports failure instead of throwing. Its return value
    // is also false for a folder that already exists, so the is_directory test decides whether to
    // go on.
    fs::create_directories(folder, made);
    if (!fs::is_directory(folder, looked)) {
        const std::error_code& ec = made ? made : looked;
        std::fprintf(progress, "glypher: cannot make the folder %s%s%s\n", folder.c_str(),
                     ec ? ": " : "", ec ? ec.message().c_str() : "");
        return 1;
    }

    // All databases are parsed before the first picture is encoded. One that does not read
    // therefore ends the export before any output is prepared, and the total for the progress
    // lines is known from the start.
    std::vector<TdbStructure> structures(sources.size());
    std::size_t total = 0;
    for (std::size_t k = 0; k < sources.size(); ++k) {
        const TdbStructError e = read_tdb_structure(sources[k].bytes, structures[k]);
        if (e != TdbStructError::none) {
            // The error name is printed by length and pointer, so it needs no closing NUL.
            std::fprintf(progress,
                         "glypher: %s is not a token database this program can read (%.*s)\n",
                         sources[k].name.c_str(), static_cast<int>(tdb_struct_error_name(e).size()),
                         tdb_struct_error_name(e).data());
            return 1;
        }
        total += structures[k].entries.size();
    }

    // Every file goes into its temporary file first; one flush of the disk and the renames at
    // the end put them in place together, and a failure or a signal leaves none half-written.
    plat::whole_file::Batch batch;
    std::vector<std::uint8_t> encoded;
    std::vector<IconRow> rows;
    // Shared by all sources, so an ID is dropped when it was met in an earlier file or earlier in
    // the same one.
    std::set<std::uint64_t> seen;
    // done counts duplicates too and so runs up to total. The summary uses rows.size() instead,
    // which counts each ID once.
    std::size_t done = 0, pictures = 0, with_picture = 0;
    const auto start = clock::now();
    auto last_report = start;
    for (std::size_t k = 0; k < sources.size(); ++k) {
        const std::span<const std::uint8_t> file = sources[k].bytes;
        // Each picture is decoded when it is written, and dropped then.
        PictureReader reader(file, structures[k]);
        for (const TdbLiveEntry& entry : structures[k].entries) {
            ++done;
            // The key is 48 bits: the manufacturer on top, then the four token bytes. Manufacturer
            // 1 with "ABCD" gives 0x000141424344. The cast to 16 unsigned bits keeps a negative
            // number from spreading ones over the upper bits.
            std::uint64_t key = static_cast<std::uint16_t>(entry.id.manufacturer);
            for (int i = 0; i < 4; ++i)
                key = key << 8 | static_cast<std::uint8_t>(entry.id.token[i]);
            if (!seen.insert(key).second) continue;
            IconRow row;
            row.id = entry.id;
            // The key is the file name with repeat 0, so a colour and a monochrome picture of
            // equal size are counted apart. The postfix increment below hands out 0 first, then 1,
            // which becomes "_2".
            std::map<std::string, int> repeats; // by kind and size
            std::size_t decoded = 0;
            for (const PictureChoice& c : reader.pictures(entry)) {
                Picture p;
                // A choice that does not decode gets no file and no place in the row, and the
                // export goes on. The reader's counts are reported once per source, after its last
                // entry.
                if (!reader.decode(c, p, decoded)) continue;
                const std::string kind = picture_file_name(entry.id, p, 0);
                const std::string name = picture_file_name(entry.id, p, repeats[kind]++);
                std::string error;
                const std::string path = (fs::path(folder) / name).string();
                // The batch receives the bytes only after the encoder has succeeded. A failure of
                // either leaves the function before commit is reached.
                if (!plat::png::encode(p.width, p.height, p.rgba.data(), true, encoded, path,
                                       error) ||
                    !batch.add(path, encoded, error)) {
                    std::fprintf(progress, "glypher: %s\n", error.c_str());
                    return 1;
                }
                row.files.push_back(name);
                row.descriptions.push_back(std::to_string(p.width) + "x" +
                                           std::to_string(p.height) + (p.color ? "" : " mono"));
                ++pictures;
            }
            if (!row.files.empty()) ++with_picture;
            rows.push_back(std::move(row));
            // The clock is looked at once per exported icon, and a steady clock is not disturbed
            // when the system time is changed.
            const auto now = clock::now();
            if (now - last_report >= std::chrono::seconds(1)) {
                std::fprintf(progress, "glypher: %zu of %zu icons exported\n", done, total);
                last_report = now;
            }
        }
        note_left_out(progress, sources[k].name, reader.counts());
    }

    // The page is put together last because its heading line needs the final counts.
    std::string page =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Icons</title>\n"
        "<style>\n"
        "body { font-family: sans-serif; background: #f4f4f0; }\n"
        "table { border-collapse: collapse; }\n"
        "td { padding: 4px 10px; border-bottom: 1px solid #ccc; vertical-align: middle; }\n"
        "td.id { font-family: monospace; white-space: pre; }\n"
        "figure { display: inline-block; margin: 0 8px; text-align: center; }\n"
        "img { image-rendering: pixelated; background: #fff; border: 1px solid #999; }\n"
        "figcaption { font-size: 70%; color: #555; }\n"
        "</style>\n</head>\n<body>\n<h1>Icons</h1>\n<p>";
    page += std::to_string(rows.size()) + " icons, " + std::to_string(with_picture) +
            " with pictures, " + std::to_string(pictures) + " pictures.</p>\n<table>\n";
    for (const IconRow& row : rows) {
        page += "<tr><td class=\"id\">" + html_escaped(shown_id(row.id)) + "</td><td>";
        if (row.files.empty()) page += "(no picture)";
        // The ID is escaped again for the alt text, where a bare double quote would end the
        // attribute. The file names go in as they are: picture_file_name puts nothing in them that
        // HTML reserves.
        for (std::size_t i = 0; i < row.files.size(); ++i)
            page += "<figure><img src=\"" + row.files[i] + "\" alt=\"" +
                    html_escaped(shown_id(row.id)) + "\"><figcaption>" + row.descriptions[i] +
                    "</figcaption></figure>";
        page += "</td></tr>\n";
    }
    page += "</table>\n</body>\n</html>\n";
    std::string error;
    // The page joins the same batch as the pictures, and commit runs only when it was accepted, so
    // pictures do not appear without the page that lists them.
    if (!write_text_file(batch, (fs::path(folder) / "index.html").string(), page, error) ||
        !batch.commit(error)) {
        std::fprintf(progress, "glypher: %s\n", error.c_str());
        return 1;
    }
    // The time covers decoding, encoding and the commit, but not the parsing of the databases
    // before it.
    const double seconds = std::chrono::duration<double>(clock::now() - start).count();
    std::fprintf(summary, "%zu pictures of %zu icons (%zu with pictures) written to %s in %.2f s\n",
                 pictures, rows.size(), with_picture, folder.c_str(), seconds);
    return 0;
}
