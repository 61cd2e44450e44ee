// SORTFILE: the keys of all entries are loaded once, an index array is sorted in memory (a
// merge sort, stable, that polls the input between steps so that Esc stays heard), and the swap
// file is rewritten in two linear passes.
// In steps: plan_of (what to sort), allocate (the work arrays), the notice, load_keys, sort_index
// and rewrite. Each step gives a status, the first that is not 0 ends the sort, and the progress
// box and the notice (SortScreen) go at the one way out.
#include "lists/sortfile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "common/records.h"
#include "lists/lists.h"
#include "platform/platform.h"
#include "ui/helpfile.h"
#include "ui/toolkit.h"

namespace {

// Which comparison the sort makes.
enum class Key { none, geos_name, dos_name, dos_date, icon, icon_name, icon_id };

Key file_key() {
    if (opt.sort_by_geos_name) return Key::geos_name;
    if (opt.sort_by_dos_name) return Key::dos_name;
    if (opt.sort_by_dos_date) return Key::dos_date;
    if (opt.sort_by_icon) return Key::icon;
    return Key::none;
}

// A file-list entry kept for the rewrite without its folder text: the entries of a folder
// come one after another, so each run of entries of one folder keeps the text once (a list of
// 30,000 entries takes 2 MB instead of 6).
struct KeptFile {
    uint32_t folder; // in Work::folders
    Text<12> dos_name;
    uint16_t dos_date, dos_time;
    uint8 attributes;
    bool selected;
    int32 size;
    Text<32> long_name;
    IconId token;
};

// The work arrays of one call, freed on every way out.
struct Work {
    int32* index = nullptr;         // P: entry numbers 0 .. N - 1 in their sorted order
    int32* spare = nullptr;         // the merge sort's second index array
    char* texts = nullptr;          // K: N keys of 32 characters
    int16* numbers = nullptr;       // M: N key numbers
    KeptFile* files = nullptr;      // the records themselves, for the rewrite
    std::vector<Text<128>> folders; // their folders, one per run
    IconId* icons = nullptr;
    ~Work() {
        delete[] index;
        delete[] spare;
        delete[] texts;
        delete[] numbers;
        delete[] files;
        delete[] icons;
    }
};

constexpr std::size_t key_width = 32;

void no_memory(int16 code, int32 n) {
    Text<5> count;
    FMT_I5(n, count);
    std::string first = "SORTFILE Error";
    first += "    1";
    first += " @";
    first += std::to_string(code);
    first += " allocating ";
    first += "memory for";
    first += std::string(count.view());
    first += " items!";
    Text<78> lines[2];
    lines[0].assign(first);
    lines[1].assign("Program aborting!");
    const int16 column = static_cast<int16>((scr.text_columns - lines[0].trimmed()) / 2);
    MSGBOX0(13, column, 2, lines, 1);
}

// Esc or a right-button release since the last poll.
bool cancel_requested() {
    // A sort neither draws nor reads files between its polls: it is busy, not idle.
    plat::note_activity();
    int16 code = -1, kind = -1;
    GET_EVENT(code, kind);
    return (kind == 1 && code == menu.keys.esc) || scr.right_releases > 0;
}

// The notice of an icon sort, built of parts joined by one blank.
std::string icon_notice(int32 n) {
    Text<5> count;
    FMT_I5(n, count);
    const std::string number(count.trim());
    const bool german = in_german();
    if (opt.sort_icons_by_name) {
        if (german)
            return number + " Icons werden nach Name" +
                   (opt.sort_icons_by_id ? " & ID Nummer" : "") + " sortiert";
        return "Sorting " + number + " Icons by Name" +
               (opt.sort_icons_by_id ? " & ID Number" : "");
    }
    if (german) return number + " Icons werden nach ID Nummer sortiert";
    return "Sorting " + number + " Icons by ID Number";
}

// What one call sorts: the comparison and the number of entries.
struct Plan {
    Key key = Key::none;
    int32 n = 0;
};

// The plan of a call: Key::none when there is nothing to do (with status bad_kind for a list
// the sort does not know).
Plan plan_of(ListKind kind, int16& status) {
    Plan p;
    if (kind == file_list) {
        p.key = file_key();
        p.n = nums.file_count;
        if (p.n < 1) p.key = Key::none;
    } else if (kind == icon_list) {
        p.key = opt.sort_icons_by_name ? Key::icon_name
                : opt.sort_icons_by_id ? Key::icon_id
                                       : Key::none;
        p.n = std::max<int32>(nums.icon_count, 0);
    } else {
        status = swap::bad_kind;
    }
    return p;
}

// What the sort shows while it works: the progress box titled `title`, and for the icon list a
// notice above it; close() takes both away.
class SortScreen {
  public:
    explicit SortScreen(const Text<78>& title) : title_(title) { progress(progress_draw, 0); }
    void close() {
        progress(progress_erase, 0);
        if (notice_last_ >= notice_first_)
            FILL_BOX(notice_row_, notice_row_, notice_first_, notice_last_, notice_offset_, 3,
                     scr.text_background_color);
    }
    void progress(int32 done, int32 total) {
        PROGRESS(progress_row_, title_.trim(), scr.text_highlight_color, scr.top_left_line_color,
                 21, done, total, fraction_);
    }
    void notice(const std::string& text) {
        const int16 length = static_cast<int16>(std::max<std::size_t>(text.size(), 1));
        notice_first_ = static_cast<int16>((scr.text_columns - length) / 2 + 1);
        notice_last_ = static_cast<int16>(notice_first_ + length - 1);
        DRW_FRAM(notice_row_, notice_row_, notice_first_, notice_last_, notice_offset_, 3);
        PUTTEXT(notice_row_, notice_first_, scr.message_color, text);
    }

