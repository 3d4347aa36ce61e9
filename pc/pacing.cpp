/*
 * Measures how far machine time runs ahead of real time, both counted from a shared anchor that
 * StartPacing sets.
 */
#include "pc/pacing.h"

#include <chrono>

#include "pc/machine_time.h"

namespace pc {

Pacing pacing;

int64_t RealTimeUs() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::microseconds>(now).count();
}

void StartPacing() {
  pacing = Pacing{RealTimeUs(), clock.nowUs};
}

int64_t AheadUs(int64_t machineUs, int64_t realUs) {
  int64_t ahead = (machineUs - pacing.anchorMachineUs) - (realUs - pacing.anchorRealUs);
  // A lag beyond the limit is forgotten: the anchor moves here, and later calls count from this
  // moment.
  if (ahead < -kMaxBehindUs) {
    pacing = Pacing{realUs, machineUs};
    ahead = 0;
  }
  return ahead;
}

int64_t AheadUs() {
  return AheadUs(clock.nowUs, RealTimeUs());
}

}  // namespace pc
