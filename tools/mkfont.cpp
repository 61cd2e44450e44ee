// mkfont: generates the code page 437 screen font (8 x 16 and 8 x 8) from the PSF console fonts
// of the Debian packages console-setup-linux and psf-unifont.
//
//   mkfont <fontdir> <out.cpp>
//
// Every code 1..254 except 32 is mapped to its Unicode character (cp437::to_unicode) and looked
// up in the Unicode tables of a fixed list of fonts, in priority order; the first font whose table
// has the character and whose glyph for it is neither blank nor ambiguous supplies it. A glyph is
// ambiguous when the same font shows another code page 437 character with the same bitmap: console
// fonts often lend one glyph to several characters as an approximation (Uni2-VGA16 shows U+25B2
// "black up-pointing triangle" with its arrow glyph for U+2191, and Uni2-VGA8 has box-drawing
// bitmaps under some Greek letters), and such glyphs are taken from a later font for both
// characters, so that the screen text can be read back cell by cell. Codes 0, 32 and 255
// are blank. For 8 x 8, a character that no 8 x 8 font holds (or that the 8 x 8 fonts show wrongly,
// see untrusted_8x8) is derived from the 8 x 16 glyph
// chosen above by this scaling rule: row r of the 8 x 8 glyph is the OR of rows 2r and 2r + 1 of
// the 8 x 16 glyph (vertical halving that keeps every stroke). No glyph is drawn by hand.
//
// A code for which no font has a glyph fails the run with a message that lists the codes.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/cp437.h"

namespace {

struct Font {
    std::string name;
    int width = 0, height = 0;
    std::vector<std::vector<std::uint8_t>> glyphs; // height row bytes each (width 8)
    std::map<char32_t, int> index;                 // Unicode character -> glyph
    std::vector<std::vector<char32_t>> chars;      // per glyph: its characters, in table order
};

bool read_gz(const std::string& path, std::vector<std::uint8_t>& out) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    std::uint8_t buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    bool ok = n == 0;
    gzclose(f);
    return ok;
}

// Decodes one UTF-8 character from the PSF2 table; returns false on a malformed sequence.
bool utf8_next(const std::vector<std::uint8_t>& d, std::size_t& p, std::size_t end, char32_t& ch) {
    std::uint8_t b = d[p];
    int len = b < 0x80             ? 1
              : (b & 0xE0) == 0xC0 ? 2
              : (b & 0xF0) == 0xE0 ? 3
              : (b & 0xF8) == 0xF0 ? 4
                                   : 0;
    if (len == 0 || p + len > end) return false;
    ch = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int i = 1; i < len; ++i) {
        if ((d[p + i] & 0xC0) != 0x80) return false;
        ch = (ch << 6) | (d[p + i] & 0x3F);
    }
    p += len;
    return true;
}

void add(Font& f, char32_t ch, std::size_t g) {
    f.index.emplace(ch, static_cast<int>(g));
    f.chars[g].push_back(ch);
}

// Loads a PSF1 or PSF2 font (gzip-compressed or not); nullopt with a message when it cannot.
std::optional<Font> load_psf(const std::string& path, const std::string& name, std::string& why) {
    std::vector<std::uint8_t> d;
    if (!read_gz(path, d)) {
        why = "cannot read";
        return std::nullopt;
    }
    Font f;
    f.name = name;
    std::size_t count, charsize, table;
    bool has_table;
    bool psf2 = false;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        std::uint8_t mode = d[2];
        charsize = d[3];
        count = (mode & 0x01) ? 512 : 256;
        has_table = (mode & 0x06) != 0;
        f.width = 8;
        f.height = static_cast<int>(charsize);
        table = 4 + count * charsize;
    } else if (d.size() >= 32 && d[0] == 0x72 && d[1] == 0xb5 && d[2] == 0x4a && d[3] == 0x86) {
        auto u32 = [&](std::size_t o) {
            return std::uint32_t(d[o]) | std::uint32_t(d[o + 1]) << 8 |
                   std::uint32_t(d[o + 2]) << 16 | std::uint32_t(d[o + 3]) << 24;
        };
        psf2 = true;
        std::size_t header = u32(8);
        has_table = (u32(12) & 1) != 0;
        count = u32(16);
        charsize = u32(20);
        f.height = static_cast<int>(u32(24));
        f.width = static_cast<int>(u32(28));
        if (f.width != 8 || charsize != static_cast<std::size_t>(f.height)) {
            why = "not 8 pixels wide";
            return std::nullopt;
        }
        d.erase(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(header));
        table = count * charsize;
    } else {
        why = "not a PSF font";
        return std::nullopt;
    }
    std::size_t start = psf2 ? 0 : 4;
    if (d.size() < table) {
        why = "truncated";
        return std::nullopt;
    }
    if (!has_table) {
        why = "no Unicode table";
        return std::nullopt;
    }
    f.chars.resize(count);
    for (std::size_t g = 0; g < count; ++g)
        f.glyphs.emplace_back(d.begin() + static_cast<std::ptrdiff_t>(start + g * charsize),
                              d.begin() + static_cast<std::ptrdiff_t>(start + (g + 1) * charsize));
    // The Unicode table: per glyph, its characters, then sequences (which we skip), then an end.
    std::size_t p = table;
    for (std::size_t g = 0; g < count && p < d.size(); ++g) {
        bool in_sequence = false;
        if (psf2) {
            while (p < d.size() && d[p] != 0xFF) {
                if (d[p] == 0xFE) {
                    in_sequence = true;
                    ++p;
                    continue;
                }
                char32_t ch;
                if (!utf8_next(d, p, d.size(), ch)) {
                    why = "bad Unicode table";
                    return std::nullopt;
                }
                if (!in_sequence) add(f, ch, g);
            }
            ++p;
        } else {
            while (p + 1 < d.size()) {
                std::uint16_t v = static_cast<std::uint16_t>(d[p] | d[p + 1] << 8);
                p += 2;
                if (v == 0xFFFF) break;
                if (v == 0xFFFE) {
                    in_sequence = true;
                    continue;
                }
                if (!in_sequence) add(f, v, g);
            }
        }
    }
    return f;
}

