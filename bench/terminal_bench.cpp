// The terminal host beside `less`, each in a pseudo-terminal of 80x25 on the
// same text (vyx on the bundled document, less on its UTF-8 source), in one
// run: the bytes each writes for the start-up, a line down, a page down, the
// end, the start and the quit; on a terminal that reads 1 KB a second, the
// time from the quit key to the end of the process and to the terminal's
// last byte read; for vyx also one fade step and the time from
// the launch to the first frame that draws the screen; and, idle for 20 s
// after the start-up, the wakeups a second (every thread's voluntary context
// switches), the bytes a second and the CPU share. The key
// latency of PgDn is timed as before: from the key written to the last byte
// of its redraw. End's figure takes in one blink step of the last page's
// message (about 100 bytes in 24-bit colour) when one falls within the
// quiet spell that ends the count.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture_files.h"
#include "support/pty_session.h"

namespace {

using namespace testing_support;
using Clock = std::chrono::steady_clock;

constexpr char kFrameEnd[] = "\x1b[?2026l";  // every frame of the host ends so
constexpr char kPgDn[] = "\x1b[6~";
constexpr char kPgUp[] = "\x1b[5~";
constexpr size_t kRedrawBytes = 400;  // a page's redraw is larger than a clock tick
constexpr int kQuietMs = 150;         // no byte for this long: the redraw is done
constexpr int kTickWaitMs = 1100;     // the clock ticks once a second
constexpr int kTickMs = 20;           // a tick's bytes have all come by then
constexpr int kIdleMs = 20'000;

const std::vector<std::string> kTrueColour = {"COLORTERM=truecolor", "LC_ALL=C.UTF-8"};
const std::vector<std::string> k256Colours = {"LC_ALL=C.UTF-8"};
// The Linux console's settable palette: the fades as palette entries.
const std::vector<std::string> kPalette = {"TERM=linux", "LC_ALL=C.UTF-8"};

std::string DocumentDir() {
  static std::string dir = [] {
    std::string made = MakeTempDir();
    WriteBytes(made + "/vyx!!!.TXT", ReadBytes(BundledDocumentPath()));
    WriteBytes(made + "/lines.txt",
               ReadBytes(std::string(VYX_SOURCE_DIR) + "/document/vyx.utf8.txt"));
    return made;
  }();
  return dir;
}

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Reads for `ms` milliseconds.
void ReadFor(PtySession& session, int ms) {
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) ReadPty(session, 10);
}

// Reads until nothing more comes for `quietMs`; the time of the last byte.
Clock::time_point ReadUntilQuiet(PtySession& session, int quietMs) {
  Clock::time_point last = Clock::now();
  while (!ReadPty(session, quietMs).empty()) last = Clock::now();
  return last;
}

std::vector<size_t> FrameSizes(const std::string& output) {
  std::vector<size_t> sizes;
  size_t start = 0;
  for (size_t end; (end = output.find(kFrameEnd, start)) != std::string::npos;) {
    end += sizeof kFrameEnd - 1;
    sizes.push_back(end - start);
    start = end;
  }
  return sizes;
}

// CPU time of a process so far, in seconds (scheduler statistics: ns).
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns / 1e9;
}

// Times the process's threads have slept of their own accord: each a
// wakeup later.
double VoluntarySwitches(pid_t pid) {
  double switches = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream in(task.path() / "status");
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with("voluntary_ctxt_switches:")) switches += std::stod(line.substr(24));
    }
  }
  return switches;
}

// The bytes a key brings, until the program has been quiet a while. The
// key is typed just after the clock's tick (the first output after a quiet
// spell), so that the next tick falls outside and the bytes are the key's.
double BytesOfKey(PtySession& session, const std::string& key) {
  ReadUntilQuiet(session, kQuietMs);
  ReadPty(session, kTickWaitMs);
  ReadUntilQuiet(session, kTickMs);
  const size_t before = session.output.size();
  WritePty(session, key);
  ReadUntilQuiet(session, kQuietMs);
  return static_cast<double>(session.output.size() - before);
}

