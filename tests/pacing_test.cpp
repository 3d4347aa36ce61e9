#include "hosts/shared/pacing.h"

#include <gtest/gtest.h>

namespace {

using hosts::kBurstUs;
using hosts::kLagUs;
using hosts::kRunOn;

TEST(Pacing, BurstsWhileStillAndKeepsTheFramesTimeOtherwise) {
  struct Case {
    int64_t aheadUs;
    bool still, keyed;
    int64_t sleepUs;
  };
  const Case cases[] = {
      // Something new: to the frame's time.
      {14'000, false, false, 14'000},
      {1'001, false, false, 1'001},
      {1'000, false, false, kRunOn},  // within the slack: run on
      {-40'000, false, false, kRunOn},
      {54'000, false, false, 54'000},  // a change at the end of a burst
      // Still: run on until the burst is done, then sleep until past it.
      {14'000, true, false, kRunOn},
      {kBurstUs - 1, true, false, kRunOn},
      {kBurstUs, true, false, kBurstUs + kLagUs},
      {kBurstUs + 14'000, true, false, kBurstUs + 14'000 + kLagUs},
      {-5'000, true, false, kRunOn},  // behind after such a sleep: the next burst
      // The frame after a key shows its effect at once.
      {14'000, false, true, kRunOn},
      {kBurstUs, true, true, kRunOn},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::FrameSleepUs(c.aheadUs, c.still, c.keyed), c.sleepUs)
        << c.aheadUs << " still " << c.still << " keyed " << c.keyed;
  }
}

TEST(Pacing, AHostsOwnBurstChangesOnlyStillFrames) {
  const hosts::Burst longer{100'000, 40'000};
  struct Case {
    int64_t aheadUs;
    bool still, keyed;
    int64_t sleepUs;
  };
  const Case cases[] = {
      {kBurstUs, true, false, kRunOn},  // the shared burst's end: still running on
      {99'999, true, false, kRunOn},   {100'000, true, false, 140'000},
      {14'000, false, false, 14'000},  // a change keeps its own time
      {100'000, true, true, kRunOn},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::FrameSleepUs(c.aheadUs, c.still, c.keyed, longer), c.sleepUs)
        << c.aheadUs << " still " << c.still << " keyed " << c.keyed;
  }
}

}  // namespace
