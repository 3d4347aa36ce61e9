// Every way out of the terminal host gives the terminal back as it was
// (the terminal closed under it: TerminalRun.AHangUpEndsTheRun):
// its modes (what `stty -g` shows), the cursor shown, colours reset, the
// keypad and cursor keys out of application mode, the alternate screen left
// if it was entered, the whole screen the scroll region again after a line
// move left one set. Judged from the terminal's modes and from the last
// word of each setting in the bytes vyx wrote.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_terminal.h"
#include "support/fixture_files.h"
#include "support/headless_run.h"
#include "support/pty_session.h"
#include "support/safety_net.h"

namespace {

using namespace testing_support;

constexpr int kSettleMs = 1500;  // past the fade-in: the viewer waits for keys
constexpr int kMoveMs = 300;     // a key's redraw is done by then

struct Setting {
  const char* what;
  std::vector<std::string> on, off;  // the sequences that set it and reset it
};

const Setting kSettings[] = {
    {"cursor shown", {"\x1b[?25l"}, {"\x1b[?25h"}},
    {"keypad mode off", {"\x1b="}, {"\x1b>"}},
    {"cursor keys mode off", {"\x1b[?1h"}, {"\x1b[?1l"}},
    {"alternate screen left",
     {"\x1b[?1049h", "\x1b[?47h", "\x1b[?1047h"},
     {"\x1b[?1049l", "\x1b[?47l", "\x1b[?1047l"}},
    {"synchronized update ended", {"\x1b[?2026h"}, {"\x1b[?2026l"}},
};

size_t LastOf(const std::string& output, const std::vector<std::string>& sequences) {
  size_t last = std::string::npos;
  for (const std::string& s : sequences) {
    const size_t at = output.rfind(s);
    if (at != std::string::npos && (last == std::string::npos || at > last)) last = at;
  }
  return last;
}

// The parameters of the last SGR sequence (ESC [ ... m) in `output`;
// "none" when there is none.
std::string LastSgr(const std::string& output) {
  std::string last = "none";
  for (size_t at = output.find("\x1b["); at != std::string::npos;
       at = output.find("\x1b[", at + 1)) {
    size_t end = at + 2;
    while (end < output.size() && output[end] >= 0x20 && output[end] <= 0x3F) ++end;
    if (end < output.size() && output[end] == 'm') last = output.substr(at + 2, end - at - 2);
  }
  return last;
}

// The parameters of the last scroll region set (ESC [ top ; bottom r) in
// `output`, "" for the whole screen; "none" when there is none.
std::string LastRegion(const std::string& output) {
  std::string last = "none";
  for (size_t at = output.find("\x1b["); at != std::string::npos;
       at = output.find("\x1b[", at + 1)) {
    const size_t end = output.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && output[end] == 'r') last = output.substr(at + 2, end - at - 2);
  }
  return last;
}

// Empty when the output leaves every setting reset; else what is left set.
std::string LeftSet(const std::string& output) {
  std::string left;
  for (const Setting& s : kSettings) {
    const size_t on = LastOf(output, s.on), off = LastOf(output, s.off);
    if (on != std::string::npos && (off == std::string::npos || off < on)) {
      left += std::string("not ") + s.what + "; ";
    }
  }
  const std::string sgr = LastSgr(output);
  if (sgr != "0" && !sgr.empty() && sgr != "none") left += "colours left at ESC[" + sgr + "m";
  if (const std::string region = LastRegion(output); !region.empty()) {
    left += "scroll region left at ESC[" + region + "r";
  }
  return left;
}

struct WayOut {
  const char* name;
  int signal;         // sent to vyx; 0: bytes written to the terminal
  const char* bytes;  // typed, when no signal
  int status;
  bool hangUp = false;  // the terminal's master side closed
};

const WayOut kWaysOut[] = {
    {"Esc", 0, "\x1b", 255},
    {"CtrlC", 0, "\x03", 255},
    {"SIGTERM", SIGTERM, nullptr, 128 + SIGTERM},
    {"SIGHUP", SIGHUP, nullptr, 128 + SIGHUP},
    {"SIGINT", SIGINT, nullptr, 128 + SIGINT},
};

// The crash signals end vyx by the signal itself (its core dump and exit
// status kept), the terminal restored on the way.
const WayOut kCrashes[] = {
    {"SIGQUIT", SIGQUIT, nullptr, 128 + SIGQUIT}, {"SIGSEGV", SIGSEGV, nullptr, 128 + SIGSEGV},
    {"SIGABRT", SIGABRT, nullptr, 128 + SIGABRT}, {"SIGBUS", SIGBUS, nullptr, 128 + SIGBUS},
    {"SIGFPE", SIGFPE, nullptr, 128 + SIGFPE},
};

