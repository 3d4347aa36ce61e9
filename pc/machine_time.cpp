#include "pc/machine_time.h"

#include <algorithm>

#include "pc/host.h"

namespace pc {

Clock clock;

bool InRetrace() {
  return clock.nowUs - FrameStartUs(clock.frame) < kRetraceUs;
}

// Time moves from event to event, so the host sees each frame start and its
// alarm at the exact microsecond, also in the middle of a long pause. Most
// calls (a busy program polls some 10,000 times a second) end before the
// next event: they only move the clock.
void Advance(int64_t us) {
  const int64_t target = clock.nowUs + us;
  if (us >= 0 && target < clock.nextFrameUs && target < clock.alarmUs) {
    clock.nowUs = target;
    return;
  }
  for (;;) {
    // An alarm set in the past comes due now: time never runs backwards.
    int64_t next = std::max(clock.nowUs, std::min({target, clock.nextFrameUs, clock.alarmUs}));
    clock.nowUs = next;
    if (next == clock.nextFrameUs) {
      ++clock.frame;
      clock.nextFrameUs = FrameStartUs(clock.frame + 1);
      if (host != nullptr) host->Frame();
    }
    if (clock.nowUs >= clock.alarmUs) {
      clock.alarmUs = kNever;
      if (host != nullptr) host->Alarm();
    }
    if (clock.nowUs >= target) return;
  }
}

void ResetClock() {
  clock = Clock{0, 0, FrameStartUs(1), kNever};
}

}  // namespace pc
