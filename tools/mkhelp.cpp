// mkhelp: builds the help and text file GLYPHER4.HLP from the UTF-8 sources in help/.
//
//   mkhelp <out.HLP> <source.txt>...
//   mkhelp --preview <source.txt>...     shows every help page as the help box breaks it
//
// The source format is described at the top of help/english.txt. In short: a header line
// "[english]" or "[german]" chooses the language of the entries that follow; "[page N]" (N =
// 1..10) starts a help page and "[text N]" (N >= 11) a text record; "#" at the start of a line is
// a comment. A text is one line; "|" at both ends of it keeps leading and trailing blanks visible.
// The lines of a page are joined with one blank, and each empty line inside a page is one forced
// line break (carriage return, code 13).
//
// The output is a sequence of 384-byte records in code page 437 (cp437::from_utf8), padded with
// blanks: record 1 is the header with the checksum of HLPCHECK in bytes 367..374, record 2 a note,
// page N is record 2N + 1 (English) and 2N + 2 (German), text N is record N + 11 with the English
// text in bytes 1..192 and the German text in bytes 193..384.
//
// The run fails, naming the source line, and no file is left behind, when
//   - a character is not valid UTF-8, or code page 437 cannot hold it, or it would become one of
//     the control codes 7, 8, 9, 10, 13 (which the screen output would act on);
//   - a page is longer than 384 bytes or a text longer than 192 bytes, or a text is longer than
//     the field its caller takes (the program's limits, table `limits` below), or a page needs
//     more lines than its help box has;
//   - a record that the program uses is missing or blank in either language;
//   - a text breaks a rule on what stands at a fixed position (function check_rules);
//   - a number is given twice, or page 10 (German) and text 11 are both given (same record).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "ui/helplines.h"

