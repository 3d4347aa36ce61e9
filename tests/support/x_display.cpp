#include "support/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "support/exec_program.h"

namespace testing_support {

namespace {

constexpr int kStartMs = 10'000;  // only a net: Xvfb is ready in well under a second
constexpr int kStartAttempts = 5;

Display* X(VirtualDisplay& display) {
  return static_cast<Display*>(display.x);
}

// The lowest bit of a colour mask, and the channel's 8-bit value in a pixel.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
  // For mask 0xFF00 the shift is 8 and the maximum 255, so pixel 0x123456 gives 0x34. A narrower
  // channel is stretched: with mask 0xF800 the maximum is 31, and 31 becomes 255. An empty mask
  // yields 0, the divisor 1 preventing a division by zero.
  int shift = 0;
  while (shift < 32 && ((mask >> shift) & 1) == 0) ++shift;
  const unsigned long max = mask >> shift;
  return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / (max == 0 ? 1 : max));
}

// Works only for programs that set _NET_WM_PID on their window. Xlib hands out items of format 32
// as unsigned long, even where that is 64 bits wide, hence the cast.
bool HasPid(Display* x, Window window, pid_t pid) {
  Atom property = XInternAtom(x, "_NET_WM_PID", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(x, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && count == 1 && format == 32) {
    found = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
  }
  if (data != nullptr) XFree(data);
  return found;
}

// Windows come and go while the test looks at them (a program's probing
// windows at start): a request about one that has gone fails, and the test
// looks again, instead of Xlib's default of ending the process.
int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

// The viewable window of process `pid` at or under `window`: a window
// manager puts the program's own window inside a frame of its own.
Window ViewableWindowOf(Display* x, Window window, pid_t pid) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  // Searches depth first and returns 0 when nothing matches. A child that is not viewable is
  // skipped with all below it, since a window is viewable only if its ancestors are mapped.
  if (XQueryTree(x, window, &root, &parent, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x, children[i], &attributes) == 0 ||
        attributes.map_state != IsViewable) {
      continue;
    }
    found = HasPid(x, children[i], pid) ? children[i] : ViewableWindowOf(x, children[i], pid);
  }
  if (children != nullptr) XFree(children);
  return found;
}

// `program` found along PATH, as a shell finds it; empty when it is nowhere.
std::string OnPath(const std::string& program) {
  // For "/usr/bin:/bin" the first round tries offsets 0 to 8 and the second 9 to 13; then `start`
  // is 14, past the length of 13, and the loop ends.
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// One Xvfb started and waited for: true once it has named its display; false
// when it ended first or stayed silent.
bool StartXvfb(VirtualDisplay& display, const std::string& xvfb, const std::string& screen) {
  // -displayfd: Xvfb takes a free display number and writes it when ready.
  // -terminate: it ends with its last client, so a test that dies leaves
  // no server behind.
  display.server =
      StartInPty("/", {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-terminate"},
                 {}, 80, 25, xvfb);
  for (int waited = 0; waited < kStartMs && display.name.empty(); waited += 50) {
    ReadPty(display.server, 50);
    // The number is a line of its own: a loser's message names the
    // display it lost ("already active for display 3").
    const std::string& out = display.server.output;
    for (size_t at = 0, end; (end = out.find_first_of("\r\n", at)) != std::string::npos;
         at = end + 1) {
      const std::string line = out.substr(at, end - at);
      if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
        display.name = ":" + line;
        break;
      }
    }
    if (display.server.ended) break;
  }
  if (display.server.ended) display.name.clear();  // it did not stay
  return !display.name.empty();
}

}  // namespace

bool StartVirtualDisplay(VirtualDisplay& display, std::string& why, const std::string& screen) {
  const std::string xvfb = OnPath("Xvfb");
  if (xvfb.empty()) {
    why = "Xvfb is not installed (Debian package xvfb)";
    return false;
  }
  // Servers that start at the same time may pick the same free display
  // number, and the one that loses ends at once: it starts again and finds
  // another. One that stays silent is not waited for twice.
  std::string tries;
  for (int attempt = 1; !StartXvfb(display, xvfb, screen); ++attempt) {
    tries += "Xvfb did not start: " + display.server.output;
    const bool ended = display.server.ended;
    StopVirtualDisplay(display);
    if (!ended || attempt == kStartAttempts) {
      why = tries;
      return false;
    }
    tries += "\n";
  }
  XSetErrorHandler(IgnoreError);
  display.x = XOpenDisplay(display.name.c_str());
  if (display.x == nullptr) {
    why = "cannot connect to Xvfb on " + display.name;
    StopVirtualDisplay(display);
    return false;
  }
  return true;
}

