#include "hosts/window/window_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "hosts/shared/end_signals.h"
#include "hosts/shared/pacing.h"
#include "hosts/shared/pc_run.h"
#include "hosts/shared/picture_change.h"
#include "hosts/window/square_wave.h"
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

namespace hosts {

namespace {

constexpr int64_t kFrameUs = pc::FrameStartUs(1);
constexpr int64_t kBusyEventsUs = 20'000;  // during a long load
// A CRT shows the 720x400 frame at 4:3: cells taller than wide.
constexpr int kAspectWidth = 4, kAspectHeight = 3;
constexpr int kShownHeight = pc::kFrameWidth * kAspectHeight / kAspectWidth;  // 540 at scale 1
// 25 ms a device buffer: 40 wake-ups a second for the audio thread, and a
// whole number of milliseconds, as SDL's disk driver paces itself in them.
constexpr Uint16 kDeviceSamples = 1200;
// The audio queue runs this far behind machine time: a frame's burst of
// samples, a device buffer and the host's jitter.
constexpr int64_t kAudioLeadUs = 50'000;
// Queued beyond the lead by more than this (a device slower than the clock),
// silence is dropped until the queue is back.
constexpr int64_t kAudioSlackUs = 60'000;

// Up to this many pixels SDL's software renderer draws the window: it keeps
// no graphics driver in memory and scales a small picture in a few
// milliseconds; a larger one (full screen, HiDPI) goes to the GPU, which
// keeps up with a fade's 70 frames a second at any size.
constexpr int64_t kSoftwarePixels = 1'000'000;

/*** state ***/

struct Window {
  SDL_Window* window;
  SDL_Renderer* renderer;
  bool software;                 // the renderer is SDL's own, in main memory
  SDL_Texture* frame;            // the PC's frame, 720x400
  SDL_Texture* sharp;            // the frame at whole multiples, scaled linear to the end
  int sharpWidth, sharpHeight;   // its size
  bool sharpStale;               // it does not hold the frame texture's picture
  bool redraw;                   // the window must be drawn again, changed frame or not
  std::vector<uint8_t> rgb;      // the frame shown
  std::vector<uint8_t> next;     // the frame rendered now
  std::vector<uint32_t> pixels;  // the frame shown, as the texture takes it
  pc::ScreenSeen seen;           // the adapter state the frame shows
  WindowKeyReader keys;          // the order of key and text events
  bool keyArrived;               // a key reached the PC since this frame started
  int64_t busyEventsUs;          // when a long load last looked at the events
  SDL_AudioDeviceID audio;       // 0: silent
  int sampleRate;                // the device's
  int64_t nextSample;            // the first sample of the stream not yet queued
  std::vector<int16_t> samples;  // one frame's samples
};

Window window;

/*** the picture ***/

constexpr size_t kRowBytes = pc::kFrameWidth * 3;

// Pixel rows [first, end) of the shown frame into the frame texture, in the
// 32-bit format that SDL's scalers work in.
void Upload(int first, int end) {
  for (size_t i = static_cast<size_t>(first) * pc::kFrameWidth;
       i < static_cast<size_t>(end) * pc::kFrameWidth; ++i) {
    const uint8_t* rgb = &window.rgb[i * 3];
    window.pixels[i] = static_cast<uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
  }
  const SDL_Rect rows{0, first, pc::kFrameWidth, end - first};
  SDL_UpdateTexture(window.frame, &rows,
                    &window.pixels[static_cast<size_t>(first) * pc::kFrameWidth],
                    pc::kFrameWidth * 4);
  window.sharpStale = true;
  window.redraw = true;
}

// Takes the rows of the frame rendered now that differ from the one shown
// (a clock tick changes 16 of 400) and uploads them.
void TakeNewRows() {
  int first = 0, end = pc::kFrameHeight;
  auto row = [](std::vector<uint8_t>& frame, int y) { return &frame[y * kRowBytes]; };
  while (first < end &&
         std::memcmp(row(window.next, first), row(window.rgb, first), kRowBytes) == 0) {
    ++first;
  }
  while (end > first &&
         std::memcmp(row(window.next, end - 1), row(window.rgb, end - 1), kRowBytes) == 0) {
    --end;
  }
  if (first == end) return;
  std::memcpy(row(window.rgb, first), row(window.next, first), (end - first) * kRowBytes);
  Upload(first, end);
}

void DestroyRenderer() {
  if (window.sharp != nullptr) SDL_DestroyTexture(window.sharp);
  if (window.frame != nullptr) SDL_DestroyTexture(window.frame);
  if (window.renderer != nullptr) SDL_DestroyRenderer(window.renderer);
  window.sharp = window.frame = nullptr;
  window.renderer = nullptr;
}

// The renderer for the window's size now (SDL_RENDER_DRIVER, when set,
// chooses instead), made anew with its textures when the size calls for
// the other kind.
bool ChooseRenderer() {
  int width = 0, height = 0;
  SDL_GetWindowSizeInPixels(window.window, &width, &height);
  // A window going full screen may not have its size yet: the screen's.
  SDL_DisplayMode screen;
  if ((SDL_GetWindowFlags(window.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0 &&
      SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(window.window), &screen) == 0) {
    width = std::max(width, screen.w);
    height = std::max(height, screen.h);
  }
  const bool software = std::getenv("SDL_RENDER_DRIVER") == nullptr &&
                        static_cast<int64_t>(width) * height <= kSoftwarePixels;
  if (window.renderer != nullptr && software == window.software) return true;
  DestroyRenderer();
  window.software = software;
  window.renderer = SDL_CreateRenderer(window.window, -1, software ? SDL_RENDERER_SOFTWARE : 0);
  if (window.renderer == nullptr && software) {
    window.renderer = SDL_CreateRenderer(window.window, -1, 0);
  }
  if (window.renderer == nullptr) return false;
  window.frame = SDL_CreateTexture(window.renderer, SDL_PIXELFORMAT_RGB888,
                                   SDL_TEXTUREACCESS_STREAMING, pc::kFrameWidth, pc::kFrameHeight);
  if (window.frame == nullptr) return false;
  Upload(0, pc::kFrameHeight);
  return true;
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

// Sharp scaling: the frame goes nearest-neighbour to the largest whole
// multiple that fits in each direction (every pixel the same width), and
// that picture goes linear to the final size, so only the last fraction of
// a pixel is blended.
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

void Draw() {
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
  window.redraw = false;
}

// The frame as the display shows it now, uploaded only when it changed.
// A change of the adapter's state may leave every pixel as it was (the blink
// phase with no blinking cell on the screen), and scaling is the costly
// part: such a frame is not drawn again.
// Whether the frame starting now looks different from the one shown (a
// blink phase with no blinking cell does not); takes the change rule's news.
bool FrameChanged() {
  return PictureMayChange(pc::TakeScreenChanges(window.seen));
}

void Present(bool changed) {
  if (changed) {
    pc::RenderFrame(window.next.data());
    TakeNewRows();
  }
  if (window.redraw) Draw();
}

void ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  window.redraw = true;
}

/*** the speaker ***/

// The sound libraries that SDL tries in turn report a missing device on
// standard error themselves (ALSA's "cannot find card"); without a device
// the PC runs silent and says nothing, so their words go to /dev/null.
struct QuietStderr {
  int saved = dup(STDERR_FILENO);
  QuietStderr() {
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    dup2(null, STDERR_FILENO);
    close(null);
  }
  ~QuietStderr() {
    if (saved < 0) return;
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
};

void OpenAudio() {
  window.audio = 0;
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{}, have{};
  want.freq = kPreferredSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kDeviceSamples;
  window.audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (window.audio == 0) return;
  window.sampleRate = have.freq;
  window.nextSample = SampleAt(pc::clock.nowUs, have.freq);
  SDL_PauseAudioDevice(window.audio, 0);
}

// Queues the speaker's samples up to machine time now. The queue is kept
// kAudioLeadUs long: topped up with silence when it ran low, trimmed of
// silence when it grew long, never cut inside a tone.
void QueueAudio() {
  if (window.audio == 0) return;
  const int rate = window.sampleRate;
  const int64_t upTo = SampleAt(pc::clock.nowUs, rate);
  const int64_t count = upTo - window.nextSample;
  if (count <= 0) return;
  window.samples.resize(static_cast<size_t>(count));
  SynthesizeSquareWave(pc::speaker.log, rate, window.nextSample, window.samples.data(), count);
  window.nextSample = upTo;
  const int64_t queued = SDL_GetQueuedAudioSize(window.audio) / sizeof(int16_t);
  const int64_t lead = SampleAt(kAudioLeadUs, rate);
  if (queued < lead / 2 && window.samples.front() == 0) {
    std::vector<int16_t> silence(static_cast<size_t>(lead - queued), 0);
    SDL_QueueAudio(window.audio, silence.data(), static_cast<Uint32>(silence.size() * 2));
  } else if (queued > lead + SampleAt(kAudioSlackUs, rate) &&
             std::all_of(window.samples.begin(), window.samples.end(),
                         [](int16_t s) { return s == 0; })) {
    return;
  }
  SDL_QueueAudio(window.audio, window.samples.data(), static_cast<Uint32>(count * 2));
}

/*** input ***/

void HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw pc::MachineStop{kWindowClosedStatus};
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw pc::MachineStop{kWindowClosedStatus};
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !ChooseRenderer()) {
        throw pc::MachineStop{kNoDisplayStatus};
      }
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
  if (!keys.empty()) {
    window.keyArrived = true;
    GiveUpLead();  // its effect shows now, not when real time reaches a burst's end
  }
}

void HandleEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) HandleEvent(event);
}