void PrintTo(const WayOut& w, std::ostream* out) {
  *out << w.name;
}

void ExpectTerminalRestored(const WayOut& way) {
  PtySession session = StartInPty(DirWithBundledDocument(), {"--terminal"}, {"LC_ALL=C.UTF-8"});
  const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSettleMs);
  while (std::chrono::steady_clock::now() < settled && !session.ended) ReadPty(session, 50);
  ASSERT_FALSE(session.output.empty()) << "vyx drew nothing";
  WritePty(session, "\x1b[B");  // a line down: a scroll region that stays set
  const auto moved = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMoveMs);
  while (std::chrono::steady_clock::now() < moved && !session.ended) ReadPty(session, 50);
  if (way.signal != 0) {
    kill(session.pid, way.signal);
  } else {
    WritePty(session, way.bytes);
  }
  EXPECT_EQ(WaitForExit(session, kSafetyMs), way.status);
  EXPECT_TRUE(SameModes(PtyModes(session), session.startModes)) << "the terminal's modes";
  EXPECT_EQ(LeftSet(session.output), "");
  ClosePty(session);
}

class TerminalExit : public testing::TestWithParam<WayOut> {};

TEST_P(TerminalExit, GivesTheTerminalBack) {
  ExpectTerminalRestored(GetParam());
}

INSTANTIATE_TEST_SUITE_P(WaysOut, TerminalExit, testing::ValuesIn(kWaysOut),
                         [](const testing::TestParamInfo<WayOut>& param) {
                           return std::string(param.param.name);
                         });

class TerminalCrash : public testing::TestWithParam<WayOut> {};

TEST_P(TerminalCrash, GivesTheTerminalBack) {
  ExpectTerminalRestored(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Crashes, TerminalCrash, testing::ValuesIn(kCrashes),
                         [](const testing::TestParamInfo<WayOut>& param) {
                           return std::string(param.param.name);
                         });

// Bytes the terminal passes on (a paste, a stray reply) that libtermkey
// 0.22 cannot parse: ESC [ ! D, and ESC [ with a number of twenty digits
// and u, make it read from beyond its tables and vyx dies of SIGSEGV (so
// does ESC [ > A outside a UTF-8 locale). vyx goes on, and ends as asked.
TEST(TerminalInput, SequencesLibtermkeyCannotParseEndNothing) {
  const std::vector<std::string> cases = {"\x1b[!D", "\x9b!A", "\x1b[>A\x1b[?A\x1b[=A",
                                          "\x1b[11111111111111111111u"};
  // One vyx a case, side by side; each takes keys once its screen is drawn.
  std::vector<PtySession> sessions;
  for (size_t i = 0; i < cases.size(); ++i) {
    sessions.push_back(StartInPty(DirWithBundledDocument(), {"--terminal"}, {"LC_ALL=C"}));
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSafetyMs);
  for (size_t i = 0; i < cases.size(); ++i) {
    PtySession& session = sessions[i];
    while (session.output.find("Strana") == std::string::npos && !session.ended &&
           std::chrono::steady_clock::now() < deadline) {
      ReadPty(session, 50);
    }
    WritePty(session, cases[i]);
  }
  // Time to take the bytes in; a crash would end vyx with its signal.
  for (PtySession& session : sessions) ReadPty(session, kMoveMs);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(testing::PrintToString(cases[i]));
    kill(sessions[i].pid, SIGTERM);
    EXPECT_EQ(WaitForExit(sessions[i], kSafetyMs), 128 + SIGTERM);
    ClosePty(sessions[i]);
  }
}

