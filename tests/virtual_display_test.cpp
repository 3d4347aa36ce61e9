// The tests' own X display: an Xvfb that loses the race for a display
// number to another starting at the same time ends at once, and is started
// again; one that keeps failing gives up, saying why each time. Here an
// Xvfb found first on PATH fails as a loser does, a number of times, before
// it hands over to the real one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "support/fixture_files.h"
#include "support/x_display.h"

namespace {

using namespace testing_support;

// What a loser says, of a display number far above those the real server
// takes (the first one free), so that its number is never the real one's.
const char kLoser[] =
    "_XSERVTransSocketUNIXCreateListener: ...SocketCreateListener() failed\n"
    "_XSERVTransMakeAllCOTSServerListeners: server already running\n"
    "(EE) Fatal server error:\n"
    "(EE) Server is already active for display 6473\n";

// PATH with `dir` first, for as long as the object lives.
struct PathFirst {
  explicit PathFirst(const std::string& dir) : previous(std::getenv("PATH")) {
    setenv("PATH", (dir + ":" + previous).c_str(), 1);
  }
  ~PathFirst() { setenv("PATH", previous.c_str(), 1); }
  std::string previous;
};

// An Xvfb in `dir` that fails as a loser of the race `losses` times, and
// then runs the real one; it writes a line to dir/lost for each loss and to
// dir/real for each hand-over (the real one may lose a race of its own to
// a test beside this one, and start again too).
void WriteLosingXvfb(const std::string& dir, int losses) {
  const std::string script = R"sh(#!/bin/sh
here=$(dirname "$0")
if [ $(cat "$here/lost" 2>/dev/null | wc -l) -lt $(cat "$here/losses") ]; then
  echo x >> "$here/lost"
  printf '%s' "$(cat "$here/loser")"
  exit 1
fi
echo x >> "$here/real"
exec /usr/bin/Xvfb "$@"
)sh";
  WriteBytes(dir + "/Xvfb", script);
  chmod((dir + "/Xvfb").c_str(), 0755);
  WriteBytes(dir + "/losses", std::to_string(losses) + "\n");
  WriteBytes(dir + "/loser", kLoser);
}

int Lines(const std::string& path) {
  const std::string lines = ReadBytes(path);
  return static_cast<int>(std::count(lines.begin(), lines.end(), '\n'));
}

TEST(VirtualDisplay, AServerThatLostTheRaceIsStartedAgain) {
  struct Case {
    int losses;
    bool starts;
    int lost;  // the losses that the start went through
  };
  // Five starts at most: three losses leave room for one of the real
  // server's own.
  const Case cases[] = {{0, true, 0}, {1, true, 1}, {3, true, 3}, {5, false, 5}, {9, false, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.losses);
    const std::string dir = MakeTempDir();
    WriteLosingXvfb(dir, c.losses);
    PathFirst path(dir);
    VirtualDisplay display;
    std::string why;
    const bool started = StartVirtualDisplay(display, why);
    EXPECT_EQ(started, c.starts) << why;
    EXPECT_EQ(Lines(dir + "/lost"), c.lost);
    if (started) {
      EXPECT_GE(Lines(dir + "/real"), 1);
      EXPECT_NE(display.name, ":6473") << "a loser's message is no display number";
      EXPECT_NE(display.x, nullptr);
      StopVirtualDisplay(display);
    } else {
      EXPECT_EQ(Lines(dir + "/real"), 0) << "gave up after five starts";
      EXPECT_NE(why.find("Server is already active for display 6473"), std::string::npos) << why;
    }
  }
}

}  // namespace
