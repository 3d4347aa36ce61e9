// `vyx` in real terminals on a virtual X display: xterm at 80x25 and 80x24,
// in 256 colours and 24-bit, urxvt, and sakura (a VTE terminal) at 80x25
// and 80x24. Each window is captured with xwd and compared cell by cell
// with the headless PNG of the same state: the colours a cell shows, and
// whether it shows ink at all. Every navigation key of the main block and
// of the keypad (NumLock off) is typed with xdotool; after Esc the
// terminal's modes (stty -g) and its screen from before vyx are back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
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
#include "support/safety_net.h"
#include "support/utf8_decode.h"
#include "support/x_display.h"

namespace {

using namespace testing_support;
using hosts::TerminalColours;

constexpr int kStepShownMs = 3000;               // a terminal repaints well within this
constexpr int kCellWidth = 9, kCellHeight = 16;  // of the headless frame
constexpr int kTextureRow = 23;                  // the viewer's all-alike row, left out at 80x24
constexpr char kFont[] = "-misc-fixed-medium-r-normal--15-140-75-75-c-90-iso10646-1";

struct XCase {
  const char* name;
  const char* terminal;  // xterm, urxvt or sakura
  int rows;
  TerminalColours colours;  // without a settable palette
  bool palette;             // the terminal answers OSC 4: colours are set exactly
};

// VTE draws the cells inside a padding of its own, and the shades (░▒▓)
// as an even mix of their two colours rather than as a pattern.
bool Vte(const XCase& c) {
  return std::string(c.terminal) == "sakura";
}

void PrintTo(const XCase& c, std::ostream* out) {
  *out << c.name;
}

const XCase kCases[] = {
    {"Xterm256Colours", "xterm", 25, TerminalColours::k256, false},
    {"XtermTrueColour", "xterm", 25, TerminalColours::kDirect, false},
    {"Xterm256Colours24Rows", "xterm", 24, TerminalColours::k256, false},
    {"XtermTrueColour24Rows", "xterm", 24, TerminalColours::kDirect, false},
    {"XtermPalette", "xterm", 25, TerminalColours::k256, true},
    {"UrxvtPalette", "urxvt", 25, TerminalColours::k256, true},
    {"SakuraPalette", "sakura", 25, TerminalColours::kDirect, true},
    {"SakuraPalette24Rows", "sakura", 24, TerminalColours::kDirect, true},
};

constexpr int kVtePadding = 1;  // pixels around VTE's cells
// sakura's settings: DejaVu Sans Mono at 10 points (cells of 8x17), no
// scroll bar and no tab bar, a steady cursor.
constexpr char kSakuraSettings[] =
    "[sakura]\nfont=DejaVu Sans Mono 10\nscrollbar=false\nshow_tab_bar=multiple\n"
    "blinking_cursor=No\nless_questions=true\naudible_bell=No\nurgent_bell=No\n";
// Glyphs drawn without antialiasing, so that every pixel is a cell's own
// foreground or background, as in the headless frame.
constexpr char kSharpFonts[] =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
    "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
    "<match target=\"font\"><edit name=\"antialias\" mode=\"assign\"><bool>false</bool></edit>"
    "<edit name=\"hintstyle\" mode=\"assign\"><const>hintfull</const></edit></match>\n"
    "</fontconfig>\n";

// The keys typed, each once on the main block and once on the keypad, and
// the headless key that gives the same state.
struct TypedKey {
  const char* mainBlock;
  const char* keypad;
  const char* headless;
};
constexpr TypedKey kKeys[] = {
    {"Next", "KP_Next", "PgDn"},   {"Down", "KP_Down", "Down"}, {"Up", "KP_Up", "Up"},
    {"Prior", "KP_Prior", "PgUp"}, {"End", "KP_End", "End"},    {"Home", "KP_Home", "Home"},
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

// Empty when every cell of the capture shows the colours of the same cell
// of the headless frame (as the terminal's colours give them), ink where it
// has ink; else the first cell that differs. The clock and the blinking
// colour 5 are left out: they run in real time.
// The even mix that VTE shows for a shade of `ink` over `paper`, covering
// `quarters` quarters of the cell.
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

// Quarters of the cell that a shade covers (░ 1, ▒ 2, ▓ 3); 0 for another.
int ShadeQuarters(char32_t c) {
  return c >= U'░' && c <= U'▓' ? static_cast<int>(c - U'░') + 1 : 0;
}

std::string Mismatch(const RgbImage& shown, const RgbImage& frame, const nlohmann::json& dump,
                     const XCase& c) {
  const int pad = Vte(c) ? kVtePadding : 0;
  if ((shown.width - 2 * pad) % pc::kColumns != 0 || (shown.height - 2 * pad) % c.rows != 0) {
    return "a window of " + std::to_string(shown.width) + "x" + std::to_string(shown.height);
  }
  const int width = (shown.width - 2 * pad) / pc::kColumns;
  const int height = (shown.height - 2 * pad) / c.rows;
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
        const bool exact = c.palette || c.colours == TerminalColours::kDirect;
        want.insert(exact ? rgb : Xterm256Rgb(hosts::NearestXterm256(rgb)));
      }
      const std::set<uint32_t> got =
          CellColours(shown, pad + column * width, pad + row * height, width, height);
      const int quarters = Vte(c) ? ShadeQuarters(text[column]) : 0;
      if (quarters > 0 && want.size() == 2) {
        // The frame's ink is the lesser part of ░, the greater of ▓.
        const int inFirst = PixelsOf(frame, *want.begin(), column * kCellWidth, from * kCellHeight,
                                     kCellWidth, kCellHeight);
        const bool firstIsInk = (inFirst * 2 < kCellWidth * kCellHeight) == (quarters < 2);
        const uint32_t ink = firstIsInk ? *want.begin() : *want.rbegin();
        const uint32_t paper = firstIsInk ? *want.rbegin() : *want.begin();
        if (got.size() == 1 && Near(*got.begin(), ShadeMix(ink, paper, quarters))) continue;
      }
      if (got != want) {
        char where[160];
        std::snprintf(where, sizeof where,
                      "row %d column %d: %zu colours shown (first %06X), %zu wanted (first %06X)",
                      from + 1, column + 1, got.size(), *got.begin(), want.size(), *want.begin());
        return where;
      }
    }
  }
  return "";
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs = kSafetyMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The command that opens the case's terminal at 80 columns and its rows,
// running the script run.sh in `dir`.
std::vector<std::string> TerminalCommand(const XCase& c, const std::string& dir) {
  const std::string rows = std::to_string(c.rows), script = dir + "/run.sh";
  if (Vte(c)) {
    std::filesystem::create_directories(dir + "/sakura");
    WriteBytes(dir + "/sakura/sakura.conf", kSakuraSettings);
    WriteBytes(dir + "/fonts.conf", kSharpFonts);
    // No accessibility bus (no D-Bus session is needed), settings in memory.
    return {"env",
            "XDG_CONFIG_HOME=" + dir,
            "XDG_CACHE_HOME=" + dir,
            "FONTCONFIG_FILE=" + dir + "/fonts.conf",
            "NO_AT_BRIDGE=1",
            "GSETTINGS_BACKEND=memory",
            "sakura",
            "-c",
            "80",
            "-r",
            rows,
            "-x",
            "sh " + script};
  }
  std::vector<std::string> args = {c.terminal, "-geometry", "80x" + rows, "-fn", kFont,
                                   "+sb",      "-b",        "0",          "-bw", "0"};
  if (std::string(c.terminal) == "xterm") {
    for (const char* more : {"-tn", "xterm-256color", "-xrm", "XTerm*cursorBlink: false"}) {
      args.push_back(more);
    }
    // Without colour operations xterm neither sets nor tells its palette.
    args.push_back("-xrm");
    args.push_back(c.palette ? "XTerm*allowColorOps: true" : "XTerm*allowColorOps: false");
  } else {
    for (const char* more : {"-tn", "rxvt-unicode-256color", "-bl"}) args.push_back(more);
  }
  args.insert(args.end(), {"-e", "sh", script});
  return args;
}

