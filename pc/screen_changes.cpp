/*
 * Compares the adapter's state with the marker a host keeps and reports which parts of the picture
 * differ. Each call builds a new marker, compares it with the old one, then stores it, so a change
 * is reported once per marker.
 */
#include "pc/screen_changes.h"

#include "pc/machine_time.h"
#include "pc/renderer.h"

namespace pc {

bool CursorShown(const Adapter& state) {
  return CursorOnScreen(state) && (state.cursorStart & kCursorDisable) == 0;
}

ScreenChanges TakeScreenChanges(ScreenSeen& seen, const Adapter& state, int64_t frame) {
  const bool shown = CursorShown(state);
  const bool blinkEnabled = (state.modeControl & kBlinkEnable) != 0;
  // The two phases are masked by the cursor being shown and by blink enable, so a hidden cursor or
  // disabled blinking asks for no redraw as frames pass.
  const ScreenSeen now{
      true,
      state.textVersion,
      state.fontVersion,
      state.colourVersion,
      state.cursorRow,
      state.cursorColumn,
      state.cursorStart,
      state.cursorEnd,
      state.modeControl,
      shown,
      shown && CursorPhaseOn(frame),
      blinkEnabled && AttributeBlinkPhaseOn(frame),
      state.refreshOn,
  };
  ScreenChanges changes{};
  if (!seen.valid) {
    changes.whole = true;
  } else {
    // XOR leaves a 1 in each mode bit that differs.
    const uint8_t modeChanged = now.modeControl ^ seen.modeControl;
    changes.text = now.textVersion != seen.textVersion;
    changes.font = now.fontVersion != seen.fontVersion || (modeChanged & kLineGraphicsEnable) != 0;
    changes.colours = now.colourVersion != seen.colourVersion;
    // Moving a hidden cursor reports nothing; showing it later does.
    changes.cursor =
        now.cursorShown != seen.cursorShown ||
        (shown && (now.cursorRow != seen.cursorRow || now.cursorColumn != seen.cursorColumn ||
                   now.cursorStart != seen.cursorStart || now.cursorEnd != seen.cursorEnd));
    changes.cursorPhase = now.cursorPhaseOn != seen.cursorPhaseOn;
    changes.blinkPhase = now.blinkPhaseOn != seen.blinkPhaseOn || (modeChanged & kBlinkEnable) != 0;
    changes.refresh = now.refreshOn != seen.refreshOn;
  }
  seen = now;
  return changes;
}

ScreenChanges TakeScreenChanges(ScreenSeen& seen) {
  return TakeScreenChanges(seen, adapter, clock.frame);
}

}  // namespace pc
