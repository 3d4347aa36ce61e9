#include "hosts/window/window_frame.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>

namespace hosts::window {

namespace {

// A window manager that offers the estimate gives it in a round trip or
// two; this is only how long one that does not is waited for. A busy
// machine can keep the manager from answering for a few hundred
// milliseconds, and a window sized without its frame would not fit.
constexpr int kFrameAnswerMs = 1000;
// A manager that has only just started (openbox) drops a request that came
// while it was starting: the request is sent again this often.
constexpr int kFrameAskAgainMs = 250;
constexpr int kFrameLookMs = 10;  // between looks at the window's property

// Whether the window manager lists `atom` among the EWMH parts it supports.
bool Supported(Display* x, Atom atom) {
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_SUPPORTED", False), 0, 4096,
                         False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    found = std::find(atoms, atoms + count, atom) != atoms + count;
  }
  if (data != nullptr) XFree(data);
  return found;
}

// The window's _NET_FRAME_EXTENTS (left, right, top, bottom), once it has them.
bool ReadExtents(Display* x, Window window, Atom extents, FrameSizes& frame) {
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(x, window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && format == 32 && count == 4) {
    const long* sizes = reinterpret_cast<const long*>(data);
    frame = FrameSizes{static_cast<int>(sizes[2]), static_cast<int>(sizes[0]),
                       static_cast<int>(sizes[3]), static_cast<int>(sizes[1])};
    found = true;
  }
  if (data != nullptr) XFree(data);
  return found;
}

FrameSizes AskX11(Display* x, Window window) {
  FrameSizes frame;
  const Atom request = XInternAtom(x, "_NET_REQUEST_FRAME_EXTENTS", False);
  const Atom extents = XInternAtom(x, "_NET_FRAME_EXTENTS", False);
  if (!Supported(x, request)) return frame;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = request;
  event.xclient.format = 32;
  // Each look is a round trip that reads whatever came; the events stay
  // queued for SDL.
  for (int waited = 0; waited <= kFrameAnswerMs; waited += kFrameLookMs) {
    if (waited % kFrameAskAgainMs == 0) {
      XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask,
                 &event);
    }
    if (ReadExtents(x, window, extents, frame)) break;
    pollfd connection{ConnectionNumber(x), POLLIN, 0};
    poll(&connection, 1, kFrameLookMs);
  }
  return frame;
}

}  // namespace

FrameSizes FrameOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    return AskX11(info.info.x11.display, info.info.x11.window);
  }
  FrameSizes frame;
  if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) {
    return FrameSizes{};
  }
  return frame;
}

SDL_Point FramedPosition(const SDL_Rect& usable, const FrameSizes& frame, int width, int height) {
  const int framedWidth = width + frame.left + frame.right;
  const int framedHeight = height + frame.top + frame.bottom;
  return SDL_Point{usable.x + std::max(0, (usable.w - framedWidth) / 2),
                   usable.y + std::max(0, (usable.h - framedHeight) / 2)};
}

}  // namespace hosts::window
