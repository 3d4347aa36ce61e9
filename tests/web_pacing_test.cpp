#include "hosts/web/web_pacing.h"

#include <gtest/gtest.h>

namespace {

using hosts::kBurstUs;
using hosts::kRunOn;
using hosts::kWebBurstUs;
using hosts::kWebLagUs;

TEST(WebPacing, GivesTheBrowserItsTurnInALongRun) {
  struct Case {
    int64_t aheadUs;
    bool still, keyed, ticks;
    int64_t sinceYieldUs;
    int64_t sleepUs;
  };
  const Case cases[] = {
      // The shared decision, where the PC does not run too long: a change
      // waits for its own time, a key's frame for nothing.
      {14'000, false, false, false, 0, 14'000},
      {1'000, false, false, false, 0, kRunOn},
      {14'000, false, false, true, 0, 14'000},
      {kBurstUs, true, true, false, 0, kRunOn},
      {kBurstUs, true, true, true, 0, kRunOn},
      // A still burst runs far ahead, and then sleeps until real time is
      // kWebLagUs past machine time...
      {kBurstUs, true, false, false, 0, kRunOn},
      {kWebBurstUs - 1, true, false, false, 0, kRunOn},
      {kWebBurstUs, true, false, false, 0, kWebBurstUs + kWebLagUs},
      // ...or ends before the frame in which the PC's clock ticks, however
      // little it is ahead, so that the tick runs after the sleep.
      {0, true, false, true, 0, kWebLagUs},
      {300'000, true, false, true, 0, 300'000 + kWebLagUs},
      {-kWebLagUs, true, false, true, 0, kRunOn},  // behind: the tick is due
      // A long run still gives the browser its turn.
      {-84'000, false, false, false, 50'000, 0},
      {-5'000, true, false, false, 60'000, 0},
      {500, false, true, false, 50'000, 0},
      {14'000, false, false, false, 90'000, 14'000},
      {kWebBurstUs, true, false, false, 90'000, kWebBurstUs + kWebLagUs},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::WebSleepUs(c.aheadUs, c.still, c.keyed, c.ticks, c.sinceYieldUs), c.sleepUs)
        << c.aheadUs << " still " << c.still << " keyed " << c.keyed << " ticks " << c.ticks
        << " since " << c.sinceYieldUs;
  }
}

}  // namespace
