// Video mode, the program's font, display refresh and the parked cursor,
// each through the video BIOS.
#pragma once

namespace display {

// Page 0, mode 3, and the ScreenFont in place of the built-in font.
void LoadScreenFont();
// Refresh off and on: the screen is blank while it is off.
void ScreenOff();
void ScreenOn();
// Parks the hardware cursor one row below the screen, where none is drawn.
void HideCursor();

}  // namespace display
