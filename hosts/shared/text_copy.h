// The web page's text copy of the screen, for screen readers: the 25 rows as
// text (hosts/shared/screen_text.h), and what of a change is worth announcing.
//
// A change announces the lines that came onto the screen: rows whose text
// was on no row before. A change of one or two rows, each within a short
// span, is an update in place (a ticking clock) and announces nothing, so
// that the clock is not read out every second while a new page, or the
// line that a step down brings, is.
// The announcement leaves out the frame and background glyphs (box drawing
// and blocks), which a reader would spell out one by one.
#pragma once

#include <array>
#include <string>

#include "pc/adapter.h"

namespace hosts {

using ScreenRows = std::array<std::string, pc::kRows>;

// At most this many rows, each changed within this many columns, are an
// update in place.
inline constexpr int kInPlaceRows = 2;
inline constexpr int kInPlaceColumns = 8;

ScreenRows ScreenRowsOf(const pc::Adapter& state);

// The lines to announce for a change from `before` to `now`, one a line,
// each without frame glyphs and with its spaces collapsed; empty rows are
// left out. Empty when nothing new came.
std::string AnnouncedLines(const ScreenRows& before, const ScreenRows& now);

}  // namespace hosts