// The fonts, highest priority first. The VGA fonts of console-setup-linux come first because they
// carry the look of the PC's own font; Unifont fills the symbols they lack.
const char* const fonts_8x16[] = {
    "Uni2-VGA16",       "FullGreek-VGA16", "Uni1-VGA16",   "Lat15-VGA16",       "Lat2-VGA16",
    "Lat7-VGA16",       "Lat38-VGA16",     "Greek-VGA16",  "FullCyrSlav-VGA16", "CyrSlav-VGA16",
    "CyrKoi-VGA16",     "Hebrew-VGA16",    "Arabic-VGA16", "Unifont-APL8x16",
    "Ethiopian-Goha16", // the only 8 x 16 fonts with U+25BA and U+25C4 (► ◄)
};
const char* const fonts_8x8[] = {
    "Uni2-VGA8",   "FullGreek-VGA8", "Uni1-VGA8",   "Lat15-VGA8",       "Lat2-VGA8",
    "Lat7-VGA8",   "Lat38-VGA8",     "Greek-VGA8",  "FullCyrSlav-VGA8", "CyrSlav-VGA8",
    "CyrKoi-VGA8", "Hebrew-VGA8",    "Arabic-VGA8",
};

bool blank_code(int code) {
    return code == 0 || code == 32 || code == 255;
}

bool is_blank(const std::vector<std::uint8_t>& g) {
    for (auto b : g)
        if (b) return false;
    return true;
}

struct Choice {
    std::vector<std::uint8_t> rows;
    std::string source; // "from <font>", "8x16 glyph halved, from <font>" or "blank"
};

std::vector<Font> load_all(const std::string& dir, const char* const* names, std::size_t n,
                           int height) {
    std::vector<Font> out;
    for (std::size_t i = 0; i < n; ++i) {
        std::string path = dir + "/" + names[i] + ".psf.gz";
        std::string why;
        auto f = load_psf(path, names[i], why);
        if (!f) {
            std::fprintf(stderr, "mkfont: note: skipping %s: %s\n", path.c_str(), why.c_str());
            continue;
        }
        if (f->height != height) {
            std::fprintf(stderr, "mkfont: note: skipping %s: %d pixels high, not %d\n",
                         path.c_str(), f->height, height);
            continue;
        }
        out.push_back(std::move(*f));
    }
    return out;
}

// True when the font shows another code page 437 character with the same bitmap as `g`, the
// font's glyph for `code`.
bool ambiguous(const Font& f, int code, const std::vector<std::uint8_t>& g) {
    for (int other = 1; other < 255; ++other) {
        if (other == code || blank_code(other)) continue;
        auto it = f.index.find(cp437::to_unicode[other]);
        if (it != f.index.end() && f.glyphs[it->second] == g) return true;
    }
    return false;
}

// The VGA8 fonts of console-setup carry wrong bitmaps under the Greek letters of code page 437 (the
// table entry of Γ shows ├, that of Φ ╓, that of π ≡, and so on, in every VGA8 font), so the 8 x 8
// fonts are not asked for characters of the Greek block; those glyphs are derived from 8 x 16.
bool untrusted_8x8(char32_t ch) {
    return ch >= 0x0370 && ch <= 0x03FF;
}

