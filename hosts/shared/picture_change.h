// Whether the picture a host draws in pixels may have changed: the change
// rule's news, less a blink phase when no cell blinks (the VGA flips it
// every 32 frames whether a cell blinks or not). Inline: the window host's
// module takes it without a symbol of the executable's.
#pragma once

#include <cstdint>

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

// Whether a text colour that differs from `shown` (the 16 colours of the
// picture on the screen) is one that a cell draws with, as its foreground
// or its background (the background's bright bit counted in, whether or not
// it means blink).
inline bool ShownColourChanged(const uint32_t (&shown)[16], const pc::Adapter& adapter) {
  uint16_t changed = 0;
  for (int colour = 0; colour < 16; ++colour) {
    if (adapter.colours[colour] != shown[colour]) changed |= static_cast<uint16_t>(1u << colour);
  }
  if (changed == 0) return false;
  for (const auto& row : adapter.text) {
    for (const pc::Cell& cell : row) {
      if ((changed >> (cell.attribute & 0x0F) & 1) || (changed >> (cell.attribute >> 4) & 1)) {
        return true;
      }
    }
  }
  return false;
}

inline bool PictureMayChange(pc::ScreenChanges changes, const pc::Adapter& adapter = pc::adapter) {
  if (!changes.Any()) return false;
  changes.blinkPhase = false;
  return changes.Any() || AnyBlinkingCell(adapter);
}

// The same for a host that keeps the colours of the picture it shows: a
// change of colours that no cell draws with (a blinking palette entry that
// nothing on the screen uses) leaves the picture as it is.
inline bool PictureMayChange(pc::ScreenChanges changes, const uint32_t (&shownColours)[16],
                             const pc::Adapter& adapter = pc::adapter) {
  if (changes.colours && !ShownColourChanged(shownColours, adapter)) changes.colours = false;
  return PictureMayChange(changes, adapter);
}

}  // namespace hosts
