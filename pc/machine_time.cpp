#include "pc/machine_time.h"

#include <algorithm>

#include "pc/host.h"

namespace pc {

Clock clock;

bool InRetrace() {
  return clock.nowUs - FrameStartUs(clock.frame) < kRetraceUs;
}

// Time moves from event to event, so the host sees each frame start and its
// alarm at the exact microsecond, also in the middle of a long pause.
void AdvanceTo(int64_t targetUs) {
  for (;;) {
    // An alarm set in the past comes due now: time never runs backwards.
    int64_t next = std::max(clock.nowUs, std::min({targetUs, clock.nextFrameUs, clock.alarmUs}));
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
    if (clock.nowUs >= targetUs) return;
  }
}

void ResetClock() {
  clock = Clock{0, 0, FrameStartUs(1), kNever};
}

}  // namespace pc
