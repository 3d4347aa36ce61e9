// The window host under Xvfb beside the peer a user would pick instead, a
// DOS emulator (Debian's dosbox) showing the same document with its own
// TYPE command in a window on the same display, on three desktops (1280x1024,
// 1920x1080, 3840x2160) at each program's default size, GL being Mesa's
// software rasteriser as on every machine without a GPU driver: the time
// from launch to the first picture (for vyx the first frame of the fade-in,
// for the emulator also the frame that shows the document); the idle
// program's CPU and wake-ups (every thread's sleeps) over 20 s, with SDL's
// dummy audio and with its default backend, and its peak
// memory; 300 keys in 3 s (the CPU, and the pictures presented, counted by
// the X server's damage reports); the time from a key to the presented
// frame that shows its effect; and from WM_DELETE_WINDOW to the exit.
// Pictures are read from the X server as fast as it gives them (a capture
// takes about a millisecond), so each time is to within one capture.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture_files.h"
#include "support/headless_run.h"
#include "support/pty_session.h"
#include "support/safety_net.h"
#include "support/x_display.h"

namespace {

using namespace testing_support;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// One folder with the bundled document for every run.
const std::string& DocumentDir() {
  static const std::string dir = DirWithBundledDocument();
  return dir;
}

struct Program {
  const char* name;
  PtySession (*start)(const VirtualDisplay&);
  KeySym key, otherKey;  // a key with a visible effect, and one that undoes it
};

// The desktop: Xvfb's one screen.
struct Desktop {
  const char* screen;  // WIDTHxHEIGHTxDEPTH
};

const Desktop kSxga{"1280x1024x24"}, kFullHd{"1920x1080x24"}, kUhd{"3840x2160x24"};

// At its default size, the largest whole scale that fits the desktop.
PtySession StartVyx(const VirtualDisplay& display) {
  return StartInPty(DocumentDir(), {"--window"},
                    {"DISPLAY=" + display.name, "SDL_AUDIODRIVER=dummy"});
}

std::string DosboxPath() {
  for (const char* path : {"/usr/bin/dosbox", "/usr/games/dosbox"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return "";
}

// The emulator with its defaults (a home of its own, so no user settings),
// the document's folder as drive C and TYPE showing it.
PtySession StartDosbox(const VirtualDisplay& display) {
  const std::string home = DocumentDir() + "/dosbox-home";
  mkdir(home.c_str(), 0755);
  return StartInPty(
      DocumentDir(), {"-c", "mount c " + DocumentDir(), "-c", "c:", "-c", "type vyx!!!.txt"},
      {"DISPLAY=" + display.name, "SDL_AUDIODRIVER=dummy", "HOME=" + home}, 80, 25, DosboxPath());
}

const Program kVyx{"vyx", StartVyx, XK_Next, XK_Prior};
const Program kDosbox{"dosbox", StartDosbox, XK_a, XK_BackSpace};

// The same with SDL's default audio backend, as a desktop runs them.
PtySession StartVyxDefaultAudio(const VirtualDisplay& display) {
  return StartInPty(DocumentDir(), {"--window"}, {"DISPLAY=" + display.name, "SDL_AUDIODRIVER"});
}

PtySession StartDosboxDefaultAudio(const VirtualDisplay& display) {
  const std::string home = DocumentDir() + "/dosbox-home";
  mkdir(home.c_str(), 0755);
  return StartInPty(
      DocumentDir(), {"-c", "mount c " + DocumentDir(), "-c", "c:", "-c", "type vyx!!!.txt"},
      {"DISPLAY=" + display.name, "SDL_AUDIODRIVER", "HOME=" + home}, 80, 25, DosboxPath());
}

const Program kVyxDefaultAudio{"vyx", StartVyxDefaultAudio, XK_Next, XK_Prior};
const Program kDosboxDefaultAudio{"dosbox", StartDosboxDefaultAudio, XK_a, XK_BackSpace};

// The window's pixels as the X server holds them, or empty.
std::string Capture(VirtualDisplay& display, unsigned long window) {
  auto* x = static_cast<Display*>(display.x);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(x, window, &attributes) == 0) return "";
  XImage* image = XGetImage(x, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return "";
  std::string pixels(image->data, static_cast<size_t>(image->bytes_per_line) * image->height);
  XDestroyImage(image);
  return pixels;
}

bool Lit(const std::string& pixels) {
  return std::any_of(pixels.begin(), pixels.end(), [](char c) { return (c & 0xFF) != 0; });
}

unsigned long WaitForWindow(VirtualDisplay& display, PtySession& session) {
  for (auto end = Clock::now() + std::chrono::milliseconds(kSafetyMs); Clock::now() < end;) {
    if (unsigned long window = WindowOfProcess(display, session.pid)) return window;
    ReadPty(session, 0);
  }
  return 0;
}

// CPU time of a process and all its threads so far, in seconds (the
// scheduler's statistics, in nanoseconds; threads that have ended are not
// counted, and neither program ends a thread while it idles).
double CpuSeconds(pid_t pid) {
  double ns = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream in(task.path() / "schedstat");
    double taskNs = 0;
    in >> taskNs;
    ns += taskNs;
  }
  return ns / 1e9;
}

double PeakMiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

// How many times the process's threads have gone to sleep so far (each
// sleep ends in a wake-up): their voluntary context switches.
double Sleeps(pid_t pid) {
  double sleeps = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream in(task.path() / "status");
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) sleeps += std::stod(line.substr(24));
    }
  }
  return sleeps;
}

