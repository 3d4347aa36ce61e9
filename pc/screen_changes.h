// What a host must redraw: the one rule, for every host, of what changed in
// the picture since the host's last frame.
//
// A host keeps a ScreenSeen, a marker of the adapter state it last showed,
// and asks TakeScreenChanges at each frame it presents. The marker holds the
// adapter's change counters and the few registers and phases the picture
// depends on, never a copy of text memory. A part reported as changed may
// look the same (a cell written with what it held), never the other way.
#pragma once

#include <cstdint>

#include "pc/adapter.h"

namespace pc {

struct ScreenChanges {
  bool text;         // characters or attributes of text memory
  bool font;         // glyphs, their meanings, or line-graphics enable
  bool colours;      // the 16 resolved text colours (DAC, palette, PEL mask)
  bool cursor;       // the cursor's cell, shape, or whether it is shown
  bool cursorPhase;  // the cursor's blink phase, while it is shown
  bool blinkPhase;   // the attribute blink's phase, or blink enable
  bool refresh;      // the screen switched on or off
  bool whole;        // nothing seen yet: everything

  bool Any() const {
    return text || font || colours || cursor || cursorPhase || blinkPhase || refresh || whole;
  }
};

struct ScreenSeen {
  bool valid;  // false: nothing seen yet
  uint64_t textVersion, fontVersion, colourVersion;
  int cursorRow, cursorColumn;
  uint8_t cursorStart, cursorEnd, modeControl;
  bool cursorShown, cursorPhaseOn, blinkPhaseOn, refreshOn;
};

// True when the cursor shows on the screen: on one of the 2,000 cells and
// not switched off by its start register (it then blinks, in the VGA's phase).
bool CursorShown(const Adapter& state = adapter);

// What changed since `seen`, for the adapter in frame `frame`; `seen` then
// holds the state now.
ScreenChanges TakeScreenChanges(ScreenSeen& seen, const Adapter& state, int64_t frame);

// The same for the adapter and the frame shown now.
ScreenChanges TakeScreenChanges(ScreenSeen& seen);

}  // namespace pc
