// When the web host lets the browser run: the pacing decision of every
// real-time host (FrameSleepUs), where every wakeup costs (in headless
// chromium about half a millisecond of the renderer's own work, besides the
// PC's). A key ends any sleep at once and runs the next frame. However the
// PC runs (a burst, a catch-up, the dark start), the browser gets its turn
// at least every kLongestRunUs.
//
// A still burst runs up to kWebBurstUs ahead, but ends before the frame in
// which the PC's time of day reaches a whole second: a clock the program
// shows ticks in a frame run after the sleep, on time, and an idle viewer
// wakes the browser about once a second. A key during the sleep gives up
// the lead (GiveUpLead), and since the burst stopped short of the tick, no
// tick waits that the key could bring forward. A change the PC meets ahead
// of real time waits for its own time, as everywhere.
//
// The sleep after a still burst lasts until real time is kWebLagUs past
// machine time, not kLagUs. The PC then catches up behind real time, and a
// change it meets there shows at most kWebLagUs and a frame after its
// machine time: within the DOS clock's tick, as every change must.
#pragma once

#include <cstdint>

#include "hosts/shared/pacing.h"
#include "pc/machine_time.h"

namespace hosts {

inline constexpr int64_t kLongestRunUs = 50'000;
inline constexpr int64_t kWebBurstUs = 1'000'000;
inline constexpr int64_t kWebLagUs = 40'000;
inline constexpr int64_t kLatestChangeUs = 55'000;  // the DOS clock's tick
static_assert(kWebLagUs + pc::FrameStartUs(1) <= kLatestChangeUs);

// 0 when the PC has run `sinceYieldUs` without the browser's turn for too
// long, else kRunOn.
constexpr int64_t BrowserTurnUs(int64_t sinceYieldUs) {
  return sinceYieldUs >= kLongestRunUs ? 0 : kRunOn;
}

// How long to sleep at a frame start, or kRunOn: FrameSleepUs, with a still
// burst of up to kWebBurstUs that ends before a frame in which the PC's
// second `ticks`, and the sleep after it until kWebLagUs past machine time;
// or the browser's turn when the PC would run on and has run `sinceYieldUs`
// (the real time since the browser last had its turn) too long.
int64_t WebSleepUs(int64_t aheadUs, bool still, bool keyed, bool ticks, int64_t sinceYieldUs);

}  // namespace hosts
