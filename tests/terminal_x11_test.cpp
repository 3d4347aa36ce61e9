// `vyx` in real terminals on a virtual X display: a matrix of the terminal
// emulators people use from Debian's packages, each directly and some
// through tmux (with its own TERM and with TERM=xterm-256color) or GNU
// screen. Each window is captured and compared cell by cell with the
// headless PNG of the same state: the colours a cell shows, and whether it
// shows ink at all. Every navigation key of the main block and of the
// keypad (NumLock off) is typed with xdotool; after Esc vyx has ended with
// status 255, the terminal's modes (stty -g) and its screen from before vyx
// are back, and so is every palette entry: read back where the terminal
// answers palette queries, and seen in a chart of all 256 colours drawn
// again after the run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/headless/png_file.h"
#include "hosts/terminal/terminal_screen.h"
#include "pc/adapter.h"
#include "pc/power.h"
#include "support/fixture_files.h"
#include "support/headless_run.h"
#include "support/png_image.h"
#include "support/real_terminals.h"
#include "support/safety_net.h"
#include "support/utf8_decode.h"
#include "support/x_display.h"

namespace {

using namespace testing_support;
using hosts::terminal::ColourDepth;

constexpr int kStepShownMs = 3000;               // a terminal repaints well within this
constexpr int kRepaintMs = 1000;                 // a terminal repaints within this
constexpr int kFadeShownMs = 8000;               // the fade-in is 3 s of it
constexpr int kPollMs = 40;                      // between two looks at the window
constexpr int kCellWidth = 9, kCellHeight = 16;  // of the headless frame
constexpr int kTextureRow = 23;                  // the viewer's all-alike row, left out at 80x24

// What stands between vyx and the terminal's window.
enum class Through {
  kNothing,
  kTmux,          // tmux with its own TERM (tmux-256color)
  kTmuxXterm256,  // tmux with TERM=xterm-256color, as many set it
  kScreen,        // GNU screen, as Debian installs it
};

// How the window's colours follow the frame's: exactly (24-bit colour or
// a set palette), as the nearest of xterm's 256, or as the nearest of the
// 16 in the terminal's own colours (all that its TERM promises, where it
// takes no palette setting).
enum class Shown { kExact, k256, kOwn16 };

struct MatrixCase {
  const char* name;
  const char* terminal;  // of the table in support/real_terminals
  Through through;
  Shown shown;
  int rows = 25;
  bool colorterm = false;       // COLORTERM=truecolor, as a desktop sets it
  bool colourOps = true;        // xterm: colour operations allowed
  const char* known = nullptr;  // a fault of the terminal's or the multiplexer's that shows
  const char* term = nullptr;   // the TERM the terminal is set to give, instead of its own
};

void PrintTo(const MatrixCase& c, std::ostream* out) {
  *out << c.name;
}

// pterm's TERM=xterm and mlterm's TERM=mlterm name terminfo entries of 8
// colours: tmux draws every pane in those 8 there, the bright ones lost.
constexpr char kEightColours[] =
    "tmux draws in the 8 colours of the TERM that pterm (xterm) and mlterm (mlterm) set";

const MatrixCase kCases[] = {
    {"Xterm256Colours", "xterm", Through::kNothing, Shown::k256, 25, false, false},
    {"XtermTrueColour", "xterm", Through::kNothing, Shown::kExact, 25, true, false},
    {"Xterm256Colours24Rows", "xterm", Through::kNothing, Shown::k256, 24, false, false},
    {"XtermTrueColour24Rows", "xterm", Through::kNothing, Shown::kExact, 24, true, false},
    {"XtermPalette", "xterm", Through::kNothing, Shown::kExact},
    {"UrxvtPalette", "urxvt", Through::kNothing, Shown::kExact},
    {"SakuraPalette", "sakura", Through::kNothing, Shown::kExact},
    {"SakuraPalette24Rows", "sakura", Through::kNothing, Shown::kExact, 24},
    {"Pterm", "pterm", Through::kNothing, Shown::kOwn16},
    {"St", "st", Through::kNothing, Shown::kExact},
    {"Mlterm", "mlterm", Through::kNothing, Shown::kExact},
    {"Kitty", "kitty", Through::kNothing, Shown::kExact},
    {"Alacritty", "alacritty", Through::kNothing, Shown::kExact},
    {"Konsole", "konsole", Through::kNothing, Shown::kExact},
    {"Qterminal", "qterminal", Through::kNothing, Shown::kExact},
    {"Zutty", "zutty", Through::kNothing, Shown::k256},
    {"TmuxInXterm", "xterm", Through::kTmux, Shown::k256},
    {"TmuxXterm256ColorInXterm", "xterm", Through::kTmuxXterm256, Shown::k256},
    {"TmuxInUrxvt", "urxvt", Through::kTmux, Shown::k256},
    {"TmuxXterm256ColorInUrxvt", "urxvt", Through::kTmuxXterm256, Shown::k256},
    {"TmuxInPterm", "pterm", Through::kTmux, Shown::kOwn16, 25, false, true, kEightColours},
    {"TmuxXterm256ColorInPterm", "pterm", Through::kTmuxXterm256, Shown::kOwn16, 25, false, true,
     kEightColours},
    {"ScreenInXterm", "xterm", Through::kScreen, Shown::k256},
    {"TmuxInSt", "st", Through::kTmux, Shown::k256},
    {"TmuxInMlterm", "mlterm", Through::kTmux, Shown::kOwn16, 25, false, true, kEightColours},
    // The way out of that: the outer terminal set to name 256 colours.
    {"TmuxInPtermNamedXterm256Color", "pterm", Through::kTmux, Shown::k256, 25, false, true,
     nullptr, "xterm-256color"},
    {"TmuxInMltermNamedXterm256Color", "mlterm", Through::kTmux, Shown::k256, 25, false, true,
     nullptr, "xterm-256color"},
    {"TmuxInKitty", "kitty", Through::kTmux, Shown::kExact},
    {"TmuxInQterminal", "qterminal", Through::kTmux, Shown::k256},
    {"ScreenInKitty", "kitty", Through::kScreen, Shown::k256},
};

// The keys typed, each once on the main block and once on the keypad, and
// the headless key that gives the same state.
struct TypedKey {
  const char* mainBlock;
  const char* keypad;
  const char* headless;
};
constexpr TypedKey kKeys[] = {
    {"Down", "KP_Down", "Down"}, {"Next", "KP_Next", "PgDn"},   {"End", "KP_End", "End"},
    {"Up", "KP_Up", "Up"},       {"Prior", "KP_Prior", "PgUp"}, {"Home", "KP_Home", "Home"},
};
constexpr int kKeyCount = sizeof kKeys / sizeof kKeys[0];
constexpr int kStates = 1 + 2 * kKeyCount;  // the start, the main block's keys, the keypad's

// xterm's 256 colours: 16-231 a 6x6x6 cube, 232-255 greys.
uint32_t Xterm256Rgb(int index) {
  constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  if (index >= 232) {
    const auto grey = static_cast<uint32_t>(8 + 10 * (index - 232));
    return grey << 16 | grey << 8 | grey;
  }
  const int cube = index - 16;
  return static_cast<uint32_t>(kLevels[cube / 36]) << 16 |
         static_cast<uint32_t>(kLevels[cube / 6 % 6]) << 8 | kLevels[cube % 6];
}

int PixelsOf(const RgbImage& image, uint32_t colour, int x0, int y0, int width, int height) {
  int count = 0;
  for (int y = y0; y < y0 + height; ++y) {
    for (int x = x0; x < x0 + width; ++x) count += image.At(x, y) == colour ? 1 : 0;
  }
  return count;
}

std::set<uint32_t> CellColours(const RgbImage& image, int x0, int y0, int width, int height) {
  std::set<uint32_t> colours;
  for (int y = y0; y < y0 + height; ++y) {
    for (int x = x0; x < x0 + width; ++x) colours.insert(image.At(x, y));
  }
  return colours;
}

// The even mix that a flat-tint terminal shows for a shade of `ink` over
// `paper`, covering `quarters` quarters of the cell.
uint32_t ShadeMix(uint32_t ink, uint32_t paper, int quarters) {
  uint32_t mixed = 0;
  for (int shift : {16, 8, 0}) {
    const int i = static_cast<int>(ink >> shift & 0xFF),
              p = static_cast<int>(paper >> shift & 0xFF);
    mixed |= static_cast<uint32_t>(p + (i - p) * quarters / 4) << shift;
  }
  return mixed;
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift : {16, 8, 0}) {
    if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 1) {
      return false;
    }
  }
  return true;
}

