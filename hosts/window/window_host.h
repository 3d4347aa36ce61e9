// The window host: the PC's screen in a desktop window through SDL2, in real
// time, with the keyboard read from the window and the speaker played as a
// square wave.
//
// At each frame start it presents the frame when the change rule of pc/
// says the picture changed (uploading only the rows that did), at 4:3,
// letterboxed, scaled sharp; queues the speaker's samples up to machine
// time now; and waits for events until real time catches up, with the
// shared pacing. Left out: the mouse, vertical sync (a frame is presented
// when the PC's frame starts, not when the desktop's display refreshes), a
// remembered window size or place.
#pragma once

#include <string>

#include "pc/power.h"

namespace hosts::window {

inline constexpr int kNoDisplayStatus = 2;
inline constexpr int kWindowClosedStatus = 255;  // as switching the PC off
inline constexpr int kWindowLostStatus = 1;      // another program destroyed the window
inline constexpr int kWindowFailedStatus = 1;    // SDL could not draw the window

struct WindowOptions {
  int scale = 0;  // the window's first size, scale × 720 wide; 0: the largest that fits
  bool fullscreen = false;
  std::string document;  // the name of the document shown, for the title
  bool verbose = false;  // the libraries' own messages on standard error
};

// True when SDL's video starts on a desktop's display (X11 or Wayland, or
// the driver that SDL_VIDEODRIVER names): where vyx opens a window unless
// told otherwise. It stays started for RunWindow. `verbose`: the libraries'
// own messages on standard error.
bool DesktopReachable(bool verbose);

// Powers the PC on and runs `program` in a window. Returns the exit status:
// the program's exit code, kWindowClosedStatus when the window was closed,
// kWindowLostStatus (with a message) when another program destroyed it or
// the display closed the connection, kWindowFailedStatus (with a message)
// when SDL could not draw it, 128 + the signal number for SIGTERM, SIGHUP or SIGINT, or
// kNoDisplayStatus (with a message) when no window can be opened.
int RunWindow(void (*program)(), const WindowOptions& options, pc::PowerConfig power = {});

}  // namespace hosts::window
