#include "hosts/window/window_host.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "hosts/shared/end_signals.h"
#include "hosts/shared/excerpt.h"
#include "hosts/shared/pacing.h"
#include "hosts/shared/real_time_frame.h"
#include "hosts/window/gl_probe.h"
#include "hosts/window/plan_wait.h"
#include "hosts/window/sharp_scale.h"
#include "hosts/window/square_wave.h"
#include "hosts/window/window_frame.h"
#include "hosts/window/window_keys.h"
#include "hosts/window/window_module.h"
#include "pc/adapter.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/machine_time.h"
#include "pc/power.h"
#include "pc/renderer.h"
#include "pc/screen_changes.h"
#include "pc/speaker.h"

namespace hosts::window {

namespace {

constexpr int64_t kBusyEventsUs = 20'000;  // during a long load
// A CRT shows the 720x400 frame at 4:3: cells taller than wide.
constexpr int kAspectWidth = 4, kAspectHeight = 3;
constexpr int kShownHeight = pc::kFrameWidth * kAspectHeight / kAspectWidth;  // 540 at scale 1
// 25 ms a device buffer: 40 wake-ups a second for the audio thread while a
// tone plays, and a whole number of milliseconds, as SDL's disk driver
// paces itself in them.
constexpr Uint16 kDeviceSamples = 1200;
// The audio queue runs this far behind machine time: a frame's burst of
// samples, a device buffer and the host's jitter.
constexpr int64_t kAudioLeadUs = 50'000;
// Queued beyond the lead by more than this (a device slower than the clock,
// a host that fell behind), silence is dropped until the queue is back:
// but never a pause between tones shorter than kPauseKeptUs, so that two
// beeps keep their rhythm.
constexpr int64_t kAudioSlackUs = 60'000;
constexpr int64_t kPauseKeptUs = 250'000;
// Silent this long in machine time, the sound device is closed and SDL's
// audio goes with it: the device's thread wakes for every buffer while it
// is open, sounding or not (SDL keeps a paused device's thread running),
// and the audio backend's own threads (ALSA's watch for new devices) wake
// while SDL's audio is started. Longer than the pause between two beeps.
constexpr int64_t kAudioRestUs = 1'000'000;

// Up to this many pixels the window is drawn in main memory whatever the
// GPU: a small picture scales in a millisecond and no graphics driver is
// loaded. A larger one (full screen, HiDPI) goes to a GPU where there is
// one; on a software GL it is drawn in main memory too, changed rows only.
constexpr int64_t kSoftwarePixels = 1'000'000;

/*** state ***/

struct Window {
  SDL_Window* window;
  bool gpu;                      // drawn by SDL's renderer (a GPU), else into the window surface
  SDL_Renderer* renderer;        // the GPU's
  SDL_Texture* frame;            // the PC's frame, 720x400
  SDL_Texture* sharp;            // the frame at whole multiples, scaled linear to the end
  int sharpWidth, sharpHeight;   // its size
  bool sharpStale;               // it does not hold the frame texture's picture
  bool redraw;                   // the whole window must be drawn again
  int changedFirst, changedEnd;  // the frame lines changed since the last present
  // No frame is kept: a hash of each line shown, and lines rendered anew.
  std::vector<uint64_t> lineHashes;
  std::vector<uint8_t> frameLine;  // one line, 3 bytes a pixel
  std::vector<uint32_t> pixels;    // lines for the texture, or a row for the surface
  int shownWidth, shownHeight;     // the window surface's picture: the taps' sizes
  std::vector<ScaleTap> across, down;
  std::vector<uint32_t> scaled;  // two frame lines scaled across
  int scaledLines[2];            // which ones
  KeyReader keys;                // the order of key and text events
  int64_t busyEventsUs;          // when a long load last looked at the events
  GlProbe glProbe;               // the question to GL, while it is open
  int eventFd = -1;              // the display connection's, to wait on; -1: SDL waits
  Display* x;                    // the X display's connection, or nullptr
  unsigned long xWindow;         // the window's id there
  bool lost;                     // another client destroyed the window
  bool audioBroken;              // SDL's audio gave no device: the PC runs silent
  SDL_AudioDeviceID audio;       // 0: closed, and SDL's audio not started
  int sampleRate;                // the device's
  int64_t nextSample;            // the first sample of the stream not yet queued
  int64_t soundedUs;             // machine time of the last sound queued
  std::vector<int16_t> samples;  // one frame's samples
};

Window window;
int userStderr = STDERR_FILENO;  // where vyx's own words go while the libraries' do not

/*** the picture ***/

constexpr size_t kLineBytes = pc::kFrameWidth * 3;

// Frame lines [first, end) as the display shows them now into the frame
// texture, in the 32-bit format that SDL's scalers work in.
void Upload(int first, int end) {
  for (int y = first; y < end; ++y) {
    pc::RenderFrameLines(window.frameLine.data(), y, y + 1);
    uint32_t* out = &window.pixels[static_cast<size_t>(y - first) * pc::kFrameWidth];
    for (size_t x = 0; x < pc::kFrameWidth; ++x) {
      const uint8_t* rgb = &window.frameLine[x * 3];
      out[x] = static_cast<uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
    }
  }
  const SDL_Rect lines{0, first, pc::kFrameWidth, end - first};
  SDL_UpdateTexture(window.frame, &lines, window.pixels.data(), pc::kFrameWidth * 4);
  window.sharpStale = true;
}

// Notes the lines of the frame that the display shows now that differ from
// the ones shown (a clock tick changes 16 of 400).
void TakeChangedLines() {
  for (int y = 0; y < pc::kFrameHeight; ++y) {
    pc::RenderFrameLines(window.frameLine.data(), y, y + 1);
    const uint64_t hash = LineHash(window.frameLine.data(), kLineBytes);
    if (hash == window.lineHashes[static_cast<size_t>(y)]) continue;
    window.lineHashes[static_cast<size_t>(y)] = hash;
    window.changedFirst = std::min(window.changedFirst, y);
    window.changedEnd = std::max(window.changedEnd, y + 1);
  }
}

void DestroyRenderer() {
  if (window.sharp != nullptr) SDL_DestroyTexture(window.sharp);
  if (window.frame != nullptr) SDL_DestroyTexture(window.frame);
  if (window.renderer != nullptr) SDL_DestroyRenderer(window.renderer);
  window.sharp = window.frame = nullptr;
  window.renderer = nullptr;
}

// The GPU's renderer and its frame texture (SDL_RENDER_DRIVER, when set,
// chooses which).
bool MakeRenderer() {
  window.renderer = SDL_CreateRenderer(window.window, -1, 0);
  if (window.renderer == nullptr) return false;
  window.frame = SDL_CreateTexture(window.renderer, SDL_PIXELFORMAT_RGB888,
                                   SDL_TEXTUREACCESS_STREAMING, pc::kFrameWidth, pc::kFrameHeight);
  window.redraw = true;
  return window.frame != nullptr;
}

// The largest 4:3 rectangle in the middle of the drawable.
SDL_Rect Letterbox(int width, int height) {
  int shownWidth = width, shownHeight = width * kAspectHeight / kAspectWidth;
  if (shownHeight > height) {
    shownHeight = height;
    shownWidth = height * kAspectWidth / kAspectHeight;
  }
  return SDL_Rect{(width - shownWidth) / 2, (height - shownHeight) / 2, shownWidth, shownHeight};
}

// Sharp scaling on the GPU (sharp_scale.h tells the picture): the frame
// goes nearest-neighbour into a texture of whole multiples, which goes
// linear to the window.
bool MakeSharpTarget(int width, int height) {
  if (window.sharp != nullptr && window.sharpWidth == width && window.sharpHeight == height) {
    return true;
  }
  if (window.sharp != nullptr) SDL_DestroyTexture(window.sharp);
  window.sharp = SDL_CreateTexture(window.renderer, SDL_PIXELFORMAT_RGB888,
                                   SDL_TEXTUREACCESS_TARGET, width, height);
  if (window.sharp == nullptr) return false;
  SDL_SetTextureScaleMode(window.sharp, SDL_ScaleModeLinear);
  window.sharpWidth = width;
  window.sharpHeight = height;
  window.sharpStale = true;
  return true;
}

// The GPU draws the whole window anew: the changed rows uploaded, the
// sharp picture made again from the frame only when it changed.
void DrawWithGpu() {
  if (window.redraw) {
    window.changedFirst = 0;
    window.changedEnd = pc::kFrameHeight;
  }
  if (window.changedFirst < window.changedEnd) Upload(window.changedFirst, window.changedEnd);
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(window.renderer, &width, &height);
  const SDL_Rect shown = Letterbox(width, height);
  const int across = std::max(1, shown.w / pc::kFrameWidth);
  const int down = std::max(1, shown.h / pc::kFrameHeight);
  // At one frame pixel to one window pixel or less, the frame itself goes
  // linear to the final size.
  SDL_Texture* source = window.frame;
  const bool whole = across > 1 || down > 1;
  SDL_SetTextureScaleMode(window.frame, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  if (whole && SDL_RenderTargetSupported(window.renderer) &&
      MakeSharpTarget(across * pc::kFrameWidth, down * pc::kFrameHeight)) {
    if (window.sharpStale) {
      SDL_SetRenderTarget(window.renderer, window.sharp);
      SDL_RenderCopy(window.renderer, window.frame, nullptr, nullptr);
      SDL_SetRenderTarget(window.renderer, nullptr);
      window.sharpStale = false;
    }
    source = window.sharp;
  }
  SDL_SetRenderDrawColor(window.renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(window.renderer);
  SDL_RenderCopy(window.renderer, source, nullptr, &shown);
  SDL_RenderPresent(window.renderer);
}

// In main memory, into the window surface: only the picture rows that the
// changed frame rows reach are scaled and sent to the display; the whole
// window, black bars too, when it must be drawn again.
bool DrawIntoSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window.window);
  if (surface == nullptr) return false;
  const SDL_Rect shown = Letterbox(surface->w, surface->h);
  if (shown.w != window.shownWidth || shown.h != window.shownHeight) {
    window.across = SharpTaps(pc::kFrameWidth, shown.w);
    window.down = SharpTaps(pc::kFrameHeight, shown.h);
    window.shownWidth = shown.w;
    window.shownHeight = shown.h;
    window.redraw = true;
  }
  int first = 0, end = shown.h;
  if (window.redraw) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  } else {
    ShownRows(window.down, window.changedFirst, window.changedEnd, first, end);
    if (first == end) return true;
  }
  // Our pixels are 0x00RRGGBB, the window's own format on a 24-bit desktop;
  // any other goes through SDL's conversion a row at a time.
  const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888;
  const size_t width = static_cast<size_t>(shown.w);
  window.pixels.resize(width);
  window.scaled.resize(width * 2);
  window.scaledLines[0] = window.scaledLines[1] = -1;
  // A frame line scaled across, in one of two slots, the other one kept:
  // the next picture row mostly takes the same two lines.
  auto scaledLine = [&](int y, int keep) -> const uint32_t* {
    for (int slot = 0; slot < 2; ++slot) {
      if (window.scaledLines[slot] == y) return &window.scaled[slot * width];
    }
    const int slot = window.scaledLines[0] == keep ? 1 : 0;
    window.scaledLines[slot] = y;
    pc::RenderFrameLines(window.frameLine.data(), y, y + 1);
    ScaleLine(window.frameLine.data(), window.across, &window.scaled[slot * width]);
    return &window.scaled[slot * width];
  };
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  for (int y = first; y < end; ++y) {
    uint8_t* row = static_cast<uint8_t*>(surface->pixels) +
                   static_cast<ptrdiff_t>(shown.y + y) * surface->pitch +
                   static_cast<ptrdiff_t>(shown.x) * surface->format->BytesPerPixel;
    uint32_t* out = direct ? reinterpret_cast<uint32_t*>(row) : window.pixels.data();
    const ScaleTap& tap = window.down[static_cast<size_t>(y)];
    const uint32_t* high = scaledLine(tap.high, tap.low);
    const uint32_t* low = scaledLine(tap.low, tap.high);
    BlendLines(low, high, tap.weight, width, out);
    if (!direct) {
      SDL_ConvertPixels(shown.w, 1, SDL_PIXELFORMAT_RGB888, out, shown.w * 4,
                        surface->format->format, row, surface->pitch);
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (window.redraw) return SDL_UpdateWindowSurface(window.window) == 0;
  const SDL_Rect rows{shown.x, shown.y + first, shown.w, end - first};
  return SDL_UpdateWindowSurfaceRects(window.window, &rows, 1) == 0;
}

// Draws what changed: the lines that differ after the frame's plan said
// the picture `changed`, or the whole window when it must be drawn again.
void Present(bool changed) {
  if (changed) TakeChangedLines();
  if (!window.redraw && window.changedFirst >= window.changedEnd) return;
  if (window.gpu) {
    DrawWithGpu();
  } else {
    DrawIntoSurface();
  }
  window.redraw = false;
  window.changedFirst = pc::kFrameHeight;
  window.changedEnd = 0;
}

void ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  window.redraw = true;
}

/*** the speaker ***/

// The device opens, SDL's audio started for it, when the speaker first
// sounds after a rest, so the tone starts within the frame that queues it.
bool OpenAudio() {
  if (window.audioBroken) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    window.audioBroken = true;  // no audio: the PC runs silent
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kPreferredSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kDeviceSamples;
  window.audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (window.audio == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    window.audioBroken = true;  // no device: the PC runs silent
    return false;
  }
  window.sampleRate = have.freq;
  SDL_PauseAudioDevice(window.audio, 0);
  return true;
}

void CloseAudio() {
  if (window.audio == 0) return;
  SDL_CloseAudioDevice(window.audio);
  window.audio = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The speaker's samples from `first` up to machine time now; false when
// there are none.
bool Synthesize(int64_t first) {
  const int64_t upTo = SampleAt(pc::clock.nowUs, window.sampleRate);
  if (upTo <= first) return false;
  window.samples.resize(static_cast<size_t>(upTo - first));
  SynthesizeSquareWave(frame.sounded.tones, window.sampleRate, first, window.samples.data(),
                       upTo - first);
  window.nextSample = upTo;
  return true;
}

bool Silent(const std::vector<int16_t>& samples) {
  return std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; });
}

// Queues the speaker's samples up to machine time now. The queue is kept
// kAudioLeadUs long: topped up with silence when it ran low, trimmed of
// silence when it grew long, never cut inside a tone or a short pause. After kAudioRestUs
// of silence, once the queue has played out, the device closes; while it
// is closed silence is not queued, and a tone opens it again.
void QueueAudio() {
  const int64_t first = window.nextSample;
  if (!Synthesize(first)) return;
  const bool silent = Silent(window.samples) && !pc::speaker.on;
  if (!silent) window.soundedUs = pc::clock.nowUs;
  const bool opening = window.audio == 0;
  if (opening) {
    const int rate = window.sampleRate;
    if (silent || !OpenAudio()) return;
    // The device took another rate: the same span at its rate.
    if (window.sampleRate != rate) Synthesize(first * window.sampleRate / rate);
    // The stream starts with the tone, a lead of silence before it.
    const auto tone = std::find_if(window.samples.begin(), window.samples.end(),
                                   [](int16_t s) { return s != 0; });
    window.samples.erase(window.samples.begin(), tone);
  }
  const int64_t queued = SDL_GetQueuedAudioSize(window.audio) / sizeof(int16_t);
  if (silent && pc::clock.nowUs - window.soundedUs > kAudioRestUs) {  // at rest: nothing queued
    if (queued == 0) CloseAudio();
    return;
  }
  const int64_t lead = SampleAt(kAudioLeadUs, window.sampleRate);
  if (queued < lead / 2 && (opening || window.samples.front() == 0)) {
    std::vector<int16_t> silence(static_cast<size_t>(lead - queued), 0);
    SDL_QueueAudio(window.audio, silence.data(), static_cast<Uint32>(silence.size() * 2));
  } else if (queued > lead + SampleAt(kAudioSlackUs, window.sampleRate) && silent &&
             pc::clock.nowUs - window.soundedUs > kPauseKeptUs) {
    return;
  }
  SDL_QueueAudio(window.audio, window.samples.data(),
                 static_cast<Uint32>(window.samples.size() * sizeof(int16_t)));
}

/*** the display ***/

int (*otherXErrors)(Display*, XErrorEvent*);  // the handlers under ours: SDL's, Xlib's
int (*otherXIoErrors)(Display*);

// A request about the window that fails because the window is no more:
// another client destroyed it, and the host ends at its next look at the
// events. Other errors go where they went.
int OnXError(Display* x, XErrorEvent* error) {
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
      error->resourceid == window.xWindow) {
    window.lost = true;
    return 0;
  }
  return otherXErrors != nullptr ? otherXErrors(x, error) : 0;
}