// True when a cell drawn with antialiasing shows `want`'s two colours (or
// within a quarter of the way from each) and between them nothing but
// their blends.
bool Blended(const std::set<uint32_t>& got, const std::set<uint32_t>& want) {
  if (want.size() != 2 || got.size() < 2) return false;
  const uint32_t a = *want.begin(), b = *want.rbegin();
  for (uint32_t wanted : want) {
    bool seen = false;
    for (uint32_t colour : got) {
      bool close = true;
      for (int shift : {16, 8, 0}) {
        const int span =
            std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF));
        close = close && std::abs(static_cast<int>(colour >> shift & 0xFF) -
                                  static_cast<int>(wanted >> shift & 0xFF)) <= span / 4 + 1;
      }
      seen = seen || close;
    }
    if (!seen) return false;
  }
  for (uint32_t colour : got) {
    for (int shift : {16, 8, 0}) {
      const int v = static_cast<int>(colour >> shift & 0xFF);
      const int low = static_cast<int>(std::min(a >> shift & 0xFF, b >> shift & 0xFF));
      const int high = static_cast<int>(std::max(a >> shift & 0xFF, b >> shift & 0xFF));
      if (v < low - 1 || v > high + 1) return false;
    }
  }
  return true;
}

// Quarters of the cell that a shade covers (░ 1, ▒ 2, ▓ 3); 0 for another.
int ShadeQuarters(char32_t c) {
  return c >= U'░' && c <= U'▓' ? static_cast<int>(c - U'░') + 1 : 0;
}

