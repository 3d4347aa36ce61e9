// The fixed decoration of the viewer's screen and the clock.
#pragma once

#include <cstdint>

namespace presentation {

extern uint16_t lastSecond;  // seconds value at which the clock was last drawn

// Texture, title row, help row, the frame and the file-name label; drawn
// once, while the screen is off.
void BuildScreen();
// A double-line frame in white on green whose inner rows are cleared.
void DrawFrame(int left, int top, int right, int bottom, int colour);
// Redraws the clock in the top right-hand corner when the second changed.
void UpdateClock();

}  // namespace presentation
