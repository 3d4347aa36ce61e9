// `vyx --window` on a virtual X display of the test's own: the window shows
// what a headless run of the same keys draws, cell by cell, once the 4:3
// stretch is undone, sharp at whole multiples and letterboxed in a window
// of another shape; Esc, the window manager's close and the end signals end
// it with their statuses; the speaker's tones, written by SDL's disk audio
// driver, have their frequencies and lengths; the host is chosen by the
// display there is. Skipped, with a message, only where Xvfb cannot start.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "hosts/headless/png_file.h"
#include "hosts/window/gl_probe.h"
#include "hosts/window/square_wave.h"
#include "pc/adapter.h"
#include "pc/code_page.h"
#include "pc/renderer.h"
#include "support/fixture_files.h"
#include "support/headless_run.h"
#include "support/png_image.h"
#include "support/pty_session.h"
#include "support/safety_net.h"
#include "support/x_display.h"

namespace {

using namespace testing_support;

constexpr int kClockRow = 0, kClockFirst = 70, kClockLast = 77;  // "HH:MM:SS", local time
constexpr int kBlinkColour = 5;   // the DAC entry the end marker's blink cycles
constexpr int kChannelSlack = 3;  // rounding of the renderer's linear filter

const std::vector<std::string> kSilent = {"SDL_AUDIODRIVER=dummy"};

// 60 lines of Czech text in Kamenický bytes, in the text colours that show
// on the page's green: all but green and the blinking colour.
std::string CzechFixture() {
  const std::u32string words[] = {U"Příliš žluťoučký kůň úpěl ďábelské ódy.",
                                  U"ĚŠČŘŽÝÁÍÉÚŮ ěščřžýáíéúů ďťň ĎŤŇ",
                                  U"Řádek s čísly 0123456789 a znaky ()[]<>!?"};
  const int colours[] = {14, 15, 1, 4, 0, 9, 11, 12, 3, 6, 7, 8, 10, 13};
  std::string text;
  for (int line = 0; line < 60; ++line) {
    if (line % 4 == 0) text += static_cast<char>(200 + colours[line / 4 % 14]);
    for (char32_t c : std::u32string(U"#") + words[line % 3]) {
      text += static_cast<char>(*pc::KamenickyCode(c));
    }
    text += " " + std::to_string(line + 1) + "\r\n";
  }
  return text;
}

struct Picture {
  std::vector<uint8_t> rgb;
  int width = 0, height = 0;
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Cells that do not take part in the comparison: the clock (local time in
// the window) and cells drawn in the blinking colour.
std::vector<bool> Masked(const nlohmann::json& dump) {
  std::vector<bool> masked(pc::kRows * pc::kColumns, false);
  for (int row = 0; row < pc::kRows; ++row) {
    for (int column = 0; column < pc::kColumns; ++column) {
      const int attribute = AttrAt(dump, row + 1, column + 1);
      masked[row * pc::kColumns + column] =
          (row == kClockRow && column >= kClockFirst && column <= kClockLast) ||
          (attribute & 0x0F) == kBlinkColour || (attribute >> 4 & 0x07) == kBlinkColour;
    }
  }
  return masked;
}

// The cells of `frame` (720x400) that the window's picture does not show.
// Undoing the stretch: each window pixel is made from the one or two frame
// pixels nearest to where it samples the frame in each direction, so each
// of its channels lies between theirs; the pixel belongs to the cell of the
// nearest of them.
int CellsDiffering(const Picture& window, const Picture& frame, const std::vector<bool>& masked) {
  std::vector<bool> differs(masked.size(), false);
  auto sources = [](int at, int from, int to, int& low, int& high, int& nearest) {
    const double u = (at + 0.5) * to / from - 0.5;
    low = std::clamp(static_cast<int>(std::floor(u)), 0, to - 1);
    high = u - std::floor(u) < 1e-6 ? low : std::min(low + 1, to - 1);
    nearest = std::clamp(static_cast<int>(std::lround(u)), 0, to - 1);
  };
  for (int y = 0; y < window.height; ++y) {
    int top, bottom, nearestY;
    sources(y, window.height, frame.height, top, bottom, nearestY);
    for (int x = 0; x < window.width; ++x) {
      int left, right, nearestX;
      sources(x, window.width, frame.width, left, right, nearestX);
      const int corners[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
      bool skip = false;
      for (const auto& corner : corners) {
        skip = skip || masked[corner[1] / 16 * pc::kColumns + corner[0] / pc::kCellWidth];
      }
      if (skip) continue;
      bool inside = true;
      for (int channel = 0; channel < 3; ++channel) {
        int lowest = 255, highest = 0;
        for (const auto& corner : corners) {
          const int value = frame.At(corner[0], corner[1])[channel];
          lowest = std::min(lowest, value), highest = std::max(highest, value);
        }
        const int shown = window.At(x, y)[channel];
        inside = inside && shown >= lowest - kChannelSlack && shown <= highest + kChannelSlack;
      }
      if (!inside) differs[nearestY / 16 * pc::kColumns + nearestX / pc::kCellWidth] = true;
    }
  }
  return static_cast<int>(std::count(differs.begin(), differs.end(), true));
}

// Where the picture stands in a window of a given size; all zero: the
// picture is the whole window.
struct Area {
  int windowWidth = 0, windowHeight = 0;
  int x = 0, y = 0, width = 0, height = 0;
};

Picture Crop(const Picture& picture, const Area& area) {
  Picture part;
  part.width = area.width;
  part.height = area.height;
  for (int y = area.y; y < area.y + area.height; ++y) {
    const uint8_t* row = picture.At(area.x, y);
    part.rgb.insert(part.rgb.end(), row, row + area.width * 3);
  }
  return part;
}

Picture ReadFrame(const std::string& path) {
  Picture picture;
  RgbImage image;
  EXPECT_TRUE(ReadPng(path, image)) << path;
  picture.rgb = std::move(image.rgb);
  picture.width = image.width;
  picture.height = image.height;
  return picture;
}

// What a headless run of the fixture shows once the fade has ended, and
// after PgDn, with the cells each comparison leaves out.
struct HeadlessFrames {
  Picture before, after;
  std::vector<bool> beforeMask, afterMask;
};

HeadlessFrames RunHeadless(const std::string& dir) {
  VyxRun run = RunVyx(dir,
                      "wait 3000\npng " + dir + "/before.png\ndump " + dir +
                          "/before.json\nkey PgDn\nwait 500\npng " + dir + "/after.png\ndump " +
                          dir + "/after.json\n",
                      {"--limit", "4000"});
  EXPECT_EQ(run.status, 124) << run.err;
  HeadlessFrames frames;
  frames.before = ReadFrame(dir + "/before.png");
  frames.after = ReadFrame(dir + "/after.png");
  frames.beforeMask = Masked(nlohmann::json::parse(ReadBytes(dir + "/before.json")));
  frames.afterMask = Masked(nlohmann::json::parse(ReadBytes(dir + "/after.json")));
  return frames;
}

// Whether process `pid` has a GL driver loaded (Mesa's GLX, or any DRI
// driver): the picture goes through GL.
bool LoadsGl(pid_t pid) {
  const std::string maps = ReadBytes("/proc/" + std::to_string(pid) + "/maps");
  return maps.find("libGLX_mesa") != std::string::npos || maps.find("_dri.so") != std::string::npos;
}

// The number of threads of process `pid`.
int Threads(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(tasks),
                                        std::filesystem::directory_iterator()));
}

std::string FixtureDir() {
  const std::string dir = MakeTempDir();
  WriteBytes(dir + "/vyx!!!.TXT", CzechFixture());
  return dir;
}

struct WindowRun : ::testing::Test {
  VirtualDisplay display;
  std::string screen = "2560x1600x24";  // the display's
  PtySession vyx;