void StopVirtualDisplay(VirtualDisplay& display) {
  // The connection is closed while the server still runs, because Xlib ends the process when it
  // loses its server. The checks on `x` and `pid` let a half-finished start be cleaned up by this
  // same function.
  if (display.x != nullptr) XCloseDisplay(X(display));
  display.x = nullptr;
  if (display.server.pid > 0) {
    kill(display.server.pid, SIGTERM);
    WaitForExit(display.server, 10'000);
    ClosePty(display.server);
  }
  display.server = PtySession{};
}

unsigned long WindowOfProcess(VirtualDisplay& display, pid_t pid) {
  Display* x = X(display);
  return ViewableWindowOf(x, DefaultRootWindow(x), pid);
}

bool CaptureWindow(VirtualDisplay& display, unsigned long window, std::vector<uint8_t>& rgb,
                   int& width, int& height) {
  Display* x = X(display);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(x, window, &attributes) == 0) return false;
  // The server refuses a window that is not viewable or lies partly off the screen; as IgnoreError
  // swallows the error, that shows up here as a null image.
  XImage* image = XGetImage(x, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  width = attributes.width;
  height = attributes.height;
  rgb.resize(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int column = 0; column < width; ++column) {
      const unsigned long pixel = XGetPixel(image, column, y);
      // Rows are packed without padding: in a 720-pixel-wide image, column 5 of row 2 starts at (2
      // * 720 + 5) * 3 = 4335.
      uint8_t* out = &rgb[(static_cast<size_t>(y) * width + column) * 3];
      out[0] = Channel(pixel, image->red_mask);
      out[1] = Channel(pixel, image->green_mask);
      out[2] = Channel(pixel, image->blue_mask);
    }
  }
  XDestroyImage(image);
  return true;
}

void ResizeWindow(VirtualDisplay& display, unsigned long window, int width, int height) {
  XResizeWindow(X(display), window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // Waits until the server has handled the resize, not until the program has redrawn.
  XSync(X(display), False);
}

// Sets the pointer as well as the focus, so that keys reach the window whether the focus is
// explicit or follows the pointer.
void FocusWindow(VirtualDisplay& display, unsigned long window) {
  Display* x = X(display);
  XRaiseWindow(x, window);
  XWarpPointer(x, None, window, 0, 0, 0, 0, 10, 10);
  XSetInputFocus(x, window, RevertToPointerRoot, CurrentTime);
  XSync(x, False);
}

// Asks the program to close, as a window manager's close button does; the program decides what
// follows, and the process is not killed. With an empty event mask the message goes to the client
// that created the window.
void SendDeleteWindow(VirtualDisplay& display, unsigned long window) {
  Display* x = X(display);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, window, False, NoEventMask, &event);
  XSync(x, False);
}

