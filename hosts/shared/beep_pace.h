// How often a host sounds the PC's beeps: a paste into a full key buffer
// beeps once for every key it drops, which the PC keeps in its log, but a
// host sounds a tone only when the last one it sounded started at least
// kBeepGapUs before it (in machine time): at most a few times a second
// however many come, and still both of the missing-file screen's two beeps,
// 200 ms apart.
#pragma once

#include <cstdint>

#include "pc/speaker.h"

namespace hosts {

inline constexpr int64_t kBeepGapUs = 150'000;

struct BeepPace {
  bool sounded;           // a tone has been sounded
  int64_t lastSoundedUs;  // when the last one sounded started
};

// True when `tone` is to be sounded; it is then taken as the last sounded.
bool BeepDue(BeepPace& pace, const pc::Tone& tone);

}  // namespace hosts