int Threads(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(tasks),
                                        std::filesystem::directory_iterator()));
}

// The pictures presented in the window, from the X server's damage
// reports: each report more than kBurstMs after the one before starts a new
// picture (one present may be several puts). `times` are the server's own
// (its timestamps, to a millisecond, so the bench's scheduling does not
// move them); `arrivals` are when the bench had each report, on its clock,
// with the damaged rectangle's top and bottom.
struct Presents {
  static constexpr double kBurstMs = 2;
  Display* x;
  Damage damage = 0;
  int event = 0, error = 0;
  std::vector<double> times;  // ms, server time since the first report
  struct Arrival {
    Clock::time_point at;
    int top, bottom;
  };
  std::vector<Arrival> arrivals;
  Time firstMs = 0;
  Presents(VirtualDisplay& display, unsigned long window) : x(static_cast<Display*>(display.x)) {
    if (!XDamageQueryExtension(x, &event, &error)) return;
    damage = XDamageCreate(x, window, XDamageReportNonEmpty);
    XFlush(x);
  }
  ~Presents() {
    if (damage != 0) XDamageDestroy(x, damage);
  }
  void Take() {
    while (XPending(x) > 0) {
      XEvent report;
      XNextEvent(x, &report);
      if (report.type != event + XDamageNotify) continue;
      const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(report);
      XDamageSubtract(x, damage, None, None);
      if (times.empty()) firstMs = notify.timestamp;
      const double at = static_cast<double>(notify.timestamp - firstMs);
      if (times.empty() || at - times.back() > kBurstMs) times.push_back(at);
      arrivals.push_back(Arrival{Clock::now(), notify.area.y, notify.area.y + notify.area.height});
    }
  }
  // Takes reports for `ms`.
  void For(double ms) {
    const auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double, std::milli>(std::max(0.0, ms)));
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
      pollfd server{ConnectionNumber(x), POLLIN, 0};
      poll(&server, 1, std::max(1, static_cast<int>(Ms(end - now))));
      Take();
    }
  }
  // The most pictures in any `spanMs` from the `from`th on.
  int MostIn(size_t from, double spanMs) const {
    int most = 0;
    for (size_t i = from, j = from; i < times.size(); ++i) {
      while (times[i] - times[j] >= spanMs) ++j;
      most = std::max(most, static_cast<int>(i - j + 1));
    }
    return most;
  }
  // The shortest time between two pictures from the `from`th on.
  double MinGapMs(size_t from) const {
    double gap = 1e9;
    for (size_t i = std::max<size_t>(from, 1); i < times.size(); ++i) {
      gap = std::min(gap, times[i] - times[i - 1]);
    }
    return gap;
  }
};

