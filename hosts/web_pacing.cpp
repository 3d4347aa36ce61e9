/*
 * Picks a stretched sleep for still frames, a plain wait when ahead, or running on.
 */
#include "hosts/web_pacing.h"

#include <algorithm>

namespace hosts {

int64_t WebSleepUs(int64_t aheadUs, int64_t stillFrames, int64_t sinceYieldUs) {
  const bool behind = aheadUs < -kPaceSlackUs;
  if (stillFrames > 0 && !behind) {
    // Three still frames at 5 ms ahead sleep 5 + 42 = 47 ms; from the seventh the extra stays 85
    // ms.
    return std::max<int64_t>(aheadUs, 0) + std::min(stillFrames * kIdleStepUs, kIdleLagUs);
  }
  if (aheadUs > kPaceSlackUs) return aheadUs;
  return sinceYieldUs >= kLongestRunUs ? 0 : kRunOn;
}

}  // namespace hosts