void Idle(benchmark::State& state, PtySession& session) {
  ReadPty(session, 0);
  const double cpu = CpuSeconds(session.pid), switches = VoluntarySwitches(session.pid);
  const size_t bytes = session.output.size();
  auto start = Clock::now();
  ReadFor(session, kIdleMs);
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  state.counters["idle_cpu_percent"] = 100 * (CpuSeconds(session.pid) - cpu) / wall;
  state.counters["idle_wakeups_per_s"] = (VoluntarySwitches(session.pid) - switches) / wall;
  state.counters["idle_bytes_per_s"] = static_cast<double>(session.output.size() - bytes) / wall;
}

// A viewer's keys for the same moves, in the order they are measured.
struct ViewerKeys {
  const char* down;
  const char* pageDown;
  const char* end;
  const char* home;
  const char* quit;
};

// Idle, then each move's bytes, then the quit's, and the session closed.
void IdleKeysAndQuit(benchmark::State& state, PtySession& session, const ViewerKeys& keys) {
  Idle(state, session);
  state.counters["down_bytes"] = BytesOfKey(session, keys.down);
  state.counters["pgdn_bytes"] = BytesOfKey(session, keys.pageDown);
  state.counters["end_bytes"] = BytesOfKey(session, keys.end);
  state.counters["home_bytes"] = BytesOfKey(session, keys.home);
  const size_t before = session.output.size();
  WritePty(session, keys.quit);
  WaitForExit(session, 10'000);
  state.counters["quit_bytes"] = static_cast<double>(session.output.size() - before);
  ClosePty(session);
}

// Start-up (the fade included), one fade step, the keys, idle, the quit.
void Vyx(benchmark::State& state) {
  const auto& env = state.range(0) == 2   ? kPalette
                    : state.range(0) == 1 ? kTrueColour
                                          : k256Colours;
  for (auto _ : state) {
    const auto launched = Clock::now();
    PtySession session = StartInPty(DocumentDir(), {"--terminal"}, env);
    // The first frame that draws the screen (before it only blank ones):
    // the fade's first frame shown.
    double firstFrameMs = -1;
    while (firstFrameMs < 0 && Clock::now() - launched < std::chrono::seconds(3)) {
      ReadPty(session, 1);
      for (size_t size : FrameSizes(session.output)) {
        if (size > 1000) firstFrameMs = Ms(Clock::now() - launched);
      }
    }
    ReadFor(session, 3000);
    std::vector<size_t> frames = FrameSizes(session.output);
    // Start-up ends with the last fade frame: after it come only clock ticks
    // and the blink (a palette's fade frames are small: the first 1.2 s then).
    size_t last = 0, bytes = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
      if (frames[i] > 1000) last = i;
    }
    if (state.range(0) == 2) last = std::min<size_t>(frames.size(), 80) - 1;
    std::vector<size_t> fade;
    for (size_t i = 0; i <= last; ++i) {
      bytes += frames[i];
      if (i >= 2) fade.push_back(frames[i]);
    }
    std::sort(fade.begin(), fade.end());
    state.counters["first_frame_ms"] = firstFrameMs;
    state.counters["startup_bytes"] = static_cast<double>(bytes);
    state.counters["fade_step_bytes"] =
        fade.empty() ? 0 : static_cast<double>(fade[fade.size() / 2]);
    IdleKeysAndQuit(state, session, {"\x1b[B", kPgDn, "\x1b[F", "\x1b[H", "\x1b"});
  }
}
BENCHMARK(Vyx)
    ->Arg(1)
    ->Arg(0)
    ->Arg(2)
    ->ArgName("truecolour_256_palette")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

std::string LessPath() {
  std::string path;
  if (FILE* pipe = popen("command -v less", "r")) {
    char buffer[512];
    if (std::fgets(buffer, sizeof buffer, pipe) != nullptr) path = buffer;
    pclose(pipe);
  }
  while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.pop_back();
  return path;
}