// The display closed the connection (another client killed it, or the X
// server ended): Xlib allows no way on but the end.
int OnXConnectionLost(Display*) {
  dprintf(userStderr, "vyx: the window is gone: the X display closed the connection\n");
  _exit(kWindowLostStatus);
}

// On X11: the display connection's file, to wait on, and the errors that
// tell that the window is gone.
void WatchXDisplay() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window.window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  window.x = info.info.x11.display;
  window.xWindow = info.info.x11.window;
  window.eventFd = XConnectionNumber(window.x);
  otherXErrors = XSetErrorHandler(OnXError);
  otherXIoErrors = XSetIOErrorHandler(OnXConnectionLost);
}

// After the window is destroyed: its last errors heard, the handlers are
// what they were.
void UnwatchXDisplay() {
  if (window.x == nullptr) return;
  XSync(window.x, False);
  XSetErrorHandler(otherXErrors);
  XSetIOErrorHandler(otherXIoErrors);
}

/*** input ***/

void HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw pc::MachineStop{kWindowClosedStatus};
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw pc::MachineStop{kWindowClosedStatus};
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        window.redraw = true;
      }
      return;
    case SDL_RENDER_TARGETS_RESET:
      window.sharpStale = true;
      window.redraw = true;
      return;
    case SDL_KEYDOWN: {
      const SDL_Keysym& sym = event.key.keysym;
      if ((sym.sym == SDLK_RETURN || sym.sym == SDLK_KP_ENTER) && (sym.mod & KMOD_LALT) != 0) {
        if (event.key.repeat == 0) ToggleFullscreen();
        window.keys.textTaken = true;
        return;
      }
      break;
    }
    default:
      break;
  }
  std::vector<pc::PcKey> keys;
  TakeKeyEvent(event, window.keys, keys);
  for (const pc::PcKey& key : keys) pc::PressKey(key);
  if (!keys.empty()) KeyArrived();  // its effect shows in the next frame, at once
}

