#include "hosts/web/web_pacing.h"

#include <gtest/gtest.h>

namespace {

using hosts::kBurstUs;
using hosts::kRunOn;
using hosts::kWebLagUs;

TEST(WebPacing, GivesTheBrowserItsTurnInALongRun) {
  struct Case {
    int64_t aheadUs;
    bool still, keyed;
    int64_t sinceYieldUs;
    int64_t sleepUs;
  };
  const Case cases[] = {
      // The shared decision, where the PC does not run too long; a still
      // burst done sleeps until real time is kWebLagUs past machine time.
      {14'000, false, false, 0, 14'000},
      {1'000, false, false, 0, kRunOn},
      {14'000, true, false, 0, kRunOn},
      {kBurstUs, true, false, 0, kBurstUs + kWebLagUs},
      {kBurstUs + 12'000, true, false, 0, kBurstUs + 12'000 + kWebLagUs},
      {kBurstUs, true, true, 0, kRunOn},
      // A long run still gives the browser its turn.
      {-84'000, false, false, 50'000, 0},
      {-5'000, true, false, 60'000, 0},
      {500, false, true, 50'000, 0},
      {14'000, false, false, 90'000, 14'000},
      {kBurstUs, true, false, 90'000, kBurstUs + kWebLagUs},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::WebSleepUs(c.aheadUs, c.still, c.keyed, c.sinceYieldUs), c.sleepUs)
        << c.aheadUs << " still " << c.still << " keyed " << c.keyed << " since " << c.sinceYieldUs;
  }
}

}  // namespace
