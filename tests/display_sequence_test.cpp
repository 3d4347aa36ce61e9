// The display through a whole run: the screen built while refresh is off,
// the fade-in one level a frame, the blink of entry 5 and the fade-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pc/adapter.h"
#include "pc/host.h"
#include "pc/machine_time.h"
#include "pc/power.h"
#include "support/fixture_files.h"
#include "support/headless_run.h"
#include "viewer/program_entry.h"

namespace {

using namespace testing_support;

// What the display showed at each frame start.
struct Shown {
  int64_t frame, us;
  bool refresh;
  int white;    // DAC red of entry 63: the fade level while fading
  bool cursor;  // the cursor stood on the screen
  uint64_t writes;
};

struct RecordingHost final : pc::Host {
  std::vector<Shown> frames;
  int64_t stopFrame = 0;
  void Frame() override {
    frames.push_back({pc::clock.frame, pc::clock.nowUs, pc::adapter.refreshOn,
                      pc::adapter.dac[63 * 3], pc::CursorOnScreen(), pc::adapter.writes});
    if (pc::clock.frame >= stopFrame) throw pc::MachineStop{0};
  }
};

TEST(StartUp, ScreenIsBuiltUnseenThenFadesInOneLevelAFrame) {
  std::string dir = DirWithBundledDocument();
  CurrentDir here(dir);
  RecordingHost recorder;
  recorder.stopFrame = 100;  // before the first blink
  pc::PowerOn({});
  pc::host = &recorder;
  int status = 0;
  std::optional<int> code = pc::RunProgram(viewer::ProgramEntry, status);
  pc::host = nullptr;
  ASSERT_FALSE(code.has_value());
  const std::vector<Shown>& f = recorder.frames;
  auto on = std::find_if(f.begin(), f.end(), [](const Shown& s) { return s.refresh; });
  ASSERT_NE(on, f.end());
  ASSERT_NE(on, f.begin()) << "refresh is off while the screen is built";
  EXPECT_GT(on->writes, 2000u) << "the whole screen was drawn while refresh was off";
  EXPECT_EQ(on->white, 0) << "black when refresh comes back";
  // One level a frame up to 63, then the saved colours stay.
  int level = 0;
  for (auto it = on; it != f.end() && level < 63; ++it) {
    EXPECT_TRUE(it->white == level || it->white == level + 1) << "frame " << it->frame;
    level = it->white;
    EXPECT_TRUE(it->refresh);
  }
  auto full = std::find_if(on, f.end(), [](const Shown& s) { return s.white == 63; });
  ASSERT_NE(full, f.end());
  double fadeMs = static_cast<double>(full->us - on->us) / 1000.0;
  EXPECT_NEAR(fadeMs, 910, 20) << "64 levels, one a frame";
  for (auto it = on; it != f.end(); ++it) {
    EXPECT_FALSE(it->cursor) << "the cursor stays parked, frame " << it->frame;
  }
  for (int i = 0; i < 768; ++i) {
    uint8_t rgb[3];
    pc::DefaultDacEntry(i / 3, rgb);
    ASSERT_EQ(pc::adapter.dac[i], rgb[i % 3]) << "the colours read at start-up";
  }
}

// Runs the viewer and dumps every `step` ms over [from, to]; returns the dumps.
std::vector<nlohmann::json> DumpSeries(const std::string& dir, int from, int to, int step,
                                       const std::string& before = "") {
  std::string script = before;
  int at = 0;
  for (int t = from; t <= to; t += step) {
    script +=
        "wait " + std::to_string(t - at) + "\ndump " + dir + "/s" + std::to_string(t) + ".json\n";
    at = t;
  }
  RunVyx(dir, script, {"--limit", std::to_string(to + 1)});
  std::vector<nlohmann::json> dumps;
  for (int t = from; t <= to; t += step) {
    dumps.push_back(nlohmann::json::parse(ReadBytes(dir + "/s" + std::to_string(t) + ".json")));
  }
  return dumps;
}

std::vector<int> Entry5(const nlohmann::json& dump) {
  return {dump["dac"][15].get<int>(), dump["dac"][16].get<int>(), dump["dac"][17].get<int>()};
}

// Time of the first dump of the series for which `test` holds.
double FirstTime(const std::vector<nlohmann::json>& dumps, bool (*test)(const nlohmann::json&)) {
  for (const auto& d : dumps) {
    if (test(d)) return d["time_ms"].get<double>();
  }
  return -1;
}

TEST(Blink, EntryFiveYellowAfterFiveThousandPassesThenBlue) {
  std::string dir = DirWithBundledDocument();
  auto dumps = DumpSeries(dir, 1000, 2300, 5);
  double loop = FirstTime(dumps, [](const nlohmann::json& d) { return d["dac"][189] == 63; });
  double yellow = FirstTime(dumps, [](const nlohmann::json& d) {
    return Entry5(d) == std::vector<int>{63, 63, 0};
  });
  double blue = FirstTime(dumps, [](const nlohmann::json& d) {
    return Entry5(d) == std::vector<int>{0, 0, 63};
  });
  ASSERT_GT(loop, 0);
  ASSERT_GT(yellow, 0);
  ASSERT_GT(blue, 0);
  EXPECT_NEAR(yellow - loop, 500, 25) << "5000 passes of 100 us";
  EXPECT_NEAR(blue - yellow, 500, 25);
  // Only entry 5 changes.
  const nlohmann::json& before = dumps[(static_cast<size_t>(yellow) - 1000) / 5 - 2];
  const nlohmann::json& after = dumps[(static_cast<size_t>(yellow) - 1000) / 5 + 2];
  EXPECT_EQ(Entry5(before), (std::vector<int>{0x2A, 0, 0x2A}));
  for (int i = 0; i < 768; ++i) {
    if (i < 15 || i > 17) {
      EXPECT_EQ(before["dac"][i], after["dac"][i]) << i;
    }
  }
}

TEST(Blink, FadeOutStartsFromTheColourEntryFiveShows) {
  struct Case {
    int escAt;
    const char* colour;  // what entry 5 fades from
  };
  for (Case c : {Case{1300, "magenta"}, {1800, "yellow"}, {2400, "blue"}}) {
    std::string dir = DirWithBundledDocument();
    VyxRun run = RunVyx(dir, "wait " + std::to_string(c.escAt) + "\nkey Esc\nwait 250\ndump " +
                                 dir + "/mid.json\n");
    EXPECT_EQ(run.status, 255);
    std::vector<int> e = Entry5(nlohmann::json::parse(ReadBytes(dir + "/mid.json")));
    std::string colour = c.colour;
    if (colour == "magenta") {
      EXPECT_TRUE(e[0] == e[2] && e[1] == 0 && e[0] > 0 && e[0] < 0x2A) << c.escAt;
    } else if (colour == "yellow") {
      EXPECT_TRUE(e[0] == e[1] && e[2] == 0 && e[0] > 0 && e[0] < 63) << c.escAt;
    } else {
      EXPECT_TRUE(e[0] == 0 && e[1] == 0 && e[2] > 0 && e[2] < 63) << c.escAt;
    }
    // The exit's mode set brings back the default palette and font.
    for (int i = 0; i < 768; ++i) {
      uint8_t rgb[3];
      pc::DefaultDacEntry(i / 3, rgb);
      ASSERT_EQ(run.dump["dac"][i], rgb[i % 3]) << i;
    }
    EXPECT_EQ(run.dump["font"], "builtin");
  }
}

}  // namespace