// Where the terminal's cells lie in its window.
struct Grid {
  int x0, y0, width, height;
};

// The chart's second row holds colour N of the 256 at column N: where the
// cube's 17 (00005F) and 18 (000087) stand gives the cells' place and size,
// whatever the terminal draws around them.
bool FindGrid(const RgbImage& image, Grid& grid) {
  const uint32_t seventeen = Xterm256Rgb(17), eighteen = Xterm256Rgb(18);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.At(x, y) != seventeen) continue;
      int right = x, below = y;
      while (right < image.width && image.At(right, y) == seventeen) ++right;
      while (below < image.height && image.At(x, below) == seventeen) ++below;
      if (right >= image.width || image.At(right, y) != eighteen) return false;
      grid = {x - 17 * (right - x), y - (below - y), right - x, below - y};
      return grid.x0 >= 0 && grid.y0 >= 0;
    }
  }
  return false;
}

// True when the two captures show the same in the terminal's cells (what
// the terminal draws around them, a tool bar, may change on its own).
bool SameCells(const RgbImage& a, const RgbImage& b, const Grid& grid, int rows) {
  if (a.width != b.width || a.height != b.height) return false;
  for (int y = grid.y0; y < grid.y0 + rows * grid.height && y < a.height; ++y) {
    for (int x = grid.x0; x < grid.x0 + pc::kColumns * grid.width && x < a.width; ++x) {
      if (a.At(x, y) != b.At(x, y)) return false;
    }
  }
  return true;
}

// The terminal's 16 colours as its answers to the palette queries give
// them (lines "N;rgb:RRRR/GGGG/BBBB"); false when it told none.
bool OwnColours(const std::string& answers, uint32_t (&colours)[16]) {
  int told = 0;
  std::istringstream lines(answers);
  for (std::string line; std::getline(lines, line);) {
    unsigned index, r, g, b;
    if (std::sscanf(line.c_str(), "%u;rgb:%x/%x/%x", &index, &r, &g, &b) == 4 && index < 16) {
      colours[index] = (r >> 8) << 16 | (g >> 8) << 8 | (b >> 8);
      ++told;
    }
  }
  return told == 16;
}

// The cells of a capture that differ from the headless frame.
struct Mismatch {
  int cells = 0;
  std::set<int> rows;  // 1-based, of the frame
  std::string first;   // the first cell that differs, told

  bool None() const { return cells == 0 && first.empty(); }
};

std::ostream& operator<<(std::ostream& out, const Mismatch& m) {
  if (m.cells == 0) return out << m.first;
  out << m.cells << " cells wrong, in rows";
  for (int row : m.rows) out << " " << row;
  return out << "; the first " << m.first;
}