// The events SDL has now, each taken once: one look at the display, no
// more (SDL_PollEvent looks again for every event).
void HandleEvents() {
  SDL_PumpEvents();
  if (window.lost) {
    dprintf(userStderr, "vyx: the window is gone: another program destroyed it\n");
    throw pc::MachineStop{kWindowLostStatus};
  }
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    HandleEvent(event);
  }
}

// Sleeps until the display has something to say, an end signal comes (its
// self-pipe turns readable), or `sleepUs` pass; called right after
// HandleEvents, which leaves nothing read and not taken. On X11 this is one
// poll of the display connection, with none of SDL's own waiting: SDL wakes
// its wait by sending an event to the window over a second connection,
// which could reach the display after the window was gone, and Xlib ends
// the process for that error.
void WaitForEvents(int64_t sleepUs) {
  if (window.eventFd < 0) {
    SDL_WaitEventTimeout(nullptr, static_cast<int>((sleepUs + 999) / 1000));
    return;
  }
  pollfd ready[] = {{window.eventFd, POLLIN, 0}, {SignalFd(), POLLIN, 0}};
  const timespec timeout = PlanPollTimeout(sleepUs);
  ppoll(ready, 2, &timeout, nullptr);
}

// Sleeps what is left of the frame's plan, taking events and signals; looks
// at them at least once. A key ends the sleep (KeyArrived).
void WaitOnPlan() {
  for (;;) {
    HandleEvents();
    StopOnEndSignal();
    const std::optional<int64_t> left = SleepLeftUs(RealTimeUs());
    if (!left) return;
    WaitForEvents(*left);
  }
}