// The same lines paged by less, with its own keys for the same moves.
void Less(benchmark::State& state) {
  const std::string less = LessPath();
  if (less.empty()) {
    state.SkipWithError("less is not installed");
    return;
  }
  for (auto _ : state) {
    PtySession session =
        StartInPty(DocumentDir(), {"lines.txt"},
                   {"LC_ALL=C.UTF-8", "LESS", "LESSOPEN", "LESSCLOSE"}, 80, 25, less);
    ReadUntilQuiet(session, 300);
    state.counters["startup_bytes"] = static_cast<double>(session.output.size());
    IdleKeysAndQuit(state, session, {"j", " ", ">", "<", "q"});
  }
}
BENCHMARK(Less)->Iterations(1)->Unit(benchmark::kSecond);

// A terminal that reads 1 KB a second, 100 bytes every 100 ms, and answers
// a device status request (ESC [ 5 n) and the device attributes (ESC [ c)
// when it reaches them, as a terminal does; or, as a plain reader of a
// pseudo-terminal does, answers nothing.
constexpr size_t kSlowBytes = 100;
constexpr int kSlowMs = 100;
constexpr int kSlowSettleMs = 8000;  // start-up and fade-in read through by then

// Reads one portion; false once the terminal has no writer and nothing is left.
bool ReadSlowly(PtySession& session, bool answers) {
  std::this_thread::sleep_for(std::chrono::milliseconds(kSlowMs));
  pollfd in{session.master, POLLIN, 0};
  if (poll(&in, 1, 0) <= 0) return (in.revents & POLLHUP) == 0;
  char buffer[kSlowBytes];
  const ssize_t got = read(session.master, buffer, sizeof buffer);
  if (got <= 0) return false;
  const size_t from = session.output.size() >= 4 ? session.output.size() - 4 : 0;
  session.output.append(buffer, static_cast<size_t>(got));
  const std::string fresh = answers ? session.output.substr(from) : "";
  for (size_t at = 0; (at = fresh.find("\x1b[5n", at)) != std::string::npos; ++at) {
    WritePty(session, "\x1b[0n");
  }
  for (size_t at = 0; (at = fresh.find("\x1b[c", at)) != std::string::npos; ++at) {
    WritePty(session, "\x1b[?62c");
  }
  return true;
}

// The viewer on the slow terminal: started and read through, then its quit
// key; how long until it ends, and until the terminal has read its last byte.
// Argument 1: the terminal answers; 0: it answers nothing.
void OnASlowTerminal(benchmark::State& state, const std::string& program,
                     const std::vector<std::string>& args, const std::vector<std::string>& env,
                     const char* quit) {
  const bool answers = state.range(0) == 1;
  for (auto _ : state) {
    PtySession session = StartInPty(DocumentDir(), args, env, 80, 25, program);
    const auto settled = Clock::now() + std::chrono::milliseconds(kSlowSettleMs);
    while (Clock::now() < settled && ReadSlowly(session, answers)) {
    }
    const size_t before = session.output.size();
    const auto quitAt = Clock::now();
    WritePty(session, quit);
    double endedS = -1;
    int status = 0;
    while (Clock::now() - quitAt < std::chrono::seconds(120)) {
      if (endedS < 0 && waitpid(session.pid, &status, WNOHANG) == session.pid) {
        endedS = std::chrono::duration<double>(Clock::now() - quitAt).count();
      }
      if (!ReadSlowly(session, answers) && endedS >= 0) break;
    }
    state.counters["quit_to_end_s"] = endedS;
    state.counters["quit_to_last_byte_s"] =
        std::chrono::duration<double>(Clock::now() - quitAt).count();
    state.counters["quit_bytes"] = static_cast<double>(session.output.size() - before);
    if (endedS < 0) {
      kill(session.pid, SIGKILL);
      waitpid(session.pid, &status, 0);
    }
    session.pid = -1;
    ClosePty(session);
  }
}

