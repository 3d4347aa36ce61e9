#include "hosts/web/web_pacing.h"

#include <gtest/gtest.h>

namespace {

using hosts::kBurstUs;
using hosts::kLagUs;
using hosts::kRunOn;

TEST(WebPacing, BurstsWhileStillAndKeepsTheFramesTimeOtherwise) {
  struct Case {
    int64_t aheadUs;
    bool still, keyed;
    int64_t sinceYieldUs;
    int64_t sleepUs;
  };
  const Case cases[] = {
      // Something new: to the frame's time, as every real-time host.
      {14'000, false, false, 0, 14'000},
      {1'001, false, false, 0, 1'001},
      {1'000, false, false, 0, kRunOn},  // within the slack: run on
      {-40'000, false, false, 0, kRunOn},
      {54'000, false, false, 0, 54'000},  // a change at the end of a burst
      // Still: run on until the burst is done, then sleep until past it.
      {14'000, true, false, 0, kRunOn},
      {kBurstUs - 1, true, false, 0, kRunOn},
      {kBurstUs, true, false, 0, kBurstUs + kLagUs},
      {kBurstUs + 14'000, true, false, 0, kBurstUs + 14'000 + kLagUs},
      {-5'000, true, false, 0, kRunOn},  // behind after such a sleep: the next burst
      // The frame after a key shows its effect at once.
      {14'000, false, true, 0, kRunOn},
      {kBurstUs, true, true, 0, kRunOn},
      // A long run still gives the browser its turn.
      {-84'000, false, false, 50'000, 0},
      {-5'000, true, false, 60'000, 0},
      {500, false, true, 50'000, 0},
      {14'000, false, false, 90'000, 14'000},
      {kBurstUs, true, false, 90'000, kBurstUs + kLagUs},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::WebSleepUs(c.aheadUs, c.still, c.keyed, c.sinceYieldUs), c.sleepUs)
        << c.aheadUs << " still " << c.still << " keyed " << c.keyed << " since " << c.sinceYieldUs;
  }
}

}  // namespace
