#include "hosts/web_pacing.h"

#include <gtest/gtest.h>

namespace {

using hosts::kIdleLagUs;
using hosts::kRunOn;

TEST(WebPacing, SleepsToTheFrameWhileBusyAndPastItWhenIdle) {
  struct Case {
    int64_t aheadUs;
    bool busy;
    int64_t sinceYieldUs;
    int64_t sleepUs;
  };
  const Case cases[] = {
      // Busy: to the frame's time, as every real-time host.
      {14'000, true, 0, 14'000},
      {1'001, true, 0, 1'001},
      {1'000, true, 0, kRunOn},  // within the slack: run on
      {-40'000, true, 0, kRunOn},
      // Idle and caught up: past the frame's time, so the browser sleeps longer.
      {14'000, false, 0, 14'000 + kIdleLagUs},
      {0, false, 0, kIdleLagUs},
      {-1'000, false, 0, kIdleLagUs},
      // Behind after an idle sleep: the burst that catches up, idle or not.
      {-1'001, false, 0, kRunOn},
      {-84'000, false, 20'000, kRunOn},
      // A long run still gives the browser its turn.
      {-84'000, false, 50'000, 0},
      {-5'000, true, 60'000, 0},
      {500, true, 50'000, 0},
      {14'000, true, 90'000, 14'000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::WebSleepUs(c.aheadUs, c.busy, c.sinceYieldUs), c.sleepUs)
        << c.aheadUs << (c.busy ? " busy " : " idle ") << c.sinceYieldUs;
  }
}

}  // namespace
