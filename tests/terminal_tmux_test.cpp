// `vyx` as a person runs it: in an 80x25 tmux pane (or GNU screen in that
// pane), started with no options, on the bundled document, COLORTERM=truecolor
// inherited as from a desktop terminal. Keys go in through tmux, the pane is
// read back with capture-pane, and after the run the exit status, the
// terminal's modes (stty -g before and after) and the cursor are checked.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture_files.h"
#include "support/headless_run.h"
#include "support/safety_net.h"

namespace {

using namespace testing_support;

struct TmuxCase {
  const char* name;
  bool waitForFade;  // else until the text shows in a colour of the fade, which is under way
  std::vector<std::pair<const char*, const char*>> steps;  // key, then text on row 23
  const char* endKey;                                      // or nullptr: end by signal
  int endSignal;
  int status;
  const char* finalText;       // in the pane after the run, or nullptr: the pane is blank
  int cursorX, cursorY;        // where the prompt would go
  const char* args = "";       // vyx's options
  bool throughScreen = false;  // GNU screen runs in the pane, vyx in it
};

// Every navigation key of the main block, with the status row each leads to.
const std::vector<std::pair<const char*, const char*>> kEveryKey = {
    {"NPage", "řádky 20-39"}, {"Down", "řádky 21-40"}, {"Up", "řádky 20-39"},
    {"PPage", "řádky 1-20"},  {"End", "Konec textu"},  {"Home", "řádky 1-20"},
};

void PrintTo(const TmuxCase& c, std::ostream* out) {
  *out << c.name;
}

const TmuxCase kCases[] = {
    {"Keys",
     true,
     {{"NPage", "Zobrazeny řádky 20-39"}, {"End", "Konec textu"}},
     "Escape",
     0,
     255,
     nullptr,
     0,
     0},
    {"SigtermDuringFadeIn", false, {}, nullptr, SIGTERM, 128 + SIGTERM, nullptr, 0, 0},
    // The console's ^C, lost with the alternate screen, is said again below.
    {"CtrlC", true, {}, "C-c", 0, 255, "^C", 0, 1},
    {"CtrlCKeepScreen", true, {}, "C-c", 0, 255, "Zobrazeny řádky 1-20", 0, 24, "--keep-screen"},
    {"EveryKey", true, kEveryKey, "Escape", 0, 255, nullptr, 0, 0},
    // GNU screen 4 garbles 24-bit colour: vyx sends it 256 colours.
    {"ScreenEveryKey", true, kEveryKey, "Escape", 0, 255, nullptr, 0, 0, "", true},
};

// A tmux server of the test's own, killed with the test.
struct Tmux {
  Tmux() : socket("vyx-test-" + std::to_string(getpid())) {}
  ~Tmux() { Run("kill-server"); }

  // The output of a tmux command (arguments already quoted for the shell).
  std::string Run(const std::string& arguments) const {
    std::string command =
        "env -u TMUX LC_ALL=C.UTF-8 tmux -u -f /dev/null -L " + socket + " " + arguments + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t got;
      while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
      pclose(pipe);
    }
    return output;
  }

  std::vector<std::string> Pane(bool colours) const {
    std::string text = Run(std::string("capture-pane -p ") + (colours ? "-e " : "") + "-t vyx");
    std::vector<std::string> rows;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      rows.push_back(text.substr(start, end - start));
    }
    return rows;
  }

  std::string socket;
};

bool Installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

