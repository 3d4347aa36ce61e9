// The window's picture drawn in main memory, into the window surface: only
// the picture rows that the changed frame rows reach are scaled sharp
// (sharp_scale.h) and sent to the display; the whole window, black bars
// too, when it must be drawn again. No frame is kept: the lines needed are
// rendered anew.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "hosts/window/sharp_scale.h"

namespace hosts::window {

struct SurfaceDrawing {
  int shownWidth = 0, shownHeight = 0;  // the window surface's picture: the taps' sizes
  std::vector<ScaleTap> across, down;
  std::vector<uint8_t> frameLine;  // one line, 3 bytes a pixel
  std::vector<uint32_t> scaled;    // two frame lines scaled across
  int scaledLines[2] = {-1, -1};   // which ones
  std::vector<uint32_t> pixels;    // a row for SDL's conversion
};

// Draws frame lines [first, end) into the window surface of `window`, or
// the whole window when `whole`. False when it cannot: SDL_GetError says.
bool DrawIntoSurface(SurfaceDrawing& drawing, SDL_Window* window, bool whole, int first, int end);

}  // namespace hosts::window
