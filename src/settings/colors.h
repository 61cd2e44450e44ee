// Colours and palette: the default levels of the sixteen colour roles, the palette programming
// and the colour dialog.
//
// Every drawing names a colour role; each role is a palette index fixed at start-up (the
// toolkit's init_color_roles), and the colour table (red, green, blue levels 0..63 per role)
// programs those palette entries. A colour change therefore recolours the screen at once
// without redrawing anything.
#pragma once

#include <string_view>

#include "common/status.h"

// Default red, green, blue of colour-table entry k (1..16).
extern const int16 default_levels[17][3];

// Programs palette entry `index` with the levels (each limited to 0..63). Status 0; -222 for an
// index below 0, -111 above 15 (nothing programmed); 123 when the graphics library refuses.
void RGB_SET(int16 index, int16 red, int16 green, int16 blue, int16& status);

// The column header of the colour editor ("  Red   Green   Blue ") on row bottom_row - 3, the
// label of the current component (1 red, 2 green, 3 blue) embossed over it.
void RGB_HEAD(int16 component, int16 column, int16 bottom_row, int16 language);

// Setup -> "Change Glypher's Colors". Result 1 when at least one colour step was accepted (also
// when the changes were discarded at the end), else 0.
void COLORDLG(int16& result);
