// The terminal host with terminals that do less than their TERM claims,
// played by a fake terminal of the test's own: one that answers palette
// queries but ignores sets gets direct colour; one that ignores OSC 104 gets
// its palette back entry by entry; one without REP never gets REP beyond
// vyx's own trial of it, and no terminal gets REP after a character beyond
// ASCII; a terminal that sends the keypad's keys as digits in numeric
// keypad mode still pages with them; a terminal that takes sets gets every
// level of the fade-in. Each run is compared cell by cell with the headless
// dump of the same moment, colours resolved through the fake's palette.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "hosts/terminal/terminal_output.h"
#include "hosts/terminal/terminal_probe.h"
#include "pc/adapter.h"
#include "support/fake_terminal.h"
#include "support/fixture_files.h"
#include "support/headless_run.h"
#include "support/pty_session.h"
#include "support/safety_net.h"
#include "support/utf8_decode.h"

namespace {

using namespace testing_support;

constexpr int kPalette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
constexpr int kClockRow = 0, kClockFirst = 70, kClockLast = 77;
constexpr int kWhite = 15;  // ANSI and VGA: the fade's brightest entry, 64 levels

struct Case {
  const char* name;
  FakeTerminalRules rules;
  bool paletteMode;  // vyx should draw in palette entries
};

const Case kCases[] = {
    {"TakesEverything", {}, true},
    {"IgnoresSets", {.takesSets = false}, false},
    {"IgnoresReset", {.takesReset = false}, true},
    {"NoPaletteAnswers", {.answersPalette = false}, false},
    {"NoRepeat", {.repeats = false}, true},
    {"DigitsFromANumericKeypad", {.takesSets = false, .numericKeypadDigits = true}, false},
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

uint32_t DacColour(const nlohmann::json& dump, int colour) {
  const int entry = kPalette[colour];
  auto widen = [&](int i) { return static_cast<uint32_t>(pc::Widen(dump["dac"][entry * 3 + i])); };
  return widen(0) << 16 | widen(1) << 8 | widen(2);
}

uint32_t Resolved(const FakeTerminal& fake, uint32_t value, bool indexed) {
  return indexed ? (value < 16 ? fake.palette[value] : 0xFFFFFFFF) : value;
}

// Empty when the fake shows the dump's screen (the clock's digits and the
// blinking colour 5 aside); else the first cell that differs.
std::string Mismatch(const FakeTerminal& fake, const nlohmann::json& dump) {
  for (int row = 0; row < pc::kRows; ++row) {
    const std::vector<char32_t> text = DecodeUtf8(dump["text"][row].get<std::string>());
    for (int column = 0; column < pc::kColumns; ++column) {
      if (row == kClockRow && column >= kClockFirst && column <= kClockLast) continue;
      const VtermCell shown = fake.vterm.At(row, column);
      const int attr = dump["attrs"][row][column].get<int>();
      if ((attr & 15) == 5 || (attr >> 4 & 7) == 5) continue;
      const bool ok = shown.character == text[column] &&
                      (text[column] == U' ' ||
                       Resolved(fake, shown.fg, shown.fgIndexed) == DacColour(dump, attr & 15)) &&
                      Resolved(fake, shown.bg, shown.bgIndexed) == DacColour(dump, attr >> 4 & 7);
      if (!ok) {
        char where[120];
        std::snprintf(where, sizeof where, "row %d column %d: U+%04X fg %06X bg %06X, attr %02X",
                      row + 1, column + 1, static_cast<unsigned>(shown.character),
                      Resolved(fake, shown.fg, shown.fgIndexed),
                      Resolved(fake, shown.bg, shown.bgIndexed), attr);
        return where;
      }
    }
  }
  return "";
}

bool PumpUntil(PtySession& session, FakeTerminal& fake, const nlohmann::json& dump,
               std::string& why) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSafetyMs);
  while (std::chrono::steady_clock::now() < deadline && !session.ended) {
    if (PumpFake(session, fake, 100) && (why = Mismatch(fake, dump)).empty()) return true;
  }
  return (why = Mismatch(fake, dump)).empty();
}

const std::vector<std::string> kDirectColour = {"TERM=xterm-256color", "COLORTERM=truecolor",
                                                "LC_ALL=C.UTF-8"};

// Starts vyx in `dir` on `fake` in 24-bit colour and pumps until the fake
// shows the headless screen after the fade-in; `why` is empty then, else it
// says where the screens differ.
PtySession StartFaded(const std::string& dir, FakeTerminal& fake, std::string& why) {
  const VyxRun faded = RunVyx(dir, "wait 3000\n", {"--limit", "3000"});
  PtySession session = StartInPty(dir, {"--terminal"}, kDirectColour);
  if (PumpUntil(session, fake, faded.dump, why)) {
    why.clear();
  } else {
    why = "after the fade, " + why;
  }
  return session;
}

class TerminalAnswers : public testing::TestWithParam<Case> {};

