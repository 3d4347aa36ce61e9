// vyx --watch FILE through the headless host: saves of FILE made while the
// script's reload steps wait for them, and what the viewer shows after each.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/exec_program.h"
#include "support/fixture_files.h"
#include "support/headless_run.h"
#include "support/safety_net.h"
#include "support/unprivileged.h"

namespace {

using namespace testing_support;

constexpr int kPanelFirstRow = 4;  // the panel's first text row, 1-based
constexpr int kPanelRows = 19;

// The panel's rows of a dump, as shown.
std::vector<std::string> Panel(const nlohmann::json& dump) {
  std::vector<std::string> rows;
  for (int row = kPanelFirstRow; row < kPanelFirstRow + kPanelRows; ++row) {
    rows.push_back(dump["text"][row - 1].get<std::string>());
  }
  return rows;
}

// Whether a dump's panel starts with line `first` of the "WORD N" text.
bool ShowsFrom(const nlohmann::json& dump, const std::string& word, int first) {
  return TextAt(dump, kPanelFirstRow, 4, static_cast<int>(word.size()) + 4)
      .starts_with(word + " " + std::to_string(first) + " ");
}

// What the watched run left.
struct WatchedRun {
  int status = -1;
  std::vector<nlohmann::json> dumps;  // 0.json, 1.json, ... as the script wrote them
  std::string err;
};

// Runs `vyx --headless --watch doc.txt` in `dir` with `script`, whose
// `dump N.json` steps (N from 0) each come before a reload step; once N.json
// is written, saves[N] saves doc.txt. Each save is made while vyx waits
// for it, or before: the folder is watched before the run starts.
WatchedRun RunWatched(const std::string& dir, const std::string& script,
                      const std::vector<std::function<void()>>& saves) {
  WriteBytes(dir + "/.script", script);
  const Exec exec = PrepareExec(RunnableVyx(), {"--headless", "--watch", "doc.txt", "--script",
                                                ".script", "--limit", "20000"});
  const std::string errPath = dir + "/.stderr";
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int none = open("/dev/null", O_RDWR);
    dup2(none, 0), dup2(none, 1), dup2(err, 2);
    ExecPrepared(exec);
  }
  WatchedRun run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSafetyMs);
  int status = 0;
  bool ended = false;
  for (size_t save = 0; save < saves.size() && !ended;) {
    if (access((dir + "/" + std::to_string(save) + ".json").c_str(), F_OK) == 0) {
      saves[save++]();
      continue;
    }
    ended = waitpid(child, &status, WNOHANG) == child;
    if (std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The safety net: a run that waits for a save that never comes.
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    ended = waitpid(child, &status, WNOHANG) == child;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  for (size_t n = 0;; ++n) {
    const std::string dump = ReadBytes(dir + "/" + std::to_string(n) + ".json");
    if (dump.empty()) break;
    run.dumps.push_back(nlohmann::json::parse(dump));
  }
  run.err = ReadBytes(errPath);
  return run;
}

// The saves editors make.
void WriteInPlace(const std::string& path, const std::string& text) {
  WriteBytes(path, text);
}
void RenameOver(const std::string& path, const std::string& text) {
  WriteBytes(path + ".new", text);
  ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
}
void DeleteAndCreate(const std::string& path, const std::string& text) {
  ASSERT_EQ(unlink(path.c_str()), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // gone for a moment
  WriteBytes(path, text);
}

// The fade has ended, one page down (top line 20); a dump, then one after
// each save, 50 ms of machine time after it (a fade-in would still be dark).
std::string PagedScript(int saves) {
  std::string script = "wait 3000\nkey PgDn\nwait 300\ndump 0.json\n";
  for (int n = 1; n <= saves; ++n)
    script += "reload\nwait 50\ndump " + std::to_string(n) + ".json\n";
  return script + "wait 200\nkey Esc\n";
}

TEST(Watch, SavesInPlaceAndRenamedOverShowAtTheSameTopLineWithoutAFade) {
  const std::string dir = MakeTempDir(), doc = dir + "/doc.txt";
  WriteBytes(doc, WordLines("first", 60));
  const WatchedRun run = RunWatched(dir, PagedScript(2),
                                    {[&] { WriteInPlace(doc, WordLines("second", 60)); },
                                     [&] { RenameOver(doc, WordLines("third", 70)); }});
  EXPECT_EQ(run.status, 255) << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.dumps.size(), 3u) << run.err;
  EXPECT_TRUE(ShowsFrom(run.dumps[0], "first", 20)) << run.dumps[0]["text"][3];
  EXPECT_TRUE(ShowsFrom(run.dumps[1], "second", 20)) << run.dumps[1]["text"][3];
  EXPECT_TRUE(ShowsFrom(run.dumps[2], "third", 20)) << run.dumps[2]["text"][3];
  // The palette stays as the fade left it: no fade-out, no dark fade-in.
  EXPECT_EQ(run.dumps[1]["dac"], run.dumps[0]["dac"]);
  EXPECT_EQ(run.dumps[2]["dac"], run.dumps[0]["dac"]);
  // The panel is the one vyx FILE shows of that text at that line.
  WriteBytes(doc, WordLines("third", 70));
  const VyxRun plain =
      RunVyx(dir, "wait 3000\nkey PgDn\nwait 300\n", {"doc.txt", "--limit", "3300"});
  ASSERT_EQ(plain.status, 124) << plain.err;
  EXPECT_EQ(Panel(run.dumps[2]), Panel(plain.dump));
  EXPECT_EQ(run.dumps[2]["attrs"], plain.dump["attrs"]);
}

TEST(Watch, AFaultySaveIsNamedAndTheLastGoodTextStays) {
  const std::string dir = MakeTempDir(), doc = dir + "/doc.txt";
  WriteBytes(doc, WordLines("first", 60));
  const WatchedRun run =
      RunWatched(dir, PagedScript(2),
                 {[&] { WriteInPlace(doc, std::string("a\0\0\0b\0\0\0\0\0", 10)); },
                  [&] { RenameOver(doc, WordLines("fixed", 60)); }});
  EXPECT_EQ(run.status, 255) << run.err;
  ASSERT_EQ(run.dumps.size(), 3u) << run.err;
  // What vyx doc.txt says of such a file, once.
  EXPECT_EQ(run.err,
            "vyx: doc.txt: looks like a binary file (NUL bytes or mostly control characters); "
            "--binary shows it anyway\n");
  EXPECT_EQ(Panel(run.dumps[1]), Panel(run.dumps[0]));
  EXPECT_TRUE(ShowsFrom(run.dumps[2], "fixed", 20)) << run.dumps[2]["text"][3];
}

// A source that vyx-pack would refuse is shown as vyx FILE shows it, and
// each of its faults is said as vyx-pack says it; a save that mends them
// says nothing more.
TEST(Watch, ASourcesFaultsAreSaidAsVyxPackSaysThem) {
  const std::string dir = MakeTempDir(), doc = dir + "/doc.txt";
  WriteBytes(doc, WordLines("first", 60));
  const WatchedRun run = RunWatched(
      dir, PagedScript(2),
      {[&] { RenameOver(doc, "{99}colour\nprice 5 \xE2\x82\xAC\n" + WordLines("faulty", 60)); },
       [&] { RenameOver(doc, WordLines("fixed", 60)); }});
  EXPECT_EQ(run.status, 255) << run.err;
  ASSERT_EQ(run.dumps.size(), 3u) << run.err;
  EXPECT_EQ(run.err,
            "vyx: doc.txt:1:1: bad colour mark {99}: colour codes are {0} to {15}\n"
            "vyx: doc.txt:2:9: \"\xE2\x82\xAC\" (U+20AC) is not in the Kamenický code page "
            "(write EUR instead)\n");
  EXPECT_TRUE(ShowsFrom(run.dumps[2], "fixed", 20)) << run.dumps[2]["text"][3];
}

// A text that no longer reaches the top line is shown as End leaves it; a
// FILE deleted and made again is waited for.
TEST(Watch, AShorterTextShowsItsEndAndADeletedFileIsWaitedFor) {
  const std::string dir = MakeTempDir(), doc = dir + "/doc.txt";
  WriteBytes(doc, WordLines("first", 60));
  const WatchedRun run =
      RunWatched(dir, PagedScript(1), {[&] { DeleteAndCreate(doc, WordLines("short", 25)); }});
  EXPECT_EQ(run.status, 255) << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.dumps.size(), 2u) << run.err;
  const VyxRun ended =
      RunVyx(dir, "wait 3000\nkey End\nwait 300\n", {"doc.txt", "--limit", "3300"});
  ASSERT_EQ(ended.status, 124) << ended.err;
  EXPECT_EQ(Panel(run.dumps[1]), Panel(ended.dump));
  EXPECT_EQ(run.dumps[1]["dac"], run.dumps[0]["dac"]);
}

TEST(Watch, UsageErrors) {
  const std::string dir = MakeTempDir();
  WriteBytes(dir + "/doc.txt", "a text\n");
  WriteBytes(dir + "/reload.txt", "reload\n");
  WriteBytes(dir + "/reload_what.txt", "reload now\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--headless", "--watch"}, "vyx: --watch is for a FILE\n"},
      {{"--terminal", "--watch"}, "vyx: --watch is for a FILE\n"},
      {{"--headless", "--watch", "-"}, "vyx: --watch is for a FILE, not standard input\n"},
      {{"--headless", "--script", "reload.txt", "doc.txt"},
       "vyx: reload.txt: its reload step is for a --watch run\n"},
      {{"--headless", "--watch", "--script", "reload_what.txt", "doc.txt"},
       "vyx: reload_what.txt: line 1: reload takes nothing\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const VyxRun run = RunVyxArgs(dir, c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.message + "Try 'vyx --help'.\n");
  }
}

}  // namespace
