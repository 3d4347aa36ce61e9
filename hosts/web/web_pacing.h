// When the web host lets the browser run: the pacing decision of every
// real-time host (FrameSleepUs), where every wakeup costs (in headless
// chromium a bare timer 70 times a second takes 1.5% of a core more than
// an empty page), so that an idle viewer wakes the browser about twenty
// times a second. A key ends any sleep at once. However the PC runs (a
// burst, a catch-up, the dark start), the browser gets its turn at least
// every kLongestRunUs.
#pragma once

#include <cstdint>

#include "hosts/shared/pacing.h"

namespace hosts {

inline constexpr int64_t kLongestRunUs = 50'000;

// 0 when the PC has run `sinceYieldUs` without the browser's turn for too
// long, else kRunOn.
constexpr int64_t BrowserTurnUs(int64_t sinceYieldUs) {
  return sinceYieldUs >= kLongestRunUs ? 0 : kRunOn;
}

// How long to sleep at a frame start, or kRunOn: FrameSleepUs, or the
// browser's turn when the PC would run on and has run `sinceYieldUs` (the
// real time since the browser last had its turn) too long.
int64_t WebSleepUs(int64_t aheadUs, bool still, bool keyed, int64_t sinceYieldUs);

}  // namespace hosts
