#include "hosts/window/gpu_drawing.h"

#include <algorithm>

#include "hosts/window/chatter_off.h"
#include "hosts/window/letterbox.h"
#include "language/translation.h"
#include "pc/renderer.h"

namespace hosts::window {

namespace {

// Frame lines [first, end) as the display shows them now into the frame
// texture, in the 32-bit format that SDL's scalers work in.
bool Upload(GpuDrawing& gpu, int first, int end) {
  for (int y = first; y < end; ++y) {
    pc::RenderFrameLines(gpu.frameLine.data(), y, y + 1);
    uint32_t* out = &gpu.pixels[static_cast<size_t>(y - first) * pc::kFrameWidth];
    for (size_t x = 0; x < pc::kFrameWidth; ++x) {
      const uint8_t* rgb = &gpu.frameLine[x * 3];
      out[x] = static_cast<uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
    }
  }
  gpu.sharpStale = true;
  const SDL_Rect lines{0, first, pc::kFrameWidth, end - first};
  return SDL_UpdateTexture(gpu.frame.get(), &lines, gpu.pixels.data(), pc::kFrameWidth * 4) == 0;
}

bool MakeSharpTarget(GpuDrawing& gpu, int width, int height) {
  if (gpu.sharp != nullptr && gpu.sharpWidth == width && gpu.sharpHeight == height) return true;
  gpu.sharp.reset();
  gpu.sharp.reset(SDL_CreateTexture(gpu.renderer.get(), SDL_PIXELFORMAT_RGB888,
                                    SDL_TEXTUREACCESS_TARGET, width, height));
  if (gpu.sharp == nullptr || SDL_SetTextureScaleMode(gpu.sharp.get(), SDL_ScaleModeLinear) != 0) {
    gpu.sharp.reset();
    return false;
  }
  gpu.sharpWidth = width;
  gpu.sharpHeight = height;
  gpu.sharpStale = true;
  return true;
}

// The sharp picture, made again from the frame when it changed. False
// where the GPU makes none: the frame goes to the window itself, nearest.
bool SharpPicture(GpuDrawing& gpu, int across, int down) {
  if (!SDL_RenderTargetSupported(gpu.renderer.get()) ||
      !MakeSharpTarget(gpu, across * pc::kFrameWidth, down * pc::kFrameHeight)) {
    return false;
  }
  if (!gpu.sharpStale) return true;
  if (SDL_SetRenderTarget(gpu.renderer.get(), gpu.sharp.get()) != 0) return false;
  gpu.sharpStale = SDL_RenderCopy(gpu.renderer.get(), gpu.frame.get(), nullptr, nullptr) != 0;
  return !gpu.sharpStale;
}

// The texture that goes to the window at `shown`; nullptr when the GPU
// cannot draw the window at all.
SDL_Texture* Source(GpuDrawing& gpu, const SDL_Rect& shown) {
  const int across = std::max(1, shown.w / pc::kFrameWidth);
  const int down = std::max(1, shown.h / pc::kFrameHeight);
  // At one frame pixel to one window pixel or less, the frame itself goes
  // linear to the final size.
  const bool whole = across > 1 || down > 1;
  if (SDL_SetTextureScaleMode(gpu.frame.get(),
                              whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear) != 0) {
    return nullptr;
  }
  if (!whole) return gpu.frame.get();
  const bool sharp = SharpPicture(gpu, across, down);
  // Back to the window (nothing to do where the target never left it).
  if (SDL_SetRenderTarget(gpu.renderer.get(), nullptr) != 0) return nullptr;
  if (sharp) return gpu.sharp.get();
  if (!gpu.sharpNoted)
    Note(language::Tr("the GPU makes no sharp picture (%s): it scales the frame"), SDL_GetError());
  gpu.sharpNoted = true;
  return gpu.frame.get();
}

}  // namespace

bool MakeGpuDrawing(GpuDrawing& gpu, SDL_Window* window) {
  gpu.frameLine.assign(static_cast<size_t>(pc::kFrameWidth) * 3, 0);
  gpu.pixels.assign(static_cast<size_t>(pc::kFrameWidth) * pc::kFrameHeight, 0);
  gpu.renderer.reset(SDL_CreateRenderer(window, -1, 0));
  if (gpu.renderer == nullptr) return false;
  gpu.frame.reset(SDL_CreateTexture(gpu.renderer.get(), SDL_PIXELFORMAT_RGB888,
                                    SDL_TEXTUREACCESS_STREAMING, pc::kFrameWidth,
                                    pc::kFrameHeight));
  return gpu.frame != nullptr;
}

bool DrawWithGpu(GpuDrawing& gpu, int first, int end) {
  if (first < end && !Upload(gpu, first, end)) return false;
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(gpu.renderer.get(), &width, &height) != 0) return false;
  const SDL_Rect shown = Letterbox(width, height);
  SDL_Texture* source = Source(gpu, shown);
  if (source == nullptr ||
      SDL_SetRenderDrawColor(gpu.renderer.get(), 0, 0, 0, SDL_ALPHA_OPAQUE) != 0 ||
      SDL_RenderClear(gpu.renderer.get()) != 0 ||
      SDL_RenderCopy(gpu.renderer.get(), source, nullptr, &shown) != 0) {
    return false;
  }
  SDL_RenderPresent(gpu.renderer.get());
  return true;
}

}  // namespace hosts::window