// Where every cell of the capture shows the colours of the same cell of the
// headless frame (as the terminal's colours give them), ink where it has
// ink. The clock and the blinking colour 5 are left out: they run in real
// time.
Mismatch Compare(const RgbImage& shown, const RgbImage& frame, const nlohmann::json& dump,
                 const MatrixCase& c, const RealTerminal& terminal, const Grid& grid,
                 const uint32_t (&own)[16]) {
  Mismatch m;
  if (grid.x0 + pc::kColumns * grid.width > shown.width ||
      grid.y0 + c.rows * grid.height > shown.height) {
    m.first = "a window of " + std::to_string(shown.width) + "x" + std::to_string(shown.height);
    return m;
  }
  for (int row = 0; row < c.rows; ++row) {
    const int from = c.rows < pc::kRows && row >= kTextureRow ? row + 1 : row;
    const std::vector<char32_t> text = DecodeUtf8(dump["text"][from].get<std::string>());
    for (int column = 0; column < pc::kColumns; ++column) {
      const int attr = dump["attrs"][from][column].get<int>();
      const bool clock = from == 0 && column >= 70 && column <= 77;
      if (clock || (attr & 15) == 5 || (attr >> 4 & 7) == 5 || (attr & 0x80) != 0) continue;
      std::set<uint32_t> want;
      for (uint32_t rgb :
           CellColours(frame, column * kCellWidth, from * kCellHeight, kCellWidth, kCellHeight)) {
        want.insert(c.shown == Shown::kExact ? rgb
                    : c.shown == Shown::k256 ? Xterm256Rgb(hosts::terminal::NearestXterm256(rgb))
                                             : own[hosts::terminal::NearestAnsi16(rgb)]);
      }
      const std::set<uint32_t> got =
          CellColours(shown, grid.x0 + column * grid.width, grid.y0 + row * grid.height, grid.width,
                      grid.height);
      const int quarters = terminal.flatShades ? ShadeQuarters(text[column]) : 0;
      if (quarters > 0 && want.size() == 2) {
        // The frame's ink is the lesser part of ░, the greater of ▓.
        const int inFirst = PixelsOf(frame, *want.begin(), column * kCellWidth, from * kCellHeight,
                                     kCellWidth, kCellHeight);
        const bool firstIsInk = (inFirst * 2 < kCellWidth * kCellHeight) == (quarters < 2);
        const uint32_t ink = firstIsInk ? *want.begin() : *want.rbegin();
        const uint32_t paper = firstIsInk ? *want.rbegin() : *want.begin();
        if (got.size() == 1 && Near(*got.begin(), ShadeMix(ink, paper, quarters))) continue;
      }
      if (terminal.antialiased && Blended(got, want)) continue;
      if (got != want) {
        if (m.cells++ == 0) {
          auto listed = [](const std::set<uint32_t>& colours) {
            std::string told;
            char one[8];
            for (uint32_t colour : colours) {
              if (told.size() >= 4 * 7) return told + " ...";
              std::snprintf(one, sizeof one, " %06X", colour);
              told += one;
            }
            return told;
          };
          m.first = "row " + std::to_string(from + 1) + " column " + std::to_string(column + 1) +
                    ": shown" + listed(got) + ", wanted" + listed(want);
        }
        m.rows.insert(from + 1);
      }
    }
  }
  return m;
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs = kSafetyMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
  return done();
}

bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The screen before vyx, drawn again after it: a line of text, then every
// colour of the terminal's 256 as a cell of its own, and the 16 as ink.
std::string ColourChart() {
  std::string chart = "\x1b[H\x1b[2Jbefore vyx\r\n";
  for (int i = 0; i < 256; ++i) {
    chart += "\x1b[48;5;" + std::to_string(i) + "m ";
    if (i % 64 == 63) chart += "\x1b[m\r\n";
  }
  for (int i = 0; i < 16; ++i) {
    chart += "\x1b[" + std::to_string(i < 8 ? 30 + i : 90 + i - 8) + "mAa";
  }
  return chart + "\x1b[m\r\n$ ";
}

std::string MultiplexerName() {
  return "vyx-matrix-" + std::to_string(getpid());
}

