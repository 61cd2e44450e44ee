// Icons -> "Select an Icon".
#include "tokens/iconlist.h"

#include <cstdio>
#include <string>

#include "common/records.h"
#include "ui/statline.h"
#include "lists/sortfile.h"
#include "tokens/iconsource.h"
#include "ui/boxes.h"
#include "ui/helpfile.h"
#include "ui/toolkit.h"

// Lets the user choose an icon from the list, sorting it first when an option asks for that and it
// is not yet sorted. A failed sort leads to a question, and its answer decides through the
// cancelled flag whether the list box opens. The message line is cleared afterwards and then takes
// at most one closing message, either the missing choice or the cancellation.
void SEL_ICON() {
    if (nums.icon_count < 1) return;

    char count[16];
    std::snprintf(count, sizeof count, "%6d", static_cast<int>(nums.icon_count));
    std::string line = count;
    line += in_german() ? " Icons gefunden." : " Icons found.";

    bool cancelled = false;
    if (!opt.icons_sorted && (opt.sort_icons_by_name || opt.sort_icons_by_id)) {
        Text<132> hint;
        hint.assign(line + " " + std::string(HLPREC(52).trim()));
        STATLINE(hint.view());
        int16 status = 0;
        SORTFILE(icon_list, status);
        // A menu click during the sort ends the command at once, without the cancel message or the
        // bell.
        if (MENU_HIT() > 0) return;
        if (status != 0) {
            Text<78> question;
            question.assign(HLPREC(61).view());
            const std::string_view q = question.trim();
            int16 answer = -1;
            YNBOX(static_cast<int16>(scr.text_rows / 2),
                  static_cast<int16>((80 - static_cast<int>(q.size())) / 2),
                  scr.text_foreground_color, scr.text_background_color, q, 0, answer);
            // Only a clear Yes goes on; an unanswered question keeps -1 and cancels.
            cancelled = answer != 1 || MENU_HIT() > 0;
        }
    } else {
        STATLINE(line);
    }

    if (!cancelled) {
        IconListSource source;
        int16 chosen = 0;
        SCRL_BOX(source, chosen);
    }
    STATLINE("");
    // An index of 0 brings the hint, while 3 or the -999 of a typed icon does not.
    if (!cancelled && nums.selected_icon_index != -999 && nums.selected_icon_index < 1) {
        // Left without a choice: the reason why Change Icon in File(s) stays grey.
        STATLINE_KEEP(in_german()
                     ? "Kein Icon gew\x84hlt - \"Icon in Datei(en) \x84ndern\" braucht eines."
                     : "No icon chosen - \"Change Icon in File(s)\" needs one.");
    }
    if (cancelled) {
        Text<78> text;
        text.assign(HLPREC(48).view());
        STATLINE_KEEP(text.view());
        BEEP();
    }
}
