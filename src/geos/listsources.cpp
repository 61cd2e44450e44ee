// The list box's sources of the file list and the directory list.
#include "geos/listsources.h"

#include <algorithm>
#include <cstring>

#include "common/records.h"
#include "geos/dirlist.h"
#include "geos/dirname.h"
#include "geos/fileinfo.h"
#include "geos/hasdirnm.h"
#include "lists/lists.h"
#include "lists/toglsel.h"
#include "ui/drives.h"
#include "ui/helpfile.h"
#include "ui/statline.h"
#include "ui/toolkit.h"

// ---------------------------------------------------------------------------- the file list

int16 FileListSource::count() {
    return nums.file_count;
}

int16 FileListSource::width() {
    return static_cast<int16>(std::clamp(scr.work_last_column - scr.work_first_column + 1 - 4, 1,
                                         listbox::max_entry_width));
}

bool FileListSource::entry(int16 n, ListEntry& e) {
    const Read<FileEntry> got = FileList::read(n);
    if (!got.ok()) return false;
    const int16 w = width();
    Text<132> line;
    PATHLINE(w, got.entry.folder, got.entry.long_name, line);
    line.nul_to_blank();
    e.text.assign(line.sub(1, static_cast<std::size_t>(w)));
    e.marked = got.entry.selected;
    return true;
}

// The trimmed folder, a backslash and the long name.
bool FileListSource::search_text(int16 n, SearchText& t) {
    const Read<FileEntry> got = FileList::read(n);
    if (!got.ok()) return false;
    const FileEntry& f = got.entry;
    const std::size_t folder = f.folder.trimmed();
    std::memcpy(t.room, f.folder.c, folder);
    t.room[folder] = '\\';
    std::memcpy(t.room + folder + 1, f.long_name.c, 32);
    t.size = listbox::search_room;
    t.within_text = true;
    t.name_at = static_cast<int>(folder) + 1;
    return true;
}

Text<76>& FileListSource::last_search() {
    static Text<76> text{}; // as a search never made: NUL characters
    return text;
}

void FileListSource::opened() {
    STATLINE(HLPREC(106).sub(1, 132));
}

Entered FileListSource::enter(int16 n) {
    int16 status = 0;
    TOGLSEL(file_list, n, status);
    return Entered{false, true, 0};
}

bool FileListSource::offers_info() {
    return nums.file_count > 0;
}

bool FileListSource::info(int16& cursor) {
    return LISTINFO(file_list, cursor);
}

// ---------------------------------------------------------------------------- the directory list

int16 DirectoryListSource::count() {
    return DirectoryList::count();
}

bool DirectoryListSource::entry(int16 n, ListEntry& e) {
    const Read<DirectoryEntry> got = DirectoryList::read(n);
    if (!got.ok()) return false;
    Text<12> name = got.entry.name;
    name.nul_to_blank();
    const bool directory = got.entry.directory;
    e.text.blank();
    e.text.put(2, name.view());
    if (directory && !HASDIRNM(name.view())) {
        e.text[0] = strs.list_marker != '\0' ? strs.list_marker : '\x1A';
        e.marker = true;
    }
    e.color = directory ? scr.text_foreground_color : scr.disabled_item_color;
    return true;
}

// The 12-character name.
bool DirectoryListSource::search_text(int16 n, SearchText& t) {
    const Read<DirectoryEntry> got = DirectoryList::read(n);
    if (!got.ok()) return false;
    std::memcpy(t.room, got.entry.name.c, 12);
    t.size = 12;
    return true;
}

Text<76>& DirectoryListSource::last_search() {
    static Text<76> text{}; // as a search never made: NUL characters
    return text;
}

Made DirectoryListSource::make(int16 n) {
    const Read<DirectoryEntry> got = DirectoryList::read(n);
    if (!got.ok()) return Made::nothing;
    int16 status = 0;
    bool reread = false;
    MKDIRENT(got.entry.name, got.entry.directory, status, reread);
    if (status == -1 && !reread) return Made::nothing; // the bell only: nothing was shown
    if (!reread) return Made::shown;
    DIR_LIST();
    return Made::relisted;
}