namespace {

constexpr int record_length = 384;
constexpr int text_length = 192;
constexpr int english = 1, german = 2;
const char* const language_name[] = {"", "English", "German"};

// ------------------------------------------------------------------ what the program uses
// Help pages that the program shows.
constexpr int used_pages[] = {1, 2, 3, 4, 5, 6};
// Text records that the program fetches, as ranges.
constexpr int used_texts[][2] = {{11, 39}, {41, 99}, {101, 124}, {130, 132}, {136, 136}, {140, 157}};

// The longest text (trimmed length, in code page 437 bytes) each caller can show: the number of
// characters it takes, or the room it has on the screen.
struct Limit {
    int first, last, length;
    const char* why;
};
constexpr Limit limits[] = {
    {136, 136, 78, "the message line shows 78 characters"},
    {11, 11, 95, "the folder descriptor takes the first 95 characters (picture folder notes)"},
    {12, 12, 94, "the folder descriptor takes the first 94 characters (folder descriptor notes)"},
    {13, 13, 60, "the icon rename takes the first 60 characters (status-line hint)"},
    {14, 14, 52, "the icon rename takes 52 characters (label of the icon ID input)"},
    {15, 19, 41, "the option dialogs take the first 41 characters (option dialog choices)"},
    {20, 20, 78, "the message line shows 78 characters"},
    {21, 36, 36, "the colour dialog takes the first 36 characters (colour names)"},
    {37, 37, 70, "the colour list title must fit the option dialog box"},
    {38, 38, 21, "the colour dialog takes the first 21 characters (colour sample)"},
    {39, 39, 76, "the Yes/No box fits the 78-column work area"},
    {41, 45, 32, "the option dialogs take the first 32 characters (sort choices)"},
    {46, 46, 76, "the box of the folder walk must fit the screen"},
    {47, 48, 78, "the message line shows 78 characters"},
    {49, 50, 74, "the scan window title is centred in a 77-column frame"},
    {51, 51, 24, "the file list takes 24 characters (progress title)"},
    {52, 52, 38, "the file list appends it to a closing message of up to 39 characters in 78"},
    {53, 53, 76, "the Yes/No box fits the 78-column work area"},
    {54, 56, 32, "the file list takes 32 characters (select choices)"},
    {57, 57, 76, "the frame on the middle row must fit the screen"},
    {58, 58, 24, "the file list takes 24 characters (progress title)"},
    {59, 60, 32, "the option dialogs take the first 32 characters (type choices)"},
    {61, 61, 76, "the Yes/No box fits the 78-column work area"},
    {62, 62, 75, "the icon change takes 75 characters"},
    {63, 67, 45, "the token database reader takes 45 characters (status line, progress titles)"},
    {68, 72, 76, "boxes and questions fit the 78-column work area"},
    {73, 74, 48, "the GeoWorks path and picture dialogs take the first 48 characters (titles)"},
    {82, 99, 20, "the file information window takes the first 20 characters (kind descriptions)"},
    {101, 101, 42, "the main program takes the first 42 characters (clock style title)"},
    {102, 104, 36, "the main program takes the first 36 characters (clock style choices)"},
    {105, 105, 132, "the closing screen takes the first 132 characters"},
    {106, 107, 78, "the message line shows 78 characters"},
    {108, 108, 76, "the search box must fit the work area"},
    {109, 109, 78, "the icon list takes 78 characters"},
    {110, 111, 45, "the closing screen's inner window has 45 columns"},
    {112, 113, 18, "the closing screen writes \"NO\" / \"keine Chance\" right after column 18"},
    {114, 114, 100, "the icon change takes the first 100 characters (change note)"},
    {116, 117, 78, "the token database reader centres it on one screen row"},
    {118, 119, 30, "the icon list text file puts both around a directory of up to 76 characters"},
    {120, 121, 34,
     "the icon list text file builds text 120, a 6-column number, a blank and text 121"},
    {122, 122, 58, "the icon list text file writes it in columns 1-58 of ICONLIST.TXT"},
    {130, 132, 76, "the token database messages show 76 characters a line"},
    {140, 141, 76, "the token database messages show 76 characters a line"},
    {142, 142, 16, "the status line adds it after the icon count"},
    {143, 146, 62, "the rename puts a quoted icon ID of up to 14 characters before it"},
    {147, 151, 76, "the token database messages show 76 characters a line"},
    {152, 153, 70, "the rename adds the error code in 6 columns"},
    {154, 154, 76, "the token database messages show 76 characters a line"},
    {155, 155, 62, "the manual icon input puts a quoted icon ID of up to 14 characters before it"},
    {156, 156, 76, "the manual icon input shows 76 characters a line"},
    {157, 157, 76, "the token database messages show 76 characters a line"},
};

// ------------------------------------------------------------------ reading the sources
struct Entry {
    std::string text; // code page 437
    std::string file;
    int line = 0;
    bool present = false;
};

// entries[language][number]; pages are numbers 1..10 of `pages`, texts of `texts`.
std::map<int, Entry> pages[3], texts[3];
int errors = 0;

void error(const std::string& file, int line, const std::string& message) {
    std::fprintf(stderr, "%s:%d: error: %s\n", file.c_str(), line, message.c_str());
    ++errors;
}
void error(const Entry& e, const std::string& message) {
    error(e.file, e.line, message);
}
void error(const std::string& message) {
    std::fprintf(stderr, "mkhelp: error: %s\n", message.c_str());
    ++errors;
}

std::string label(bool page, int number, int language) {
    return std::string(page ? "page " : "text ") + std::to_string(number) + " (" +
           language_name[language] + ")";
}

// Checks that every character of the UTF-8 line can be held by code page 437 and is not a
// control code the screen acts on; returns the line in code page 437.
std::string convert(const std::string& utf8, const std::string& file, int line) {
    std::size_t p = 0;
    int column = 0;
    while (p < utf8.size()) {
        ++column;
        unsigned char b = static_cast<unsigned char>(utf8[p]);
        int len = b < 0x80             ? 1
                  : (b & 0xE0) == 0xC0 ? 2
                  : (b & 0xF0) == 0xE0 ? 3
                  : (b & 0xF8) == 0xF0 ? 4
                                       : 0;
        char32_t ch = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = len > 0 && p + len <= utf8.size();
        for (int i = 1; ok && i < len; ++i) {
            unsigned char c = static_cast<unsigned char>(utf8[p + i]);
            if ((c & 0xC0) != 0x80) ok = false;
            ch = (ch << 6) | (c & 0x3F);
        }
        if (!ok) {
            error(file, line, "column " + std::to_string(column) + ": not valid UTF-8");
            return {};
        }
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(ch));
        int code = cp437::from_unicode(ch);
        if (ch == '\t') {
            error(file, line, "column " + std::to_string(column) + ": a tab; use blanks");
        } else if (code < 0 || ch == 0) {
            error(file, line,
                  "column " + std::to_string(column) + ": the character " + utf8.substr(p, len) +
                      " (" + name + ") does not exist in code page 437");
        } else if (code == 7 || code == 8 || code == 9 || code == 10 || code == 13) {
            error(file, line,
                  "column " + std::to_string(column) + ": the character " + utf8.substr(p, len) +
                      " (" + name + ") would be the control code " + std::to_string(code));
        }
        p += len;
    }
    return cp437::from_utf8(utf8);
}

