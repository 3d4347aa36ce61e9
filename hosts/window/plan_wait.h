// How long the window's wait polls the display for what is left of the
// frame's plan: to the microsecond, as ppoll takes it. Rounded up to whole
// milliseconds at every frame, a fade's levels would each be held longer.
#pragma once

#include <time.h>

#include <cstdint>
#include <optional>

namespace hosts::window {

inline timespec PlanPollTimeout(std::optional<int64_t> leftUs) {
  const int64_t us = leftUs.value_or(0);
  return timespec{static_cast<time_t>(us / 1'000'000), static_cast<long>(us % 1'000'000 * 1000)};
}

}  // namespace hosts::window
