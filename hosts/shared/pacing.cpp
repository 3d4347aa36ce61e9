#include "hosts/shared/pacing.h"

#include <time.h>

#include <chrono>
#include <ctime>

#include "pc/dos.h"
#include "pc/machine_time.h"

namespace hosts {

Pacing pacing;

// clock_gettime itself, not steady_clock: in the web build every libc++
// clock read goes out to JavaScript and back twice (its noexcept guard),
// and the web host reads the clock at every frame.
int64_t RealTimeUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

int64_t LocalTimeOfDayUs() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // From the same reading as the seconds, so the two cannot straddle a second's change.
  auto sub = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()) %
             std::chrono::seconds(1);
  return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1'000'000LL + sub.count();
}

void StartPacing() {
  StartPacing(RealTimeUs());
}

void StartPacing(int64_t realUs) {
  pacing = Pacing{realUs, pc::clock.nowUs};
}

void StartDarkPacing() {
  StartDarkPacing(RealTimeUs());
}

void StartDarkPacing(int64_t realUs) {
  StartPacing(realUs);
  pacing.dark = true;
}

bool Unseen(const pc::Adapter& adapter, const pc::Speaker& speaker) {
  if (!speaker.log.empty()) return false;
  if (!adapter.refreshOn) return true;
  for (uint32_t colour : adapter.colours) {
    if (colour != 0) return false;
  }
  return true;
}

bool InDarkStart() {
  return InDarkStart(RealTimeUs());
}

bool InDarkStart(int64_t realUs) {
  if (!pacing.dark) return false;
  if (DarkStartGoesOn(Unseen(pc::adapter, pc::speaker), pc::clock.nowUs)) return true;
  StartPacing(realUs);
  return false;
}

int64_t AheadUs(int64_t machineUs, int64_t realUs) {
  int64_t ahead = (machineUs - pacing.anchorMachineUs) - (realUs - pacing.anchorRealUs);
  // With 200,000 us of machine time and 350,000 of real time since the anchor, ahead is -150,000:
  // the anchor moves, the time of day gains 150,000 and the result is 0. At exactly -100,000
  // nothing moves.
  if (ahead < -kMaxBehindUs) {
    pacing = Pacing{realUs, machineUs};
    pc::AdvanceTimeOfDay(-ahead);
    ahead = 0;
  }
  return ahead;
}

void GiveUpLead() {
  GiveUpLead(RealTimeUs());
}

void GiveUpLead(int64_t realUs) {
  if (pacing.dark) return;
  const int64_t ahead = AheadUs(pc::clock.nowUs, realUs);
  if (ahead <= 0) return;
  pacing = Pacing{realUs, pc::clock.nowUs};
  pc::HoldTimeOfDay(ahead);
}

int64_t AheadUs() {
  return AheadUs(pc::clock.nowUs, RealTimeUs());
}

}  // namespace hosts
