// The window host as a loadable module, vyx-window.so. SDL2 pulls in some
// fifty libraries (X11, Wayland, sound servers, D-Bus) that take a run
// several milliseconds to load; as a module they load only when a window
// is wanted, not for every terminal or headless run.
//
// The module links SDL2 but not the PC: the executable exports its symbols,
// so the module's pc:: state and functions are the executable's own, one
// PC for both.
#pragma once

#include <string>

#include "hosts/window/window_host.h"

namespace hosts::window {

inline constexpr int kNoWindowModuleStatus = 2;
inline constexpr const char* kWindowModuleFile = "vyx-window.so";

// The window host's two operations, as window_host.h declares them.
struct WindowModule {
  bool (*desktopReachable)(bool verbose);
  int (*run)(void (*program)(), const WindowOptions& options, pc::PowerConfig power);
};

}  // namespace hosts::window

// The module's one C symbol, found by name: its WindowModule.
extern "C" const hosts::window::WindowModule* vyx_window_module();

namespace hosts::window {

inline constexpr const char* kWindowModuleEntry = "vyx_window_module";
using WindowModuleEntry = decltype(&vyx_window_module);

// False when no desktop can be reached from here (no X11 or Wayland display
// named, no SDL video driver chosen), so that a run in a plain terminal
// need not load the module to learn it.
bool DesktopMayBeReachable();

// False in a build without SDL2 (VYX_WINDOW off): there is no module.
bool WindowHostBuilt();

// Loads the module, beside the executable (the build tree) or else where
// the install puts it. Nullptr, with `error` set to one line, when it
// cannot.
const WindowModule* LoadWindowModule(std::string& error);

}  // namespace hosts::window