bool WaitFor(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSafetyMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

bool RowHas(const std::vector<std::string>& rows, size_t row, const std::string& text) {
  return row < rows.size() && rows[row].find(text) != std::string::npos;
}

// The foreground of the status row's text as the pane's colours give it:
// "R;G;B" of 24-bit colour, or the SGR number of one of the 16; empty when
// it is not there.
std::string StatusColour(const std::vector<std::string>& rows) {
  if (rows.size() <= 22) return "";
  const std::string& row = rows[22];
  // The SGR just before the text, or before the blank before it (a blank
  // may keep the colour in force).
  size_t text = row.find("Zobrazeny");
  if (text == std::string::npos || text < 2) return "";
  if (row[text - 1] == ' ') --text;
  if (row[--text] != 'm') return "";
  const size_t start = row.rfind('[', text) + 1;
  const std::string sgr = row.substr(start, text - start);
  const size_t rgb = sgr.find("38;2;");
  if (rgb == std::string::npos) return sgr;
  const std::string colour = sgr.substr(rgb + 5);
  size_t third = colour.find(';', colour.find(';') + 1);
  third = colour.find(';', third + 1);
  return colour.substr(0, third);
}

// Light cyan, once faded in: in 24-bit colour, or through GNU screen the
// nearest of the 256.
constexpr char kStatusColour[] = "85;255;255";
constexpr char kStatusColourScreen[] = "38;5;87";

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

class TmuxRun : public testing::TestWithParam<TmuxCase> {};

TEST_P(TmuxRun, EndsWithTheTerminalRestored) {
  const TmuxCase& c = GetParam();
  for (const char* program : {"tmux", c.throughScreen ? "screen" : "tmux"}) {
    if (!Installed(program)) GTEST_SKIP() << program << " is not installed";
  }
  const std::string dir = DirWithBundledDocument();
  WriteBytes(dir + "/pane.sh", "cd " + dir +
                                   "\n"
                                   "export LC_ALL=C.UTF-8 COLORTERM=truecolor\n"
                                   "unset DISPLAY WAYLAND_DISPLAY\n"  // no option: the terminal
                                   "stty -g > before.txt\n"
                                   "sh -c 'echo $$ > pid.txt; exec \"$0\" \"$@\"' " VYX_BINARY " " +
                                   c.args +
                                   "\n"
                                   "status=$?\n"
                                   "stty -g > after.txt\n"
                                   "echo $status > status.tmp && mv status.tmp status.txt\n"
                                   "exec sleep 600\n");
  Tmux tmux;
  const std::string pane = (c.throughScreen ? "screen -q sh " : "sh ") + dir + "/pane.sh";
  tmux.Run("new-session -d -s vyx -x 80 -y 25 '" + pane + "'");
  const std::string faded = c.throughScreen ? kStatusColourScreen : kStatusColour;

  // The first page's status row; after the fade in its own colours, else in
  // one of the fade's (neither black nor the colour it ends in).
  auto shown = [&] {
    std::vector<std::string> rows = tmux.Pane(true);
    const std::string colour = StatusColour(rows);
    return RowHas(rows, 22, "Zobrazeny řádky 1-20 z ") &&
           (c.waitForFade ? colour == faded
                          : !colour.empty() && colour != faded && colour != "0;0;0");
  };
  ASSERT_TRUE(WaitFor(shown)) << Trimmed(tmux.Run("capture-pane -p -t vyx"));
  for (auto [key, text] : c.steps) {
    tmux.Run(std::string("send-keys -t vyx ") + key);
    EXPECT_TRUE(WaitFor([&] { return RowHas(tmux.Pane(false), 22, text); }))
        << key << ":\n"
        << Trimmed(tmux.Run("capture-pane -p -t vyx"));
  }
  if (c.endKey != nullptr) {
    tmux.Run(std::string("send-keys -t vyx ") + c.endKey);
  } else {
    // Held still while the signal arrives, so that it lands inside the fade.
    // While it is held, the pane still shows a colour of the fade: the
    // signal is taken at the next frame, before the fade goes on.
    const pid_t pid = std::stoi(ReadBytes(dir + "/pid.txt"));
    kill(pid, SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the pane takes the last bytes
    EXPECT_NE(StatusColour(tmux.Pane(true)), faded) << "the signal lands inside the fade";
    kill(pid, c.endSignal);
    kill(pid, SIGCONT);
  }
  ASSERT_TRUE(WaitFor([&] { return !ReadBytes(dir + "/status.txt").empty(); }))
      << "vyx did not end";

  EXPECT_EQ(Trimmed(ReadBytes(dir + "/status.txt")), std::to_string(c.status));
  EXPECT_EQ(ReadBytes(dir + "/after.txt"), ReadBytes(dir + "/before.txt")) << "stty -g";
  EXPECT_EQ(Trimmed(tmux.Run("display -p -t vyx "
                             "'#{cursor_flag} #{keypad_flag} #{keypad_cursor_flag} "
                             "#{cursor_x},#{cursor_y}'")),
            // GNU screen keeps the pane's keypad in application mode itself.
            (c.throughScreen ? "1 1 1 " : "1 0 0 ") + std::to_string(c.cursorX) + "," +
                std::to_string(c.cursorY))
      << "cursor shown, keypad modes off, the cursor where the prompt goes";
  std::string left = Trimmed(tmux.Run("capture-pane -p -t vyx"));
  if (c.finalText == nullptr) {
    EXPECT_EQ(left, "") << "the screen from before: empty";
  } else {
    EXPECT_NE(left.find(c.finalText), std::string::npos) << left;
  }
}

INSTANTIATE_TEST_SUITE_P(Pane, TmuxRun, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TmuxCase>& run) {
                           return std::string(run.param.name);
                         });

}  // namespace
