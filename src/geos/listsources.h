// What the list box (ui/listbox.h) shows of the GEOS layer's lists, and what its keys do there.
//
// The file list: each entry's folder and long name ("C:\GEOWORKS\"Letter""), marked entries in
// the mark colour; Enter marks or unmarks the entry (TOGLSEL) and goes on to the next; F5 and
// "FILE INFO" open the file information window; the type-ahead matches the long name's first
// letters.
// The directory list of Change Path: a blank and the 12-character name, folders without a
// descriptor behind the marker character, files in the colour of disabled items; Enter
// chooses the entry, F2 goes back to the start folder, F10 makes a folder descriptor; searched
// for in upper case.
#pragma once

#include "ui/listbox.h"

class FileListSource : public ListSource {
  public:
    int16 count() override;
    int16 width() override;
    bool entry(int16 n, ListEntry& e) override;
    bool search_text(int16 n, SearchText& t) override;
    int16 search_width() override { return 76; }
    Text<76>& last_search() override;
    void opened() override;
    Entered enter(int16 n) override;
    bool offers_info() override;
    bool info(int16& cursor) override;
};

class DirectoryListSource : public ListSource {
  public:
    // Characters of an entry: the marker or a blank, and the name.
    static constexpr int16 entry_width = 13;
    int16 count() override;
    int16 width() override { return entry_width; }
    bool entry(int16 n, ListEntry& e) override;
    bool search_text(int16 n, SearchText& t) override;
    int16 search_width() override { return 12; }
    Text<76>& last_search() override;
    bool upper_case() override { return true; }
    Entered enter(int16) override { return Entered{true, false, 0}; }
    bool back_on_f2() override { return true; }
    // A folder descriptor for the folder under the cursor, or for the current folder itself on
    // "..", which then lists the current folder again; only the bell where there is one.
    Made make(int16 n) override;
};
