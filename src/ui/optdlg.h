// The option dialog.
//
// OPTDLG shows a framed list of choices, each with a round knob, under a title and a legend row
// ("Yes= (pressed knob)  No= (released knob)"). In radio mode (mode 1) exactly one choice is set
// and the dialog closes a moment after the user picks a different one; in check-box mode (any
// other mode) every choice toggles and the dialog stays until the user leaves it (Esc, Ctrl+C,
// a right click or a click on a menu title). The flags hold the result; leaving a radio dialog
// without a choice leaves them as they were. The current choice of the last radio call is kept
// for the next call.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/fixed_text.h"
#include "common/status.h"

constexpr int16 optdlg_radio = 1, optdlg_checkbox = 0;
constexpr int optdlg_max_choices = 30;

// flags: n bytes (0 or 1), in and out. n outside 1..30 returns at once (above 30: only the
// first 30 choices are shown).
void OPTDLG(int16 mode, int16 top_row, std::string_view title, int16 title_color, int16 n,
            const std::string_view* texts, uint8* flags);
template <std::size_t N>
void OPTDLG(int16 mode, int16 top_row, std::string_view title, int16 title_color, int16 n,
            const Text<N>* texts, uint8* flags) {
    std::string_view views[optdlg_max_choices];
    int count = n < 0 ? 0 : n > optdlg_max_choices ? optdlg_max_choices : n;
    for (int i = 0; i < count; ++i) views[i] = texts[i].view();
    OPTDLG(mode, top_row, title, title_color, n, views, flags);
}

// The colour list's variant: the title embossed, the legend lines in swapped colours, and a
// current choice of its own that survives between calls.
void OPTDLG2(int16 mode, int16 top_row, std::string_view title, int16 title_color, int16 n,
             const std::string_view* texts, uint8* flags);
