// The window's picture: the 720x400 frame as a CRT shows it, at 4:3 (cells
// taller than wide), in the middle of whatever the window is, black around.
#pragma once

#include <SDL.h>

#include "pc/renderer.h"

namespace hosts::window {

inline constexpr int kAspectWidth = 4, kAspectHeight = 3;
inline constexpr int kShownHeight =
    pc::kFrameWidth * kAspectHeight / kAspectWidth;  // 540 at scale 1

// The largest 4:3 rectangle in the middle of `width` by `height`.
inline SDL_Rect Letterbox(int width, int height) {
  int shownWidth = width, shownHeight = width * kAspectHeight / kAspectWidth;
  if (shownHeight > height) {
    shownHeight = height;
    shownWidth = height * kAspectWidth / kAspectHeight;
  }
  return SDL_Rect{(width - shownWidth) / 2, (height - shownHeight) / 2, shownWidth, shownHeight};
}

}  // namespace hosts::window