// A terminal that has stopped reading when Esc comes (a slow line, a
// stalled window): vyx sends it no more of its frames (the fade-out would
// fill the terminal's queue, and the shell would get it back only once all
// of that is read), only the last screen and what gives the terminal back,
// and it ends without waiting for the terminal to read.
TEST(TerminalExit, AfterEscATerminalBehindGetsOnlyTheEnd) {
  constexpr size_t kEndBytes = 2048;  // a blank last screen and the way out; a fade step is more
  PtySession session = StartInPty(DirWithBundledDocument(), {"--terminal"},
                                  {"COLORTERM=truecolor", "LC_ALL=C.UTF-8"});
  const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSettleMs);
  while (std::chrono::steady_clock::now() < settled && !session.ended) ReadPty(session, 50);
  ASSERT_NE(session.output.find("Strana"), std::string::npos) << "vyx drew no page";
  while (!ReadPty(session, 0).empty()) {
  }
  const size_t before = session.output.size();
  WritePty(session, "\x1b");
  int status = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSafetyMs);
  while (waitpid(session.pid, &status, WNOHANG) != session.pid) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(session.pid, SIGKILL);
      waitpid(session.pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  session.pid = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << "vyx did not end by itself";
  while (!ReadPty(session, 200).empty()) {
  }
  EXPECT_LT(session.output.size() - before, kEndBytes) << "bytes after Esc";
  EXPECT_EQ(LeftSet(session.output), "");
  ClosePty(session);
}

// One run of a terminal that answers late, its shell's hold on the terminal
// (a descriptor kept open, as the shell that waits for vyx has), and when
// vyx is sent SIGTERM: after this many reads that brought output.
struct LateAnswers {
  explicit LateAnswers(int afterReads)
      : fake(FakeTerminalRules{.answerMs = 60}), signalAfter(afterReads) {}
  FakeTerminal fake;
  PtySession session;
  int shell = -1;
  int signalAfter;
  int reads = 0;
  int status = -1;
};

// What the terminal's input holds for the shell once vyx has ended, and
// what the shell's echo showed of it after the way out.
std::string LeftForTheShell(LateAnswers& run) {
  while (!run.fake.answersDue.empty()) PumpFake(run.session, run.fake, 10);
  termios raw{};
  tcgetattr(run.shell, &raw);
  cfmakeraw(&raw);
  tcsetattr(run.shell, TCSANOW, &raw);
  std::string left;
  pollfd in{run.shell, POLLIN, 0};
  char buffer[512];
  for (ssize_t got; poll(&in, 1, 200) > 0 && (got = read(run.shell, buffer, sizeof buffer)) > 0;) {
    left.append(buffer, static_cast<size_t>(got));
  }
  const size_t restored = run.session.output.rfind("\x1b[?25h");
  if (restored != std::string::npos &&
      run.session.output.find("^[", restored) != std::string::npos) {
    left += " echoed: " + run.session.output.substr(restored);
  }
  return left;
}

// A terminal that answers 60 ms late (as over ssh) and a SIGTERM in the
// first moments, while the start's questions (the palette's entries, the
// cursor's place, the status, the device attributes) are on their way:
// every answer is taken before the terminal is given back, and none is
// left for the shell, which would echo it and read it as typed. Many runs,
// four at a time to load the machine, the signal landing at a different
// point of the start in each.
TEST(TerminalExit, ASignalDuringTheStartLeavesNoAnswerForTheShell) {
  constexpr int kRounds = 6, kSideBySide = 4;
  const std::string dir = DirWithBundledDocument();
  for (int round = 0; round < kRounds; ++round) {
    std::list<LateAnswers> runs;
    for (int i = 0; i < kSideBySide; ++i) {
      LateAnswers& run = runs.emplace_back(1 + (round * kSideBySide + i) % 3);
      run.session = StartInPty(dir, {"--terminal"}, {"COLORTERM=truecolor", "LC_ALL=C.UTF-8"});
      run.shell = open(run.session.slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      ASSERT_GE(run.shell, 0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSafetyMs);
    for (bool running = true; running && std::chrono::steady_clock::now() < deadline;) {
      running = false;
      for (LateAnswers& run : runs) {
        if (run.status >= 0) continue;
        running = true;
        if (PumpFake(run.session, run.fake, 1) && ++run.reads == run.signalAfter) {
          kill(run.session.pid, SIGTERM);
        }
        int status;
        if (waitpid(run.session.pid, &status, WNOHANG) == run.session.pid) {
          run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
          run.session.pid = -1;
        }
      }
    }
    for (LateAnswers& run : runs) {
      SCOPED_TRACE("round " + std::to_string(round) + ", signal after read " +
                   std::to_string(run.signalAfter));
      EXPECT_EQ(run.status, 128 + SIGTERM);
      EXPECT_TRUE(run.fake.answersDue.empty()) << "answers still to come when vyx ended";
      EXPECT_EQ(testing::PrintToString(LeftForTheShell(run)), testing::PrintToString(""));
      close(run.shell);
      ClosePty(run.session);
    }
  }
}

}  // namespace
