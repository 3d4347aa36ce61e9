// How long the terminal's wait polls its input: what is left of the frame's
// plan, less where a partial key sequence is due to be forced (a lone Esc).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

namespace hosts::terminal {

constexpr int64_t TerminalWaitUs(std::optional<int64_t> planLeftUs,
                                 std::optional<int64_t> escapeLeftUs) {
  const int64_t timeoutUs = planLeftUs.value_or(0);
  return escapeLeftUs ? std::clamp<int64_t>(*escapeLeftUs, 0, timeoutUs) : timeoutUs;
}

}  // namespace hosts::terminal
