// The web page's text copy of the screen, for screen readers: the 25 rows as
// text (hosts/shared/screen_text.h), when a change is copied, and what of it
// is worth announcing.
//
// A change of one or two rows, each within a short span, is an update in
// place (a ticking clock). It announces nothing, so that the clock is not
// read out every second while a new page, or the line that a step down
// brings, is. And it is copied at most once every kInPlaceCopyUs: each copy
// costs the browser a new frame of the page, a quarter of what the idle page
// costs it, for a clock that a reader need not hear tick. Any other change
// is copied at once, with the updates in place that waited.
//
// A change announces the lines that came onto the screen: rows whose text
// was on no row before.
// The announcement leaves out the frame and background glyphs (box drawing
// and blocks), which a reader would spell out one by one.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc/adapter.h"

namespace hosts {

using ScreenRows = std::array<std::string, pc::kRows>;

// At most this many rows, each changed within this many columns, are an
// update in place.
inline constexpr int kInPlaceRows = 2;
inline constexpr int kInPlaceColumns = 8;
inline constexpr int64_t kInPlaceCopyUs = 5'000'000;

ScreenRows ScreenRowsOf(const pc::Adapter& state);

// Whether the change from `before` to `now` is an update in place (so also
// when nothing changed).
bool InPlace(const ScreenRows& before, const ScreenRows& now);

// Whether an update in place that waits may be copied, `sinceCopyUs` after
// the last copy.
constexpr bool InPlaceTurnCame(int64_t sinceCopyUs) {
  return sinceCopyUs >= kInPlaceCopyUs;
}

// Whether a copy that holds `copied`, made `sinceCopyUs` ago, is to be
// replaced by `now`.
bool CopyDue(const ScreenRows& copied, const ScreenRows& now, int64_t sinceCopyUs);

// The lines to announce for a change from `before` to `now`, one a line,
// each without frame glyphs and with its spaces collapsed; empty rows are
// left out. Empty when nothing new came.
std::string AnnouncedLines(const ScreenRows& before, const ScreenRows& now);

}  // namespace hosts