// The command that runs the pane's script through the case's multiplexer.
std::string Wrapped(const MatrixCase& c, const std::string& dir) {
  switch (c.through) {
    case Through::kNothing:
      return "sh inner.sh";
    case Through::kTmux:
    case Through::kTmuxXterm256:
      WriteBytes(dir + "/tmux.conf", std::string("set -g status off\n") +
                                         (c.through == Through::kTmuxXterm256
                                              ? "set -g default-terminal xterm-256color\n"
                                              : ""));
      return "tmux -u -L " + MultiplexerName() + " -f " + dir + "/tmux.conf new-session 'sh " +
             dir + "/inner.sh'";
    case Through::kScreen:
      return "screen -S " + MultiplexerName() + " sh inner.sh";
  }
  return "";
}

// Ends the case's multiplexer, which leaves the terminal's process group.
void EndMultiplexer(const MatrixCase& c) {
  if (c.through == Through::kScreen) {
    std::system(("screen -S " + MultiplexerName() + " -X quit >/dev/null 2>&1").c_str());
  } else if (c.through != Through::kNothing) {
    std::system(("tmux -L " + MultiplexerName() + " kill-server >/dev/null 2>&1").c_str());
  }
}

// The scripts that the terminal runs: the palette read, the multiplexer,
// and in it the chart, vyx, and the chart again, each step waiting for the
// test's signal (a file) and telling its end by another.
void WriteScripts(const MatrixCase& c, const std::string& dir) {
  const std::string palette =
      "/usr/bin/python3 -B " + std::string(VYX_SOURCE_DIR) + "/tests/support/terminal_palette.py";
  WriteBytes(dir + "/chart.txt", ColourChart());
  auto waitFor = [](const char* file) {
    return std::string("while [ ! -e ") + file + " ]; do sleep 0.02; done\n";
  };
  WriteBytes(dir + "/inner.sh", "cd " + dir + "\ncat chart.txt\n: > ready\n" + waitFor("go") +
                                    "stty -g > before.txt\n" VYX_BINARY
                                    " --terminal\necho $? > status.tmp\nstty -g > after.txt\n"
                                    "mv status.tmp status.txt\n" +
                                    waitFor("again") + "cat chart.txt\n: > charted\n" +
                                    waitFor("leave"));
  // First the chart straight in the terminal, to find its cells and size.
  WriteBytes(dir + "/run.sh", "cd " + dir + "\nexport LC_ALL=C.UTF-8" +
                                  (c.colorterm ? " COLORTERM=truecolor" : "") +
                                  "\ncat chart.txt\n: > gridded\n"
                                  "while [ ! -e sized ]; do stty size > size.tmp; "
                                  "mv size.tmp size.txt; sleep 0.02; done\n" +
                                  palette + " > palette-before.txt\n" + Wrapped(c, dir) + "\n" +
                                  palette + " > palette-after.txt\n: > queried\nexec sleep 600\n");
}

bool Exists(const std::string& path) {
  return std::filesystem::exists(path);
}

// The palette answers of `after` that differ from those of `before` (the
// first few, each as "N;before -> after"), or empty when none does.
std::string ChangedEntries(const std::string& before, const std::string& after) {
  std::istringstream was(before), is(after);
  std::string told, a, b;
  int changed = 0;
  for (;;) {
    a.clear();
    b.clear();
    const bool more = static_cast<bool>(std::getline(was, a));
    if (!std::getline(is, b) && !more) break;
    if (a != b && ++changed <= 3) {
      told += " " + (a.empty() ? "(none)" : a) + " -> " + (b.empty() ? "(none)" : b);
    }
  }
  if (changed > 3) told += " and " + std::to_string(changed - 3) + " more";
  return told;
}

class XTerminalRun : public testing::TestWithParam<MatrixCase> {};