std::string rtrim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
}
std::string ltrim(std::string s) {
    std::size_t n = 0;
    while (n < s.size() && s[n] == ' ') ++n;
    return s.substr(n);
}

// Parses a header "[word]" or "[word N]"; returns false when the line is not one.
bool header(const std::string& line, std::string& word, int& number) {
    if (line.size() < 3 || line.front() != '[' || line.back() != ']') return false;
    std::istringstream in(line.substr(1, line.size() - 2));
    number = -1;
    in >> word;
    if (!(in >> number)) number = -1;
    std::string rest;
    if (in >> rest) return false;
    return true;
}

struct Pending {
    bool active = false, page = false;
    int number = 0, language = 0, line = 0;
    std::vector<std::pair<int, std::string>> body; // (line, raw UTF-8 text)
};

void finish(Pending& e, const std::string& file) {
    if (!e.active) return;
    e.active = false;
    // Leading and trailing empty lines do not count.
    auto& b = e.body;
    while (!b.empty() && b.front().second.empty()) b.erase(b.begin());
    while (!b.empty() && b.back().second.empty()) b.pop_back();
    Entry out;
    out.file = file;
    out.line = e.line;
    out.present = true;
    if (e.page) {
        std::string joined;
        bool after_break = true;
        for (auto& [line, raw] : b) {
            if (raw.empty()) {
                joined += '\r';
                after_break = true;
                continue;
            }
            std::string t = convert(ltrim(raw), file, line);
            if (!after_break) joined += ' ';
            joined += t;
            after_break = false;
        }
        out.text = joined;
    } else {
        if (b.size() > 1) {
            error(file, b[1].first,
                  label(false, e.number, e.language) + ": a text is one line (found " +
                      std::to_string(b.size()) + ")");
        }
        if (!b.empty()) {
            std::string raw = b.front().second;
            if (raw.size() >= 2 && raw.front() == '|' && raw.back() == '|')
                raw = raw.substr(1, raw.size() - 2);
            else if (raw.front() == '|')
                error(file, b.front().first, "a text that starts with | must also end with |");
            out.text = rtrim(convert(raw, file, b.front().first));
        }
    }
    auto& table = e.page ? pages[e.language] : texts[e.language];
    if (table.count(e.number) && table[e.number].present) {
        const Entry& first = table[e.number];
        error(file, e.line,
              label(e.page, e.number, e.language) + " is given twice (first at " + first.file +
                  ":" + std::to_string(first.line) + ")");
        return;
    }
    table[e.number] = out;
}

