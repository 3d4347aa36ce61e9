// vyx invoked by someone careless or hostile: scripts that never end or are
// no files, clocks that are no times of day, tokens megabytes long. Each is
// refused at once with one short message and exit status 2.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hosts/shared/excerpt.h"
#include "support/fixture_files.h"
#include "support/headless_run.h"

namespace {

using testing_support::DirWithBundledDocument;
using testing_support::MakeTempDir;
using testing_support::RunProgramIn;
using testing_support::RunVyxArgs;
using testing_support::TextAt;
using testing_support::VyxRun;
using testing_support::WriteBytes;

constexpr size_t kScriptBound = size_t{16} << 20;

// `vyx ARGS` run by /bin/sh in `dir`, so that a pipe or a redirection can
// feed it: the shell's $0 is vyx.
VyxRun RunShell(const std::string& dir, const std::string& command) {
  return RunProgramIn(dir, "/bin/sh", {"-c", command, VYX_BINARY});
}

TEST(ScriptSource, WhatIsNoScriptIsRefusedAtOnce) {
  const std::string dir = DirWithBundledDocument();
  mkfifo((dir + "/fifo").c_str(), 0600);
  WriteBytes(dir + "/huge", "");
  truncate((dir + "/huge").c_str(), static_cast<off_t>(kScriptBound + 1));
  struct Case {
    std::string script, reason;
  };
  const Case cases[] = {
      {dir, "is a directory"},
      {"/dev/zero", "not a regular file"},
      {dir + "/fifo", "not a regular file"},  // no writer: not waited for
      {dir + "/huge", "longer than 16 MiB"},
      {dir + "/missing", "No such file or directory"},
  };
  for (const Case& c : cases) {
    const VyxRun run = RunVyxArgs(dir, {"--headless", "--script", c.script, "--dump", "out.json"});
    EXPECT_EQ(run.status, 2) << c.script;
    EXPECT_EQ(run.err.rfind("vyx: cannot read script " + c.script + ": " + c.reason + "\n", 0), 0u)
        << run.err;
    EXPECT_TRUE(testing_support::ReadBytes(dir + "/out.json").empty()) << "nothing ran";
  }
}

TEST(ScriptSource, StandardInputIsReadUpToTheBound) {
  const std::string dir = DirWithBundledDocument();
  // A script of exactly the bound is still taken: comments, then Esc.
  const std::string tail = "wait 1200\nkey Esc\n";
  std::string full(kScriptBound - tail.size(), '#');
  for (size_t at = 79; at < full.size(); at += 80) full[at] = '\n';
  full.back() = '\n';
  WriteBytes(dir + "/full", full + tail);
  struct Case {
    std::string command;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"printf 'wait 1200\\nkey Esc\\n' | \"$0\" --headless --script -", 255, ""},
      {"\"$0\" --headless --script - < full", 255, ""},
      {"\"$0\" --headless --script full", 255, ""},
      {"\"$0\" --headless --script - < /dev/zero", 2,
       "vyx: cannot read script -: longer than 16 MiB\n"},
      {"yes 'wait 1' | \"$0\" --headless --script -", 2,
       "vyx: cannot read script -: longer than 16 MiB\n"},
  };
  for (const Case& c : cases) {
    const VyxRun run = RunShell(dir, c.command);
    EXPECT_EQ(run.status, c.status) << c.command << ": " << run.err;
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << c.command;
  }
}

TEST(ClockOption, OnlyTwoDigitFieldsOfATimeOfDay) {
  const std::string dir = DirWithBundledDocument();
  WriteBytes(dir + "/wait", "wait 2500\n");
  for (const char* refused : {"-1:00:00", "+1:00:00", " 1:00:00", "00:-1:00", "00:00:-1",
                              "00:+1:00", "00: 1:00", "00:00: 1", "24:00:00", "12:60:00",
                              "12:00:60", "1:00:00", "12:00:00 ", "12-00-00", "", "0x:00:00"}) {
    const VyxRun run = RunVyxArgs(dir, {"--headless", "--script", "wait", "--clock", refused});
    EXPECT_EQ(run.status, 2) << "'" << refused << "'";
    EXPECT_EQ(run.err.rfind("vyx: --clock wants HH:MM:SS, not '" + std::string(refused) + "'", 0),
              0u)
        << run.err;
  }
  struct Accepted {
    const char* clock;
    const char* after;  // two and a half seconds later
  };
  for (Accepted c :
       {Accepted{"00:00:00", "00:00:02"}, {"23:59:59", "00:00:01"}, {"09:05:05", "09:05:07"}}) {
    const VyxRun run = RunVyxArgs(dir, {"--headless", "--script", "wait", "--limit", "2500",
                                        "--clock", c.clock, "--dump", "out.json"});
    ASSERT_EQ(run.status, 124) << run.err;
    const auto dump = nlohmann::json::parse(testing_support::ReadBytes(dir + "/out.json"));
    EXPECT_EQ(TextAt(dump, 1, 71, 8), c.after) << c.clock;
  }
}