TEST_P(XTerminalRun, ShowsTheHeadlessFramesForEveryNavigationKey) {
  const MatrixCase& c = GetParam();
  const RealTerminal& terminal = RealTerminalNamed(c.terminal);
  if (!Installed(terminal.program)) {
    GTEST_SKIP() << terminal.program << " is not installed (Debian package " << terminal.package
                 << ")";
  }
  std::vector<std::string> needed = {"Xvfb", "xdotool", "/usr/bin/python3"};
  if (c.through == Through::kScreen) needed.push_back("screen");
  if (c.through == Through::kTmux || c.through == Through::kTmuxXterm256) needed.push_back("tmux");
  for (const std::string& program : needed) {
    if (!Installed(program)) GTEST_SKIP() << program << " is not installed";
  }
  VirtualDisplay display;
  if (std::string why; !StartVirtualDisplay(display, why)) GTEST_SKIP() << why;

  const std::string dir = DirWithBundledDocument();
  std::string script = "wait 3000\npng s0.png\ndump s0.json\n";
  for (int i = 1; i < kStates; ++i) {
    script += std::string("key ") + kKeys[(i - 1) % kKeyCount].headless + "\nwait 400\npng s" +
              std::to_string(i) + ".png\ndump s" + std::to_string(i) + ".json\n";
  }
  VyxRun headless = RunVyx(dir, script, {"--limit", "9000"});
  ASSERT_EQ(headless.status, 124) << headless.err;
  std::vector<RgbImage> frames(kStates);
  std::vector<nlohmann::json> dumps(kStates);
  for (int i = 0; i < kStates; ++i) {
    ASSERT_TRUE(ReadPng(dir + "/s" + std::to_string(i) + ".png", frames[i]));
    dumps[i] = nlohmann::json::parse(ReadBytes(dir + "/s" + std::to_string(i) + ".json"));
  }

  WriteScripts(c, dir);
  const pid_t started = StartOnDisplay(
      display, RealTerminalCommand(terminal, {c.rows, c.colourOps, c.term}, dir, dir + "/run.sh"));
  const unsigned long window = WindowOf(display, started, kSafetyMs);
  auto end = [&] {
    EndMultiplexer(c);
    EndOnDisplay(started);
    StopVirtualDisplay(display);
  };
  if (window == 0) {
    end();
    GTEST_SKIP() << terminal.program << " did not open a window on the virtual display";
  }
  FocusWindow(display, window);

  // The cells found in the chart; a window of other rows and columns is
  // given the size that holds 80 columns and the case's rows.
  RgbImage before, shown, previous;
  auto steady = [&](const char* file) {
    return WaitFor([&] {
      previous = before;
      return Exists(dir + "/" + file) && CaptureWindow(display, window, before) &&
             CellColours(before, 0, 0, before.width, before.height).size() > 4 &&
             before.rgb == previous.rgb;
    });
  };
  Grid grid{};
  if (!steady("gridded") || !FindGrid(before, grid)) {
    end();
    FAIL() << "the chart did not show in the terminal";
  }
  int rows = 0, columns = 0;
  auto sized = [&] {
    return std::sscanf(ReadBytes(dir + "/size.txt").c_str(), "%d %d", &rows, &columns) == 2 &&
           rows > 0;
  };
  if (WaitFor(sized) && (rows != c.rows || columns != pc::kColumns)) {
    ResizeWindow(display, window, before.width + (pc::kColumns - columns) * grid.width,
                 before.height + (c.rows - rows) * grid.height);
    WaitFor([&] { return sized() && rows == c.rows && columns == pc::kColumns; });
  }
  WriteBytes(dir + "/sized", "");

  // What is wrong, each fault told; a case whose terminal shows a fault of
  // its own must still show one.
  std::vector<std::string> faults;
  // The chart drawn where vyx runs: the window holds still with more
  // colours than the terminal's own two (as many as the multiplexer lets
  // through).
  before = {};
  if (!steady("ready")) {
    end();
    FAIL() << "the screen before vyx did not show";
  }
  uint32_t own[16] = {};
  if (c.shown == Shown::kOwn16 && !OwnColours(ReadBytes(dir + "/palette-before.txt"), own)) {
    end();
    FAIL() << "the terminal did not tell its 16 colours";
  }
  WriteBytes(dir + "/go", "");

  Mismatch why;
  auto showsState = [&](int i, int timeoutMs) {
    return WaitFor(
        [&] {
          return CaptureWindow(display, window, shown) &&
                 (why = Compare(shown, frames[i], dumps[i], c, terminal, grid, own)).None();
        },
        timeoutMs);
  };
  auto check = [&](bool good, const std::string& what) {
    if (!good) {
      std::ostringstream told;
      told << what << ": " << why;
      faults.push_back(told.str());
      const std::string kept = std::string(VYX_TEST_OUTPUT_DIR) + "/" + c.name + "-" +
                               std::to_string(faults.size()) + ".png";
      hosts::headless::WritePng(kept, shown.rgb.data(), shown.width, shown.height);
      faults.back() += " (the window: " + kept + ")";
    }
  };
  check(showsState(0, kFadeShownMs), "after the fade");
  // A known fault shown, the keys have nothing new to tell.
  for (int i = 1; i < kStates && (c.known == nullptr || faults.empty()); ++i) {
    const TypedKey& typed = kKeys[(i - 1) % kKeyCount];
    const char* key = i <= kKeyCount ? typed.mainBlock : typed.keypad;
    RunXdotool(display, {"key", key});
    // Once a state has been wrong, the next ones are looked at for as long
    // as a repaint takes at most, to tell what is wrong in each.
    check(showsState(i, faults.empty() ? kStepShownMs : kRepaintMs), key);
  }
  RunXdotool(display, {"key", "Escape"});
  if (!WaitFor([&] { return Exists(dir + "/status.txt"); })) {
    faults.push_back("vyx did not end");
  } else {
    if (ReadBytes(dir + "/status.txt") != "255\n") {
      faults.push_back("exit status " + ReadBytes(dir + "/status.txt"));
    }
    if (ReadBytes(dir + "/after.txt") != ReadBytes(dir + "/before.txt")) {
      faults.push_back("the terminal's modes (stty -g) differ");
    }
    why = {0, {}, "the window differs"};
    if (c.through == Through::kScreen) {
      // GNU screen as installed keeps no alternate screen: what is left is
      // a cleared one (the cursor at most beside the background).
      check(WaitFor(
                [&] {
                  return CaptureWindow(display, window, shown) &&
                         CellColours(shown, 0, 0, shown.width, shown.height).size() <= 2;
                },
                kStepShownMs),
            "the screen is left cleared");
    } else {
      check(WaitFor(
                [&] {
                  return CaptureWindow(display, window, shown) &&
                         SameCells(shown, before, grid, c.rows);
                },
                kStepShownMs),
            "the screen from before vyx is back");
    }
    if (!faults.empty()) {
      hosts::headless::WritePng(std::string(VYX_TEST_OUTPUT_DIR) + "/" + c.name + "-before.png",
                                before.rgb.data(), before.width, before.height);
    }
    WriteBytes(dir + "/again", "");
    check(WaitFor(
              [&] {
                return Exists(dir + "/charted") && CaptureWindow(display, window, shown) &&
                       SameCells(shown, before, grid, c.rows);
              },
              kStepShownMs),
          "the chart of 256 colours drawn again shows the colours of before");
    WriteBytes(dir + "/leave", "");
    if (!WaitFor([&] { return Exists(dir + "/queried"); })) {
      faults.push_back("the terminal's palette was not read after the run");
    } else if (const std::string changed = ChangedEntries(ReadBytes(dir + "/palette-before.txt"),
                                                          ReadBytes(dir + "/palette-after.txt"));
               !changed.empty()) {
      faults.push_back("palette entries not as before the run:" + changed);
    }
  }
  end();

  std::string told;
  for (const std::string& fault : faults) told += "\n  " + fault;
  if (c.known != nullptr) {
    EXPECT_FALSE(faults.empty()) << "shows no fault now, though marked as showing " << c.known;
    if (!faults.empty()) std::cout << "known fault: " << c.known << told << "\n";
  } else {
    EXPECT_TRUE(faults.empty()) << told;
  }
  std::cout << "palette read back: "
            << (ReadBytes(dir + "/palette-before.txt").empty() ? "no" : "yes") << "\n";
}