bool read_source(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "mkhelp: cannot read %s\n", file.c_str());
        ++errors;
        return false;
    }
    int language = 0;
    Pending e;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        line = rtrim(line);
        if (n == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line = line.substr(3);
        if (!line.empty() && line[0] == '#') continue;
        std::string word;
        int number;
        if (header(line, word, number)) {
            finish(e, file);
            if (word == "english" || word == "german") {
                if (number != -1) error(file, n, "a language header has no number");
                language = word == "english" ? english : german;
            } else if (word == "page" || word == "text") {
                bool page = word == "page";
                if (language == 0)
                    error(file, n, "[english] or [german] must come before the first entry");
                else if (page && (number < 1 || number > 10))
                    error(file, n, "help pages are numbered 1..10");
                else if (!page && (number < 11 || number > 9999))
                    error(file, n, "texts are numbered from 11 on");
                else
                    e = {true, page, number, language, n, {}};
            } else {
                error(file, n, "unknown header [" + word + "]");
            }
            continue;
        }
        if (e.active)
            e.body.emplace_back(n, line);
        else if (!ltrim(line).empty())
            error(file, n, "text outside an entry (missing [page N] or [text N]?)");
    }
    finish(e, file);
    return true;
}

// ------------------------------------------------------------------ fixed-position rules
std::string trimmed(const std::string& s) {
    return rtrim(s);
}

// Character p (1-based) of a text, blank beyond its end.
char at(const std::string& s, int p) {
    return p >= 1 && p <= int(s.size()) ? s[p - 1] : ' ';
}

bool blank_range(const std::string& s, int from, int to) {
    for (int p = from; p <= to; ++p)
        if (at(s, p) != ' ') return false;
    return true;
}

// The texts of the file information window are written from column c0 + 1, so
// character p falls at offset p from the window's left column c0. Values stand at offsets 11..
// (left) and 46.. (right); the label texts must leave those places blank.
struct LabelRow {
    int number;
    const char* row;
    int blank[2][2]; // ranges of offsets that must be blank (values and the gap before them)
};
constexpr LabelRow label_rows[] = {
    {76, "T+4: folder path at 11..70", {{10, 71}, {0, 0}}},
    {115, "T+5: long name at 11..42, DOS name at 59..70", {{10, 43}, {58, 71}}},
    {77, "T+6: token at 11..20, attributes at 46..57", {{10, 21}, {45, 71}}},
    {78, "T+7: mark at 11..13, kind at 46..65", {{10, 14}, {45, 71}}},
    {79, "T+8: creation date at 11..27, creator at 46..70", {{10, 28}, {45, 71}}},
    {80, "T+9: DOS date at 11..27, size at 46..56", {{10, 28}, {45, 71}}},
    {81, "T+10: user notes at 11..70", {{10, 71}, {0, 0}}},
};

// The button line (text 75): a click belongs to a button when its offset from c0 lies in the
// button's range; every range must hold the button's word and nothing may stand
// outside the ranges.
constexpr int button_ranges[3][4][2] = {
    {},
    {{0, 15}, {53, 56}, {59, 64}, {67, 70}},
    {{2, 16}, {45, 50}, {53, 61}, {64, 70}},
};
const char* const button_names[] = {"help", "previous entry", "toggle mark", "next entry"};

