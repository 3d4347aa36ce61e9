#include "hosts/window/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hosts/shared/excerpt.h"
#include "hosts/shared/pacing.h"
#include "hosts/shared/real_time_frame.h"
#include "hosts/window/chatter_off.h"
#include "hosts/window/gl_probe.h"
#include "hosts/window/letterbox.h"
#include "hosts/window/sdl_owned.h"
#include "hosts/window/window_frame.h"
#include "hosts/window/window_input.h"
#include "hosts/window/window_module.h"
#include "hosts/window/window_picture.h"
#include "hosts/window/window_sound.h"
#include "hosts/window/x_display_watch.h"
#include "language/translation.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/power.h"
#include "pc/renderer.h"
#include "pc/speaker.h"

namespace hosts::window {

namespace {

constexpr int64_t kBusyEventsUs = 20'000;  // during a long load

// Up to this many pixels the window is drawn in main memory whatever the
// GPU: a small picture scales in a millisecond and no graphics driver is
// loaded. A larger one (full screen, HiDPI) goes to a GPU where there is
// one; on a software GL it is drawn in main memory too, changed rows only.
constexpr int64_t kSoftwarePixels = 1'000'000;

/*** the run's resources ***/

// SDL itself, at the end of the run. SDL_Quit closes an open sound device,
// which waits for the audio thread's current buffer: with one open (a
// tone sounded within the last second) only the video goes, and the
// process ends right after this.
struct SdlStarted {
  SdlStarted() = default;
  ~SdlStarted() {
    if (SoundDeviceOpen()) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    } else {
      SDL_Quit();
    }
  }
  SdlStarted(const SdlStarted&) = delete;
  SdlStarted& operator=(const SdlStarted&) = delete;
};

// What a run opens, closed on every way out in the reverse order: the
// sound silenced and the picture's renderer gone before the window, the
// window before the watch of its display, all of it before SDL.
struct Session {
  SdlStarted sdl;
  XDisplayWatch xWatch;  // made after the window, gone after it
  OwnedWindow window;
  GlProbe glProbe;  // the question to GL, while it is open
  Session() = default;
  ~Session() {
    DropGlProbe(glProbe);
    SilenceSound();
    ClosePicture();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
};

// The end signals caught for the run, given back on every way out.
struct RealTimeRunHeld {
  RealTimeRunHeld() = default;
  ~RealTimeRunHeld() { ReleaseRealTimeRun(); }
  RealTimeRunHeld(const RealTimeRunHeld&) = delete;
  RealTimeRunHeld& operator=(const RealTimeRunHeld&) = delete;
};

/*** the host ***/

// The picture could not be drawn: the window is gone (its error perhaps
// still on its way) or SDL failed it. Either way the run cannot go on.
[[noreturn]] void EndUndrawn() {
  const std::string error = SDL_GetError();
  HearXErrors();
  StopIfWindowLost();
  Say(language::Tr("the window cannot be drawn: %s"), error.c_str());
  throw pc::MachineStop{kWindowFailedStatus};
}

struct WindowHost final : pc::Host {
  int64_t busyEventsUs = 0;  // when a long load last looked at the events
  void Start() override { StartSound(); }
  // The frame's plan says what changed and how long to sleep before it is
  // presented (hosts/shared/real_time_frame.h); a window that must be drawn
  // again is owed. Events are taken while waiting: a key taken here could
  // not change the frame about to be presented anyway. A frame that the
  // plan runs on through (a still burst) presents nothing and waits for
  // nothing.
  void Frame() override {
    const FramePlan plan = PlanFrame(PictureOwed());
    if (plan.dark) {  // nothing to show or sound yet: no wait, no silence queued
      SkipSound();
      return HandleEvents();
    }
    const bool changed = plan.changes.Any();
    if (!plan.sleepUs && !changed && !PictureOwed() && plan.tones.empty() && !plan.silenced &&
        !pc::speaker.on) {
      if (SoundDeviceOpen()) QueueSound();  // a tone's last samples, the device's rest
      return;
    }
    WaitOnPlan();
    if (!PresentPicture(changed)) EndUndrawn();
    QueueSound();
  }
  // A long load runs without frames: a signal or a closed window still
  // ends it, the window's events looked at every kBusyEventsUs.
  void Busy() override {
    StopOnEndSignal();
    const int64_t now = RealTimeUs();
    if (now - busyEventsUs < kBusyEventsUs) return;
    busyEventsUs = now;
    HandleEvents();
    // Esc and Ctrl-C end a load too, which the program would see only after it.
    if (pc::EndKeyWaiting()) throw pc::MachineStop{kWindowClosedStatus};
  }
};

/*** the window ***/

// The largest whole scale at which the 4:3 window with `frame` around it
// fits the desktop's `usable` area (at least 1).
int FittingScale(const SDL_Rect& usable, const FrameSizes& frame) {
  return std::max(1, std::min((usable.w - frame.left - frame.right) / pc::kFrameWidth,
                              (usable.h - frame.top - frame.bottom) / kShownHeight));
}

// A scale the desktop cannot hold would open a window partly off it. The
// window is made at the largest that fits the desktop without a frame,
// hidden until the window manager has told what its frame takes.
struct Sizing {
  SDL_Rect usable{};   // the desktop's usable area
  bool sized = false;  // it is known
  int wanted = 1;      // the scale asked for, or the largest that fits
  int scale = 1;       // the window's
};

Sizing FirstSizing(const WindowOptions& options) {
  Sizing sizing;
  sizing.sized = SDL_GetDisplayUsableBounds(0, &sizing.usable) == 0;
  const int fitting = sizing.sized ? FittingScale(sizing.usable, {}) : 1;
  sizing.wanted = options.scale > 0 ? options.scale : fitting;
  sizing.scale = sizing.sized ? std::min(sizing.wanted, fitting) : sizing.wanted;
  return sizing;
}

// The pixels that the window first shows; 0 where the desktop's size is
// not known.
int64_t FirstPixels(const WindowOptions& options, int scale) {
  if (!options.fullscreen) return int64_t{scale} * pc::kFrameWidth * scale * kShownHeight;
  SDL_DisplayMode screen{};
  if (SDL_GetDesktopDisplayMode(0, &screen) != 0) {
    Note(language::Tr("the desktop's size is not known: %s"), SDL_GetError());
    return 0;
  }
  return static_cast<int64_t>(screen.w) * screen.h;
}

// The GPU draws a window of more than kSoftwarePixels (or one that SDL's
// renderer is asked for by name), where there is a GPU: on X11 GL is asked
// for its renderer's name (where the display offers GL in hardware at all);
// elsewhere a GL is taken to be a GPU's.
bool GpuForWindow(int64_t pixels, GlProbe& probe) {
  if (std::getenv("SDL_RENDER_DRIVER") != nullptr) return true;
  if (pixels <= kSoftwarePixels) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return true;
  const std::string renderer = GlProbeAnswer(probe);
  return !renderer.empty() && !SoftwareGlRenderer(renderer);
}

// The window's frame known, the window at the scale that fits with it, in
// the middle of the usable area, shown.
void PlaceWindow(SDL_Window* window, const WindowOptions& options, Sizing& sizing) {
  const FrameSizes frame = options.fullscreen ? FrameSizes{} : FrameOf(window);
  const int made = sizing.scale;
  if (sizing.sized) {
    const int fitting = FittingScale(sizing.usable, frame);
    if (options.scale > fitting) {
      Say(language::Tr("--scale %d is larger than the desktop; the window opens at scale %d"),
          options.scale, fitting);
    }
    sizing.scale = std::min(sizing.wanted, fitting);
  }
  if (options.fullscreen) return;
  const int width = sizing.scale * pc::kFrameWidth, height = sizing.scale * kShownHeight;
  if (sizing.scale != made) SDL_SetWindowSize(window, width, height);
  if (sizing.sized) {
    const SDL_Point at = FramedPosition(sizing.usable, frame, width, height);
    SDL_SetWindowPosition(window, at.x, at.y);
  }
  SDL_ShowWindow(window);
}

bool OpenWindow(Session& session, const WindowOptions& options) {
  Sizing sizing = FirstSizing(options);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_HIDDEN;
  // The kind of drawing is chosen once, for the window's first size (which
  // its frame may yet make smaller). A window for the GPU is made for it at
  // once: SDL would otherwise make it anew for the GPU's renderer, a second
  // window in place of the first.
  const bool gpu = GpuForWindow(FirstPixels(options, sizing.scale), session.glProbe);
  DropGlProbe(session.glProbe);
  if (gpu) flags |= SDL_WINDOW_OPENGL;
  session.window.reset(SDL_CreateWindow(
      ("vyx - " + Quoted(options.document, kPathExcerptBytes)).c_str(), SDL_WINDOWPOS_CENTERED,
      SDL_WINDOWPOS_CENTERED, sizing.scale * pc::kFrameWidth, sizing.scale * kShownHeight, flags));
  if (session.window == nullptr) return false;
  SDL_Window* window = session.window.get();
  PlaceWindow(window, options, sizing);
  if (!OpenPicture(window, gpu)) return false;
  WatchXDisplay(session.xWatch, window);
  StartInput(window, session.xWatch.eventFd);
  if (SDL_ShowCursor(SDL_DISABLE) < 0) {  // the pointer hides while over the window
    Note(language::Tr("the pointer shows over the window: %s"), SDL_GetError());
  }
  SDL_EnableScreenSaver();  // a reader sits still for minutes: the desktop may blank
  SDL_StartTextInput();
  return true;
}

/*** SDL's video ***/

// SDL_SetHint fails only where the environment sets the hint: the user's
// word stands, noted where it differs from ours.
void SetHint(const char* name, const char* value) {
  if (SDL_SetHint(name, value) == SDL_TRUE) return;
  const char* taken = SDL_GetHint(name);
  if (taken == nullptr || std::strcmp(taken, value) != 0) {
    Note(language::Tr("%s is %s in the environment, not %s"), name,
         taken != nullptr ? taken : "unset", value);
  }
}

bool StartVideo() {
  // The host catches the end signals itself, for their exit statuses.
  SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window surface is the window's own memory (X11 shared memory),
  // not a GPU texture that would load a GL driver.
  SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// SDL's video on a desktop's display: x11 or wayland, or the driver that
// SDL_VIDEODRIVER names. Without a desktop SDL is not even asked (its probes
// print their own complaints into the terminal), and what it would fall
// back to (the console's graphics, an offscreen surface) is refused: a
// session over SSH must not take over the machine's own screen.
bool StartDesktopVideo() {
  if (!DesktopMayBeReachable()) {
    SDL_SetError(language::Tr("no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)"));
    return false;
  }
  if (!StartVideo()) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (std::getenv("SDL_VIDEODRIVER") != nullptr ||
      (driver != nullptr &&
       (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0))) {
    return true;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_SetError(language::Tr("no graphical display (SDL found only its %s video)"),
               driver != nullptr ? driver : "no");
  return false;
}

}  // namespace

bool DesktopReachable(bool verbose) {
  const ChatterOff quiet(verbose);
  return StartDesktopVideo();
}

int RunWindow(void (*program)(), const WindowOptions& options, pc::PowerConfig power) {
  std::string error;
  {
    const ChatterOff quiet(options.verbose);
    Session session;
    // GL is asked while SDL starts: the answer is there when a large window
    // needs it, and a small one ends the question.
    if (std::getenv("DISPLAY") != nullptr && std::getenv("SDL_RENDER_DRIVER") == nullptr) {
      session.glProbe = StartGlProbe();
    }
    if (StartDesktopVideo() && OpenWindow(session, options)) {
      power.timeOfDayUs = LocalTimeOfDayUs();
      WindowHost host;
      const RealTimeRunHeld held;
      return RunRealTimePc(host, power, program).status;
    }
    error = SDL_GetError();
  }
  std::fprintf(stderr, language::Tr("vyx: cannot open a window: %s (in a terminal: --terminal)\n"),
               error.c_str());
  return kNoDisplayStatus;
}

}  // namespace hosts::window

const hosts::window::WindowModule* vyx_window_module() {
  static const hosts::window::WindowModule module{&hosts::window::DesktopReachable,
                                                  &hosts::window::RunWindow};
  return &module;
}
