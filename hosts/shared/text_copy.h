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
// was on no row before, but for a row that ticks (one that an update in
// place changed before: a clock's) and changed only within a short span.
// The copy and the announcement leave out the frame and background glyphs
// (box drawing and blocks), which a reader would spell out one by one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/adapter.h"

namespace hosts {

using ScreenRows = std::array<std::string, pc::kRows>;
using RowFlags = std::array<bool, pc::kRows>;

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

// A row as a reader is given it: frame glyphs as spaces, spaces collapsed,
// none at the ends.
std::string SpokenRow(std::string_view row);

// Marks in `ticking` the rows that the change from `before` to `now`
// changed when it is an update in place.
void NoteTickingRows(const ScreenRows& before, const ScreenRows& now, RowFlags& ticking);

// The lines to announce for a change from `before` to `now`, one a line,
// each without frame glyphs and with its spaces collapsed; empty rows, and
// `ticking` rows that changed in a short span only, are left out. Empty
// when nothing new came.
std::string AnnouncedLines(const ScreenRows& before, const ScreenRows& now,
                           const RowFlags& ticking = {});

}  // namespace hosts