void check_rules(int language) {
    auto& t = texts[language];
    auto rule = [&](int number, bool ok, const std::string& what) {
        if (!ok) error(t[number], label(false, number, language) + ": " + what);
    };
    auto get = [&](int number) -> const std::string& { return t[number].text; };

    // The closing screen: the version goes into characters 9..13 of text 110.
    if (t.count(110)) {
        const std::string& s = get(110);
        rule(110, s.size() >= 13 && s.substr(8, 5) == "#.## ",
             "characters 9..13 are the place of the version and must read \"#.## \"");
        bool stray = false;
        for (std::size_t i = 0; i < s.size(); ++i)
            if (s[i] == '#' && (i < 8 || i > 12)) stray = true;
        rule(110, !stray, "\"#\" may only stand in the version place 9..13");
    }
    // The closing screen: text 105 is written across whole rows (80 columns).
    if (t.count(105)) rule(105, get(105).size() >= 80, "must fill the 80 columns of a text row");
    // the folder descriptor and the icon change: the folder descriptor notes start with the words the icon change recognises.
    if (t.count(12))
        rule(12, get(12).rfind("@DIRNAME Folder created by", 0) == 0,
             "must begin with \"@DIRNAME Folder created by\"");
    // Texts written into GEOS file headers: the GEOS character set differs from code page 437
    // above 127, so these hold plain ASCII only.
    for (int n : {11, 12, 114})
        if (t.count(n))
            for (unsigned char c : get(n))
                if (c > 126) {
                    rule(n, false,
                         "goes into GEOS file headers and may hold ASCII characters only");
                    break;
                }
    // The icon change: the change note template with its fields at fixed 0-based positions.
    if (t.count(114)) {
        const std::string& s = get(114);
        const int fields[][2] = {{23, 5}, {29, 5}, {38, 5}, {44, 5}, {72, 2}};
        std::string expect(100, ' ');
        for (int i = 0; i < 100 && i < int(s.size()); ++i) expect[i] = s[i];
        bool ok = true;
        std::string marks(100, '.');
        for (auto& f : fields)
            for (int i = f[0]; i < f[0] + f[1]; ++i) {
                marks[i] = '#';
                if (expect[i] != '#') ok = false;
            }
        for (int i = 0; i < 100; ++i)
            if (marks[i] != '#' && expect[i] == '#') ok = false;
        rule(114, ok,
             "the fields of the icon change must be marked with \"#\" at exactly the 0-based "
             "positions " + marks);
        rule(114, s.size() >= 22 && s.substr(0, 22).find_first_not_of(' ') != std::string::npos,
             "its first 22 characters identify the notes written by the icon change and must not be "
             "blank");
        rule(114, s.rfind("@DIRNAME Folder created by", 0) != 0,
             "must not begin like the folder descriptor notes");
    }
    // The icon list text file: the heading and rule lines of ICONLIST.TXT, read back column by column.
    for (int n : {123, 124}) {
        if (!t.count(n)) continue;
        const std::string& s = get(n);
        const char* column = n == 123 ? "Icon ID   " : "---- -----";
        bool ok = true;
        for (int k = 0; k < 7; ++k) {
            int from = 1 + 11 * k;
            for (int i = 0; i < 10; ++i)
                if (at(s, from + i) != column[i]) ok = false;
            if (at(s, from + 10) != ' ') ok = false;
        }
        if (!blank_range(s, 78, text_length)) ok = false;
        rule(n, ok,
             std::string("must be seven 11-column columns that each read \"") + column +
                 "\" followed by a blank, and nothing after column 77");
    }
    // The file information window: the button line and the labels of the file information window.
    if (t.count(75)) {
        const std::string& s = get(75);
        bool inside[text_length + 2] = {};
        for (int b = 0; b < 4; ++b) {
            int from = button_ranges[language][b][0], to = button_ranges[language][b][1];
            for (int p = from; p <= to; ++p) inside[p] = true;
            rule(75, !blank_range(s, from, to),
                 std::string("the ") + button_names[b] + " button must stand in offsets " +
                     std::to_string(from) + ".." + std::to_string(to) + "");
        }
        for (int p = 1; p <= int(s.size()); ++p)
            if (s[p - 1] != ' ' && !inside[p]) {
                rule(75, false,
                     "character " + std::to_string(p) +
                         " lies outside every button's click range");
                break;
            }
    }
    for (const LabelRow& r : label_rows) {
        if (!t.count(r.number)) continue;
        const std::string& s = get(r.number);
        for (auto& b : r.blank)
            if (b[0] > 0)
                rule(r.number, blank_range(s, b[0], b[1]),
                     "offsets " + std::to_string(b[0]) + ".." + std::to_string(b[1]) +
                         " must be blank for the values of row " + r.row + "");
        rule(r.number, blank_range(s, 72, text_length), "the window is 72 columns wide");
        rule(r.number, !blank_range(s, 1, 9), "needs a label in offsets 1..9");
    }
}

