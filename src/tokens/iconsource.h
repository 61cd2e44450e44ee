// What the list box (ui/listbox.h) shows of the icon list, and what its keys do there: how the
// icon list is drawn is decided here.
//
// Each entry is the icon's four token characters (NUL shown as a blank), a comma and the
// manufacturer ID left-aligned in five columns, "<NUL>" for the null icon; the chosen icon
// (selected_icon_index) is drawn in the mark colour, and the picture of the icon under the
// cursor is shown when the icons have pictures. Enter chooses the icon (selected_icon), or takes
// the choice back on the chosen one, and says so in the message line; F5 and "FILE INFO" show
// the file information window for the last file shown.
#pragma once

#include "common/records.h"
#include "ui/listbox.h"

class IconListSource : public ListSource {
  public:
    // Characters of an entry: "TOKN,id".
    static constexpr int16 entry_width = 10;
    int16 count() override;
    int16 width() override { return entry_width; }
    bool entry(int16 n, ListEntry& e) override;
    bool search_text(int16 n, SearchText& t) override;
    int16 search_width() override { return entry_width; }
    Text<76>& last_search() override;
    void opened() override;
    bool has_pictures() override;
    const Picture* picture(int16 n) override;
    Entered enter(int16 n) override;
    bool offers_info() override;
    bool info(int16& cursor) override;
};

// The icon as "TOKN,id" (10 characters): the token characters with NUL shown as blanks, or
// "<NUL>" for the null icon when show_null is set.
void icon_text(const IconId& icon, bool show_null, Text<11>& out);
