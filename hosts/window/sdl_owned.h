// SDL's objects owned: each destroyed with its owner, on every way out.
// A renderer must outlive its textures: an owner declares the renderer
// before them (members go in the reverse order).
#pragma once

#include <SDL.h>

#include <memory>

namespace hosts::window {

struct SdlDestroy {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};

using OwnedWindow = std::unique_ptr<SDL_Window, SdlDestroy>;
using OwnedRenderer = std::unique_ptr<SDL_Renderer, SdlDestroy>;
using OwnedTexture = std::unique_ptr<SDL_Texture, SdlDestroy>;

}  // namespace hosts::window
