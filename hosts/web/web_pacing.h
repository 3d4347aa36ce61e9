// When the web host gives the browser its turn beside the real-time frame's
// plan (hosts/shared/real_time_frame.h), whose sleeps it takes as they come:
// however the PC runs (a burst, a catch-up, the dark start), the browser
// gets its turn at least every kLongestRunUs. A key ends any sleep at once
// and runs the next frame.
#pragma once

#include <cstdint>

namespace hosts::web {

inline constexpr int64_t kLongestRunUs = 50'000;

// True when the PC has run `sinceYieldUs` without the browser's turn for
// too long, and would run on.
constexpr bool BrowserTurnDue(int64_t sinceYieldUs) {
  return sinceYieldUs >= kLongestRunUs;
}

// The setTimeout for what is left of the frame's plan: whole milliseconds,
// rounded up, so that one sleep leaves nothing of it; the next plan is
// counted from its own intended time, so the rounding never adds up.
constexpr int SleepMs(int64_t leftUs) {
  return static_cast<int>((leftUs + 999) / 1000);
}

}  // namespace hosts::web
