// The way the terminal is given back: from the modes the host set on it,
// the bytes that undo them, the same on the way out (LeaveTerminal) and
// from the crash signals' handler, whose bytes are made in advance.
#pragma once

#include <string>

#include "hosts/terminal/terminal_probe.h"
#include "hosts/terminal/terminal_screen.h"

namespace hosts::terminal {

// What the host set on the terminal beside what every run sets (a hidden
// cursor, colours, a scroll region, a synchronized update begun), which is
// undone always.
struct Modes {
  bool alternateScreen;                  // entered: erased, then left by screenLeave
  std::string screenLeave;               // the terminal's way back to the screen before
  std::string keypadLocal;               // takes the keypad out of application mode
  Palette palette;                       // set this way: its reset
  bool paletteRead;                      // savedPalette holds the entries before vyx
  Colour savedPalette[kPaletteEntries];  // put back after the reset (OSC 4)
};

// What the screen that stays (no alternate screen) is left with.
struct Kept {
  std::string picture;  // drawn again before the palette goes back, or nothing
  // Brings the cursor where the prompt goes. Empty, the cursor stays where
  // it stands (saved and restored around the scroll region's reset, which
  // homes it) and a line is begun below it. (Leaving the alternate screen
  // restores the cursor of its own.)
  std::string cursor;
};

// The bytes that end a synchronized update, make the whole screen the
// scroll region, reset colours, give the palette back (its reset, then the
// entries as they were read, for a terminal that ignores the reset), take
// the keypad out of application mode, bring the screen from before back
// (cleared first: a terminal that cannot is left blank, not with the last
// picture) or leave `kept`, and show the cursor.
std::string UndoModes(const Modes& modes, const Kept& kept);

}  // namespace hosts::terminal