/*** the host ***/

struct WindowHost final : pc::Host {
  void Start() override {
    window.sampleRate = kPreferredSampleRate;
    window.nextSample = SampleAt(pc::clock.nowUs, window.sampleRate);
  }
  // The frame's plan says what changed and how long to sleep before it is
  // presented (hosts/shared/real_time_frame.h); a window that must be drawn
  // again is owed. Events are taken while waiting: a key taken here could
  // not change the frame about to be presented anyway. A frame that the
  // plan runs on through (a still burst) presents nothing and waits for
  // nothing.
  void Frame() override {
    const FramePlan plan = PlanFrame(window.redraw);
    if (plan.dark) {  // nothing to show or sound yet: no wait, no silence queued
      window.nextSample = SampleAt(pc::clock.nowUs, window.sampleRate);
      return HandleEvents();
    }
    const bool changed = plan.changes.Any();
    if (!plan.sleepUs && !changed && !window.redraw && plan.tones.empty() && !plan.silenced &&
        !pc::speaker.on) {
      if (window.audio != 0) QueueAudio();  // a tone's last samples, the device's rest
      return;
    }
    WaitOnPlan();
    Present(changed);
    QueueAudio();
  }
  // A long load runs without frames: a signal or a closed window still
  // ends it, the window's events looked at every kBusyEventsUs.
  void Busy() override {
    StopOnEndSignal();
    const int64_t now = RealTimeUs();
    if (now - window.busyEventsUs < kBusyEventsUs) return;
    window.busyEventsUs = now;
    HandleEvents();
    // Esc and Ctrl-C end a load too, which the program would see only after it.
    if (pc::EndKeyWaiting()) throw pc::MachineStop{kWindowClosedStatus};
  }
};

