#include "hosts/window/x_display_watch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include "hosts/window/chatter_off.h"
#include "hosts/window/window_host.h"
#include "language/translation.h"

namespace hosts::window {

namespace {

Display* x;                                   // the watched display's connection, or nullptr
unsigned long xWindow;                        // the window's id there
bool lost;                                    // another client destroyed it
int (*otherXErrors)(Display*, XErrorEvent*);  // the handlers under ours: SDL's, Xlib's
int (*otherXIoErrors)(Display*);

// A request about the window that fails because the window is no more.
// Other errors go where they went.
int OnXError(Display* display, XErrorEvent* error) {
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
      error->resourceid == xWindow) {
    lost = true;
    return 0;
  }
  return otherXErrors != nullptr ? otherXErrors(display, error) : 0;
}

int OnXConnectionLost(Display*) {
  Say(language::Tr("the window is gone: the X display closed the connection"));
  _exit(kWindowLostStatus);
}

}  // namespace

void WatchXDisplay(XDisplayWatch& watch, SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  x = info.info.x11.display;
  xWindow = info.info.x11.window;
  lost = false;
  watch.eventFd = XConnectionNumber(x);
  otherXErrors = XSetErrorHandler(OnXError);
  otherXIoErrors = XSetIOErrorHandler(OnXConnectionLost);
}

XDisplayWatch::~XDisplayWatch() {
  if (eventFd < 0) return;
  XSync(x, False);
  XSetErrorHandler(otherXErrors);
  XSetIOErrorHandler(otherXIoErrors);
  x = nullptr;
  xWindow = 0;
}

bool XWindowLost() {
  return lost;
}

void HearXErrors() {
  if (x != nullptr) XSync(x, False);
}

}  // namespace hosts::window