// Opens the case's terminal on the display; its window, or 0 when none
// opened (the terminal and the display are then ended).
unsigned long OpenTerminal(VirtualDisplay& display, const XCase& c, const std::string& dir,
                           pid_t& terminal) {
  terminal = StartOnDisplay(display, TerminalCommand(c, dir));
  const unsigned long window = WindowOf(display, terminal, kSafetyMs);
  if (window == 0) {
    EndOnDisplay(terminal);
    StopVirtualDisplay(display);
  }
  return window;
}

class XTerminalRun : public testing::TestWithParam<XCase> {};

TEST_P(XTerminalRun, ShowsTheHeadlessFramesForEveryNavigationKey) {
  const XCase& c = GetParam();
  for (const std::string program : {"Xvfb", "xdotool", "xwd", "xwdtopnm", c.terminal}) {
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

  WriteBytes(
      dir + "/run.sh",
      "cd " + dir + "\nexport LC_ALL=C.UTF-8" +
          (c.colours == TerminalColours::kDirect ? " COLORTERM=truecolor" : "") +
          "\nprintf 'before vyx\\n'\n"
          "while [ ! -e go ]; do sleep 0.05; done\n"
          "stty -g > before.txt\n" VYX_BINARY
          " --terminal\necho $? > status.tmp\nstty -g > after.txt\nmv status.tmp status.txt\n"
          "exec sleep 600\n");
  pid_t terminal;
  const unsigned long window = OpenTerminal(display, c, dir, terminal);
  if (window == 0) GTEST_SKIP() << c.terminal << " did not open a window on the virtual display";
  RunOnDisplay(display, "xdotool windowfocus --sync " + std::to_string(window));
  RgbImage before, shown;
  ASSERT_TRUE(WaitFor([&] {
    return CaptureWindow(display, window, before) && CellColours(before, 0, 0, 40, 12).size() > 1;
  })) << "the shell's line before vyx";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(CaptureWindow(display, window, before));
  WriteBytes(dir + "/go", "");

  std::string why;
  auto showsState = [&](int i) {
    return WaitFor([&] {
      return CaptureWindow(display, window, shown) &&
             (why = Mismatch(shown, frames[i], dumps[i], c)).empty();
    });
  };
  EXPECT_TRUE(showsState(0)) << "after the fade: " << why;
  for (int i = 1; i < kStates; ++i) {
    const TypedKey& typed = kKeys[(i - 1) % kKeyCount];
    const char* key = i <= kKeyCount ? typed.mainBlock : typed.keypad;
    RunOnDisplay(display, std::string("xdotool key ") + key);
    const bool same = showsState(i);
    // What the window showed, kept beside the test binary for a look.
    const std::string kept = std::string(VYX_TEST_OUTPUT_DIR) + "/" + c.name + "-" + key + ".png";
    EXPECT_TRUE(same) << key << ": " << why << " (the window: " << kept << ")";
    if (!same) hosts::WritePng(kept, shown.rgb.data(), shown.width, shown.height);
  }
  RunOnDisplay(display, "xdotool key Escape");
  EXPECT_TRUE(WaitFor([&] { return !ReadBytes(dir + "/status.txt").empty(); }))
      << "vyx did not end";
  EXPECT_EQ(ReadBytes(dir + "/status.txt"), "255\n");
  EXPECT_EQ(ReadBytes(dir + "/after.txt"), ReadBytes(dir + "/before.txt")) << "stty -g";
  EXPECT_TRUE(WaitFor(
      [&] { return CaptureWindow(display, window, shown) && shown.rgb == before.rgb; }, 3000))
      << "the screen from before vyx is back";
  EndOnDisplay(terminal);
  StopVirtualDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(Terminals, XTerminalRun, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<XCase>& run) {
                           return std::string(run.param.name);
                         });

// A palette step shows in the cells already drawn, with no byte after it:
// xterm repaints them only once a sequence follows the colour setting
// (OSC 4) in what it reads, and the frame's closing sequence is that.
std::vector<XCase> PaletteCases() {
  std::vector<XCase> cases;
  for (const XCase& c : kCases) {
    if (c.palette && c.rows == pc::kRows) cases.push_back(c);
  }
  return cases;
}

// True when every cell of the capture shows `rgb`, and nothing else.
bool AllCellsShow(const RgbImage& shown, const XCase& c, uint32_t rgb) {
  const int pad = Vte(c) ? kVtePadding : 0;
  const std::set<uint32_t> colours =
      CellColours(shown, pad, pad, shown.width - 2 * pad, shown.height - 2 * pad);
  return colours.size() == 1 && *colours.begin() == rgb;
}

class XPaletteStep : public testing::TestWithParam<XCase> {};

TEST_P(XPaletteStep, ShowsInTheCellsDrawnBeforeIt) {
  const XCase& c = GetParam();
  for (const std::string program : {"Xvfb", "xwd", "xwdtopnm", c.terminal}) {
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
  hosts::TerminalStyle style{TerminalColours::k16, true, nullptr};
  style.palette = hosts::TerminalPalette::kOsc4;
  hosts::TerminalState state{};
  std::string first = "\x1b[?25l";  // as the host starts: the cursor hidden
  hosts::AppendFrame(hosts::ScreenOfAdapter(pc::adapter, 1, style), style, state, first);
  const uint32_t blue = pc::adapter.colours[1];
  pc::PortWrite(pc::kPortDacWriteIndex, 1);
  for (int v : {63, 0, 0}) pc::PortWrite(pc::kPortDacData, static_cast<uint8_t>(v));
  pc::ResolveColours();
  std::string step;
  hosts::AppendFrame(hosts::ScreenOfAdapter(pc::adapter, 2, style), style, state, step);
  const uint32_t red = pc::adapter.colours[1];
  ASSERT_NE(red, blue);
  ASSERT_NE(step.find("\x1b]4;"), std::string::npos) << "the step sets a palette entry";

  const std::string dir = MakeTempDir();
  WriteBytes(dir + "/first.bin", first);
  WriteBytes(dir + "/step.bin", step);
  WriteBytes(dir + "/run.sh", "cd " + dir +
                                  "\ncat first.bin\nwhile [ ! -e go ]; do sleep 0.05; done\n"
                                  "cat step.bin\n: > stepped\nexec sleep 600\n");
  pid_t terminal;
  const unsigned long window = OpenTerminal(display, c, dir, terminal);
  if (window == 0) GTEST_SKIP() << c.terminal << " did not open a window on the virtual display";
  RgbImage shown;
  EXPECT_TRUE(WaitFor([&] {
    return CaptureWindow(display, window, shown) && AllCellsShow(shown, c, blue);
  })) << "the first frame";
  WriteBytes(dir + "/go", "");
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(dir + "/stepped"); }))
      << "the step written";
  // Nothing more reaches the terminal: the step alone must show.
  EXPECT_TRUE(
      WaitFor([&] { return CaptureWindow(display, window, shown) && AllCellsShow(shown, c, red); },
              kStepShownMs))
      << "the cells drawn before the step show its colour";
  EndOnDisplay(terminal);
  StopVirtualDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(Terminals, XPaletteStep, testing::ValuesIn(PaletteCases()),
                         [](const testing::TestParamInfo<XCase>& run) {
                           return std::string(run.param.name);
                         });

}  // namespace