// The help box of GY_HELP0 with the program name "Glypher v4.10" on the bar: left column 17,
// right column 69, text width W = 49; its rows end at pulldown_bottom_limit - 2, which leaves
// 21 lines in 640 x 480 and 16 in 640 x 200.
constexpr int help_width = 49, help_max_lines = 16;

void check_page(int number, int language, const Entry& e) {
    if (int(e.text.size()) > record_length)
        error(e, label(true, number, language) + " has " + std::to_string(e.text.size()) +
                     " bytes; a page holds " + std::to_string(record_length));
    if (!e.text.empty() && e.text.back() == '\r')
        error(e, label(true, number, language) + " ends with a line break");
    HelpLine lines[64];
    std::string text = e.text.substr(0, record_length);
    int n = HLPLINES(text.data(), static_cast<std::int16_t>(trimmed(text).size()), help_width,
                     lines, 64);
    if (n > help_max_lines)
        error(e, label(true, number, language) + " needs " + std::to_string(n) +
                     " lines of 49 characters in the help box; it has room for " +
                     std::to_string(help_max_lines));
}

void check_text(int number, int language, const Entry& e) {
    int n = int(e.text.size());
    if (n > text_length) {
        error(e, label(false, number, language) + " has " + std::to_string(n) +
                     " bytes; a text holds " + std::to_string(text_length));
        return;
    }
    for (const Limit& l : limits)
        if (number >= l.first && number <= l.last && n > l.length)
            error(e, label(false, number, language) + " has " + std::to_string(n) +
                         " characters, at most " + std::to_string(l.length) + ": " + l.why);
}

bool used_text(int n) {
    for (auto& r : used_texts)
        if (n >= r[0] && n <= r[1]) return true;
    return false;
}

// ------------------------------------------------------------------ the file
std::string checksum(const std::vector<std::string>& records) {
    // HLPCHECK: records 3 .. last, each up to its last non-blank byte, the last one twice.
    std::uint32_t sum = 0;
    auto add = [&](const std::string& r) {
        std::size_t n = r.size();
        while (n > 0 && r[n - 1] == ' ') --n;
        for (std::size_t i = 0; i < n; ++i) sum += static_cast<unsigned char>(r[i]);
    };
    for (std::size_t k = 3; k <= records.size(); ++k) add(records[k - 1]);
    add(records.back());
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(sum));
    return hex;
}

