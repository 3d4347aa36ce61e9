// On X11, the display under the window: its connection's file, to wait on,
// and the errors that tell that the window is gone. Another client may
// destroy the window (a request about it then fails: the host ends at its
// next look at the events) or have the server close vyx's connection
// (Xlib allows no way on but the end: the process ends at once, saying so).
// Elsewhere (Wayland) nothing is watched.
#pragma once

#include <SDL.h>

namespace hosts::window {

// Watches the display of one window while it lives: made after the window,
// it must go after the window is destroyed, to hear its last errors and
// put the handlers under its own back.
struct XDisplayWatch {
  XDisplayWatch() = default;
  ~XDisplayWatch();
  XDisplayWatch(const XDisplayWatch&) = delete;
  XDisplayWatch& operator=(const XDisplayWatch&) = delete;
  int eventFd = -1;  // the display connection's, to wait on; -1: not watched
};

// Watches the display of `window`, once; nothing where it is not on X11.
void WatchXDisplay(XDisplayWatch& watch, SDL_Window* window);

// True once another client destroyed the watched window; with
// `HearXErrors` first, also where the error is still on its way.
bool XWindowLost();

// Waits for the X server to have answered every request made so far, so
// that their errors have come.
void HearXErrors();

}  // namespace hosts::window