  private:
    const Text<78> title_;
    double fraction_ = 0;
    const int16 progress_row_ = static_cast<int16>(scr.text_rows / 2 + 4);
    const int16 notice_row_ = static_cast<int16>(scr.text_rows / 2);
    const int16 notice_offset_ = static_cast<int16>(3 * scr.column_width / 4);
    int16 notice_first_ = 0, notice_last_ = -1;
};

// The work arrays for n entries: 0, or sortfile::no_memory after the message box that names
// the array that could not be had.
int16 allocate(Work& w, ListKind kind, int32 n) {
    const std::size_t count = static_cast<std::size_t>(n);
    int16 failed = 0;
    if (!(w.index = new (std::nothrow) int32[count + 1]) ||
        !(w.spare = new (std::nothrow) int32[count + 1]))
        failed = sortfile::code_index;
    else if (!(w.texts = new (std::nothrow) char[count * key_width + 1]))
        failed = sortfile::code_texts;
    else if (!(w.numbers = new (std::nothrow) int16[count + 1]))
        failed = sortfile::code_numbers;
    else if (kind == file_list ? !(w.files = new (std::nothrow) KeptFile[count + 1])
                               : !(w.icons = new (std::nothrow) IconId[count + 1]))
        failed = sortfile::code_records;
    if (failed == 0) return 0;
    no_memory(failed, n);
    return sortfile::no_memory;
}

// The key of entry i of the file list, and the entry itself kept for the rewrite: 0, or
// sortfile::no_memory when its folder finds no room.
int16 keep_file(Work& w, std::size_t i, const FileEntry& e, Key key, int32 n) {
    if (w.folders.empty() || std::memcmp(w.folders.back().c, e.folder.c, sizeof e.folder.c) != 0) {
        try {
            w.folders.push_back(e.folder);
        } catch (const std::bad_alloc&) {
            no_memory(sortfile::code_records, n);
            return sortfile::no_memory;
        }
    }
    w.files[i] = KeptFile{static_cast<uint32_t>(w.folders.size() - 1),
                          e.dos_name,
                          e.dos_date,
                          e.dos_time,
                          e.attributes,
                          e.selected,
                          e.size,
                          e.long_name,
                          e.token};
    char* text = w.texts + i * key_width;
    switch (key) {
    case Key::geos_name: std::memcpy(text, e.long_name.c, 32); break;
    case Key::dos_name: std::memcpy(text, e.dos_name.c, 12); break;
    case Key::dos_date: w.numbers[i] = static_cast<int16>(e.dos_date); break;
    default:
        std::memcpy(text, e.token.token, 4);
        w.numbers[i] = e.token.manufacturer;
        break;
    }
    return 0;
}

// Every entry's key, and the entries themselves: 0, or the status of the first record that
// cannot be read. The sort then ends before anything is written: rewriting the list with a
// stale record in its place would lose an entry.
int16 load_keys(Work& w, ListKind kind, const Plan& p) {
    const std::size_t count = static_cast<std::size_t>(p.n);
    std::memset(w.texts, 0, count * key_width);
    std::memset(w.numbers, 0, count * sizeof(int16));
    for (std::size_t i = 0; i < count; ++i) {
        w.index[i] = static_cast<int32>(i);
        const int16 record = static_cast<int16>(i + 1);
        if (kind == file_list) {
            const Read<FileEntry> got = FileList::read(record);
            if (!got.ok()) return got.status;
            if (const int16 s = keep_file(w, i, got.entry, p.key, p.n); s != 0) return s;
        } else {
            const Read<IconId> got = IconList::read(record);
            if (!got.ok()) return got.status;
            w.icons[i] = got.entry;
            std::memcpy(w.texts + i * key_width, got.entry.token, 4);
            w.numbers[i] = got.entry.manufacturer;
        }
    }
    return 0;
}

// The index array in sorted order (a bottom-up merge sort, stable): 0, or status::cancelled
// by Esc or the right button. The input is polled once before the first step and then every
// `poll_every` entries merged; the progress bar follows the merged entries. `sorted` points at
// the array that holds the order.
int16 sort_index(Work& w, const Plan& p, SortScreen& screen, const int32*& sorted) {
    const Key key = p.key;
    const int32 n = p.n;
    // a must come before b. Texts compare byte-wise as unsigned codes.
    const std::size_t length = key == Key::geos_name  ? 32
                               : key == Key::dos_name ? 12
                               : key == Key::dos_date ? 0
                                                      : 4;
    const bool id_second = key == Key::icon || (key == Key::icon_name && opt.sort_icons_by_id);
    auto before = [&](int32 a, int32 b) {
        if (key == Key::dos_date) // newest first: the date word read as unsigned
            return static_cast<uint16_t>(w.numbers[a]) > static_cast<uint16_t>(w.numbers[b]);
        if (key == Key::icon_id) return w.numbers[a] < w.numbers[b];
        int c = std::memcmp(w.texts + static_cast<std::size_t>(a) * key_width,
                            w.texts + static_cast<std::size_t>(b) * key_width, length);
        if (c != 0) return c < 0;
        return id_second && w.numbers[a] < w.numbers[b];
    };

    constexpr int32 poll_every = 64;
    int32 levels = 0;
    for (int32 width = 1; width < n; width *= 2) ++levels;
    const int32 total = std::max<int32>(levels * n, 1);
    int32 done = 0, until_poll = 0;
    int32* from = w.index;
    int32* to = w.spare;
    sorted = from;
    if (n > 1 && cancel_requested()) return status::cancelled;
    for (int32 width = 1; width < n; width *= 2) {
        for (int32 low = 0; low < n; low += 2 * width) {
            const int32 mid = std::min(low + width, n), high = std::min(low + 2 * width, n);
            int32 a = low, b = mid, out = low;
            while (a < mid && b < high)
                to[out++] = before(from[b], from[a]) ? from[b++] : from[a++];
            while (a < mid) to[out++] = from[a++];
            while (b < high) to[out++] = from[b++];
            done += high - low;
            until_poll -= high - low;
            if (until_poll <= 0) {
                until_poll = poll_every;
                if (cancel_requested()) return status::cancelled;
                screen.progress(done, total);
            }
        }
        std::swap(from, to);
    }
    sorted = from;
    screen.progress(total, total);
    return 0;
}

// Entry `entry` of the list as it was loaded, written as record `record`.
int16 put_entry(const Work& w, ListKind kind, std::size_t entry, int16 record) {
    if (kind == icon_list) return IconList::write(record, w.icons[entry]);
    const KeptFile& k = w.files[entry];
    return FileList::write(record,
                           FileEntry{w.folders[k.folder], k.dos_name, k.dos_date, k.dos_time,
                                     k.attributes, k.size, k.long_name, k.token, k.selected});
}

// The list rewritten in the sorted order, in two linear passes: the old order into records
// N + 1 .. 2N (while those numbers fit a record number), then the sorted one into 1 .. N. A
// failed copy ends the sort with the list untouched; a failed rewrite puts the old order back.
// 0, or the status of the write that failed.
int16 rewrite(const Work& w, ListKind kind, int32 n, const int32* sorted) {
    const std::size_t count = static_cast<std::size_t>(n);
    if (2 * n <= std::numeric_limits<int16>::max()) {
        for (std::size_t i = 0; i < count; ++i)
            if (const int16 s =
                    put_entry(w, kind, i, static_cast<int16>(n + static_cast<int32>(i) + 1));
                s != 0)
                return s;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const int16 s =
            put_entry(w, kind, static_cast<std::size_t>(sorted[i]), static_cast<int16>(i + 1));
        if (s != 0) {
            for (std::size_t k = 0; k <= i; ++k) put_entry(w, kind, k, static_cast<int16>(k + 1));
            return s;
        }
    }
    return 0;
}

} // namespace

void SORTFILE(ListKind kind, int16& status) {
    status = 0;
    Text<78> title;
    title.assign(HLPREC(109).view());
    const Plan plan = plan_of(kind, status);
    if (plan.key == Key::none) return;

    SortScreen screen(title);
    Work w;
    const int32* sorted = nullptr;
    status = allocate(w, kind, plan.n);
    if (status == 0 && kind == icon_list) screen.notice(icon_notice(plan.n));
    if (status == 0) status = load_keys(w, kind, plan);
    if (status == 0) status = sort_index(w, plan, screen, sorted);
    if (status == 0) status = rewrite(w, kind, plan.n, sorted);
    if (status == 0) {
        if (kind == file_list)
            opt.file_list_sorted = true;
        else
            opt.icons_sorted = true;
    }
    screen.close();
}
