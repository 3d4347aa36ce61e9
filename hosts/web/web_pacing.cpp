#include "hosts/web/web_pacing.h"

namespace hosts {

int64_t WebSleepUs(int64_t aheadUs, bool still, bool keyed, int64_t sinceYieldUs) {
  if (keyed) return BrowserTurnUs(sinceYieldUs);
  if (still) return BurstDone(aheadUs) ? SleepBeforeBurstUs(aheadUs) : BrowserTurnUs(sinceYieldUs);
  return aheadUs > kPaceSlackUs ? aheadUs : BrowserTurnUs(sinceYieldUs);
}

}  // namespace hosts