// The largest whole scale at which the 4:3 window with `frame` around it
// fits the desktop's `usable` area (at least 1).
int FittingScale(const SDL_Rect& usable, const FrameSizes& frame) {
  return std::max(1, std::min((usable.w - frame.left - frame.right) / pc::kFrameWidth,
                              (usable.h - frame.top - frame.bottom) / kShownHeight));
}

// The window goes at once. The sound device is silenced but left open:
// closing it waits for the audio thread's current buffer (25 ms, over
// 100 ms with SDL's dummy driver), and the process ends right after this.
void CloseWindow() {
  if (window.audio != 0) {
    SDL_PauseAudioDevice(window.audio, 1);
    SDL_ClearQueuedAudio(window.audio);
  }
  DropGlProbe(window.glProbe);
  DestroyRenderer();
  if (window.window != nullptr) SDL_DestroyWindow(window.window);
  UnwatchXDisplay();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  window = Window{};
}

// The GPU draws a window of more than kSoftwarePixels (or one that SDL's
// renderer is asked for by name), where there is a GPU: on X11 GL is asked
// for its renderer's name (where the display offers GL in hardware at all);
// elsewhere a GL is taken to be a GPU's.
bool GpuForWindow(int64_t pixels) {
  if (std::getenv("SDL_RENDER_DRIVER") != nullptr) return true;
  if (pixels <= kSoftwarePixels) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return true;
  const std::string renderer = GlProbeAnswer(window.glProbe);
  return !renderer.empty() && !SoftwareGlRenderer(renderer);
}

