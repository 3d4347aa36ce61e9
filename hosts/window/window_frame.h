// The frame that a window manager puts around the window (a title bar,
// borders), known before the window is first shown, so that the window
// opens with its frame inside the desktop's usable area.
//
// On X11 the window manager is asked for its estimate, as the EWMH lets a
// client ask for a window not yet mapped (_NET_REQUEST_FRAME_EXTENTS), when
// it says it answers that; elsewhere SDL's border sizes are taken. Left
// out: a frame that the window manager changes after the window is shown.
#pragma once

#include <SDL.h>

namespace hosts::window {

struct FrameSizes {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// The frame that `window`, not yet shown, will have; all 0 where no window
// manager says.
FrameSizes FrameOf(SDL_Window* window);

// Where the window of `width` by `height` goes for it and its frame to
// stand in the middle of `usable`, or at its top left corner where they
// are larger: SDL's window position, which on X11 places the frame's
// corner (the window gravity that SDL leaves as X's default).
SDL_Point FramedPosition(const SDL_Rect& usable, const FrameSizes& frame, int width, int height);

}  // namespace hosts::window