// Returns 127 when xdotool is not found, the status a shell uses for a missing command; otherwise
// what WaitForExit reports.
int RunXdotool(const VirtualDisplay& display, const std::vector<std::string>& args) {
  const std::string xdotool = OnPath("xdotool");
  if (xdotool.empty()) return 127;
  PtySession tool = StartInPty("/", args, {"DISPLAY=" + display.name}, 80, 25, xdotool);
  int status = WaitForExit(tool, 10'000);
  ClosePty(tool);
  return status;
}

// `args` must not be empty. A first word with a slash is used as it stands, any other is looked up
// along PATH. The exec data is prepared before the fork, which leaves the child little to do.
pid_t StartOnDisplay(const VirtualDisplay& display, const std::vector<std::string>& args) {
  std::fflush(nullptr);
  const std::string program = args[0].find('/') == std::string::npos ? OnPath(args[0]) : args[0];
  const Exec exec =
      PrepareExec(program, {args.begin() + 1, args.end()}, {"DISPLAY=" + display.name});
  const pid_t pid = fork();
  if (pid == 0) {
    // The child leads a process group of its own, which lets EndOnDisplay kill it together with
    // the children it started.
    setpgid(0, 0);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    ExecPrepared(exec);
  }
  return pid;
}

void EndOnDisplay(pid_t pid) {
  // Negating these would hit the wrong target: 0 means the test's own group, and -1 from a failed
  // fork would become process 1.
  if (pid <= 0) return;
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// `command` is shell text, and the assignment in front covers just its first simple command. The
// exit status is dropped, and a failed popen looks like empty output.
std::string RunOnDisplay(const VirtualDisplay& display, const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(("DISPLAY=" + display.name + " " + command).c_str(), "r")) {
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    pclose(pipe);
  }
  return output;
}

// Looks every 50 ms and returns 0 if no window turns up. Only the sleeps are counted, so the real
// wait can be longer; a timeout of 0 does not look at all.
unsigned long WindowOf(VirtualDisplay& display, pid_t pid, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 50) {
    if (unsigned long window = WindowOfProcess(display, pid); window != 0) return window;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

bool CaptureWindow(VirtualDisplay& display, unsigned long window, RgbImage& image) {
  return CaptureWindow(display, window, image.rgb, image.width, image.height);
}

}  // namespace testing_support

namespace testing_support {

void DestroyWindow(VirtualDisplay& display, unsigned long window) {
  XDestroyWindow(X(display), window);
  XSync(X(display), False);
}

namespace {

// Whether the manager has answered a frame-extents request for a window of
// our own: then it handles requests, and a window that asks for its frame
// gets an answer in a round trip or two.
bool AnswersFrameRequests(Display* x, int timeoutMs) {
  const Atom request = XInternAtom(x, "_NET_REQUEST_FRAME_EXTENTS", False);
  const Atom extents = XInternAtom(x, "_NET_FRAME_EXTENTS", False);
  const Window probe = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = probe;
  event.xclient.message_type = request;
  event.xclient.format = 32;
  bool answered = false;
  for (int waited = 0; waited < timeoutMs && !answered; waited += 20) {
    // A manager still starting drops a request that comes too early: it is
    // asked again every half second.
    if (waited % 500 == 0) {
      XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask,
                 &event);
    }
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    answered = XGetWindowProperty(x, probe, extents, 0, 4, False, XA_CARDINAL, &type, &format,
                                  &count, &after, &data) == Success &&
               data != nullptr && count == 4;
    if (data != nullptr) XFree(data);
    if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XDestroyWindow(x, probe);
  XSync(x, False);
  return answered;
}

}  // namespace

bool WaitForWindowManager(VirtualDisplay& display, int timeoutMs) {
  Display* x = X(display);
  const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
  for (int waited = 0; waited < timeoutMs; waited += 50) {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    const bool named = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data) == Success &&
                       data != nullptr && count == 1;
    if (data != nullptr) XFree(data);
    // Named, the manager may still be starting: it is ready once it answers.
    if (named) return AnswersFrameRequests(x, timeoutMs - waited);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

ScreenArea FramedArea(VirtualDisplay& display, unsigned long window) {
  Display* x = X(display);
  Window top = window;
  for (;;) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, top, &root, &parent, &children, &count) == 0) return {};
    if (children != nullptr) XFree(children);
    if (parent == root) break;
    top = parent;
  }
  XWindowAttributes attributes;
  if (XGetWindowAttributes(x, top, &attributes) == 0) return {};
  const int border = attributes.border_width;
  return ScreenArea{attributes.x, attributes.y, attributes.width + 2 * border,
                    attributes.height + 2 * border};
}

ScreenArea UsableArea(VirtualDisplay& display) {
  Display* x = X(display);
  ScreenArea area{0, 0, DisplayWidth(x, DefaultScreen(x)), DisplayHeight(x, DefaultScreen(x))};
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_WORKAREA", False), 0, 4,
                         False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32 && count == 4) {
    const long* sizes = reinterpret_cast<const long*>(data);
    area = ScreenArea{static_cast<int>(sizes[0]), static_cast<int>(sizes[1]),
                      static_cast<int>(sizes[2]), static_cast<int>(sizes[3])};
  }
  if (data != nullptr) XFree(data);
  return area;
}

}  // namespace testing_support
