#include "hosts/window/surface_drawing.h"

#include "hosts/window/letterbox.h"
#include "pc/renderer.h"

namespace hosts::window {

namespace {

// A frame line scaled across, in one of two slots, the other one kept: the
// next picture row mostly takes the same two lines.
const uint32_t* ScaledLine(SurfaceDrawing& drawing, int y, int keep) {
  const size_t width = static_cast<size_t>(drawing.shownWidth);
  for (int slot = 0; slot < 2; ++slot) {
    if (drawing.scaledLines[slot] == y) return &drawing.scaled[slot * width];
  }
  const int slot = drawing.scaledLines[0] == keep ? 1 : 0;
  drawing.scaledLines[slot] = y;
  pc::RenderFrameLines(drawing.frameLine.data(), y, y + 1);
  ScaleLine(drawing.frameLine.data(), drawing.across, &drawing.scaled[slot * width]);
  return &drawing.scaled[slot * width];
}

// Picture rows [first, end) of `shown` into `surface`, locked. Our pixels
// are 0x00RRGGBB, the window's own format on a 24-bit desktop; any other
// goes through SDL's conversion a row at a time.
bool DrawRows(SurfaceDrawing& drawing, SDL_Surface* surface, const SDL_Rect& shown, int first,
              int end) {
  const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888;
  const size_t width = static_cast<size_t>(shown.w);
  drawing.pixels.resize(width);
  drawing.scaled.resize(width * 2);
  drawing.scaledLines[0] = drawing.scaledLines[1] = -1;
  for (int y = first; y < end; ++y) {
    uint8_t* row = static_cast<uint8_t*>(surface->pixels) +
                   static_cast<ptrdiff_t>(shown.y + y) * surface->pitch +
                   static_cast<ptrdiff_t>(shown.x) * surface->format->BytesPerPixel;
    uint32_t* out = direct ? reinterpret_cast<uint32_t*>(row) : drawing.pixels.data();
    const ScaleTap& tap = drawing.down[static_cast<size_t>(y)];
    const uint32_t* high = ScaledLine(drawing, tap.high, tap.low);
    const uint32_t* low = ScaledLine(drawing, tap.low, tap.high);
    BlendLines(low, high, tap.weight, width, out);
    if (!direct && SDL_ConvertPixels(shown.w, 1, SDL_PIXELFORMAT_RGB888, out, shown.w * 4,
                                     surface->format->format, row, surface->pitch) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool DrawIntoSurface(SurfaceDrawing& drawing, SDL_Window* window, bool whole, int first, int end) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return false;
  const SDL_Rect shown = Letterbox(surface->w, surface->h);
  if (shown.w != drawing.shownWidth || shown.h != drawing.shownHeight) {
    drawing.across = SharpTaps(pc::kFrameWidth, shown.w);
    drawing.down = SharpTaps(pc::kFrameHeight, shown.h);
    drawing.shownWidth = shown.w;
    drawing.shownHeight = shown.h;
    whole = true;
  }
  int rowsFirst = 0, rowsEnd = shown.h;
  if (whole) {
    if (SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0)) != 0) return false;
  } else {
    ShownRows(drawing.down, first, end, rowsFirst, rowsEnd);
    if (rowsFirst == rowsEnd) return true;
  }
  drawing.frameLine.resize(static_cast<size_t>(pc::kFrameWidth) * 3);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  const bool drawn = DrawRows(drawing, surface, shown, rowsFirst, rowsEnd);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (!drawn) return false;
  if (whole) return SDL_UpdateWindowSurface(window) == 0;
  const SDL_Rect rows{shown.x, shown.y + rowsFirst, shown.w, rowsEnd - rowsFirst};
  return SDL_UpdateWindowSurfaceRects(window, &rows, 1) == 0;
}

}  // namespace hosts::window