std::string pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// Prints the pages as GY_HELP0 lays them out: centred lines of the 49-column text area.
void preview() {
    for (int lang : {english, german})
        for (auto& [n, e] : pages[lang]) {
            std::string text = e.text.substr(0, record_length);
            HelpLine lines[64];
            int count = HLPLINES(text.data(), static_cast<std::int16_t>(trimmed(text).size()),
                                 help_width, lines, 64);
            std::printf("%s, %zu bytes, %d lines\n", label(true, n, lang).c_str(), text.size(),
                        count);
            std::printf("+%s+\n", std::string(help_width + 2, '-').c_str());
            for (int i = 0; i < count && i < 64; ++i) {
                std::string line;
                if (lines[i].end >= lines[i].start)
                    line = text.substr(lines[i].start - 1, lines[i].end - lines[i].start + 1);
                for (char& c : line)
                    if (c == '\r') c = ' ';
                line = trimmed(line);
                int indent = (help_width - int(line.size())) / 2 + (lines[i].last ? 1 : 0);
                std::string row = std::string(indent, ' ') + line;
                row.resize(help_width + 2, ' ');
                std::printf("|%s|\n", cp437::to_utf8(row).c_str());
            }
            std::printf("+%s+\n\n", std::string(help_width + 2, '-').c_str());
        }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mkhelp <out.HLP> <source.txt>...\n"
                             "       mkhelp --preview <source.txt>...\n");
        return 2;
    }
    std::string out = argv[1];
    if (out == "--preview") {
        for (int i = 2; i < argc; ++i) read_source(argv[i]);
        if (errors == 0) preview();
        return errors > 0 ? 1 : 0;
    }
    std::remove(out.c_str());
    for (int i = 2; i < argc; ++i) read_source(argv[i]);

    for (int lang : {english, german}) {
        for (auto& [n, e] : pages[lang]) check_page(n, lang, e);
        for (auto& [n, e] : texts[lang]) check_text(n, lang, e);
        for (int n : used_pages)
            if (!pages[lang].count(n) || trimmed(pages[lang][n].text).empty())
                error(label(true, n, lang) + " is used by the program but missing or blank");
        for (auto& r : used_texts)
            for (int n = r[0]; n <= r[1]; ++n)
                if (!texts[lang].count(n) || trimmed(texts[lang][n].text).empty())
                    error(label(false, n, lang) + " is used by the program but missing or blank");
        for (auto& [n, e] : texts[lang])
            if (!used_text(n) && !trimmed(e.text).empty())
                std::fprintf(stderr, "%s:%d: note: text %d is not used by the program\n",
                             e.file.c_str(), e.line, n);
        check_rules(lang);
    }
    // Page 10 in German and text 11 share record 22.
    if (pages[german].count(10) && (texts[english].count(11) || texts[german].count(11)))
        error(pages[german][10], "page 10 (German) and text 11 would share record 22");
    // Text 120 + a 6-column number + a blank + text 121 must fit the message box.
    for (int lang : {english, german})
        if (texts[lang].count(120) && texts[lang].count(121)) {
            std::size_t n =
                trimmed(texts[lang][120].text).size() + 7 + trimmed(texts[lang][121].text).size();
            if (n > 76)
                error(texts[lang][121], std::string("texts 120 and 121 (") + language_name[lang] +
                                            ") with the error code need " + std::to_string(n) +
                                            " columns; the message box has 76");
        }
    if (errors > 0) {
        std::fprintf(stderr, "mkhelp: %d error(s); %s not written\n", errors, out.c_str());
        return 1;
    }

    int last_text = 11;
    for (int lang : {english, german})
        for (auto& [n, e] : texts[lang]) last_text = std::max(last_text, n);
    std::vector<std::string> records(last_text + 11, std::string(record_length, ' '));
    records[0] = pad("GLYPHER4.HLP - help pages and texts of Glypher 4.10, English and German. "
                     "Generated by mkhelp from help/*.txt; do not edit.",
                     record_length);
    records[1] = pad("Page N: record 2N+1 (English), 2N+2 (German). Text N (N >= 11): record N+11, "
                     "bytes 1-192 English, 193-384 German. Code page 437. Checksum: record 1, "
                     "bytes 367-374.",
                     record_length);
    for (int lang : {english, german}) {
        for (auto& [n, e] : pages[lang]) records[2 * n + lang - 1] = pad(e.text, record_length);
        for (auto& [n, e] : texts[lang])
            records[n + 10].replace((lang - 1) * text_length, text_length,
                                    pad(e.text, text_length));
    }
    records[0].replace(366, 8, checksum(records));

    std::string tmp = out + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        for (auto& r : records) f.write(r.data(), record_length);
        if (!f) {
            std::fprintf(stderr, "mkhelp: cannot write %s\n", tmp.c_str());
            std::remove(tmp.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "mkhelp: cannot create %s\n", out.c_str());
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
