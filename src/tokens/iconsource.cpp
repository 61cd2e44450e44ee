// The list box's source of the icon list.
#include "tokens/iconsource.h"

#include <cstring>

#include "common/icon_id.h"
#include "common/picture.h"
#include "geos/fileinfo.h"
#include "lists/lists.h"
#include "lists/toglsel.h"
#include "ui/helpfile.h"
#include "ui/statline.h"
#include "ui/toolkit.h"

void icon_text(const IconId& icon, bool show_null, Text<11>& out) {
    out.assign(icon_id_text(icon, show_null ? TokenShown::null_icon_mark : TokenShown::blanks));
}

int16 IconListSource::count() {
    return nums.icon_count;
}

bool IconListSource::entry(int16 n, ListEntry& e) {
    const Read<IconId> got = IconList::read(n);
    if (!got.ok()) return false;
    Text<11> t;
    icon_text(got.entry, true, t);
    e.text.assign(t.sub(1, static_cast<std::size_t>(entry_width)));
    e.marked = n == nums.selected_icon_index;
    return true;
}

// The four token characters, a comma and the manufacturer ID.
bool IconListSource::search_text(int16 n, SearchText& t) {
    const Read<IconId> got = IconList::read(n);
    if (!got.ok()) return false;
    Text<11> text;
    icon_text(got.entry, false, text);
    std::memcpy(t.room, text.c, 10);
    t.size = 10;
    return true;
}

Text<76>& IconListSource::last_search() {
    static Text<76> text{}; // as a search never made: NUL characters
    return text;
}

void IconListSource::opened() {
    STATLINE(HLPREC(107).sub(1, 132));
}

bool IconListSource::has_pictures() {
    return !icon_pictures.by_id.empty();
}

const Picture* IconListSource::picture(int16 n) {
    const Read<IconId> got = IconList::read(n);
    return got.ok() ? find_picture(got.entry) : nullptr;
}

// The icon becomes the selected icon; only one icon carries the mark.
Entered IconListSource::enter(int16 n) {
    if (const Read<IconId> got = IconList::read(n); got.ok()) strs.selected_icon = got.entry;
    const int16 old_mark = nums.selected_icon_index;
    int16 status = 0;
    TOGLSEL(icon_list, n, status);
    // Enter on the chosen icon takes the choice back: say so, as Change Icon is now grey.
    if (nums.selected_icon_index == n)
        STATLINE(HLPREC(107).sub(1, 132));
    else
        STATLINE(in_german() ? "Kein Icon gew\x84hlt - Enter oder Klick auf ein Icon w\x84hlt es."
                             : "No icon chosen - Enter or a click on an icon chooses it.");
    return Entered{false, false, old_mark};
}

bool IconListSource::offers_info() {
    return nums.file_count > 0;
}

bool IconListSource::info(int16& cursor) {
    return LISTINFO(icon_list, cursor);
}