void VyxOnASlowTerminal(benchmark::State& state) {
  OnASlowTerminal(state, VYX_BINARY, {"--terminal"}, kTrueColour, "\x1b");
}
BENCHMARK(VyxOnASlowTerminal)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("answers")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void LessOnASlowTerminal(benchmark::State& state) {
  const std::string less = LessPath();
  if (less.empty()) {
    state.SkipWithError("less is not installed");
    return;
  }
  OnASlowTerminal(state, less, {"lines.txt"}, {"LC_ALL=C.UTF-8", "LESS", "LESSOPEN", "LESSCLOSE"},
                  "q");
}
BENCHMARK(LessOnASlowTerminal)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("answers")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// PgDn and PgUp in turn; the time is the key's latency, to the redraw's last byte.
void PageKey(benchmark::State& state) {
  PtySession session = StartInPty(DocumentDir(), {"--terminal"}, kTrueColour);
  ReadFor(session, 3000);
  size_t bytes = 0;
  int presses = 0;
  std::vector<double> latencies;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::milliseconds(23 + presses % 7 * 3));
    ReadPty(session, 0);
    size_t before = session.output.size();
    auto start = Clock::now();
    WritePty(session, presses % 2 == 0 ? kPgDn : kPgUp);
    size_t frameStart = before;
    for (;;) {
      ReadPty(session, 100);
      size_t end = session.output.find(kFrameEnd, frameStart);
      if (end == std::string::npos) continue;
      end += sizeof kFrameEnd - 1;
      if (end - frameStart > kRedrawBytes) {
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        latencies.push_back(seconds * 1000);
        bytes += end - frameStart;
        break;
      }
      frameStart = end;  // a clock tick or a blink: not the redraw
    }
    ++presses;
  }
  std::sort(latencies.begin(), latencies.end());
  state.counters["bytes_per_page"] = static_cast<double>(bytes) / presses;
  state.counters["latency_ms_max"] = latencies.back();
  state.counters["latency_ms_median"] = latencies[latencies.size() / 2];
  kill(session.pid, SIGTERM);
  WaitForExit(session, 10'000);
  ClosePty(session);
}
BENCHMARK(PageKey)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

// From a page key written to the last byte of what it brings, for vyx and
// for less in the same run: after a quiet spell, the key, and the output
// read until it has been quiet for kQuietMs; the time of its last byte. (A
// clock tick that falls in the count makes an outlier: the median is the
// figure.)
void KeyToLastByte(benchmark::State& state, const std::string& program) {
  const std::string less = program == "less" ? LessPath() : "";
  if (program == "less" && less.empty()) {
    state.SkipWithError("less is not installed");
    return;
  }
  PtySession session =
      less.empty() ? StartInPty(DocumentDir(), {"--terminal"}, kTrueColour)
                   : StartInPty(DocumentDir(), {"lines.txt"},
                                {"LC_ALL=C.UTF-8", "LESS", "LESSOPEN", "LESSCLOSE"}, 80, 25, less);
  ReadFor(session, 3000);
  std::vector<double> latencies;
  int presses = 0;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + presses % 7 * 3));
    ReadPty(session, 0);
    const auto start = Clock::now();
    const bool down = presses % 2 == 0;
    WritePty(session, less.empty() ? (down ? kPgDn : kPgUp) : (down ? " " : "b"));
    auto last = start;
    while (!ReadPty(session, kQuietMs).empty()) last = Clock::now();
    const double seconds = std::chrono::duration<double>(last - start).count();
    state.SetIterationTime(seconds);
    latencies.push_back(seconds * 1000);
    ++presses;
  }
  std::sort(latencies.begin(), latencies.end());
  state.counters["last_byte_ms_median"] = latencies[latencies.size() / 2];
  kill(session.pid, SIGTERM);
  WaitForExit(session, 10'000);
  ClosePty(session);
}
BENCHMARK_CAPTURE(KeyToLastByte, vyx, std::string("vyx"))
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeyToLastByte, less, std::string("less"))
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

}  // namespace