INSTANTIATE_TEST_SUITE_P(Terminals, XTerminalRun, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MatrixCase>& run) {
                           return std::string(run.param.name);
                         });

// A palette step shows in the cells already drawn, with no byte after it:
// xterm repaints them only once a sequence follows the colour setting
// (OSC 4) in what it reads, and the frame's closing sequence is that.
// The cases whose terminal vyx draws in palette mode, at 80x25.
std::vector<MatrixCase> PaletteCases() {
  std::vector<MatrixCase> cases;
  for (const MatrixCase& c : kCases) {
    const std::string name = c.name;
    for (const char* palette :
         {"XtermPalette", "UrxvtPalette", "SakuraPalette", "St", "Mlterm", "Kitty", "Alacritty"}) {
      if (name == palette) cases.push_back(c);
    }
  }
  return cases;
}

// True when every cell of the capture shows `rgb`, and nothing else (what
// is left of the window beside whole cells is the terminal's).
bool AllCellsShow(const RgbImage& shown, const RealTerminal& terminal, uint32_t rgb) {
  const int width = (shown.width - 2 * terminal.padX) / pc::kColumns * pc::kColumns;
  const int height = (shown.height - 2 * terminal.padY) / pc::kRows * pc::kRows;
  const std::set<uint32_t> colours =
      CellColours(shown, terminal.padX, terminal.padY, width, height);
  return colours.size() == 1 && *colours.begin() == rgb;
}