TEST(Excerpt, CutsLongTokensOnACharacterBoundary) {
  EXPECT_EQ(hosts::Excerpt(std::string(40, 'x')), std::string(40, 'x'));
  EXPECT_EQ(hosts::Excerpt(std::string(41, 'x')), std::string(40, 'x') + "...");
  EXPECT_EQ(hosts::Excerpt(std::string(39, 'x') + "čččč"), std::string(39, 'x') + "...");
  EXPECT_EQ(hosts::Excerpt(std::string(38, 'x') + "✓✓"), std::string(38, 'x') + "...");
  EXPECT_EQ(hosts::Excerpt(std::string(5000, 'x'), 4096), std::string(4096, 'x') + "...");
  // Bytes that are no UTF-8 are cut all the same, never to nothing.
  EXPECT_EQ(hosts::Excerpt(std::string(50, '\x80')), std::string(37, '\x80') + "...");
}

// A token of 100,000 bytes (as long as one argument may be) anywhere on
// the command line or 10 MiB on a script line: the message quotes its first
// 40 characters, or the first 4,096 of a file's name (the longest that may
// name a file), so that a long but real path still shows whole.
TEST(LongTokens, AreQuotedShortInEveryMessage) {
  const std::string dir = DirWithBundledDocument();
  const std::string digits(100'000, '7'), letters(100'000, 'q'), path = "/" + letters;
  const std::string scriptDigits(10 << 20, '9'), scriptPath = "/" + scriptDigits;
  constexpr size_t kWord = 40, kPath = 4096;
  std::string repeatedTrue;
  for (int i = 0; i < 100'000; ++i) repeatedTrue += "true,";
  struct Case {
    const char* name;
    std::vector<std::string> args;  // after --headless (and the script)
    std::string script;             // the script's text, when the fault is in it
    std::string token;              // the faulty token
    size_t quoted;                  // how much of it the message shows
    int status = 2;                 // refused; 1: a file that cannot be read or written
  };
  const Case cases[] = {
      {"wait", {}, "wait 1\nwait " + scriptDigits + "\n", scriptDigits, kWord},
      {"key", {}, "key Up " + scriptDigits + "\n", scriptDigits, kWord},
      {"step", {}, scriptDigits + " 5\n", scriptDigits, kWord},
      {"--clock", {"--clock", digits}, "", digits, kWord},
      {"--memory", {"--memory", digits}, "", digits, kWord},
      {"--limit=", {"--limit=" + letters}, "", letters, kWord},
      {"--scale", {"--scale", digits}, "", digits, kWord},
      {"unknown option", {"--" + letters}, "", "--" + letters, kWord},
      {"extra argument", {"a", letters}, "", letters, kWord},
      // What the option library made of a flag given 100,000 times.
      {"repeated flag", {"-" + std::string(100'000, 'h'), "--help=x"}, "", repeatedTrue, kWord},
      {"--script", {"--script", path}, "", path, kPath},
      {"dump", {}, "dump " + scriptPath + "\n", scriptPath, kPath, 1},
      {"png", {}, "png " + scriptPath + "\n", scriptPath, kPath, 1},
      {"--dump", {"--dump", path, "--limit", "10"}, "", path, kPath, 1},
      {"-C", {"-C", path}, "", path, kPath},
      {"FILE", {path}, "", path, kPath, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--headless"};
    if (!c.script.empty()) {
      WriteBytes(dir + "/script", c.script);
      args.insert(args.end(), {"--script", "script"});
    }
    args.insert(args.end(), c.args.begin(), c.args.end());
    const VyxRun run = RunVyxArgs(dir, args);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_LT(run.err.size(), c.quoted + 160) << c.name << ": " << run.err.substr(0, 200);
    EXPECT_NE(run.err.find(c.token.substr(0, c.quoted) + "..."), std::string::npos)
        << c.name << ": " << run.err.substr(0, 200);
  }
}

// Many short arguments, each quoted whole, still make one short line.
TEST(LongTokens, ManyArgumentsMakeOneShortMessage) {
  std::vector<std::string> args = {"--headless"};
  args.insert(args.end(), 100'000, "a");
  const VyxRun run = RunVyxArgs(MakeTempDir(), args);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("vyx: The following arguments were not expected: a a a ", 0), 0u)
      << run.err.substr(0, 200);
  EXPECT_LT(run.err.size(), 300u) << run.err.substr(0, 400);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err.substr(0, 400);
}

}  // namespace