std::array<Choice, 256> choose(const std::vector<Font>& fonts, int height) {
    std::array<Choice, 256> out;
    for (int code = 0; code < 256; ++code) {
        if (blank_code(code)) {
            out[code] = {std::vector<std::uint8_t>(height, 0), "blank"};
            continue;
        }
        char32_t ch = cp437::to_unicode[code];
        if (height == 8 && untrusted_8x8(ch)) continue;
        for (const Font& f : fonts) {
            auto it = f.index.find(ch);
            if (it == f.index.end()) continue;
            const auto& g = f.glyphs[it->second];
            if (is_blank(g)) continue;
            if (ambiguous(f, code, g)) continue;
            out[code] = {g, "from " + f.name};
            break;
        }
    }
    return out;
}

void write_table(std::FILE* o, const char* name, const std::array<Choice, 256>& t, int height) {
    std::fprintf(o, "const std::uint8_t %s[256][%d] = {\n", name, height);
    for (int code = 0; code < 256; ++code) {
        std::fprintf(o, "    {");
        for (int r = 0; r < height; ++r)
            std::fprintf(o, "0x%02x%s", t[code].rows[r], r + 1 < height ? "," : "");
        std::string u = cp437::to_unicode[code] >= 0x20 && code != 255
                            ? cp437::utf8(cp437::to_unicode[code])
                            : std::string();
        std::fprintf(o, "}, // %3d U+%04X %s, %s\n", code,
                     static_cast<unsigned>(cp437::to_unicode[code]), u.c_str(),
                     t[code].source.c_str());
    }
    std::fprintf(o, "};\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkfont <fontdir> <out.cpp>\n");
        return 2;
    }
    const std::string dir = argv[1];
    auto f16 = load_all(dir, fonts_8x16, std::size(fonts_8x16), 16);
    auto f8 = load_all(dir, fonts_8x8, std::size(fonts_8x8), 8);

    auto t16 = choose(f16, 16);
    auto t8 = choose(f8, 8);

    std::string missing;
    for (int code = 0; code < 256; ++code) {
        if (!t16[code].rows.empty()) continue;
        char buf[64];
        std::snprintf(buf, sizeof buf, " %d (U+%04X %s)", code,
                      static_cast<unsigned>(cp437::to_unicode[code]),
                      cp437::utf8(cp437::to_unicode[code]).c_str());
        missing += buf;
    }
    if (!missing.empty()) {
        std::fprintf(
            stderr,
            "mkfont: error: no 8x16 glyph in the fonts of %s for code page 437 code(s):%s\n"
            "mkfont: install the packages console-setup-linux and psf-unifont\n",
            dir.c_str(), missing.c_str());
        return 1;
    }
    // 8 x 8: what no 8 x 8 font holds is derived from the 8 x 16 glyph (rows OR-ed in pairs).
    for (int code = 0; code < 256; ++code) {
        if (!t8[code].rows.empty()) continue;
        std::vector<std::uint8_t> rows(8);
        for (int r = 0; r < 8; ++r)
            rows[r] = static_cast<std::uint8_t>(t16[code].rows[2 * r] | t16[code].rows[2 * r + 1]);
        t8[code] = {rows, "8x16 glyph halved, " + t16[code].source};
    }

    // Two codes with the same glyph could not be told apart when the screen is read back.
    for (int pass = 0; pass < 2; ++pass) {
        const auto& t = pass ? t8 : t16;
        for (int a = 1; a < 255; ++a)
            for (int b = a + 1; b < 255; ++b)
                if (!blank_code(a) && !blank_code(b) && t[a].rows == t[b].rows)
                    std::fprintf(stderr, "mkfont: note: %s codes %d and %d have the same glyph\n",
                                 pass ? "8x8" : "8x16", a, b);
    }

    std::string tmp = std::string(argv[2]) + ".tmp";
    std::FILE* o = std::fopen(tmp.c_str(), "w");
    if (!o) {
        std::fprintf(stderr, "mkfont: error: cannot write %s\n", tmp.c_str());
        return 1;
    }
    std::fprintf(o,
                 "// Generated by tools/mkfont from the console fonts in %s. Do not edit.\n"
                 "// Each line names the font the glyph comes from.\n"
                 "#include \"platform/font.h\"\n\nnamespace font {\n\n",
                 dir.c_str());
    write_table(o, "glyphs_8x16", t16, 16);
    std::fprintf(o, "\n");
    write_table(o, "glyphs_8x8", t8, 8);
    std::fprintf(o, "\n} // namespace font\n");
    bool ok = std::fclose(o) == 0;
    if (!ok || std::rename(tmp.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "mkfont: error: cannot write %s\n", argv[2]);
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