class XPaletteStep : public testing::TestWithParam<MatrixCase> {};

TEST_P(XPaletteStep, ShowsInTheCellsDrawnBeforeIt) {
  const MatrixCase& c = GetParam();
  const RealTerminal& terminal = RealTerminalNamed(c.terminal);
  for (const std::string program : {"Xvfb", terminal.program}) {
    if (!Installed(program)) GTEST_SKIP() << program << " is not installed";
  }
  VirtualDisplay display;
  if (std::string why; !StartVirtualDisplay(display, why)) GTEST_SKIP() << why;
  // Every cell a blank on VGA colour 1, then that colour's DAC entry red.
  pc::PowerOn(pc::PowerConfig{});
  for (int i = 0; i < pc::kRows * pc::kColumns; ++i) {
    pc::WriteCell(i / pc::kColumns, i % pc::kColumns, ' ', 0x10);
  }
  pc::adapter.cursorRow = pc::kRows;  // parked: no cursor drawn
  hosts::terminal::Style style{ColourDepth::k16, true, nullptr};
  style.palette = hosts::terminal::Palette::kOsc4;
  hosts::terminal::State state{};
  std::string first = "\x1b[?25l";  // as the host starts: the cursor hidden
  hosts::terminal::AppendFrame(hosts::terminal::ScreenOfAdapter(pc::adapter, 1, style), style,
                               state, first);
  const uint32_t blue = pc::adapter.colours[1];
  pc::PortWrite(pc::kPortDacWriteIndex, 1);
  for (int v : {63, 0, 0}) pc::PortWrite(pc::kPortDacData, static_cast<uint8_t>(v));
  pc::ResolveColours();
  std::string step;
  hosts::terminal::AppendFrame(hosts::terminal::ScreenOfAdapter(pc::adapter, 2, style), style,
                               state, step);
  const uint32_t red = pc::adapter.colours[1];
  ASSERT_NE(red, blue);
  ASSERT_NE(step.find("\x1b]4;"), std::string::npos) << "the step sets a palette entry";

  const std::string dir = MakeTempDir();
  WriteBytes(dir + "/first.bin", first);
  WriteBytes(dir + "/step.bin", step);
  WriteBytes(dir + "/run.sh", "cd " + dir +
                                  "\ncat first.bin\nwhile [ ! -e go ]; do sleep 0.02; done\n"
                                  "cat step.bin\n: > stepped\nexec sleep 600\n");
  const pid_t started = StartOnDisplay(
      display, RealTerminalCommand(terminal, {c.rows, c.colourOps, c.term}, dir, dir + "/run.sh"));
  const unsigned long window = WindowOf(display, started, kSafetyMs);
  if (window == 0) {
    EndOnDisplay(started);
    StopVirtualDisplay(display);
    GTEST_SKIP() << terminal.program << " did not open a window on the virtual display";
  }
  RgbImage shown;
  EXPECT_TRUE(WaitFor([&] {
    return CaptureWindow(display, window, shown) && AllCellsShow(shown, terminal, blue);
  })) << "the first frame";
  WriteBytes(dir + "/go", "");
  ASSERT_TRUE(WaitFor([&] { return Exists(dir + "/stepped"); })) << "the step written";
  // Nothing more reaches the terminal: the step alone must show.
  EXPECT_TRUE(WaitFor(
      [&] { return CaptureWindow(display, window, shown) && AllCellsShow(shown, terminal, red); },
      kStepShownMs))
      << "the cells drawn before the step show its colour";
  EndOnDisplay(started);
  StopVirtualDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(Terminals, XPaletteStep, testing::ValuesIn(PaletteCases()),
                         [](const testing::TestParamInfo<MatrixCase>& run) {
                           return std::string(run.param.name);
                         });

}  // namespace
