#include "hosts/window/window_picture.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "hosts/window/gpu_drawing.h"
#include "hosts/window/sharp_scale.h"
#include "hosts/window/surface_drawing.h"
#include "pc/renderer.h"

namespace hosts::window {

namespace {

constexpr size_t kLineBytes = pc::kFrameWidth * 3;

struct Picture {
  SDL_Window* window = nullptr;  // the window it is drawn in (not its own)
  bool gpu = false;              // drawn by SDL's renderer (a GPU), else into the window surface
  bool redraw = true;            // the whole window must be drawn again
  int changedFirst = pc::kFrameHeight, changedEnd = 0;  // the frame lines changed since shown
  std::vector<uint64_t> lineHashes;                     // a hash of each frame line shown
  std::vector<uint8_t> frameLine;                       // one line, 3 bytes a pixel
  GpuDrawing gpuDrawing;                                // the GPU's way
  SurfaceDrawing surfaceDrawing;                        // main memory's way
};

Picture picture;

// Notes the lines of the frame that the display shows now that differ from
// the ones shown (a clock tick changes 16 of 400).
void TakeChangedLines() {
  for (int y = 0; y < pc::kFrameHeight; ++y) {
    pc::RenderFrameLines(picture.frameLine.data(), y, y + 1);
    const uint64_t hash = LineHash(picture.frameLine.data(), kLineBytes);
    if (hash == picture.lineHashes[static_cast<size_t>(y)]) continue;
    picture.lineHashes[static_cast<size_t>(y)] = hash;
    picture.changedFirst = std::min(picture.changedFirst, y);
    picture.changedEnd = std::max(picture.changedEnd, y + 1);
  }
}

}  // namespace

bool OpenPicture(SDL_Window* window, bool gpu) {
  ClosePicture();
  picture.window = window;
  picture.gpu = gpu;
  picture.lineHashes.assign(pc::kFrameHeight, 0);
  picture.frameLine.assign(kLineBytes, 0);
  return !gpu || MakeGpuDrawing(picture.gpuDrawing, window);
}

bool PresentPicture(bool changed) {
  if (changed) TakeChangedLines();
  if (!picture.redraw && picture.changedFirst >= picture.changedEnd) return true;
  const bool drawn =
      picture.gpu ? DrawWithGpu(picture.gpuDrawing, picture.redraw ? 0 : picture.changedFirst,
                                picture.redraw ? pc::kFrameHeight : picture.changedEnd)
                  : DrawIntoSurface(picture.surfaceDrawing, picture.window, picture.redraw,
                                    picture.changedFirst, picture.changedEnd);
  picture.redraw = false;
  picture.changedFirst = pc::kFrameHeight;
  picture.changedEnd = 0;
  return drawn;
}

void RedrawPicture() {
  picture.redraw = true;
}

void PictureTargetsLost() {
  picture.gpuDrawing.sharpStale = true;
  picture.redraw = true;
}

bool PictureOwed() {
  return picture.redraw;
}

void ClosePicture() {
  const Picture closing = std::exchange(picture, Picture{});
}

}  // namespace hosts::window