  void SetUp() override {
    std::string why;
    if (!StartVirtualDisplay(display, why, screen)) {
      GTEST_SKIP() << "no virtual X display: " << why;
    }
  }
  void TearDown() override {
    if (vyx.pid > 0) {
      kill(vyx.pid, SIGKILL);
      WaitForExit(vyx, kSafetyMs);
      ClosePty(vyx);
    }
    StopVirtualDisplay(display);
  }

  void Start(const std::string& dir, const std::vector<std::string>& args,
             std::vector<std::string> env = kSilent, const std::string& program = VYX_BINARY) {
    env.push_back("DISPLAY=" + display.name);
    vyx = StartInPty(dir, args, env, 80, 25, program);
  }

  // vyx with `args`, its standard input and output away from the terminal,
  // as a desktop's launcher or a pipe starts it (its errors still on it).
  void StartAwayFromATerminal(const std::string& dir, std::vector<std::string> args,
                              std::vector<std::string> env = kSilent) {
    args.insert(args.begin(), {"-c", "exec \"$0\" \"$@\" </dev/null >/dev/null", VYX_BINARY});
    Start(dir, args, std::move(env), "/bin/sh");
  }

  // Reads vyx's output until it shows a terminal frame or ends.
  bool WaitForTerminalFrame() {
    for (int waited = 0; waited < kSafetyMs && !vyx.ended; waited += 50) {
      if (vyx.output.find("\x1b[?2026l") != std::string::npos) return true;
      ReadPty(vyx, 50);
    }
    return vyx.output.find("\x1b[?2026l") != std::string::npos;
  }

  unsigned long WaitForWindow() {
    for (int waited = 0; waited < kSafetyMs; waited += 20) {
      if (unsigned long window = WindowOfProcess(display, vyx.pid); window != 0) return window;
      ReadPty(vyx, 20);
      if (vyx.ended) break;
    }
    return 0;
  }

