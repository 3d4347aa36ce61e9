// When the web host lets the browser run: the rule of hosts/pacing for a
// page, where every wakeup costs (in headless chromium a bare timer 70
// times a second takes 1.5% of a core, the page woken every frame 6%).
//
// While the screen changes, keys arrive or a tone sounds, the PC is paced
// frame by frame, as every real-time host paces it. When frames change
// nothing and the PC is not behind, the host sleeps past the frame's time,
// the longer the stiller the screen has been, up to kIdleLagUs: the browser
// then wakes the PC about ten times a second, and the PC catches up in one
// burst of frames, a clock tick or a blink shown at most that late. A pause
// within an animation (a fade's first step from black) costs it only
// kIdleStepUs. A key ends such a sleep at once. However the PC runs, the
// browser gets its turn at least every kLongestRunUs.
#pragma once

#include <cstdint>

#include "hosts/pacing.h"

namespace hosts {

inline constexpr int64_t kIdleLagUs = 85'000;   // below kMaxBehindUs: no time is skipped
inline constexpr int64_t kIdleStepUs = 14'000;  // more lag for each still frame, about a frame
inline constexpr int64_t kLongestRunUs = 50'000;
inline constexpr int64_t kRunOn = -1;

// How long to sleep at a frame start, or kRunOn: `aheadUs` of AheadUs(),
// `stillFrames` the frames in a row, this one included, that changed
// nothing, took no keys and sounded nothing (0: this one did),
// `sinceYieldUs` the real time since the browser last had its turn.
int64_t WebSleepUs(int64_t aheadUs, int64_t stillFrames, int64_t sinceYieldUs);

}  // namespace hosts