bool OpenWindow(const WindowOptions& options) {
  // A scale the desktop cannot hold would open a window partly off it. The
  // window is made at the largest that fits the desktop without a frame,
  // hidden until the window manager has told what its frame takes.
  SDL_Rect usable{};
  const bool sized = SDL_GetDisplayUsableBounds(0, &usable) == 0;  // the desktop's size is known
  const int wanted = options.scale > 0 ? options.scale : sized ? FittingScale(usable, {}) : 1;
  int scale = sized ? std::min(wanted, FittingScale(usable, {})) : wanted;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_HIDDEN;
  SDL_DisplayMode screen{};
  if (options.fullscreen) SDL_GetDesktopDisplayMode(0, &screen);
  const int64_t pixels = options.fullscreen
                             ? static_cast<int64_t>(screen.w) * screen.h
                             : int64_t{scale} * pc::kFrameWidth * scale * kShownHeight;
  // The kind of drawing is chosen once, for the window's first size (which
  // its frame may yet make smaller). A
  // window for the GPU is made for it at once: SDL would otherwise make it
  // anew for the GPU's renderer, a second window in place of the first.
  window.gpu = GpuForWindow(pixels);
  DropGlProbe(window.glProbe);
  if (window.gpu) flags |= SDL_WINDOW_OPENGL;
  window.window = SDL_CreateWindow(("vyx - " + Quoted(options.document, kPathExcerptBytes)).c_str(),
                                   SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   scale * pc::kFrameWidth, scale * kShownHeight, flags);
  if (window.window == nullptr) return false;
  const FrameSizes frame = options.fullscreen ? FrameSizes{} : FrameOf(window.window);
  const int made = scale;
  if (sized) {
    const int fitting = FittingScale(usable, frame);
    if (options.scale > fitting) {
      dprintf(userStderr,
              "vyx: --scale %d is larger than the desktop; the window opens at scale %d\n",
              options.scale, fitting);
    }
    scale = std::min(wanted, fitting);
  }
  if (!options.fullscreen) {
    // The window and its frame in the middle of the usable area.
    if (scale != made) {
      SDL_SetWindowSize(window.window, scale * pc::kFrameWidth, scale * kShownHeight);
    }
    if (sized) {
      const SDL_Point at =
          FramedPosition(usable, frame, scale * pc::kFrameWidth, scale * kShownHeight);
      SDL_SetWindowPosition(window.window, at.x, at.y);
    }
    SDL_ShowWindow(window.window);
  }
  window.lineHashes.assign(pc::kFrameHeight, 0);
  window.frameLine.assign(kLineBytes, 0);
  window.changedFirst = pc::kFrameHeight;
  window.redraw = true;
  if (window.gpu) {
    window.pixels.assign(static_cast<size_t>(pc::kFrameWidth) * pc::kFrameHeight, 0);
    if (!MakeRenderer()) return false;
  }
  WatchXDisplay();
  SDL_ShowCursor(SDL_DISABLE);  // the pointer hides while over the window
  SDL_EnableScreenSaver();      // a reader sits still for minutes: the desktop may blank
  SDL_StartTextInput();
  return true;
}

