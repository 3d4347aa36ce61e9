// The window's picture: the PC's frame at 4:3, letterboxed, scaled sharp,
// drawn one of two ways chosen when the window opens (by the GPU,
// gpu_drawing.h, or in main memory, surface_drawing.h). No frame is kept:
// a hash of each line shown tells the lines that changed, and only those
// are drawn again, unless the whole window must be.
#pragma once

#include <SDL.h>

namespace hosts::window {

// The picture of `window`, drawn by the GPU when `gpu`. False when the
// GPU's renderer cannot be made: SDL_GetError says why.
bool OpenPicture(SDL_Window* window, bool gpu);

// Draws what changed: the lines that differ after the frame's plan said
// the picture `changed`, or the whole window when it must be drawn again.
// False when the window cannot be drawn: SDL_GetError says why.
bool PresentPicture(bool changed);

// The whole window must be drawn again (exposed, resized, full screen).
void RedrawPicture();

// The GPU lost what its textures held (SDL_RENDER_TARGETS_RESET).
void PictureTargetsLost();

// True while the window owes a whole drawing.
bool PictureOwed();

// Its renderer and textures destroyed, before the window is.
void ClosePicture();

}  // namespace hosts::window
