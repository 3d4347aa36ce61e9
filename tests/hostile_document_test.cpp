// Whatever stands under the data file's name, anyone may have put it there:
// vyx ends within seconds and shows the text or the missing-file screen,
// run as a user without special rights where rights matter.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/fixture_files.h"
#include "support/headless_run.h"
#include "support/pty_session.h"
#include "support/unprivileged.h"
#include "support/vterm_screen.h"

namespace {

using namespace testing_support;

constexpr const char* kName = "vyx!!!.TXT";
const std::string kMissing = "Nenalezen datový soubor vyx!!!.TXT.";
constexpr off_t kTwoGiB = off_t{2} << 30;

// The missing-file screen waits for a key; the viewer runs on to the limit.
const std::string kScript = "wait 2500\nkey End\nwait 500\ndump at_end.json\nkey x\n";
constexpr const char* kLimit = "4000";

enum class Shows { kText, kMissingFile };

struct Document {
  const char* name;
  std::function<void(const std::string& path)> make;
  Shows shows;
  std::vector<std::string> lines;  // for kText: the last lines of the page after End
};

std::string EveryByteValue() {
  std::string text;
  for (int v = 0; v < 256; ++v) {
    if (v != 13 && v != 26) text += static_cast<char>(v);
    if (text.size() % 66 == 64) text += "\r\n";
  }
  return text + "\r\nend\r\n\r\n\r\n";
}

// The first 1,000 lines numbered, ten million in all.
std::string TenMillionLines() {
  std::string text;
  text.reserve(30'100'000);
  for (int i = 1; i <= 1000; ++i) text += "L" + std::to_string(i) + "\r\n";
  for (int i = 1000; i < 10'000'000; ++i) text += "x\r\n";
  return text;
}

void Sparse(const std::string& path, off_t size) {
  WriteBytes(path, "");
  ASSERT_EQ(truncate(path.c_str(), size), 0);
}

const Document kDocuments[] = {
    {"empty", [](const std::string& p) { WriteBytes(p, ""); }, Shows::kText, {}},
    {"one byte", [](const std::string& p) { WriteBytes(p, "x"); }, Shows::kText, {"x"}},
    {"2 GiB without a line end",
     [](const std::string& p) { Sparse(p, kTwoGiB); },
     Shows::kText,
     {}},
    {"ten million short lines",
     [](const std::string& p) { WriteBytes(p, TenMillionLines()); },
     Shows::kText,
     {"L796", "L797", "L798"}},  // 800 lines are read; the last two never show
    {"every byte value",
     [](const std::string& p) { WriteBytes(p, EveryByteValue()); },
     Shows::kText,
     {"end"}},
    {"a directory", [](const std::string& p) { mkdir(p.c_str(), 0755); }, Shows::kMissingFile, {}},
    {"a FIFO without a writer",
     [](const std::string& p) { mkfifo(p.c_str(), 0644); },
     Shows::kMissingFile,
     {}},
    {"a link to a device",
     [](const std::string& p) { symlink("/dev/zero", p.c_str()); },
     Shows::kMissingFile,
     {}},
    {"a link to a terminal",
     [](const std::string& p) { symlink("/dev/tty", p.c_str()); },
     Shows::kMissingFile,
     {}},
    {"a dangling link",
     [](const std::string& p) { symlink("nowhere", p.c_str()); },
     Shows::kMissingFile,
     {}},
    {"a link to itself",
     [](const std::string& p) { symlink(kName, p.c_str()); },
     Shows::kMissingFile,
     {}},
    {"a loop of two links",
     [](const std::string& p) {
       symlink("other", p.c_str());
       symlink(kName, (p.substr(0, p.rfind('/') + 1) + "other").c_str());
     },
     Shows::kMissingFile,
     {}},
};

void PrintTo(const Document& d, std::ostream* out) {
  *out << d.name;
}

// The text column of page row `row` (1-based from the first text row).
std::string PageLine(const nlohmann::json& dump, int row) {
  std::string line = TextAt(dump, 3 + row, 4, 73);
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

// The missing-file screen ends at the first key; the viewer shows its text
// to the limit.
void ExpectShown(const VyxRun& run, const Document& d) {
  if (d.shows == Shows::kMissingFile) {
    EXPECT_EQ(run.status, 13) << run.err;
    ASSERT_FALSE(run.dump.is_null());
    EXPECT_EQ(TextAt(run.dump, 5, 1, 35), kMissing);
    return;
  }
  const nlohmann::json atEnd = nlohmann::json::parse(ReadBytes(run.dir + "/at_end.json"));
  EXPECT_EQ(run.status, 124) << run.err;
  EXPECT_EQ(atEnd["font"], "loaded");
  EXPECT_EQ(TextAt(atEnd, 3, 33, 12), " vyx!!!.TXT ");
  // The page's last lines with text, as the End key shows them.
  std::vector<std::string> shown;
  for (int row = 1; row <= 19; ++row) {
    if (!PageLine(atEnd, row).empty()) shown.push_back(PageLine(atEnd, row));
  }
  if (!d.lines.empty()) {
    ASSERT_GE(shown.size(), d.lines.size());
    EXPECT_EQ(
        std::vector<std::string>(shown.end() - static_cast<long>(d.lines.size()), shown.end()),
        d.lines);
  } else if (std::string(d.name) == "empty") {
    EXPECT_TRUE(shown.empty());
  }
}

class HostileDocument : public testing::TestWithParam<Document> {};

TEST_P(HostileDocument, EndsWithinSecondsShowingTheTextOrTheMissingFile) {
  const Document& d = GetParam();
  const std::string dir = MakeTempDir();
  d.make(dir + "/" + kName);
  const auto start = std::chrono::steady_clock::now();
  const VyxRun run = RunVyx(dir, kScript, {"--limit", kLimit});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "a safety net";
  ExpectShown(run, d);
}

INSTANTIATE_TEST_SUITE_P(Matrix, HostileDocument, testing::ValuesIn(kDocuments),
                         [](const testing::TestParamInfo<Document>& param) {
                           std::string name;
                           for (char c : std::string(param.param.name)) {
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

// The bytes of every byte value's lines, past the control codes of the
// first (the console acts on those as a PC's teletype output does).
TEST(HostileDocumentBytes, EveryByteValueReachesTextMemory) {
  const std::string dir = MakeTempDir();
  const std::string text = EveryByteValue();
  WriteBytes(dir + "/" + kName, text);
  const VyxRun run = RunVyx(dir, "wait 2500\n", {"--limit", "2500"});
  ASSERT_EQ(run.status, 124) << run.err;
  for (int line = 1; line < 4; ++line) {
    std::string bytes = text.substr(static_cast<size_t>(line) * 66, 64);
    bytes = bytes.substr(0, bytes.find('\r'));  // the last line is shorter
    for (size_t i = 0; i < bytes.size(); ++i) {
      ASSERT_EQ(CharAt(run.dump, 4 + line, 4 + static_cast<int>(i)),
                static_cast<unsigned char>(bytes[i]))
          << "line " << line + 1 << " byte " << i;
    }
  }
}

// A FIFO that a writer holds open, with bytes waiting in it: no regular
// file, so the missing-file screen, and nothing waits for the writer.
TEST(HostileDocumentFifo, WithAWriterIsMissingToo) {
  const std::string dir = MakeTempDir();
  const std::string path = dir + "/" + kName;
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  const int writer = open(path.c_str(), O_RDWR | O_NONBLOCK);  // a writer that never blocks
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "text\r\n", 6), 6);
  const VyxRun run = RunVyx(dir, kScript, {"--limit", kLimit});
  close(writer);
  ExpectShown(run, {"FIFO with a writer", nullptr, Shows::kMissingFile, {}});
}

// A file of mode 000, to a user who may not read it: missing.
std::string unreadableDir;

int RunOnUnreadableFile() {
  const VyxRun run = RunVyx(unreadableDir, kScript, {"--limit", kLimit});
  if (run.dump.is_null()) return 3;
  return run.status == 13 && TextAt(run.dump, 5, 1, 35) == kMissing ? 0 : 1;
}

TEST(HostileDocumentRights, AFileOfMode000IsMissing) {
  unreadableDir = MakeTempDir();
  chmod(unreadableDir.c_str(), 0777);
  WriteBytes(unreadableDir + "/" + kName, "secret\r\n");
  chmod((unreadableDir + "/" + kName).c_str(), 0);
  const int status = RunUnprivileged(RunOnUnreadableFile);
  ASSERT_NE(status, kCannotDropRights) << "no user without rights to run the check as";
  EXPECT_EQ(status, 0) << "1: not the missing-file screen; 3: no dump";
}

// What happens to the file while the terminal host shows it does not reach
// the viewer, which read it at the start: it goes on, and Esc ends it.
TEST(HostileDocumentDuringTheRun, RemovedTruncatedOrGrownTheViewerGoesOn) {
  struct Change {
    const char* what;
    void (*apply)(const std::string& path);
  };
  const Change changes[] = {
      {"removed", [](const std::string& p) { unlink(p.c_str()); }},
      {"truncated", [](const std::string& p) { truncate(p.c_str(), 0); }},
      {"grown", [](const std::string& p) { truncate(p.c_str(), kTwoGiB); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    const std::string dir = MakeTempDir();
    const std::string path = dir + "/" + kName;
    WriteBytes(path, "first line\r\nsecond line\r\nthird line\r\n\r\n\r\n");
    PtySession session = StartInPty(dir, {"--terminal"}, {"LC_ALL=C.UTF-8"});
    Vterm vterm(25, 80);
    auto shows = [&](const std::string& text) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (std::chrono::steady_clock::now() < deadline && !session.ended) {
        vterm.Feed(ReadPty(session, 100));
        if (vterm.RowText(4).find(text) != std::string::npos) return true;
      }
      return false;
    };
    EXPECT_TRUE(shows("second line")) << vterm.RowText(4);
    c.apply(path);
    WritePty(session, "\x1b[B\x1b[A\x1b[4~\x1b[1~");  // Down, Up, End, Home
    EXPECT_TRUE(shows("second line")) << vterm.RowText(4);
    WritePty(session, "\x1b");
    EXPECT_EQ(WaitForExit(session, 20'000), 255);
    EXPECT_TRUE(SameModes(PtyModes(session), session.startModes));
    ClosePty(session);
  }
}

// 2 GiB without a line end on the terminal: SIGTERM a second into the load
// ends vyx with 128 + 15 at once, the terminal restored.
TEST(HostileDocumentSignal, SigtermEndsALongLoadAtOnce) {
  const std::string dir = MakeTempDir();
  Sparse(dir + "/" + kName, kTwoGiB);
  PtySession session = StartInPty(dir, {"--terminal"}, {"LC_ALL=C.UTF-8"});
  ReadPty(session, 1000);
  while (!ReadPty(session, 0).empty()) {
  }
  kill(session.pid, SIGTERM);
  const auto signalled = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForExit(session, 10'000), 128 + SIGTERM);
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::milliseconds(1000))
      << "a generous bound for what should take 100 ms";
  EXPECT_TRUE(SameModes(PtyModes(session), session.startModes));
  ClosePty(session);
}

}  // namespace