// What the libraries under SDL say on standard error (Wayland's "XDG_RUNTIME_DIR
// is invalid", ALSA's "cannot find card", a GL driver's notes) is not for
// the user of a viewer: while the window host runs it goes to /dev/null,
// unless --verbose. The host's own messages are written after it.
struct ChatterOff {
  int saved = -1;
  explicit ChatterOff(bool verbose) {
    if (verbose) return;
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved >= 0) {
      dup2(null, STDERR_FILENO);
      userStderr = saved;
    }
    close(null);
  }
  ~ChatterOff() {
    if (saved < 0) return;
    dup2(saved, STDERR_FILENO);
    close(saved);
    userStderr = STDERR_FILENO;
  }
  ChatterOff(const ChatterOff&) = delete;
  ChatterOff& operator=(const ChatterOff&) = delete;
};

bool StartVideo() {
  // The host catches the end signals itself, for their exit statuses.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window surface is the window's own memory (X11 shared memory),
  // not a GPU texture that would load a GL driver.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// SDL's video on a desktop's display: x11 or wayland, or the driver that
// SDL_VIDEODRIVER names. Without a desktop SDL is not even asked (its probes
// print their own complaints into the terminal), and what it would fall
// back to (the console's graphics, an offscreen surface) is refused: a
// session over SSH must not take over the machine's own screen.
bool StartDesktopVideo() {
  if (!DesktopMayBeReachable()) {
    SDL_SetError("no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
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
  SDL_SetError("no graphical display (SDL found only its %s video)",
               driver != nullptr ? driver : "no");
  return false;
}

}  // namespace

bool DesktopReachable(bool verbose) {
  const ChatterOff quiet(verbose);
  return StartDesktopVideo();
}

int RunWindow(void (*program)(), const WindowOptions& options, pc::PowerConfig power) {
  PcRun run;
  std::string error;
  {
    ChatterOff quiet(options.verbose);
    window = Window{};
    // GL is asked while SDL starts: the answer is there when a large window
    // needs it, and a small one ends the question.
    if (std::getenv("DISPLAY") != nullptr && std::getenv("SDL_RENDER_DRIVER") == nullptr) {
      window.glProbe = StartGlProbe();
    }
    if (StartDesktopVideo() && OpenWindow(options)) {
      power.timeOfDayUs = LocalTimeOfDayUs();
      WindowHost host;
      try {
        run = RunRealTimePc(host, power, program);
      } catch (...) {
        ReleaseRealTimeRun();
        CloseWindow();
        throw;
      }
      ReleaseRealTimeRun();
      CloseWindow();
      return run.status;
    }
    error = SDL_GetError();
    CloseWindow();
  }
  std::fprintf(stderr, "vyx: cannot open a window: %s (in a terminal: --terminal)\n",
               error.c_str());
  return kNoDisplayStatus;
}

}  // namespace hosts::window

const hosts::window::WindowModule* vyx_window_module() {
  static const hosts::window::WindowModule module{&hosts::window::DesktopReachable,
                                                  &hosts::window::RunWindow};
  return &module;
}
