// The page of text in the panel and the status row in the frame's bottom
// edge.
#pragma once

#include <cstdint>

#include "console/text_console.h"

namespace presentation {

// The panel's colours: a line before any colour code is light cyan on green.
inline constexpr int kPanelBackground = console::kGreen;
inline constexpr int kPanelText = console::kLightCyan;

inline constexpr int kPageLines = 19;

// Draws the status row and lines top to top + 18 into the panel while top
// is before the end position; at the end position writes the end-of-text
// marker and leaves the panel as it was. Returns with the full-screen window.
void ShowPage(int16_t top);

// The end position (the largest first line) and the start of the last page
// drawn. For texts of 21 lines or more these are lineCount - 19 and
// lineCount - 20; a shorter text ends at 2 after one page from line 1.
int32_t EndPosition();
int32_t LastPageTop();

}  // namespace presentation
