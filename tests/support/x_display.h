// A virtual X display (Xvfb) of the test's own, programs started on it, a
// window captured with xwd, keys typed with xdotool.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/png_image.h"

namespace testing_support {

struct XDisplay {
  pid_t server = -1;
  std::string name;  // ":N"
};

// Starts Xvfb on a free display; false (and `why`) when it cannot.
bool StartXDisplay(XDisplay& display, std::string& why);
void StopXDisplay(XDisplay& display);

// Starts `args` (looked up in PATH) on the display, in a process group of
// its own; its process id.
pid_t StartOnDisplay(const XDisplay& display, const std::vector<std::string>& args);

// Ends what StartOnDisplay started, its process group with it.
void EndOnDisplay(pid_t pid);

// What a shell command prints, run with DISPLAY set.
std::string RunOnDisplay(const XDisplay& display, const std::string& command);

// The window that process `pid` maps, waiting for it up to `timeoutMs`; 0
// when none appears.
unsigned long WindowOf(const XDisplay& display, pid_t pid, int timeoutMs);

// The window's contents now; false when xwd cannot take them.
bool CaptureWindow(const XDisplay& display, unsigned long window, RgbImage& image);

}  // namespace testing_support
