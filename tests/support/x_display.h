// A virtual X display of the test's own (Xvfb on a free display number) and
// what a test does with a window on it: find it by its process, give it the
// keyboard, capture its picture, ask it to close as a window manager does.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/png_image.h"
#include "support/pty_session.h"

namespace testing_support {

struct VirtualDisplay {
  PtySession server;  // Xvfb
  std::string name;   // ":N", for DISPLAY
  void* x = nullptr;  // the test's own connection (an Xlib Display)
};

// Starts Xvfb with one screen of `screen` (WIDTHxHEIGHTxDEPTH), 2560x1600
// in 24-bit colour unless told; false, with the reason in `why`, when it
// cannot start.
bool StartVirtualDisplay(VirtualDisplay& display, std::string& why,
                         const std::string& screen = "2560x1600x24");
void StopVirtualDisplay(VirtualDisplay& display);

// The viewable window of process `pid` (by _NET_WM_PID), a top-level one
// or one inside a window manager's frame; or 0.
unsigned long WindowOfProcess(VirtualDisplay& display, pid_t pid);

// The window's picture, 3 bytes R, G, B a pixel, rows top to bottom.
bool CaptureWindow(VirtualDisplay& display, unsigned long window, std::vector<uint8_t>& rgb,
                   int& width, int& height);

// Resizes the window, as a window manager does when its frame is dragged.
void ResizeWindow(VirtualDisplay& display, unsigned long window, int width, int height);

// Gives the window the keyboard and the pointer, as a click on it would.
void FocusWindow(VirtualDisplay& display, unsigned long window);

// Sends WM_DELETE_WINDOW, as a window manager's close button does.
void SendDeleteWindow(VirtualDisplay& display, unsigned long window);

// Runs xdotool with `args` on the display; its exit status.
int RunXdotool(const VirtualDisplay& display, const std::vector<std::string>& args);

// Starts `args` (looked up in PATH) on the display, in a process group of
// its own, its output thrown away; its process id.
pid_t StartOnDisplay(const VirtualDisplay& display, const std::vector<std::string>& args);

// Ends what StartOnDisplay started, its process group with it.
void EndOnDisplay(pid_t pid);

// What a shell command prints, run with DISPLAY set.
std::string RunOnDisplay(const VirtualDisplay& display, const std::string& command);

// The window that process `pid` maps, waiting for it up to `timeoutMs`; 0
// when none appears.
unsigned long WindowOf(VirtualDisplay& display, pid_t pid, int timeoutMs);

// The window's picture as an image.
bool CaptureWindow(VirtualDisplay& display, unsigned long window, RgbImage& image);

}  // namespace testing_support

namespace testing_support {

// Destroys the window from the test's own connection, as any other client may.
void DestroyWindow(VirtualDisplay& display, unsigned long window);

// Whether a window manager runs on the display (it names its check window
// on the root, as the EWMH has it) and handles requests (it answers a
// window's request for its frame), waiting for one up to `timeoutMs`.
bool WaitForWindowManager(VirtualDisplay& display, int timeoutMs);

struct ScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
};

// The window with the window manager's frame around it: the top-level
// window that holds it, border included.
ScreenArea FramedArea(VirtualDisplay& display, unsigned long window);

// The desktop's usable area that the window manager names (_NET_WORKAREA);
// the whole screen where it names none.
ScreenArea UsableArea(VirtualDisplay& display);

}  // namespace testing_support
