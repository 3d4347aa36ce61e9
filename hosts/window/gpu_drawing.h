// The window's picture drawn by SDL's renderer, on a GPU: the changed rows
// of the frame uploaded into a texture, and the whole window drawn anew
// from it at every present, scaled sharp (sharp_scale.h tells the
// picture): the frame goes nearest-neighbour into a texture of whole
// multiples, which goes linear to the window.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "hosts/window/sdl_owned.h"

namespace hosts::window {

struct GpuDrawing {
  OwnedRenderer renderer;          // the GPU's (before its textures: it goes after them)
  OwnedTexture frame;              // the PC's frame, 720x400
  OwnedTexture sharp;              // the frame at whole multiples, scaled linear to the end
  int sharpWidth = 0;              // its size
  int sharpHeight = 0;             //
  bool sharpStale = true;          // it does not hold the frame texture's picture
  bool sharpNoted = false;         // a sharp picture that failed has been noted
  std::vector<uint8_t> frameLine;  // one line, 3 bytes a pixel
  std::vector<uint32_t> pixels;    // the lines for the texture
};

// The renderer for `window` and its frame texture (SDL_RENDER_DRIVER, when
// set, chooses which). False when SDL cannot make them: SDL_GetError says.
bool MakeGpuDrawing(GpuDrawing& gpu, SDL_Window* window);

// Draws the window with frame lines [first, end) uploaded anew. False when
// the GPU cannot draw it: SDL_GetError says why.
bool DrawWithGpu(GpuDrawing& gpu, int first, int end);

}  // namespace hosts::window