void End(PtySession& session) {
  kill(session.pid, SIGTERM);
  WaitForExit(session, 10'000);
  ClosePty(session);
}

struct Bench {
  VirtualDisplay display;
  bool Start(benchmark::State& state, const Program& program, const Desktop& desktop) {
    std::string why;
    if (program.start == StartDosbox && DosboxPath().empty()) {
      state.SkipWithError("dosbox is not installed");
      return false;
    }
    if (!StartVirtualDisplay(display, why, desktop.screen)) {
      state.SkipWithError(why.c_str());
      return false;
    }
    return true;
  }
  ~Bench() { StopVirtualDisplay(display); }
};

// Launch to the window, to its first lit picture, to the first picture that
// stays for 300 ms, and to the first of the pictures it still shows after
// 3 s (the emulator's document with its blinking cursor; vyx's clock ticks
// on, so for it this figure says nothing).
void Launch(benchmark::State& state, const Program& program, const Desktop& desktop) {
  Bench bench;
  if (!bench.Start(state, program, desktop)) return;
  for (auto _ : state) {
    const auto start = Clock::now();
    PtySession session = program.start(bench.display);
    const unsigned long window = WaitForWindow(bench.display, session);
    const double mapped = Ms(Clock::now() - start);
    double lit = -1;
    std::vector<std::pair<double, std::string>> pictures;
    while (Clock::now() - start < std::chrono::seconds(4)) {
      std::string pixels = Capture(bench.display, window);
      const double at = Ms(Clock::now() - start);
      if (lit < 0 && Lit(pixels)) lit = at;
      if (pictures.empty() || pictures.back().second != pixels) pictures.emplace_back(at, pixels);
    }
    // Settled: the first picture of those seen in the last second (a
    // blinking cursor alternates between two).
    double settled = -1;
    for (const auto& [at, pixels] : pictures) {
      bool late = false;
      for (const auto& [laterAt, later] : pictures) {
        late = late || (laterAt > Ms(std::chrono::seconds(3)) && later == pixels);
      }
      if (late) {
        settled = at;
        break;
      }
    }
    // Quiet: the first picture that stays for 300 ms (for vyx the fade's
    // end: a fade changes every frame, the clock once a second).
    double quiet = -1;
    for (size_t i = 0; i < pictures.size() && quiet < 0; ++i) {
      const double next =
          i + 1 < pictures.size() ? pictures[i + 1].first : Ms(Clock::now() - start);
      if (next - pictures[i].first >= 300) quiet = pictures[i].first;
    }
    state.counters["quiet_ms"] = quiet;
    state.counters["window_mapped_ms"] = mapped;
    state.counters["first_lit_frame_ms"] = lit;
    state.counters["settled_ms"] = settled;
    End(session);
  }
}

void Idle(benchmark::State& state, const Program& program, const Desktop& desktop) {
  Bench bench;
  if (!bench.Start(state, program, desktop)) return;
  for (auto _ : state) {
    PtySession session = program.start(bench.display);
    WaitForWindow(bench.display, session);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double cpu = CpuSeconds(session.pid), sleeps = Sleeps(session.pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(20));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["cpu_percent_of_a_core"] = 100 * (CpuSeconds(session.pid) - cpu) / wall;
    state.counters["wakeups_per_s"] = (Sleeps(session.pid) - sleeps) / wall;
    state.counters["threads"] = Threads(session.pid);
    state.counters["peak_rss_mib"] = PeakMiB(session.pid);
    End(session);
  }
}

// 300 keys in 3 s through XTEST, each press and release 10 ms after the one
// before, alternating between a key and the one that undoes it: the CPU
// from the first key until 0.5 s after the last, and the pictures
// presented meanwhile (by the X server's clock: a present that took longer
// to draw than the next may reach the server closer to it than a frame).
void KeyFlood(benchmark::State& state, const Program& program, const Desktop& desktop) {
  constexpr int kKeys = 300, kGapMs = 10, kSettleMs = 500;
  constexpr double kVgaFrameMs = 1000 / 70.086;
  Bench bench;
  if (!bench.Start(state, program, desktop)) return;
  for (auto _ : state) {
    PtySession session = program.start(bench.display);
    const unsigned long window = WaitForWindow(bench.display, session);
    FocusWindow(bench.display, window);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    auto* x = static_cast<Display*>(bench.display.x);
    Presents presents(bench.display, window);
    presents.For(200);
    const double cpu = CpuSeconds(session.pid);
    const auto start = Clock::now();
    const size_t before = presents.times.size();
    for (int i = 0; i < kKeys; ++i) {
      const KeyCode key = XKeysymToKeycode(x, i % 2 == 0 ? program.key : program.otherKey);
      XTestFakeKeyEvent(x, key, True, 0);
      XTestFakeKeyEvent(x, key, False, 0);
      XFlush(x);
      presents.For(Ms(start + std::chrono::milliseconds((i + 1) * kGapMs) - Clock::now()));
    }
    presents.For(kSettleMs);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["cpu_percent_of_a_core"] = 100 * (CpuSeconds(session.pid) - cpu) / wall;
    const double shown = static_cast<double>(presents.times.size() - before);
    state.counters["presents"] = shown;
    state.counters["presents_per_vga_frame"] = shown / (wall * 1000 / kVgaFrameMs);
    state.counters["min_present_gap_ms"] = presents.MinGapMs(before + 1);
    // Pictures in the busiest second, in VGA frames: at most one a frame.
    state.counters["busiest_second_presents_per_vga_frame"] =
        presents.MostIn(before, 1000) / (1000 / kVgaFrameMs);
    state.counters["peak_rss_mib"] = PeakMiB(session.pid);
    End(session);
  }
}

// A key through XTEST, as the keyboard gives it, to the first captured
// picture that differs, and to the first picture presented after it (by
// the damage reports; for vyx leaving out the top text row, where the clock
// ticks). A capture of a large window takes long: there the present is the
// figure to read.
void KeyToFrame(benchmark::State& state, const Program& program, const Desktop& desktop) {
  Bench bench;
  if (!bench.Start(state, program, desktop)) return;
  PtySession session = program.start(bench.display);
  const unsigned long window = WaitForWindow(bench.display, session);
  FocusWindow(bench.display, window);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  auto* x = static_cast<Display*>(bench.display.x);
  XWindowAttributes attributes;
  XGetWindowAttributes(x, window, &attributes);
  const int clockRows = program.start == StartVyx ? attributes.height / 25 : 0;
  Presents presents(bench.display, window);
  std::vector<double> latencies, presented;
  int presses = 0;
  for (auto _ : state) {
    presents.For(50 + presses % 7 * 9);
    const std::string before = Capture(bench.display, window);
    presents.Take();
    const size_t seen = presents.arrivals.size();
    const KeyCode key = XKeysymToKeycode(x, presses % 2 == 0 ? program.key : program.otherKey);
    const auto start = Clock::now();
    XTestFakeKeyEvent(x, key, True, 0);
    XTestFakeKeyEvent(x, key, False, 0);
    XFlush(x);
    for (size_t i = seen; Clock::now() - start < std::chrono::seconds(2);) {
      presents.For(0.5);
      for (; i < presents.arrivals.size() && presents.arrivals[i].bottom <= clockRows; ++i) {
      }
      if (i < presents.arrivals.size()) {
        presented.push_back(Ms(presents.arrivals[i].at - start));
        break;
      }
    }
    while (Capture(bench.display, window) == before &&
           Clock::now() - start < std::chrono::seconds(2)) {
    }
    const auto seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    latencies.push_back(seconds * 1000);
    ++presses;
  }
  std::sort(latencies.begin(), latencies.end());
  std::sort(presented.begin(), presented.end());
  state.counters["latency_ms_median"] = latencies[latencies.size() / 2];
  state.counters["latency_ms_max"] = latencies.back();
  if (!presented.empty()) {
    state.counters["present_ms_median"] = presented[presented.size() / 2];
    state.counters["present_ms_max"] = presented.back();
  }
  End(session);
}

// The run of presents from the `from`th on while they come less than
// kFadeGapMs apart: [from, end).
size_t FadeEnd(const Presents& presents, size_t from) {
  constexpr double kFadeGapMs = 50;
  size_t end = from + 1;
  while (end < presents.times.size() &&
         presents.times[end] - presents.times[end - 1] < kFadeGapMs) {
    ++end;
  }
  return std::min(end, presents.times.size());
}

// A fade's presents [from, end): its length in VGA frames and the median
// time a level is held, into counters named after `what`.
void FadeCounters(benchmark::State& state, const Presents& presents, size_t from, size_t end,
                  const std::string& what) {
  constexpr double kVgaFrameMs = 1000 / 70.086;
  if (end <= from + 1) return;
  std::vector<double> held;
  for (size_t i = from + 1; i < end; ++i) held.push_back(presents.times[i] - presents.times[i - 1]);
  std::sort(held.begin(), held.end());
  state.counters[what + "_presents"] = static_cast<double>(end - from);
  state.counters[what + "_vga_frames"] =
      (presents.times[end - 1] - presents.times[from]) / kVgaFrameMs;
  state.counters[what + "_level_ms_median"] = held[held.size() / 2];
  state.counters[what + "_level_ms_mean"] =
      (presents.times[end - 1] - presents.times[from]) / static_cast<double>(end - from - 1);
}

// The window at the desktop's default scale or at --scale 1, drawn in main
// memory or (SDL_RENDER_DRIVER) by the GPU's renderer.
struct FadeRun {
  bool scaleOne, gpu;
};

// The fade-in, the blink and the fade-out, timed by the X server's damage
// reports (its own millisecond clock), beside the VGA's own figures: the
// fade-in from its first lit level to full in 62-63 frames of 14.27 ms,
// each level a present; End, then the gaps between the presents of the
// end-of-text message's blink over 3 s (500 ms a colour; the clock's
// ticks fall between); Esc, then the fade-out to the exit.
void Fades(benchmark::State& state, FadeRun run) {
  Bench bench;
  if (!bench.Start(state, kVyx, kFullHd)) return;
  std::vector<std::string> args = {"--window"};
  if (run.scaleOne) args.insert(args.end(), {"--scale", "1"});
  std::vector<std::string> env = {"DISPLAY=" + bench.display.name, "SDL_AUDIODRIVER=dummy"};
  if (run.gpu) env.push_back("SDL_RENDER_DRIVER=opengl");
  for (auto _ : state) {
    PtySession session = StartInPty(DocumentDir(), args, env);
    const unsigned long window = WaitForWindow(bench.display, session);
    auto* x = static_cast<Display*>(bench.display.x);
    FocusWindow(bench.display, window);
    Presents presents(bench.display, window);
    state.counters["start_missed"] = Lit(Capture(bench.display, window)) ? 1 : 0;
    presents.Take();  // a report the capture's reply brought along
    presents.For(3000);
    FadeCounters(state, presents, 0, FadeEnd(presents, 0), "fade_in");
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, XK_End), True, 0);
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, XK_End), False, 0);
    XFlush(x);
    presents.For(1000);
    const size_t blinkFrom = presents.times.size();
    presents.For(3000);
    std::vector<double> blinks;
    for (size_t i = blinkFrom + 1; i < presents.times.size(); ++i) {
      const double gap = presents.times[i] - presents.times[i - 1];
      if (gap > 400 && gap < 600) blinks.push_back(gap);
    }
    std::sort(blinks.begin(), blinks.end());
    if (!blinks.empty()) {
      state.counters["blink_ms_median"] = blinks[blinks.size() / 2];
      state.counters["blink_ms_min"] = blinks.front();
      state.counters["blink_ms_max"] = blinks.back();
    }
    const size_t beforeEsc = presents.times.size();
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, XK_Escape), True, 0);
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, XK_Escape), False, 0);
    XFlush(x);
    presents.For(2500);  // the tone, the fade-out and the exit
    // The fade-out: the first run of ten presents or more after the key (a
    // tick or a blink step may come between).
    size_t from = beforeEsc;
    while (from < presents.times.size() && FadeEnd(presents, from) - from < 10) ++from;
    if (from < presents.times.size()) {
      FadeCounters(state, presents, from, FadeEnd(presents, from), "fade_out");
    }
    state.counters["exit_status"] = WaitForExit(session, 5000);
    ClosePty(session);
  }
}

