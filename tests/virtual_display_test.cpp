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

const char kLoser[] =
    "_XSERVTransSocketUNIXCreateListener: ...SocketCreateListener() failed\n"
    "_XSERVTransMakeAllCOTSServerListeners: server already running\n"
    "(EE) Fatal server error:\n"
    "(EE) Server is already active for display 3\n";

// PATH with `dir` first, for as long as the object lives.
struct PathFirst {
  explicit PathFirst(const std::string& dir) : previous(std::getenv("PATH")) {
    setenv("PATH", (dir + ":" + previous).c_str(), 1);
  }
  ~PathFirst() { setenv("PATH", previous.c_str(), 1); }
  std::string previous;
};

// An Xvfb in `dir` that fails as a loser of the race `losses` times, counting
// its starts in dir/starts, and then runs the real one.
void WriteLosingXvfb(const std::string& dir, int losses) {
  const std::string script =
      "#!/bin/sh\n"
      "echo x >> '" +
      dir +
      "/starts'\n"
      "if [ $(wc -l < '" +
      dir + "/starts') -le " + std::to_string(losses) +
      " ]; then\n"
      "  printf '%s' '" +
      kLoser +
      "'\n"
      "  exit 1\n"
      "fi\n"
      "exec /usr/bin/Xvfb \"$@\"\n";
  WriteBytes(dir + "/Xvfb", script);
  chmod((dir + "/Xvfb").c_str(), 0755);
}

int Starts(const std::string& dir) {
  const std::string lines = ReadBytes(dir + "/starts");
  return static_cast<int>(std::count(lines.begin(), lines.end(), '\n'));
}

TEST(VirtualDisplay, AServerThatLostTheRaceIsStartedAgain) {
  struct Case {
    int losses;
    bool starts;
    int tries;
  };
  const Case cases[] = {{0, true, 1}, {1, true, 2}, {4, true, 5}, {5, false, 5}, {9, false, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.losses);
    const std::string dir = MakeTempDir();
    WriteLosingXvfb(dir, c.losses);
    PathFirst path(dir);
    VirtualDisplay display;
    std::string why;
    const bool started = StartVirtualDisplay(display, why);
    EXPECT_EQ(started, c.starts) << why;
    EXPECT_EQ(Starts(dir), c.tries);
    if (started) {
      EXPECT_NE(display.name, ":3") << "a loser's message is no display number";
      EXPECT_NE(display.x, nullptr);
      StopVirtualDisplay(display);
    } else {
      EXPECT_NE(why.find("Server is already active for display 3"), std::string::npos) << why;
    }
  }
}

}  // namespace
