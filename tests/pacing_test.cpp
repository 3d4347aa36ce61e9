#include "hosts/shared/pacing.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using hosts::kBurstUs;

constexpr int64_t kFrameUs = 14'268;
constexpr std::optional<int64_t> kRunOn = std::nullopt;

TEST(Pacing, BurstsWhileStillAndKeepsTheFramesTimeOtherwise) {
  struct Case {
    int64_t aheadUs;
    bool still, keyed, eventNext;
    std::optional<int64_t> sleepUs;
  };
  const Case cases[] = {
      // Something new: to the frame's time.
      {14'000, false, false, false, 14'000},
      {1'001, false, false, false, 1'001},
      {1'000, false, false, false, kRunOn},  // within the slack: run on
      {-40'000, false, false, false, kRunOn},
      {900'000, false, false, false, 900'000},  // a change at the end of a long burst
      {14'000, false, false, true, 14'000},
      // Still: run on until the burst is done, then sleep until the next
      // frame's start.
      {14'000, true, false, false, kRunOn},
      {kBurstUs - 1, true, false, false, kRunOn},
      {kBurstUs, true, false, false, kBurstUs + kFrameUs},
      {-5'000, true, false, false, kRunOn},  // behind after such a sleep: the next burst
      // ...or end before the frame that shows the clock's tick or an alarm,
      // however little ahead, so that it runs after the sleep.
      {0, true, false, true, kFrameUs},
      {300'000, true, false, true, 300'000 + kFrameUs},
      {-kFrameUs, true, false, true, kRunOn},  // behind: the tick is due
      // The frame after a key shows its effect at once.
      {14'000, false, true, false, kRunOn},
      {kBurstUs, true, true, false, kRunOn},
      {300'000, true, true, true, kRunOn},
  };
  // ...but never sooner than a VGA frame after the last picture was due.
  constexpr int64_t kVgaFrameUs = hosts::kVgaFrameUs;
  struct Soon {
    int64_t aheadUs;
    bool still, keyed;
    int64_t sinceShownUs;
    std::optional<int64_t> sleepUs;
  };
  const Soon soon[] = {
      {0, false, true, 5'000, kVgaFrameUs - 5'000},
      {0, false, true, kVgaFrameUs - 1'000, kRunOn},
      {0, false, true, kVgaFrameUs, kRunOn},
      {0, true, true, 5'000, kRunOn},                     // a key with nothing to show
      {2'000, false, false, 5'000, kVgaFrameUs - 5'000},  // a change right after a key's picture
      {14'000, false, false, 268, 14'000},                // a fade's next level: its own time
      {-30'000, false, false, 44'268, kRunOn},            // late, as the last picture was
  };
  for (const Soon& c : soon) {
    EXPECT_EQ(hosts::FrameSleepUs({c.aheadUs, c.still, c.keyed, false, kFrameUs, c.sinceShownUs}),
              c.sleepUs)
        << c.aheadUs << " still " << c.still << " keyed " << c.keyed << ", " << c.sinceShownUs
        << " since the last picture";
  }
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::FrameSleepUs({c.aheadUs, c.still, c.keyed, c.eventNext, kFrameUs}), c.sleepUs)
        << c.aheadUs << " still " << c.still << " keyed " << c.keyed << " event " << c.eventNext;
  }
}

}  // namespace
