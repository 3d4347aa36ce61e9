// When the web host lets the browser run: the pacing decision of every
// real-time host (FrameSleepUs), where every wakeup costs (in headless
// chromium each costs the renderer a third of a millisecond of the
// browser's own work, besides the PC's), so that an idle viewer wakes the
// browser about twelve times a second. A key ends any sleep at once.
// However the PC runs (a burst, a catch-up, the dark start), the browser
// gets its turn at least every kLongestRunUs.
//
// The page sleeps longer after a still burst than the other hosts do: until
// real time is kWebLagUs past machine time, not kLagUs. The PC then catches
// up behind real time, and a change it meets there shows at most kWebLagUs
// and a frame after its machine time: within the DOS clock's tick, as every
// change must. A change met ahead of real time waits for its own time, as
// everywhere; a key still runs the next frame at once.
#pragma once

#include <cstdint>

#include "hosts/shared/pacing.h"
#include "pc/machine_time.h"

namespace hosts {

inline constexpr int64_t kLongestRunUs = 50'000;
inline constexpr int64_t kWebLagUs = 40'000;
inline constexpr int64_t kLatestChangeUs = 55'000;  // the DOS clock's tick
static_assert(kWebLagUs + pc::FrameStartUs(1) <= kLatestChangeUs);

// 0 when the PC has run `sinceYieldUs` without the browser's turn for too
// long, else kRunOn.
constexpr int64_t BrowserTurnUs(int64_t sinceYieldUs) {
  return sinceYieldUs >= kLongestRunUs ? 0 : kRunOn;
}

// How long to sleep at a frame start, or kRunOn: FrameSleepUs, with the
// sleep after a still burst until kWebLagUs past machine time, or the
// browser's turn when the PC would run on and has run `sinceYieldUs` (the
// real time since the browser last had its turn) too long.
int64_t WebSleepUs(int64_t aheadUs, bool still, bool keyed, int64_t sinceYieldUs);

}  // namespace hosts