// WM_DELETE_WINDOW, as the close button sends it, to the process's exit.
void CloseToExit(benchmark::State& state, const Program& program, const Desktop& desktop) {
  Bench bench;
  if (!bench.Start(state, program, desktop)) return;
  for (auto _ : state) {
    PtySession session = program.start(bench.display);
    const unsigned long window = WaitForWindow(bench.display, session);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto start = Clock::now();
    SendDeleteWindow(bench.display, window);
    int status = 0;
    waitpid(session.pid, &status, 0);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    state.counters["exit_status"] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    session.pid = -1;
    ClosePty(session);
  }
}

#define EVERY_DESKTOP(function, ...)                                           \
  BENCHMARK_CAPTURE(function, vyx_1280x1024, kVyx, kSxga) __VA_ARGS__;         \
  BENCHMARK_CAPTURE(function, dosbox_1280x1024, kDosbox, kSxga) __VA_ARGS__;   \
  BENCHMARK_CAPTURE(function, vyx_1920x1080, kVyx, kFullHd) __VA_ARGS__;       \
  BENCHMARK_CAPTURE(function, dosbox_1920x1080, kDosbox, kFullHd) __VA_ARGS__; \
  BENCHMARK_CAPTURE(function, vyx_3840x2160, kVyx, kUhd) __VA_ARGS__;          \
  BENCHMARK_CAPTURE(function, dosbox_3840x2160, kDosbox, kUhd) __VA_ARGS__

EVERY_DESKTOP(Launch, ->Iterations(2)->Unit(benchmark::kMillisecond));
EVERY_DESKTOP(Idle, ->Iterations(1)->Unit(benchmark::kSecond));
BENCHMARK_CAPTURE(Idle, vyx_default_audio_1920x1080, kVyxDefaultAudio, kFullHd)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Idle, dosbox_default_audio_1920x1080, kDosboxDefaultAudio, kFullHd)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
EVERY_DESKTOP(KeyFlood, ->Iterations(1)->Unit(benchmark::kSecond));
EVERY_DESKTOP(KeyToFrame, ->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond));
BENCHMARK_CAPTURE(Fades, default_scale_surface, FadeRun{false, false})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Fades, default_scale_gpu, FadeRun{false, true})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Fades, scale_1_surface, FadeRun{true, false})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Fades, scale_1_gpu, FadeRun{true, true})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(CloseToExit, vyx, kVyx, kFullHd)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CloseToExit, dosbox, kDosbox, kFullHd)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
