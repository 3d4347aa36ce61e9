#include "hosts/web_pacing.h"

#include <gtest/gtest.h>

namespace {

using hosts::kIdleLagUs;
using hosts::kIdleStepUs;
using hosts::kRunOn;

TEST(WebPacing, SleepsToTheFrameWhileBusyAndPastItWhenStill) {
  struct Case {
    int64_t aheadUs;
    int64_t stillFrames;
    int64_t sinceYieldUs;
    int64_t sleepUs;
  };
  const Case cases[] = {
      // Busy: to the frame's time, as every real-time host.
      {14'000, 0, 0, 14'000},
      {1'001, 0, 0, 1'001},
      {1'000, 0, 0, kRunOn},  // within the slack: run on
      {-40'000, 0, 0, kRunOn},
      // Still and caught up: past the frame's time, the longer the stiller.
      {14'000, 1, 0, 14'000 + kIdleStepUs},
      {14'000, 3, 0, 14'000 + 3 * kIdleStepUs},
      {0, 7, 0, kIdleLagUs},
      {-1'000, 600, 0, kIdleLagUs},
      // Behind after such a sleep: the burst that catches up, still or not.
      {-1'001, 7, 0, kRunOn},
      {-84'000, 9, 20'000, kRunOn},
      // A long run still gives the browser its turn.
      {-84'000, 9, 50'000, 0},
      {-5'000, 0, 60'000, 0},
      {500, 0, 50'000, 0},
      {14'000, 0, 90'000, 14'000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::WebSleepUs(c.aheadUs, c.stillFrames, c.sinceYieldUs), c.sleepUs)
        << c.aheadUs << " still " << c.stillFrames << " since " << c.sinceYieldUs;
  }
}

}  // namespace
