/*
 * Takes the shared pacing rule's sleep, and turns a run-on into a zero sleep once the browser's
 * turn is due.
 */
#include "hosts/web/web_pacing.h"

namespace hosts {

int64_t WebSleepUs(int64_t aheadUs, bool still, bool keyed, bool ticks, int64_t sinceYieldUs) {
  const int64_t sleepUs = FrameSleepUs(aheadUs, still, keyed, {ticks ? 0 : kWebBurstUs, kWebLagUs});
  return sleepUs == kRunOn ? BrowserTurnUs(sinceYieldUs) : sleepUs;
}

}  // namespace hosts
