// How many of the speaker's tones reach the sound device. The BIOS beeps
// for every key its full buffer drops, so a paste logs a beep every few
// milliseconds; played as logged they run together into one long buzz.
// Here a tone sounds only while the rate allows: beeps in the rhythm of a
// program (two at 200 ms apart, a tone at the end) all sound, a flood
// sounds as about four beeps a second.
//
// The rule holds tones to one per kBeepIntervalUs on average, with room for
// a second one at once: a tone starting at t sounds when t is no earlier
// than `dueUs` - kBeepAllowanceUs, and then moves `dueUs` one interval past
// the later of itself and t. A tone that does not sound is left out whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/speaker.h"

namespace hosts {

inline constexpr int64_t kBeepIntervalUs = 250'000;
inline constexpr int64_t kBeepAllowanceUs = kBeepIntervalUs;

// Whether a tone starting at machine time `startUs` sounds; `dueUs` (0 at
// power-on) is the rule's state.
bool BeepSounds(int64_t& dueUs, int64_t startUs);

// The tones of the speaker's log that sound, taken as the log grows.
struct SoundedTones {
  std::vector<pc::Tone> tones;  // in the log's order
  size_t judged = 0;            // the log's tones looked at so far
  size_t lastFrom = 0;          // where in the log tones.back() is
  int64_t dueUs = 0;
};

// Judges the tones logged since the last call, and brings the last tone
// that sounds up to date (one that still sounded when it was judged ends
// later).
void TakeTones(const std::vector<pc::Tone>& log, SoundedTones& sounded);

}  // namespace hosts
