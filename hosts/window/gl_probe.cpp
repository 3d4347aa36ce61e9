#include "hosts/window/gl_probe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace hosts::window {

namespace {

constexpr int kProbeMs = 1000;  // a GL driver loads in well under this
constexpr size_t kNameBytes = 200;

// GLX's few calls, by name from libGL (as SDL takes them): nothing of GL is
// linked.
constexpr int kGlxRgba = 4, kGlxDoubleBuffer = 5, kGlRenderer = 0x1F01;
using ChooseVisual = XVisualInfo* (*)(Display*, int, int*);
using CreateContext = void* (*)(Display*, XVisualInfo*, void*, Bool);
using MakeCurrent = Bool (*)(Display*, Window, void*);
using GetString = const unsigned char* (*)(unsigned);

// In the child: the name, or nothing.
std::string AskGl() {
  void* gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
  if (gl == nullptr) return "";
  auto choose = reinterpret_cast<ChooseVisual>(dlsym(gl, "glXChooseVisual"));
  auto create = reinterpret_cast<CreateContext>(dlsym(gl, "glXCreateContext"));
  auto current = reinterpret_cast<MakeCurrent>(dlsym(gl, "glXMakeCurrent"));
  auto name = reinterpret_cast<GetString>(dlsym(gl, "glGetString"));
  Display* display = XOpenDisplay(nullptr);
  if (choose == nullptr || create == nullptr || current == nullptr || name == nullptr ||
      display == nullptr) {
    return "";
  }
  // The two flags take no value, and None ends the list.
  int attributes[] = {kGlxRgba, kGlxDoubleBuffer, None};
  XVisualInfo* visual = choose(display, DefaultScreen(display), attributes);
  if (visual == nullptr) return "";
  XSetWindowAttributes set{};
  const Window root = RootWindow(display, visual->screen);
  // A window whose visual differs from its parent's needs a colormap of that visual, or the X
  // server refuses it.
  set.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
  const Window window = XCreateWindow(display, root, 0, 0, 1, 1, 0, visual->depth, InputOutput,
                                      visual->visual, CWColormap, &set);  // never mapped
  void* context = create(display, visual, nullptr, True);
  // glGetString answers only with a context current, so this comes before the name is asked for.
  if (context == nullptr || !current(display, window, context)) return "";
  const unsigned char* renderer = name(kGlRenderer);
  return renderer == nullptr ? "" : reinterpret_cast<const char*>(renderer);
}

// The question asked in a child process: the answer comes on a pipe.
GlProbe AskInChild() {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return GlProbe{};
  const pid_t child = fork();
  if (child == 0) {
    // A fresh connection of its own; the parent's is not touched, and no
    // exit handler runs.
    close(pipeFds[0]);
    // The cut keeps the name within one small write, which an empty pipe takes whole without
    // blocking.
    const std::string name = AskGl().substr(0, kNameBytes);
    const ssize_t written = write(pipeFds[1], name.data(), name.size());
    _exit(written == static_cast<ssize_t>(name.size()) ? 0 : 1);
  }
  // With the parent's copy of the write end closed, the child's exit ends the stream; otherwise
  // the reader would wait out kProbeMs after every answer.
  close(pipeFds[1]);
  if (child < 0) {
    close(pipeFds[0]);
    return GlProbe{};
  }
  return GlProbe{child, pipeFds[0]};
}

}  // namespace

bool SoftwareGlRenderer(std::string_view renderer) {
  std::string lower(renderer);
  // The names below are in lower case, so "Software Rasterizer" matches only once lowered.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
    if (lower.find(name) != std::string::npos) return true;
  }
  return false;
}

bool HardwareGlOffered() {
  const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");  // Mesa's own switch
  // Unset, empty and "0" let the question go on; any other value answers false before a display is
  // opened.
  if (forced != nullptr && *forced != '\0' && std::strcmp(forced, "0") != 0) return false;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  bool offered = false;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    // One extension is enough: after the first hit the rest are not queried.
    offered = offered || XQueryExtension(display, extension, &opcode, &event, &error);
  }
  XCloseDisplay(display);
  return offered;
}

GlProbe StartGlProbe() {
  // The default GlProbe holds no pipe, so GlProbeAnswer returns an empty name for it without
  // waiting.
  return HardwareGlOffered() ? AskInChild() : GlProbe{};
}

std::string GlRendererName() {
  // Asked without HardwareGlOffered, so this can return a software renderer's name too.
  GlProbe probe = AskInChild();
  return GlProbeAnswer(probe);
}

std::string GlProbeAnswer(GlProbe& probe) {
  std::string name;
  if (probe.answer >= 0) {
    char buffer[kNameBytes];
    pollfd ready{probe.answer, POLLIN, 0};
    // Each wait has its own limit of kProbeMs; the loop ends on a timeout, an error or the end of
    // the stream.
    while (poll(&ready, 1, kProbeMs) > 0) {
      const ssize_t got = read(probe.answer, buffer, sizeof buffer);
      if (got <= 0) break;
      name.append(buffer, static_cast<size_t>(got));
    }
  }
  DropGlProbe(probe);
  return name;
}

void DropGlProbe(GlProbe& probe) {
  // The check matters: kill with -1 would signal every process the user may signal. A child that
  // has already exited keeps its pid until waitpid, so the signal cannot hit another process.
  if (probe.child > 0) {
    kill(probe.child, SIGKILL);  // done, or hung in its driver
    waitpid(probe.child, nullptr, 0);
  }
  if (probe.answer >= 0) close(probe.answer);
  // Back to -1 in both fields, a second drop or answer does nothing.
  probe = GlProbe{};
}

}  // namespace hosts::window
