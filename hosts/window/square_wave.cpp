#include "hosts/window/square_wave.h"

#include <algorithm>

namespace hosts::window {

void SynthesizeSquareWave(const std::vector<pc::Tone>& tones, int rate, int64_t first,
                          int16_t* samples, int64_t count) {
  std::fill(samples, samples + count, int16_t{0});
  const int64_t end = first + count;
  // Tones are logged in order; only the last few can reach the samples asked for.
  auto tone = tones.end();
  while (tone != tones.begin() && SampleAt(std::prev(tone)->startUs, rate) >= first) --tone;
  if (tone != tones.begin()) --tone;
  for (; tone != tones.end(); ++tone) {
    const int64_t start = SampleAt(tone->startUs, rate);
    if (start >= end) break;
    const int64_t stop = tone->lengthUs < 0 ? end : SampleAt(tone->startUs + tone->lengthUs, rate);
    // The wave's half period is rate / (2 hz) samples: sample k of the tone is
    // high while floor(k · 2 hz / rate) is even.
    for (int64_t n = std::max(start, first); n < std::min(stop, end); ++n) {
      const bool high = (n - start) * 2 * tone->hz / rate % 2 == 0;
      samples[n - first] = high ? kSquareAmplitude : static_cast<int16_t>(-kSquareAmplitude);
    }
  }
}

}  // namespace hosts::window
