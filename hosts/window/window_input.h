// The window's input: SDL's events taken (keys for the PC, the window
// closed, exposed or resized, Alt+Enter for full screen) and the wait for
// them, for what is left of the real-time frame's plan.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace hosts::window {

// The events of `window`, waited for on `eventFd` (the display
// connection's), or by SDL where it is -1.
void StartInput(SDL_Window* window, int eventFd);

// The events SDL has now, each taken once: one look at the display, no
// more (SDL_PollEvent looks again for every event). Throws
// pc::MachineStop when the window was closed or is gone.
void HandleEvents();

// Throws pc::MachineStop, saying so, once another program destroyed the
// window.
void StopIfWindowLost();

// Sleeps what is left of the frame's plan, taking events, signals and
// saves of a watched document; looks at them at least once. A key or a new
// text ends the sleep (KeyArrived).
void WaitOnPlan();

}  // namespace hosts::window
