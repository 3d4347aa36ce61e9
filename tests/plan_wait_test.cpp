// Each real-time host's wait is the frame's plan: a fade of 62 levels, each
// level a frame, on a fake clock that moves only by what the host's wait
// takes (the window's ppoll timeout, the terminal's, the page's setTimeout).
// Every level is then presented at its own frame's time, and the fade takes
// its 62 VGA frames, however each wait is rounded.
#include "hosts/window/plan_wait.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "hosts/shared/real_time_frame.h"
#include "hosts/terminal/terminal_wait.h"
#include "hosts/web/web_pacing.h"
#include "pc/adapter.h"
#include "pc/machine_time.h"
#include "pc/power.h"
#include "pc/video_bios.h"

namespace {

constexpr int64_t kRealStartUs = 7'000'000'000;
constexpr int kLevels = 62;

// How long a host waits, from real time `realUs`, on what is left of the plan.
using HostWait = std::function<int64_t(int64_t realUs)>;

// Real time at which each level of a fade of colour 7 (the one the blank
// screen's cells draw with) is presented, the first lit frame first.
std::vector<int64_t> PresentTimes(const HostWait& wait) {
  pc::PowerOn({});
  pc::VideoSetCursorPosition(0, pc::kRows, 0);  // parked: its blink shows nowhere
  hosts::frame = {};
  pc::Advance(pc::FrameStartUs(1) - pc::clock.nowUs);
  int64_t realUs = kRealStartUs;
  std::vector<int64_t> presented;
  for (int level = 0; level <= kLevels; ++level) {
    const hosts::FramePlan plan = hosts::PlanFrame(realUs);
    EXPECT_TRUE(plan.changes.Any()) << "level " << level;
    realUs += wait(realUs);
    EXPECT_EQ(hosts::SleepLeftUs(realUs), std::nullopt) << "the wait leaves none of the plan's";
    presented.push_back(realUs);
    pc::PortWrite(pc::kPortDacWriteIndex, 7);
    for (int i = 0; i < 3; ++i) pc::PortWrite(pc::kPortDacData, static_cast<uint8_t>(level));
    pc::Advance(pc::clock.nextFrameUs - pc::clock.nowUs);
  }
  return presented;
}

void ExpectVgaTime(const std::vector<int64_t>& presented, int64_t slackUs) {
  ASSERT_EQ(presented.size(), static_cast<size_t>(kLevels + 1));
  const int64_t fadeUs = pc::FrameStartUs(kLevels + 1) - pc::FrameStartUs(1);
  EXPECT_LE(std::abs(presented.back() - presented.front() - fadeUs), slackUs) << "the whole fade";
  for (int level = 1; level <= kLevels; ++level) {
    const int64_t dueUs = pc::FrameStartUs(level + 1) - pc::FrameStartUs(1);
    EXPECT_LE(std::abs(presented[level] - kRealStartUs - dueUs), slackUs) << "level " << level;
  }
}

TEST(PlanWait, TheWindowPollsForThePlansSleepToTheMicrosecond) {
  ExpectVgaTime(PresentTimes([](int64_t realUs) {
                  const timespec timeout =
                      hosts::window::PlanPollTimeout(hosts::SleepLeftUs(realUs));
                  return int64_t{timeout.tv_sec} * 1'000'000 + timeout.tv_nsec / 1000;
                }),
                0);
}

TEST(PlanWait, TheTerminalPollsForThePlansSleepOrUntilAnEscIsDue) {
  ExpectVgaTime(PresentTimes([](int64_t realUs) {
                  return hosts::terminal::TerminalWaitUs(hosts::SleepLeftUs(realUs), std::nullopt);
                }),
                0);
  struct Case {
    std::optional<int64_t> planLeftUs, escapeLeftUs;
    int64_t waitUs;
  };
  const Case cases[] = {
      {14'268, std::nullopt, 14'268}, {14'268, 5'000, 5'000},
      {14'268, 20'000, 14'268},       {14'268, -3, 0},
      {std::nullopt, 5'000, 0},       {std::nullopt, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::terminal::TerminalWaitUs(c.planLeftUs, c.escapeLeftUs), c.waitUs);
  }
}

// setTimeout takes whole milliseconds: each level is up to one late, never
// more, and the fade keeps its length.
TEST(PlanWait, ThePageSleepsThePlansSleepInWholeMilliseconds) {
  ExpectVgaTime(PresentTimes([](int64_t realUs) -> int64_t {
                  const std::optional<int64_t> left = hosts::SleepLeftUs(realUs);
                  return left ? int64_t{hosts::web::SleepMs(*left)} * 1000 : 0;
                }),
                999);
}

}  // namespace
