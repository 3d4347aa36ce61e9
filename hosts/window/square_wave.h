// The PC speaker as sound samples: a square wave at each tone's frequency
// for exactly the tone's span of machine time, silence between tones.
//
// Sample n of the stream is the speaker at machine time n / rate seconds,
// so a tone from t to t + length covers the samples from t·rate to
// (t + length)·rate, each boundary rounded down, and its wave starts high
// at its first sample. Left out: the speaker cone's own response (the PC's
// square wave reaches the ear softened; here it is exact).
#pragma once

#include <cstdint>
#include <vector>

#include "pc/speaker.h"

namespace hosts::window {

inline constexpr int kPreferredSampleRate = 48'000;
inline constexpr int16_t kSquareAmplitude =
    6000;  // about a fifth of full scale: a beep, not a blast

// The sample of the stream at machine time `us`.
constexpr int64_t SampleAt(int64_t us, int rate) {
  return us * rate / 1'000'000;
}

// Samples [first, first + count) of the stream of `tones` (the speaker's
// log, in order), mono. A tone still sounding (length -1) lasts past them.
void SynthesizeSquareWave(const std::vector<pc::Tone>& tones, int rate, int64_t first,
                          int16_t* samples, int64_t count);

}  // namespace hosts::window