void HandleSignals() {
  if (int signal = EndSignalCaught(); signal != 0) throw pc::MachineStop{EndStatus(signal)};
}

/*** pacing ***/

// Takes the events that arrive while it waits until real time has caught up
// with machine time; looks for them at least once. A key is taken at once:
// the PC may then run up to a frame further ahead, so that its effect shows
// in the next frame.
void WaitForRealTime() {
  for (bool looked = false;; looked = true) {
    HandleSignals();
    const int64_t ahead = AheadUs();
    const bool caughtUp =
        ahead <= kPaceSlackUs || (window.keyArrived && ahead <= kFrameUs + kPaceSlackUs);
    if (caughtUp && looked) return;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, caughtUp ? 0 : static_cast<int>(ahead / 1000)) != 0) {
      HandleEvent(event);
      HandleEvents();
    }
  }
}

/*** the host ***/

struct WindowHost final : pc::Host {
  void Start() override {
    OpenAudio();
    CatchEndSignals();
    StartDarkPacing();
  }
  // Events are taken while waiting: a key taken here could not change the
  // frame about to be presented anyway.
  // While nothing shows and nothing sounds, the PC runs on in a burst up to
  // kBurstUs ahead of real time, and the host sleeps once a burst; a frame
  // that shows something new waits for its own time and is presented then,
  // so fades and blinks keep the VGA's pace and an idle viewer wakes about
  // 1 / kBurstUs times a second.
  void Frame() override {
    HandleSignals();
    if (InDarkStart()) {  // nothing to show or sound yet: no wait, no silence queued
      window.nextSample = SampleAt(pc::clock.nowUs, window.sampleRate);
      return HandleEvents();
    }
    const bool changed = FrameChanged();
    const bool quiet = !changed && !window.redraw && !window.keyArrived && !pc::speaker.on;
    if (quiet && !BurstDone(AheadUs())) return;
    // The frame after a key shows its effect at once, up to a frame early.
    const bool keyed = window.keyArrived;
    window.keyArrived = false;  // from now on: a key that arrives while waiting
    if (!keyed) WaitForRealTime();
    Present(changed);
    QueueAudio();
  }
  // A long load runs without frames: a signal or a closed window still
  // ends it, the window's events looked at every kBusyEventsUs.
  void Busy() override {
    HandleSignals();
    const int64_t now = RealTimeUs();
    if (now - window.busyEventsUs < kBusyEventsUs) return;
    window.busyEventsUs = now;
    HandleEvents();
    // Esc and Ctrl-C end a load too, which the program would see only after it.
    if (pc::EndKeyWaiting()) throw pc::MachineStop{kWindowClosedStatus};
  }
};

