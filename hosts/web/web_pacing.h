// When the web host lets the browser run: the rule of hosts/pacing for a
// page, where every wakeup costs (in headless chromium a bare timer 70
// times a second takes 1.5% of a core more than an empty page).
//
// A frame that shows or sounds something new waits for its own time, as in
// every real-time host; the frame after a key, whose effect it shows, waits
// for nothing. Still frames run on in a burst until it is kBurstUs ahead,
// and the host then sleeps until real time is kLagUs past machine time: an
// idle viewer wakes the browser about twenty times a second. A key ends any
// sleep at once. However the PC runs (a burst, a catch-up, the dark start),
// the browser gets its turn at least every kLongestRunUs.
#pragma once

#include <cstdint>

#include "hosts/shared/pacing.h"

namespace hosts {

inline constexpr int64_t kLongestRunUs = 50'000;
inline constexpr int64_t kRunOn = -1;

// 0 when the PC has run `sinceYieldUs` without the browser's turn for too
// long, else kRunOn.
constexpr int64_t BrowserTurnUs(int64_t sinceYieldUs) {
  return sinceYieldUs >= kLongestRunUs ? 0 : kRunOn;
}

// How long to sleep at a frame start, or kRunOn: `aheadUs` of AheadUs(),
// `still` when the frame changes nothing and no tone starts, ends or
// sounds, `keyed` when a key reached the PC since the last frame,
// `sinceYieldUs` the real time since the browser last had its turn.
int64_t WebSleepUs(int64_t aheadUs, bool still, bool keyed, int64_t sinceYieldUs);

}  // namespace hosts
