// Icons -> "Select an Icon": the icon list (icon_list, nums.icon_count entries), sorted
// first when a sort option asks for it, shown in the list box for the choice of selected_icon.
#pragma once

// Does nothing without icons. Sorts (SORTFILE of icon_list) when icons_sorted is off and an icon
// sort option is on; a failed sort asks whether to show the list unsorted. The list box sets
// selected_icon and selected_icon_index. A cancelled command leaves "Cancelled." (text 48) in
// the message line and rings the bell.
void SEL_ICON();