// The largest whole scale at which the 4:3 window fits the desktop (at
// least 1); 0 when the desktop's size is not known.
int FittingScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 0;
  return std::max(1, std::min(usable.w / pc::kFrameWidth, usable.h / kShownHeight));
}

// The window goes at once. The sound device is silenced but left open:
// closing it waits for the audio thread's current buffer (25 ms, over
// 100 ms with SDL's dummy driver), and the process ends right after this.
void CloseWindow() {
  if (window.audio != 0) {
    SDL_PauseAudioDevice(window.audio, 1);
    SDL_ClearQueuedAudio(window.audio);
  }
  DestroyRenderer();
  if (window.window != nullptr) SDL_DestroyWindow(window.window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  window = Window{};
}

bool OpenWindow(const WindowOptions& options) {
  // A scale the desktop cannot hold would open a window partly off it.
  const int fitting = FittingScale();
  int scale = options.scale > 0 ? options.scale : std::max(1, fitting);
  if (fitting > 0 && scale > fitting) {
    std::fprintf(stderr,
                 "vyx: --scale %d is larger than the desktop; the window opens at scale %d\n",
                 scale, fitting);
    scale = fitting;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // A window for the GPU is made for it at once: SDL would otherwise make it
  // anew for the GPU's renderer, a second window in place of the first.
  SDL_DisplayMode screen{};
  if (options.fullscreen) SDL_GetDesktopDisplayMode(0, &screen);
  const int64_t pixels = options.fullscreen
                             ? static_cast<int64_t>(screen.w) * screen.h
                             : int64_t{scale} * pc::kFrameWidth * scale * kShownHeight;
  if (pixels > kSoftwarePixels) flags |= SDL_WINDOW_OPENGL;
  window.window = SDL_CreateWindow(("vyx - " + options.document).c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, scale * pc::kFrameWidth,
                                   scale * kShownHeight, flags);
  if (window.window == nullptr) return false;
  window.rgb.assign(pc::kFrameBytes, 0);
  window.next.assign(pc::kFrameBytes, 0);
  window.pixels.assign(pc::kFrameWidth * pc::kFrameHeight, 0);
  if (!ChooseRenderer()) return false;
  SDL_ShowCursor(SDL_DISABLE);  // the pointer hides while over the window
  SDL_EnableScreenSaver();      // a reader sits still for minutes: the desktop may blank
  SDL_StartTextInput();
  return true;
}

bool StartVideo() {
  // The host catches the end signals itself, for their exit statuses.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The software renderer draws straight into the window (X11 shared
  // memory), not through a GPU texture that would load a GL driver.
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

bool DesktopReachable() {
  return StartDesktopVideo();
}

int RunWindow(void (*program)(), const WindowOptions& options, pc::PowerConfig power) {
  window = Window{};
  if (!StartDesktopVideo() || !OpenWindow(options)) {
    std::fprintf(stderr, "vyx: cannot open a window: %s (in a terminal: --terminal)\n",
                 SDL_GetError());
    CloseWindow();
    return kNoDisplayStatus;
  }
  power.timeOfDayUs = LocalTimeOfDayUs();
  WindowHost host;
  PcRun run;
  try {
    run = RunPc(host, power, program);
  } catch (...) {
    ReleaseEndSignals();
    CloseWindow();
    throw;
  }
  ReleaseEndSignals();
  CloseWindow();
  return run.status;
}

}  // namespace hosts

const hosts::WindowModule* vyx_window_module() {
  static const hosts::WindowModule module{&hosts::DesktopReachable, &hosts::RunWindow};
  return &module;
}