  // Captures the window until it shows `frame` in `area` (or the net runs
  // out); the number of cells that the last capture got wrong, or -1 when
  // the window never had the area's size.
  int WaitForPicture(unsigned long window, const Picture& frame, const std::vector<bool>& masked,
                     Picture& shown, const Area& area = {}) {
    int differing = -1;
    for (int waited = 0; waited < kSafetyMs && differing != 0; waited += 50) {
      if (CaptureWindow(display, window, shown.rgb, shown.width, shown.height) &&
          (area.windowWidth == 0 ||
           (shown.width == area.windowWidth && shown.height == area.windowHeight))) {
        differing =
            CellsDiffering(area.windowWidth == 0 ? shown : Crop(shown, area), frame, masked);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (differing != 0 && !shown.rgb.empty()) {  // to look at
      const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
      hosts::headless::WritePng(
          std::string(VYX_TEST_OUTPUT_DIR) + "/" + test->name() + "_wrong.png", shown.rgb.data(),
          shown.width, shown.height);
    }
    return differing;
  }

  int End() {
    int status = WaitForExit(vyx, kSafetyMs);
    ClosePty(vyx);
    vyx = PtySession{};
    return status;
  }
};

TEST_F(WindowRun, ShowsTheHeadlessFrameAndEndsWithEsc) {
  const std::string dir = FixtureDir();
  const HeadlessFrames frames = RunHeadless(dir);
  const Picture &before = frames.before, &after = frames.after;
  const auto &beforeMask = frames.beforeMask, &afterMask = frames.afterMask;
  ASSERT_EQ(before.width, pc::kFrameWidth);

  Start(dir, {"--window", "--scale", "1"});
  const unsigned long window = WaitForWindow();
  ASSERT_NE(window, 0u) << vyx.output;
  Picture shown;
  ASSERT_EQ(WaitForPicture(window, before, beforeMask, shown), 0) << "cells wrong after the fade";
  EXPECT_EQ(shown.width, 720);  // scale 1: 720 wide, at 4:3
  EXPECT_EQ(shown.height, 540);
  // The comparison tells the two pages apart.
  EXPECT_GT(CellsDiffering(shown, after, afterMask), 100);

  FocusWindow(display, window);
  ASSERT_EQ(RunXdotool(display, {"key", "Next"}), 0);
  EXPECT_EQ(WaitForPicture(window, after, afterMask, shown), 0) << "cells wrong after PgDn";
  hosts::headless::WritePng(std::string(VYX_TEST_OUTPUT_DIR) + "/window_after_pgdn.png",
                            shown.rgb.data(), shown.width, shown.height);
  // The keypad's 9 with NumLock off is PgUp; Q typed as text is PgDn.
  ASSERT_EQ(RunXdotool(display, {"key", "KP_Prior"}), 0);
  EXPECT_EQ(WaitForPicture(window, before, beforeMask, shown), 0) << "cells wrong after KP 9";
  ASSERT_EQ(RunXdotool(display, {"key", "shift+q"}), 0);
  EXPECT_EQ(WaitForPicture(window, after, afterMask, shown), 0) << "cells wrong after Q";

  ASSERT_EQ(RunXdotool(display, {"key", "Escape"}), 0);
  EXPECT_EQ(End(), 255);
}

// vyx --watch in the window: a save written anew and renamed over the file
// shows the new text at the same top line, in the colours the fade left.
TEST_F(WindowRun, WatchShowsASaveRenamedOverAtTheSameTopLine) {
  const std::string dir = MakeTempDir(), doc = dir + "/doc.txt";
  // The headless frame of `word`'s text one page down, and its mask.
  auto paged = [&](const std::string& word, Picture& frame, std::vector<bool>& mask) {
    WriteBytes(doc, WordLines(word, 60));
    VyxRun run = RunVyx(dir, "wait 3000\nkey PgDn\nwait 500\npng " + dir + "/paged.png\n",
                        {"doc.txt", "--limit", "4000"});
    ASSERT_EQ(run.status, 124) << run.err;
    frame = ReadFrame(dir + "/paged.png");
    mask = Masked(run.dump);
  };
  Picture first, second;
  std::vector<bool> firstMask, secondMask;
  paged("second", second, secondMask);
  paged("first", first, firstMask);
  if (HasFatalFailure()) return;

  Start(dir, {"--window", "--scale", "1", "--watch", "doc.txt"});
  const unsigned long window = WaitForWindow();
  ASSERT_NE(window, 0u) << vyx.output;
  FocusWindow(display, window);
  ASSERT_EQ(RunXdotool(display, {"key", "Next"}), 0);  // taken once the fade is over
  Picture shown;
  ASSERT_EQ(WaitForPicture(window, first, firstMask, shown), 0) << "cells wrong before the save";
  WriteBytes(doc + ".new", WordLines("second", 60));
  ASSERT_EQ(std::rename((doc + ".new").c_str(), doc.c_str()), 0);
  EXPECT_EQ(WaitForPicture(window, second, secondMask, shown), 0) << "cells wrong after the save";
  ASSERT_EQ(RunXdotool(display, {"key", "Escape"}), 0);
  EXPECT_EQ(End(), 255);
}

// SDL's GL renderer, the path of a large window on a GPU (here Mesa's
// software GL stands in for one, asked for by name), shows the same cells.
TEST_F(WindowRun, ShowsTheHeadlessFrameThroughTheGpuRenderer) {
  const std::string dir = FixtureDir();
  const HeadlessFrames frames = RunHeadless(dir);
  Start(dir, {"--window", "--scale", "2"}, {"SDL_AUDIODRIVER=dummy", "SDL_RENDER_DRIVER=opengl"});
  const unsigned long window = WaitForWindow();
  ASSERT_NE(window, 0u) << vyx.output;
  Picture shown;
  const Area twice{1440, 1080, 0, 0, 1440, 1080};
  ASSERT_EQ(WaitForPicture(window, frames.before, frames.beforeMask, shown, twice), 0);
  EXPECT_TRUE(LoadsGl(vyx.pid));
  FocusWindow(display, window);
  ASSERT_EQ(RunXdotool(display, {"key", "Next"}), 0);
  EXPECT_EQ(WaitForPicture(window, frames.after, frames.afterMask, shown, twice), 0);
  kill(vyx.pid, SIGTERM);
  EXPECT_EQ(End(), 143);
}

// The question to GL goes to the display that DISPLAY names, in a child
// process: Xvfb's GL is Mesa's software rasteriser. Xvfb offers no direct
// rendering, so the window host need not even ask.
TEST_F(WindowRun, GlOnTheVirtualDisplayIsSoftware) {
  const char* was = std::getenv("DISPLAY");
  const std::string saved = was != nullptr ? was : "";
  setenv("DISPLAY", display.name.c_str(), 1);
  const std::string renderer = hosts::window::GlRendererName();
  const bool offered = hosts::window::HardwareGlOffered();
  hosts::window::GlProbe probe = hosts::window::StartGlProbe();
  if (was != nullptr) {
    setenv("DISPLAY", saved.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
  EXPECT_TRUE(hosts::window::SoftwareGlRenderer(renderer)) << renderer;
  EXPECT_FALSE(offered);
  EXPECT_EQ(probe.child, -1);
  EXPECT_EQ(hosts::window::GlProbeAnswer(probe), "");
}

TEST_F(WindowRun, ScalesSharpToAnySizeAndLetterboxes) {
  const std::string dir = FixtureDir();
  const HeadlessFrames frames = RunHeadless(dir);
  Start(dir, {"--window", "--scale", "2"});
  unsigned long window = WaitForWindow();
  ASSERT_NE(window, 0u) << vyx.output;
  Picture shown;
  const Area twice{1440, 1080, 0, 0, 1440, 1080};
  ASSERT_EQ(WaitForPicture(window, frames.before, frames.beforeMask, shown, twice), 0);
  // Across, 720 to 1440 is a whole multiple: every frame pixel two window
  // pixels alike, none blended with its neighbour.
  int blended = 0;
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; x += 2) {
      blended += !std::equal(shown.At(x, y), shown.At(x, y) + 3, shown.At(x + 1, y));
    }
  }
  EXPECT_EQ(blended, 0);
  // Mesa's software GL: a window of more than a megapixel is drawn in main
  // memory, no GL driver loaded.
  EXPECT_FALSE(LoadsGl(vyx.pid));
  // Only the rows that PgDn changed are drawn again: the others still show
  // what they showed, each where it belongs, down a blended scale (1080
  // rows of 400 lines).
  FocusWindow(display, window);
  ASSERT_EQ(RunXdotool(display, {"key", "Next"}), 0);
  EXPECT_EQ(WaitForPicture(window, frames.after, frames.afterMask, shown, twice), 0);
  ASSERT_EQ(RunXdotool(display, {"key", "Prior"}), 0);
  EXPECT_EQ(WaitForPicture(window, frames.before, frames.beforeMask, shown, twice), 0);

  // A window of another shape: the 4:3 picture in the middle, black beside it.
  ResizeWindow(display, window, 1000, 500);
  const Area wide{1000, 500, 167, 0, 666, 500};
  EXPECT_EQ(WaitForPicture(window, frames.before, frames.beforeMask, shown, wide), 0);
  int lit = 0;
  for (int y = 0; y < shown.height; ++y) {
    for (int x : {0, 100, 166, 833, 900, 999}) {
      lit += shown.At(x, y)[0] + shown.At(x, y)[1] + shown.At(x, y)[2] != 0;
    }
  }
  EXPECT_EQ(lit, 0);
  hosts::headless::WritePng(std::string(VYX_TEST_OUTPUT_DIR) + "/window_letterboxed.png",
                            shown.rgb.data(), shown.width, shown.height);
  kill(vyx.pid, SIGTERM);
  EXPECT_EQ(End(), 143);
}

// Threads that keep the machine's cores busy while they live.
struct BusyCores {
  std::atomic<bool> busy{true};
  std::vector<std::thread> threads;
  BusyCores() {
    for (unsigned i = 0; i < std::clamp(std::thread::hardware_concurrency(), 2u, 8u); ++i) {
      threads.emplace_back([this] {
        while (busy) {
        }
      });
    }
  }
  ~BusyCores() {
    busy = false;
    for (std::thread& thread : threads) thread.join();
  }
};

// The window manager's close at any moment from the window's first map on,
// many times over, on a busy machine: each run ends with the status of a
// switched-off PC and a word from nobody.
TEST_F(WindowRun, EndsWith255WheneverClosedUnderLoad) {
  const BusyCores load;
  constexpr int kRuns = 40;
  int wrong = 0;
  for (int run = 0; run < kRuns; ++run) {
    Start(DirWithBundledDocument(), {"--window", "--scale", "1"});
    const unsigned long window = WaitForWindow();
    ASSERT_NE(window, 0u) << vyx.output;
    // From at once to well into the fade, a little later each run.
    for (int pumped = 0; pumped < run % 10; ++pumped) ReadPty(vyx, 10);
    SendDeleteWindow(display, window);
    const int status = WaitForExit(vyx, kSafetyMs);
    const std::string output = vyx.output;
    ClosePty(vyx);
    vyx = PtySession{};
    if (status != 255 || !output.empty()) {
      ++wrong;
      ADD_FAILURE() << "run " << run << ": status " << status << ", said: " << output;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(WindowRun, EndsAtOnceWhenClosedOrSignalled) {
  struct Ending {
    const char* name;
    int signal;  // 0: the window manager's close
    int status;
  };
  for (const Ending& ending : {Ending{"close", 0, 255}, Ending{"SIGTERM", SIGTERM, 143},
                               Ending{"SIGHUP", SIGHUP, 129}, Ending{"SIGINT", SIGINT, 130}}) {
    Start(DirWithBundledDocument(), {"--window", "--scale", "1"});
    const unsigned long window = WaitForWindow();
    ASSERT_NE(window, 0u) << ending.name << vyx.output;
    if (ending.signal == 0) {
      SendDeleteWindow(display, window);
    } else {
      kill(vyx.pid, ending.signal);
    }
    EXPECT_EQ(End(), ending.status) << ending.name;
  }
}

// Where the environment sets a hint that the host gives SDL otherwise
// (here: SDL's own signal handlers wanted), the user's word stands, noted
// under --verbose only, and an end signal still ends the run with its
// status: the host's handlers are set after SDL's.
TEST_F(WindowRun, AHintSetOtherwiseIsNotedAndSignalsStillEnd) {
  for (const bool verbose : {false, true}) {
    std::vector<std::string> args = {"--window", "--scale", "1"};
    if (verbose) args.emplace_back("--verbose");
    std::vector<std::string> env = kSilent;
    env.emplace_back("SDL_NO_SIGNAL_HANDLERS=0");
    Start(DirWithBundledDocument(), args, env);
    ASSERT_NE(WaitForWindow(), 0u) << verbose << vyx.output;
    kill(vyx.pid, SIGTERM);
    EXPECT_EQ(WaitForExit(vyx, kSafetyMs), 143) << verbose;
    const std::string note = "vyx: SDL_NO_SIGNAL_HANDLERS is 0 in the environment, not 1\r\n";
    if (verbose) {
      EXPECT_NE(vyx.output.find(note), std::string::npos) << vyx.output;
    } else {
      EXPECT_EQ(vyx.output, "");
    }
    ClosePty(vyx);
    vyx = PtySession{};
  }
}

// A sparse file of 1 TiB without a line end, read to the 64 MiB bound: the
// run still ends when the window is closed or a signal comes, whether in
// the load or after it.
TEST_F(WindowRun, EndsInTheMiddleOfALoadThatWouldNotEnd) {
  const std::string dir = MakeTempDir();
  const std::string name = dir + "/vyx!!!.TXT";
  WriteBytes(name, "");
  ASSERT_EQ(truncate(name.c_str(), 1LL << 40), 0);
  for (int signal : {0, SIGTERM}) {
    Start(dir, {"--window", "--scale", "1"});
    const unsigned long window = WaitForWindow();
    ASSERT_NE(window, 0u) << vyx.output;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // well into the load
    if (signal == 0) {
      SendDeleteWindow(display, window);
    } else {
      kill(vyx.pid, signal);
    }
    EXPECT_EQ(End(), signal == 0 ? 255 : 128 + signal);
  }
  unlink(name.c_str());
}

// Typed in a terminal, vyx stays in it although a display is reachable, as
// less or vim do; started away from one, it opens the window, whose title
// names the document shown.
TEST_F(WindowRun, TheTerminalItWasTypedInElseTheWindow) {
  const std::string dir = DirWithBundledDocument();
  std::filesystem::create_directory(dir + "/texts");
  WriteBytes(dir + "/texts/notes.txt", "Poznámky\n");
  WriteBytes(dir + "/texts/\x1b]0;PWNED\a.txt", "Poznámky\n");  // a name that sets a title
  Start(dir, {});
  EXPECT_TRUE(WaitForTerminalFrame()) << "no terminal frame: " << vyx.output;
  EXPECT_EQ(WindowOfProcess(display, vyx.pid), 0u);
  kill(vyx.pid, SIGTERM);
  EXPECT_EQ(End(), 143);

  // The window's own options in a terminal ask for the window.
  Start(dir, {"--scale", "1"});
  ASSERT_NE(WaitForWindow(), 0u) << vyx.output;
  kill(vyx.pid, SIGTERM);
  EXPECT_EQ(End(), 143);

  struct Case {
    std::vector<std::string> args;
    const char* title;
  };
  for (const Case& c :
       {Case{{}, "vyx - vyx!!!.TXT"}, Case{{"texts/notes.txt"}, "vyx - notes.txt"},
        Case{{"--window", "texts/notes.txt"}, "vyx - notes.txt"},
        Case{{"--window", "texts/\x1b]0;PWNED\a.txt"}, R"(vyx - $'\033]0;PWNED\a.txt')"}}) {
    StartAwayFromATerminal(dir, c.args);
    const unsigned long window = WaitForWindow();
    ASSERT_NE(window, 0u) << c.title << vyx.output;
    EXPECT_EQ(RunOnDisplay(display, "xdotool getwindowname " + std::to_string(window)),
              std::string(c.title) + "\n");
    kill(vyx.pid, SIGTERM);
    EXPECT_EQ(End(), 143) << c.title;
  }
}

// A scale larger than the desktop (2560x1600 holds 2 x 720 by 2 x 540) opens
// the largest that fits, and says so in one line.
TEST_F(WindowRun, AScaleLargerThanTheDesktopIsReduced) {
  Start(DirWithBundledDocument(), {"--window", "--scale", "8"});
  const unsigned long window = WaitForWindow();
  ASSERT_NE(window, 0u) << vyx.output;
  Picture shown;
  for (int waited = 0; waited < kSafetyMs && shown.width != 1440; waited += 50) {
    CaptureWindow(display, window, shown.rgb, shown.width, shown.height);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(shown.width, 1440);
  EXPECT_EQ(shown.height, 1080);
  EXPECT_EQ(vyx.output.rfind("vyx: --scale 8 is larger than the desktop; the window opens at "
                             "scale 2\r\n",
                             0),
            0u)
      << vyx.output;
  kill(vyx.pid, SIGTERM);
  EXPECT_EQ(End(), 143);
}

// A 1920x1080 desktop whose window manager draws a title bar: scale 2
// (1440x1080) would leave the window's bottom rows off the screen. The
// window opens at the largest whole scale that fits with its frame, the
// frame in the middle of the usable area; a --scale that does not fit with
// the frame is reduced, with its note.
struct FullHdWindowRun : WindowRun {
  FullHdWindowRun() { screen = "1920x1080x24"; }
};

TEST_F(FullHdWindowRun, OpensWithItsFrameInsideTheUsableArea) {
  struct Manager {
    pid_t pid;
    ~Manager() { EndOnDisplay(pid); }
  } const openbox{StartOnDisplay(display, {"openbox"})};
  ASSERT_TRUE(WaitForWindowManager(display, kSafetyMs)) << "no openbox (Debian package openbox)";
  struct Case {
    std::vector<std::string> args;
    const char* note;
  };
  for (const Case& c :
       {Case{{"--window"}, ""},
        Case{{"--window", "--scale", "2"},
             "vyx: --scale 2 is larger than the desktop; the window opens at scale 1\r\n"}}) {
    Start(DirWithBundledDocument(), c.args);
    const unsigned long window = WaitForWindow();
    ASSERT_NE(window, 0u) << vyx.output;
    const ScreenArea usable = UsableArea(display);
    ScreenArea framed;
    Picture shown;
    auto inside = [&] {
      return framed.height > shown.height && framed.x >= usable.x && framed.y >= usable.y &&
             framed.x + framed.width <= usable.x + usable.width &&
             framed.y + framed.height <= usable.y + usable.height;
    };
    for (int waited = 0; waited < kSafetyMs && !inside(); waited += 50) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      CaptureWindow(display, window, shown.rgb, shown.width, shown.height);
      framed = FramedArea(display, window);
    }
    EXPECT_TRUE(inside()) << c.args.size() << " arguments: the frame at " << framed.x << ","
                          << framed.y << ", " << framed.width << "x" << framed.height;
    EXPECT_EQ(shown.width, 720);
    EXPECT_EQ(shown.height, 540);
    const int right = usable.x + usable.width - framed.x - framed.width;
    const int below = usable.y + usable.height - framed.y - framed.height;
    EXPECT_LE(std::abs(framed.x - usable.x - right), 1);
    EXPECT_LE(std::abs(framed.y - usable.y - below), 1);
    EXPECT_EQ(vyx.output, c.note);
    kill(vyx.pid, SIGTERM);
    EXPECT_EQ(End(), 143);
  }
}

// Another program destroys the window (in the viewer, or while the missing
// file's screen waits for a key), or has the X server close vyx's
// connection (xdotool windowkill): vyx ends with status 1, saying so in
// one line.
TEST_F(WindowRun, SaysSoWhenAnotherProgramDestroysTheWindow) {
  struct Ending {
    const char* name;
    std::string dir;
    bool killClient;
    const char* said;
  };
  for (const Ending& ending :
       {Ending{"destroyed", DirWithBundledDocument(), false,
               "vyx: the window is gone: another program destroyed it\r\n"},
        Ending{"destroyed waiting for a key", MakeTempDir(), false,
               "vyx: the window is gone: another program destroyed it\r\n"},
        Ending{"connection killed", DirWithBundledDocument(), true,
               "vyx: the window is gone: the X display closed the connection\r\n"}}) {
    Start(ending.dir, {"--window", "--scale", "1"});
    const unsigned long window = WaitForWindow();
    ASSERT_NE(window, 0u) << ending.name << vyx.output;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // past the beeps
    if (ending.killClient) {
      ASSERT_EQ(RunXdotool(display, {"windowkill", std::to_string(window)}), 0) << ending.name;
    } else {
      DestroyWindow(display, window);
    }
    const int status = WaitForExit(vyx, kSafetyMs);
    EXPECT_EQ(status, 1) << ending.name;
    EXPECT_EQ(vyx.output, ending.said) << ending.name;
    ClosePty(vyx);
    vyx = PtySession{};
  }
}

// The executable alone, away from vyx-window.so (a copy: /proc/self/exe
// names a link's target): --window says in one line that the window host
// is missing and which package brings it, and without a host option, away
// from a terminal, vyx says which hosts there are although a display is
// there.
TEST_F(WindowRun, NoWindowWithoutTheWindowModule) {
  const std::string alone = MakeTempDir() + "/vyx";
  std::filesystem::copy_file(VYX_BINARY, alone);
  const std::vector<std::string> env = {"DISPLAY=" + display.name, "SDL_AUDIODRIVER=dummy"};
  PtySession window = StartInPty(DirWithBundledDocument(), {"--window"}, env, 80, 25, alone);
  EXPECT_EQ(WaitForExit(window, kSafetyMs), 2);
  EXPECT_EQ(window.output.rfind("vyx: the window host is not installed (no vyx-window.so in ", 0),
            0u)
      << window.output;
  EXPECT_TRUE(window.output.ends_with("; install the package vyx-window)\r\n")) << window.output;
  EXPECT_EQ(std::count(window.output.begin(), window.output.end(), '\n'), 1) << window.output;
  ClosePty(window);

  PtySession away =
      StartInPty(DirWithBundledDocument(), {"-c", "exec \"$0\" </dev/null >/dev/null", alone}, env,
                 80, 25, "/bin/sh");
  EXPECT_EQ(WaitForExit(away, kSafetyMs), 2);
  EXPECT_NE(away.output.find("the window host is not installed (no vyx-window.so in "),
            std::string::npos)
      << away.output;
  EXPECT_NE(away.output.find("; choose a host: --terminal, --window or --headless\r\n"),
            std::string::npos)
      << away.output;
  ClosePty(away);
}

// Without a display (no Xvfb needed): --window is one line and status 2;
// no host option is the terminal.
TEST(WindowHostChoice, TerminalWithoutADisplay) {
  const std::vector<std::string> noDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11"};
  PtySession window = StartInPty(DirWithBundledDocument(), {"--window"}, noDisplay);
  EXPECT_EQ(WaitForExit(window, kSafetyMs), 2);
  EXPECT_EQ(window.output.rfind("vyx: cannot open a window: ", 0), 0u) << window.output;
  EXPECT_EQ(std::count(window.output.begin(), window.output.end(), '\n'), 1) << window.output;
  ClosePty(window);

  PtySession terminal = StartInPty(DirWithBundledDocument(), {}, noDisplay);
  for (int waited = 0; waited < kSafetyMs; waited += 50) {
    ReadPty(terminal, 50);
    if (terminal.output.find("\x1b[?2026l") != std::string::npos || terminal.ended) break;
  }
  EXPECT_NE(terminal.output.find("\x1b[?2026l"), std::string::npos) << "no terminal frame";
  kill(terminal.pid, SIGTERM);
  EXPECT_EQ(WaitForExit(terminal, kSafetyMs), 143);
  ClosePty(terminal);
}

// Where SDL finds no display, what its libraries say (Wayland's client
// library on a missing XDG_RUNTIME_DIR) stays off the terminal: vyx's own
// line is all there is, unless --verbose.
TEST(WindowHostChoice, LibraryChatterOnlyWhenVerbose) {
  const std::vector<std::string> nowhere = {"DISPLAY=:9999", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
                                            "SDL_VIDEODRIVER"};
  PtySession quiet = StartInPty(DirWithBundledDocument(), {"--window"}, nowhere);
  EXPECT_EQ(WaitForExit(quiet, kSafetyMs), 2);
  EXPECT_EQ(quiet.output.rfind("vyx: cannot open a window: ", 0), 0u) << quiet.output;
  EXPECT_EQ(std::count(quiet.output.begin(), quiet.output.end(), '\n'), 1) << quiet.output;
  ClosePty(quiet);

  PtySession verbose = StartInPty(DirWithBundledDocument(), {"--window", "--verbose"}, nowhere);
  EXPECT_EQ(WaitForExit(verbose, kSafetyMs), 2);
  EXPECT_NE(verbose.output.find("XDG_RUNTIME_DIR"), std::string::npos) << verbose.output;
  EXPECT_NE(verbose.output.find("vyx: cannot open a window: "), std::string::npos);
  ClosePty(verbose);
}

// A tone in the speaker's samples: a run of samples that are not silent.
struct Heard {
  int64_t first, count;  // in samples
  double periodSamples;  // from the first zero crossing to the last
};

std::vector<Heard> TonesIn(const std::string& path) {
  const std::string bytes = ReadBytes(path);
  std::vector<int16_t> samples(bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  std::vector<Heard> tones;
  for (size_t at = 0; at < samples.size();) {
    if (samples[at] == 0) {
      ++at;
      continue;
    }
    size_t end = at;
    std::vector<size_t> crossings;
    for (; end < samples.size() && samples[end] != 0; ++end) {
      if (end > at && (samples[end] > 0) != (samples[end - 1] > 0)) crossings.push_back(end);
    }
    const double halves = crossings.size() > 1 ? static_cast<double>(crossings.size() - 1) : 0;
    const double period =
        halves > 0 ? 2.0 * static_cast<double>(crossings.back() - crossings.front()) / halves : 0;
    tones.push_back(Heard{static_cast<int64_t>(at), static_cast<int64_t>(end - at), period});
    at = end;
  }
  return tones;
}

// The tone at `hz` for `ms` milliseconds, to one sample period.
void ExpectTone(const Heard& tone, int hz, int ms, const char* what) {
  const int rate = hosts::window::kPreferredSampleRate;
  EXPECT_NEAR(static_cast<double>(tone.count), ms * rate / 1000.0, 1.0) << what;
  EXPECT_NEAR(tone.periodSamples, static_cast<double>(rate) / hz, 1.0) << what;
}

std::vector<std::string> DiskAudio(const std::string& path) {
  return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + path};
}

TEST_F(WindowRun, PlaysTheExitTone) {
  const std::string dir = DirWithBundledDocument(), audio = dir + "/speaker.raw";
  Start(dir, {"--window", "--scale", "1"}, DiskAudio(audio));
  const unsigned long window = WaitForWindow();
  ASSERT_NE(window, 0u) << vyx.output;
  FocusWindow(display, window);
  ASSERT_EQ(RunXdotool(display, {"key", "Escape"}), 0);
  EXPECT_EQ(End(), 255);
  const std::vector<Heard> tones = TonesIn(audio);
  ASSERT_EQ(tones.size(), 1u);
  ExpectTone(tones[0], 400, 40, "exit tone");
  // The device slept until the tone: its stream starts with the queue's
  // lead of silence (50 ms) and at most a frame before the tone.
  EXPECT_LE(tones[0].first, hosts::window::kPreferredSampleRate * (50 + 15) / 1000);
}

TEST_F(WindowRun, BeepsTwiceForAMissingFile) {
  const std::string dir = MakeTempDir(), audio = dir + "/speaker.raw";
  Start(dir, {"--window", "--scale", "1"}, DiskAudio(audio));
  const unsigned long window = WaitForWindow();
  ASSERT_NE(window, 0u) << vyx.output;
  // The beeps, and silence after them: the file is written as the device plays.
  const int64_t after = hosts::window::kPreferredSampleRate / 5;
  std::vector<Heard> tones;
  for (int waited = 0; waited < kSafetyMs; waited += 50) {
    tones = TonesIn(audio);
    const int64_t written = static_cast<int64_t>(ReadBytes(audio).size() / 2);
    if (tones.size() >= 2 && written > tones[1].first + tones[1].count + after) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Then the speaker rests, and the sound device with its thread is closed.
  int threads = Threads(vyx.pid);
  for (int waited = 0; waited < kSafetyMs && threads > 1; waited += 50) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    threads = Threads(vyx.pid);
  }
  EXPECT_EQ(threads, 1);
  FocusWindow(display, window);
  ASSERT_EQ(RunXdotool(display, {"key", "space"}), 0);
  EXPECT_EQ(End(), 13);
  ASSERT_EQ(tones.size(), 2u);
  ExpectTone(tones[0], 1000, 100, "first beep");
  ExpectTone(tones[1], 1000, 100, "second beep");
  // Between them a pause of the same length, or longer where the audio queue
  // was topped up with silence.
  EXPECT_GE(tones[1].first - tones[0].first - tones[0].count,
            hosts::window::kPreferredSampleRate / 10 - 1);
}

}  // namespace