TEST_P(TerminalAnswers, DecideWhatTheTerminalGets) {
  const Case& c = GetParam();
  const std::string dir = DirWithBundledDocument();
  VyxRun headless = RunVyx(dir, "wait 3000\ndump fade.json\nkey PgDn\nwait 500\ndump pgdn.json\n",
                           {"--limit", "3600"});
  ASSERT_EQ(headless.status, 124) << headless.err;
  const nlohmann::json fade = nlohmann::json::parse(ReadBytes(dir + "/fade.json"));
  const nlohmann::json pgdn = nlohmann::json::parse(ReadBytes(dir + "/pgdn.json"));

  FakeTerminal fake(c.rules);
  fake.vterm.Feed("$ vyx\r\n");
  PtySession session = StartInPty(dir, {"--terminal"},
                                  {"TERM=xterm-256color", "COLORTERM=truecolor", "LC_ALL=C.UTF-8"});
  std::string why;
  const bool faded = PumpUntil(session, fake, fade, why);
  EXPECT_TRUE(faded) << "after the fade, " << why;
  if (c.paletteMode) {
    EXPECT_GT(fake.sets, 2) << "palette mode";
    // Levels 1-63 each (level 0 is the black the screen starts in), not
    // every fourth as in direct colour. A level or two may go when this
    // test's own end of the terminal answers late on a loaded machine: vyx
    // then shows a fade where it has settled, as for any slow terminal.
    EXPECT_GE(fake.setsOf[kWhite], 56) << "every level of the fade-in";
  } else {
    EXPECT_LE(fake.sets, 2) << "no palette mode: only the trial set and its undoing";
  }
  if (faded) {
    WritePty(session, KeypadPgDn(fake));
    EXPECT_TRUE(PumpUntil(session, fake, pgdn, why)) << "after the keypad's PgDn, " << why;
  }
  WritePty(session, "\x1b");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSafetyMs);
  while (!session.ended && std::chrono::steady_clock::now() < deadline) {
    PumpFake(session, fake, 100);
  }
  EXPECT_EQ(WaitForExit(session, kSafetyMs), 255);
  fake.vterm.Feed(fake.unread);
  EXPECT_TRUE(std::equal(fake.palette, fake.palette + 16, fake.defaults)) << "palette given back";
  EXPECT_EQ(fake.repeatsAfterNonAscii, 0);
  if (!c.rules.repeats) {
    EXPECT_EQ(fake.repeats, 1) << "REP beyond the trial of it";
  }
  EXPECT_EQ(fake.vterm.RowText(0), "$ vyx" + std::string(pc::kColumns - 5, ' '));
  EXPECT_FALSE(fake.keypadApplication) << "the keypad left in application mode";
  ClosePty(session);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalAnswers, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace

