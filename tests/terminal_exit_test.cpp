// Every way out of the terminal host gives the terminal back as it was
// (the terminal closed under it: TerminalRun.AHangUpEndsTheRun):
// its modes (what `stty -g` shows), the cursor shown, colours reset, the
// keypad and cursor keys out of application mode, the alternate screen left
// if it was entered, the whole screen the scroll region again after a line
// move left one set. Judged from the terminal's modes and from the last
// word of each setting in the bytes vyx wrote.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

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

}  // namespace
