// Whether the picture a host draws in pixels may have changed: the change
// rule's news, less a blink phase when no cell blinks (the VGA flips it
// every 32 frames whether a cell blinks or not). Inline: the window host's
// module takes it without a symbol of the executable's.
#pragma once

#include "pc/adapter.h"
#include "pc/screen_changes.h"

namespace hosts {

inline bool AnyBlinkingCell(const pc::Adapter& adapter) {
  for (const auto& row : adapter.text) {
    for (const pc::Cell& cell : row) {
      if ((cell.attribute & 0x80) != 0) return true;
    }
  }
  return false;
}

inline bool PictureMayChange(pc::ScreenChanges changes, const pc::Adapter& adapter = pc::adapter) {
  if (!changes.Any()) return false;
  changes.blinkPhase = false;
  return changes.Any() || AnyBlinkingCell(adapter);
}

}  // namespace hosts
