// The speaker's samples: each tone covers exactly its span of machine time
// and starts high; the wave keeps its phase however the stream is cut into
// pieces; a tone that still sounds runs to the end of what is asked.
#include "hosts/window/square_wave.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using hosts::window::kSquareAmplitude;

std::vector<int16_t> Samples(const std::vector<pc::Tone>& tones, int rate, int64_t first,
                             int64_t count) {
  std::vector<int16_t> samples(static_cast<size_t>(count), 1234);
  hosts::window::SynthesizeSquareWave(tones, rate, first, samples.data(), count);
  return samples;
}

TEST(SquareWave, CoversTheToneSpanExactly) {
  // 400 Hz from 1 ms for 40 ms at 48 kHz: samples 48 to 1967, half periods of 60.
  const std::vector<pc::Tone> tones = {{400, 1000, 40'000}};
  const std::vector<int16_t> s = Samples(tones, 48'000, 0, 2100);
  EXPECT_EQ(s[47], 0);
  EXPECT_EQ(s[48], kSquareAmplitude);
  EXPECT_EQ(s[48 + 59], kSquareAmplitude);
  EXPECT_EQ(s[48 + 60], -kSquareAmplitude);
  EXPECT_EQ(s[48 + 119], -kSquareAmplitude);
  EXPECT_EQ(s[48 + 120], kSquareAmplitude);
  EXPECT_EQ(s[1967], -kSquareAmplitude);  // 1920 samples: 16 whole periods
  EXPECT_EQ(s[1968], 0);
  EXPECT_EQ(s[2099], 0);
}

TEST(SquareWave, KeepsItsPhaseAcrossPieces) {
  // At 44.1 kHz a 1000 Hz half period is 22.05 samples: the rounding must not
  // restart with each piece. The last tone still sounds.
  const std::vector<pc::Tone> tones = {
      {1000, 0, 100'000}, {1000, 200'000, 100'000}, {523, 301'000, 7'000}, {61, 330'000, -1}};
  const int rate = 44'100;
  const int64_t total = hosts::window::SampleAt(500'000, rate);
  const std::vector<int16_t> whole = Samples(tones, rate, 0, total);
  for (int64_t piece : {1, 7, 441, 630, 4096}) {
    std::vector<int16_t> pieces;
    for (int64_t first = 0; first < total; first += piece) {
      std::vector<int16_t> part = Samples(tones, rate, first, std::min(piece, total - first));
      pieces.insert(pieces.end(), part.begin(), part.end());
    }
    EXPECT_EQ(pieces, whole) << "pieces of " << piece;
  }
  // Each tone's own samples: 4410 for 100 ms, none in the gaps, and the one
  // that still sounds up to the end.
  auto sounding = [&](int64_t from, int64_t to) {
    int64_t n = 0;
    for (int64_t i = from; i < to; ++i) n += whole[static_cast<size_t>(i)] != 0;
    return n;
  };
  EXPECT_EQ(sounding(0, hosts::window::SampleAt(200'000, rate)), 4410);
  EXPECT_EQ(
      sounding(hosts::window::SampleAt(200'000, rate), hosts::window::SampleAt(301'000, rate)),
      4410);
  EXPECT_EQ(
      sounding(hosts::window::SampleAt(308'000, rate), hosts::window::SampleAt(330'000, rate)), 0);
  EXPECT_EQ(sounding(hosts::window::SampleAt(330'000, rate), total),
            total - hosts::window::SampleAt(330'000, rate));
  // 100 ms of 1000 Hz: 200 half periods, 199 changes of sign inside the tone.
  int changes = 0;
  for (size_t i = 1; i < 4410; ++i) changes += (whole[i] > 0) != (whole[i - 1] > 0);
  EXPECT_EQ(changes, 199);
}

TEST(SquareWave, SilentWithoutTones) {
  const std::vector<int16_t> s = Samples({}, 48'000, 1'000'000, 480);
  EXPECT_EQ(s, std::vector<int16_t>(480, 0));
}

}  // namespace
