// What a terminal's input may bring beyond keys: a control string of any
// length (typed, pasted, or a terminal's late answer) leaves the viewer
// taking keys, and Esc, the end signals and a hang-up still end it. Keys
// typed while the document loads are kept for the viewer, and Esc then
// ends the load. A paste rings the bell a few times, not once a key.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <iterator>
#include <string>
#include <vector>

#include "support/fixture_files.h"
#include "support/headless_run.h"
#include "support/pty_session.h"
#include "support/safety_net.h"
#include "support/stray_bytes.h"

namespace {

using namespace testing_support;

constexpr int kMoveMs = 300;     // a key's redraw is done by then
constexpr int kSettleMs = 1500;  // past the fade-in: the viewer waits for keys

// Reads what `session` writes for `ms`.
void ReadFor(PtySession& session, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end && !session.ended) ReadPty(session, 50);
}

// Reads until `session` has written `more` bytes beyond `from`, or the safety net.
bool WroteMore(PtySession& session, size_t from, size_t more) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSafetyMs);
  while (session.output.size() < from + more && !session.ended &&
         std::chrono::steady_clock::now() < deadline) {
    ReadPty(session, 50);
  }
  return session.output.size() >= from + more;
}

// Reads until the page's status row has been drawn, or the safety net.
bool DrewThePage(PtySession& session) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSafetyMs);
  while (session.output.find("Strana") == std::string::npos && !session.ended &&
         std::chrono::steady_clock::now() < deadline) {
    ReadPty(session, 50);
  }
  return session.output.find("Strana") != std::string::npos;
}

TEST(TerminalInput, AControlStringOfAnyLengthLeavesTheViewerTakingKeys) {
  struct Case {
    const char* name;
    std::string introducer;
    const char* end;  // typed; nullptr: a signal, or the terminal hung up
    int signal;
    int status;
  };
  const Case cases[] = {
      {"OSC, Esc", "\x1b]", "\x1b", 0, 255},
      {"DCS, Esc", "\x1bP", "\x1b", 0, 255},
      {"OSC, SIGTERM", "\x1b]", nullptr, SIGTERM, 128 + SIGTERM},
      {"DCS, SIGINT", "\x1bP", nullptr, SIGINT, 128 + SIGINT},
      {"OSC, hang-up", "\x1b]", nullptr, 0, 128 + SIGHUP},
      {"C1 OSC, Esc", "\x9d", "\x1b", 0, 255},
  };
  const std::string xs(300, 'x');
  // One vyx a case, side by side; each takes the string once its screen is drawn.
  std::vector<PtySession> sessions;
  for (size_t i = 0; i < std::size(cases); ++i) {
    sessions.push_back(StartInPty(DirWithBundledDocument(), {"--terminal"}, {"LC_ALL=C"}));
  }
  for (size_t i = 0; i < sessions.size(); ++i) {
    ASSERT_TRUE(DrewThePage(sessions[i])) << cases[i].name << ": vyx drew no page";
    WritePty(sessions[i], cases[i].introducer + xs);
  }
  for (PtySession& session : sessions) ReadPty(session, kMoveMs);
  for (size_t i = 0; i < sessions.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    PtySession& session = sessions[i];
    // PgDn still redraws the page, after the string and its unended keys.
    const size_t before = session.output.size();
    WritePty(session, "\x1b[6~");
    EXPECT_TRUE(WroteMore(session, before, 200)) << "no redraw after PgDn";
    if (cases[i].end != nullptr) {
      WritePty(session, cases[i].end);
    } else if (cases[i].signal != 0) {
      kill(session.pid, cases[i].signal);
    } else {
      HangUpPty(session);
    }
    EXPECT_EQ(WaitForExit(session, kSafetyMs), cases[i].status);
    ClosePty(session);
  }
}

// 2,000 characters pasted: the PC's buffer of 15 keys drops most of them,
// beeping for each, and the terminal's bell rings once or a few times; the
// keys it took do nothing, and Esc still ends the run with nothing but the
// host's own sequences written.
TEST(TerminalInput, APasteRingsTheBellAFewTimes) {
  PtySession session = StartInPty(DirWithBundledDocument(), {"--terminal"}, {"LC_ALL=C.UTF-8"});
  ASSERT_TRUE(DrewThePage(session)) << "vyx drew no page";
  // Past the fade-in, when the viewer takes keys: a buffer filled before
  // would drop the Esc too.
  ReadFor(session, kSettleMs);
  std::string paste;
  for (int i = 0; i < 2000; ++i) paste += static_cast<char>(i % 7 == 6 ? ' ' : 'a' + i % 26);
  const size_t before = session.output.size();
  WritePty(session, paste);
  ReadFor(session, kMoveMs);
  WritePty(session, "\x1b");
  EXPECT_EQ(WaitForExit(session, kSafetyMs), 255);
  int bells = 0;
  EXPECT_EQ(StrayBytes(session.output.substr(before), true, &bells), "");
  EXPECT_GE(bells, 1) << "a full buffer beeps";
  EXPECT_LE(bells, 4);
  EXPECT_TRUE(SameModes(PtyModes(session), session.startModes));
  ClosePty(session);
}

// A key typed while vyx waits for a FIFO's writer is acted on once the
// viewer shows the text: PgDn, and the page shows its second screen.
TEST(TerminalInput, AKeyTypedDuringTheLoadIsKept) {
  const std::string dir = MakeTempDir();
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
  PtySession session = StartInPty(dir, {"--terminal", "fifo"}, {"LC_ALL=C.UTF-8"});
  ReadPty(session, 500);
  ASSERT_FALSE(session.ended) << "vyx waits for the writer: " << session.output;
  WritePty(session, "\x1b[6~");
  ReadPty(session, kMoveMs);
  std::string text;
  for (int line = 1; line <= 100; ++line) text += "line " + std::to_string(line) + "\n";
  WriteBytes(dir + "/fifo", text);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSafetyMs);
  while (session.output.find("20-39") == std::string::npos && !session.ended &&
         std::chrono::steady_clock::now() < deadline) {
    ReadPty(session, 50);
  }
  EXPECT_NE(session.output.find("20-39"), std::string::npos) << "the page after PgDn";
  WritePty(session, "\x1b");
  EXPECT_EQ(WaitForExit(session, kSafetyMs), 255);
  ClosePty(session);
}

// Esc typed while a large text is converted (64 MiB of bytes no ASCII text
// holds, each one replaced) ends vyx before the viewer starts.
TEST(TerminalInput, EscDuringTheLoadEndsIt) {
  const std::string dir = MakeTempDir();
  WriteBytes(dir + "/ff.txt", std::string(64 << 20, '\xff'));
  PtySession session =
      StartInPty(dir, {"--terminal", "--encoding", "ASCII", "ff.txt"}, {"LC_ALL=C.UTF-8"});
  WritePty(session, "\x1b");
  EXPECT_EQ(WaitForExit(session, kSafetyMs), 255);
  EXPECT_NE(session.output.find("vyx: ff.txt: Esc while it was read"), std::string::npos)
      << session.output.substr(0, 200);
  EXPECT_TRUE(SameModes(PtyModes(session), session.startModes));
  ClosePty(session);
}

}  // namespace