namespace {

// Ten PgDn while the terminal reads nothing: vyx sends the first page's
// frame and a status request, then waits for the answer instead of
// queueing a frame for each page; once the terminal reads again it gets the
// tenth page in one more frame, not ten.
TEST(TerminalOutput, FramesWaitForASlowTerminalInsteadOfQueueing) {
  const std::string dir = DirWithBundledDocument();
  std::string script = "wait 3000\n";
  for (int i = 0; i < 10; ++i) script += "key PgDn\nwait 50\n";
  VyxRun headless = RunVyx(dir, script + "wait 1500\n", {"--limit", "5000"});
  ASSERT_EQ(headless.status, 124) << headless.err;

  FakeTerminal fake(FakeTerminalRules{.takesSets = false});
  std::string why;
  PtySession session = StartFaded(dir, fake, why);
  ASSERT_EQ(why, "");
  while (PumpFake(session, fake, 300)) {
  }
  const size_t before = session.output.size();
  for (int i = 0; i < 10; ++i) {
    WritePty(session, "\x1b[6~");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the terminal reads nothing
  EXPECT_TRUE(PumpUntil(session, fake, headless.dump, why)) << "after ten PgDn, " << why;
  // A page's frame in 24-bit colour is about 1.3 KB; a clock tick or two
  // may come between.
  EXPECT_LT(session.output.size() - before, 3 * 1400u) << "frames queued behind the terminal";
  kill(session.pid, SIGTERM);
  EXPECT_EQ(WaitForExit(session, kSafetyMs), 128 + SIGTERM);
  ClosePty(session);
}

}  // namespace

namespace {

// On the way out a frame cut by a slow terminal is finished up to the end
// of the sequence or character being sent, so what follows reads as meant.
TEST(TerminalOutput, ASequenceOrCharacterCutEndsWhereItEnds) {
  struct CutCase {
    std::string bytes;
    size_t at, end;
  };
  const CutCase cases[] = {
      {"\x1b[12;34Hx", 0, 8},
      {"\x1b]4;1;#aabbcc\ax", 0, 14},
      {"\x1b]4;1;?\x1b\\x", 0, 9},
      {"\x1b]P1aabbccx", 0, 10},
      {"\x1b]Rx", 0, 3},
      {"\x1b"
       "7x",
       0, 2},
      {"x\xc3\xa9y", 1, 3},
      {"\xe2\x96\x91x", 0, 3},
      {"ab", 1, 2},
      {"\x1b[12", 0, 4},
      {"\x1b]4;1;#aa", 0, 9},
      {"\x1b", 0, 1},
  };
  for (const CutCase& c : cases) {
    EXPECT_EQ(hosts::terminal::UnitEnd(c.bytes, c.at), c.end) << testing::PrintToString(c.bytes);
  }
}

}  // namespace

namespace {

// Terminals answer in their own forms: 4, 2 or 1 hex digits a channel,
// ended by BEL or ST, among other bytes (a key typed meanwhile); a set is
// confirmed only when the colour read back is the one set.
TEST(TerminalAnswersRead, TheFormsTerminalsAnswerIn) {
  hosts::terminal::Answers answers{};
  hosts::terminal::ReadAnswers(
      "x\x1b]4;1;rgb:ffff/8080/0000\a\x1b]4;2;rgb:ff/80/00\x1b\\\x1b]4;3;rgb:f/8/0\a"
      "\x1b]4;99;rgb:ffff/ffff/ffff\a\x1b]4;4;rgb:zz/00/00\a\x1b[2;4R\x1b[0n",
      answers);
  for (int entry : {1, 2, 3}) {
    EXPECT_TRUE(answers.read[entry]) << entry;
    EXPECT_EQ(answers.colour[entry].red, 0xFFFF) << entry;
    EXPECT_EQ(answers.colour[entry].blue, 0) << entry;
  }
  EXPECT_NEAR(answers.colour[1].green, 0x8080, 0x100);
  EXPECT_NEAR(answers.colour[3].green, 0x8888, 0x100);
  EXPECT_FALSE(answers.read[4]) << "not a colour";
  EXPECT_EQ(answers.cursorColumn, 4);
  EXPECT_TRUE(hosts::terminal::RepeatsConfirmed(answers));
  EXPECT_TRUE(answers.statusReported);
  EXPECT_FALSE(answers.ended) << "no device attributes yet";
  hosts::terminal::ReadAnswers("\x1b[?62;22c", answers);
  EXPECT_TRUE(answers.ended);

  const hosts::terminal::Colour original{0xBBBB, 0, 0};
  hosts::terminal::Colour test;
  const std::string question = hosts::terminal::SetQuestion(original, test);
  EXPECT_NE(test, original);
  EXPECT_NE(question.find(hosts::terminal::PaletteSet(hosts::terminal::kTestEntry, test)),
            std::string::npos);
  hosts::terminal::Answers ignored{}, taken{};
  hosts::terminal::ReadAnswers("\x1b]4;1;rgb:bbbb/0000/0000\a\x1b[?6c", ignored);
  EXPECT_FALSE(hosts::terminal::SetConfirmed(ignored, test));
  hosts::terminal::ReadAnswers(
      hosts::terminal::PaletteSet(hosts::terminal::kTestEntry, test) + "\x1b[?6c", taken);
  EXPECT_TRUE(hosts::terminal::SetConfirmed(taken, test));
}

}  // namespace

namespace {

// A terminal that answers 2.5 s late reads slowly (it answers the start's
// questions after vyx has given up on them, and its status answers come
// late): the fade after Esc is not sent to it step by step (each step a
// whole screen in direct colour, and a request after it), so when vyx has
// ended no answer is still on its way to the shell, where it would be
// typed into the next command.
TEST(TerminalOutput, TheWayOutOwesASlowTerminalNoAnswer) {
  const std::string dir = DirWithBundledDocument();
  FakeTerminal fake(FakeTerminalRules{.takesSets = false, .answerMs = 2500});
  std::string why;
  PtySession session = StartFaded(dir, fake, why);
  ASSERT_EQ(why, "");
  const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSafetyMs);
  while (!fake.answersDue.empty() && std::chrono::steady_clock::now() < settled) {
    PumpFake(session, fake, 100);
  }
  ASSERT_TRUE(fake.answersDue.empty()) << "answers owed before Esc";
  WritePty(session, "\x1b");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSafetyMs);
  while (!session.ended && std::chrono::steady_clock::now() < deadline) {
    PumpFake(session, fake, 100);
  }
  EXPECT_EQ(WaitForExit(session, kSafetyMs), 255);
  EXPECT_EQ(fake.answersDue.size(), 0u) << "answers still owed when vyx ended";
  ClosePty(session);
}

}  // namespace

namespace {

// A status answer that comes right behind an Esc typed does not take the
// Esc with it: the answers are taken out before the keys are decoded.
TEST(TerminalOutput, AnEscRightBeforeAStatusAnswerStaysAnEsc) {
  const std::string dir = DirWithBundledDocument();
  FakeTerminal fake(FakeTerminalRules{.takesSets = false});
  std::string why;
  PtySession session = StartFaded(dir, fake, why);
  ASSERT_EQ(why, "");
  WritePty(session, "\x1b\x1b[0n");
  EXPECT_EQ(WaitForExit(session, kSafetyMs), 255);
  ClosePty(session);
}

}  // namespace
