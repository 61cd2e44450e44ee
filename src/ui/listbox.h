// The scroll list box: the one list window of the program, a toolkit widget fed by a list
// source (ListSource) that gives it the entries, their looks and what the keys of the list do.
// With it come the search input and the search routine. The file list and the directory list
// have their sources in geos/listsources.h, the icon list in tokens/iconsource.h.
//
// Layout: title on the first work row, the buttons "FILE INFO" and "SEARCH" on the next, the
// list rows below (as many as the list needs, at most up to work_last_row - 2), entries laid
// out in columns of (entry width + 1) characters, filled row by row, and a scroll bar at the
// right edge of the work area. A list with pictures shows the picture of the entry under the
// cursor in a frame right of the title, above the end of the buttons' row.
#pragma once

#include <string_view>

#include "common/fixed_text.h"
#include "common/picture.h"
#include "common/status.h"

namespace listbox {
// The result of F2 where the source goes back to the start folder.
constexpr int16 back_to_start = -999;
// Most characters of the type-ahead text.
constexpr int type_ahead_max = 10;
// The FINDTEXT column of the type-ahead: the beginning of an entry's name where the source
// gives one (letter case ignored), else column 1.
constexpr int16 type_ahead_column = 0;
// Most characters of an entry on screen.
constexpr int max_entry_width = 80;
// Room of an entry's search text.
constexpr int search_room = 161;
} // namespace listbox

// One entry as the box shows it.
struct ListEntry {
    Text<listbox::max_entry_width> text;
    int16 color = 0;
    bool marked = false; // drawn in the mark colour, also under the cursor
    bool marker = false; // the first character is drawn in the directory colour
};

// The text an entry is searched in, blank-padded to `size` characters.
struct SearchText {
    char room[listbox::search_room];
    int size = 0;
    // A search anywhere tries the positions where the text ends within the entry's text
    // without its trailing blanks (else within its room).
    bool within_text = false;
    // The type-ahead matches here (0-based, letter case ignored), or at column 1 exactly (-1).
    int name_at = -1;
};

// What Enter (or a release of the left button) on an entry did.
struct Entered {
    bool leave = false;     // the box ends with the entry as its result
    bool next = false;      // Enter from the keyboard goes on to the next entry
    int16 also_changed = 0; // another entry whose look changed (0 none)
};

// What F10 on the cursor entry did: nothing the box must show (the bell at most), a window
// shown over the box (it is drawn again), or the list made anew (laid out again, then drawn).
enum class Made { nothing, shown, relisted };

// A list as the box shows it. Entries are numbered 1..count().
class ListSource {
  public:
    virtual ~ListSource() = default;
    virtual int16 count() = 0;
    // Characters of an entry on screen (at most listbox::max_entry_width).
    virtual int16 width() = 0;
    // Entry n, false when it cannot be read (the cell stays blank).
    virtual bool entry(int16 n, ListEntry& e) = 0;
    // The search text of entry n, false when it cannot be read (the search ends).
    virtual bool search_text(int16 n, SearchText& t) = 0;
    // Characters of the search input, the previous search text of the list, and whether the
    // typed text is upper-cased (a..z).
    virtual int16 search_width() = 0;
    virtual Text<76>& last_search() = 0;
    virtual bool upper_case() { return false; }
    // The box opens (the source may put its hint into the message line).
    virtual void opened() {}
    // The picture of entry n, for a list with pictures (null: the frame without a picture).
    virtual bool has_pictures() { return false; }
    virtual const Picture* picture(int16) { return nullptr; }
    // Enter on entry n.
    virtual Entered enter(int16 n) = 0;
    // F5 and the "FILE INFO" button, where offered: true when the box must be drawn again;
    // the cursor may move.
    virtual bool offers_info() { return false; }
    virtual bool info(int16&) { return false; }
    // F2: whether it leaves the box with listbox::back_to_start.
    virtual bool back_on_f2() { return false; }
    // F10 on entry n.
    virtual Made make(int16) { return Made::nothing; }
};

// The list box of a source. Result: the entry chosen where Enter leaves the box, -1 when the
// box was left without a choice (also by a click on a menu title, MENU_HIT then names the
// menu), or listbox::back_to_start for F2. The screen under the box is put back on leaving.
void SCRL_BOX(ListSource& source, int16& result);

// The search input: asks for a search text (record 108 as prompt) unless `repeat` is set,
// which searches again for the previous text of the list; `empty_start` clears the text
// first. Entry (in/out): in, the cursor entry; out, the entry found after it (wrapping), or -1
// (not found, cancelled, or no memory to save the screen under the input box).
void SEA_INPT(ListSource& source, bool empty_start, bool repeat, int16& entry);

// Searches the entries for the text (trailing blanks dropped, at least one character): at the
// given column of each entry's search text, anywhere for a column below 0, or as
// listbox::type_ahead_column says for column 0. The search starts after the entry passed in
// and wraps round to it. Entry (in/out): in, the starting point; out, the entry found or -1
// (not found: with the bell).
void FINDTEXT(ListSource& source, int16 column, std::string_view text, int16& entry);
