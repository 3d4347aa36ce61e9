// The window's sharp scaling in main memory: every picture pixel is what a
// GPU draws (the frame nearest-neighbour to whole multiples, then linear to
// the final size, sampled at pixel centres) to within one step of a
// channel; a changed frame line reaches exactly the picture rows that
// ShownRows names; the line hash tells every one-byte change.
#include "hosts/window/sharp_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using hosts::window::ScaleTap;

// The picture as a GPU draws it: `frame` values along one direction,
// sharp-scaled to `shown`, as doubles.
double Reference(const std::vector<double>& frame, int shown, int at) {
  const int size = static_cast<int>(frame.size());
  const int multiple = std::max(1, shown / size);
  const int sharp = multiple * size;
  const double u = (at + 0.5) * sharp / shown - 0.5;
  const int below = static_cast<int>(std::floor(u));
  const double f = u - below;
  auto sample = [&](int i) { return frame[std::clamp(i, 0, sharp - 1) / multiple]; };
  return sample(below) * (1 - f) + sample(below + 1) * f;
}

struct Sizes {
  int frame, shown;
};

const Sizes kSizes[] = {
    {720, 720}, {720, 1440}, {720, 2880}, {720, 1000}, {720, 666},
    {400, 540}, {400, 1080}, {400, 2160}, {400, 500},  {400, 1600},
};

TEST(SharpScale, TapsGiveWhatAGpuDraws) {
  std::mt19937 random(7);
  for (const Sizes& sizes : kSizes) {
    std::vector<double> frame(static_cast<size_t>(sizes.frame));
    for (double& value : frame) value = static_cast<double>(random() % 256);
    const std::vector<ScaleTap> taps = hosts::window::SharpTaps(sizes.frame, sizes.shown);
    ASSERT_EQ(taps.size(), static_cast<size_t>(sizes.shown));
    for (int at = 0; at < sizes.shown; ++at) {
      const ScaleTap& tap = taps[static_cast<size_t>(at)];
      ASSERT_GE(tap.low, 0);
      ASSERT_LT(tap.high, sizes.frame);
      const double low = frame[static_cast<size_t>(tap.low)];
      const double high = frame[static_cast<size_t>(tap.high)];
      const double drawn = low + (high - low) * tap.weight / 256.0;
      EXPECT_NEAR(drawn, Reference(frame, sizes.shown, at), 1.0)
          << sizes.frame << " to " << sizes.shown << " at " << at;
    }
  }
}

TEST(SharpScale, WholeMultiplesBlendNothing) {
  for (int multiple = 1; multiple <= 5; ++multiple) {
    const std::vector<ScaleTap> taps = hosts::window::SharpTaps(720, 720 * multiple);
    for (int at = 0; at < 720 * multiple; ++at) {
      const ScaleTap& tap = taps[static_cast<size_t>(at)];
      EXPECT_EQ(tap.weight, 0) << multiple << " at " << at;
      EXPECT_EQ(tap.low, at / multiple) << multiple << " at " << at;
    }
  }
}

// A line and a row of a small picture drawn through ScaleLine and
// BlendLines: each channel blends on its own.
TEST(SharpScale, LinesBlendEachChannelOnItsOwn) {
  const std::vector<uint8_t> line = {255, 0, 10, 0, 255, 200};  // two pixels
  const std::vector<ScaleTap> across = {{0, 0, 0}, {0, 1, 128}, {1, 1, 0}};
  std::vector<uint32_t> scaled(3), dark(3, 0), out(3);
  hosts::window::ScaleLine(line.data(), across, scaled.data());
  EXPECT_EQ(scaled[0], 0xFF000Au);
  EXPECT_EQ(scaled[2], 0x00FFC8u);
  EXPECT_EQ(scaled[1], 0x7F7F69u);
  hosts::window::BlendLines(scaled.data(), dark.data(), 64, 3, out.data());
  EXPECT_EQ(out[0], 0xBF0007u);
  hosts::window::BlendLines(scaled.data(), dark.data(), 0, 3, out.data());
  EXPECT_EQ(out, scaled);
}

// Every picture row that takes anything of frame line `line` is among the
// rows that ShownRows gives for it, and those are one run with no row that
// takes nothing of it at either end.
TEST(SharpScale, AChangedLineReachesTheRowsShownRowsNames) {
  for (const Sizes& sizes : kSizes) {
    const std::vector<ScaleTap> down = hosts::window::SharpTaps(sizes.frame, sizes.shown);
    for (int line = 0; line < sizes.frame; line += 7) {
      int first = 0, end = 0;
      hosts::window::ShownRows(down, line, line + 1, first, end);
      auto takes = [&](int y) {
        const ScaleTap& tap = down[static_cast<size_t>(y)];
        return tap.low == line || (tap.high == line && tap.weight > 0);
      };
      ASSERT_LT(first, end) << sizes.frame << " to " << sizes.shown << " line " << line;
      EXPECT_TRUE(takes(first));
      EXPECT_TRUE(takes(end - 1));
      for (int y = 0; y < sizes.shown; ++y) {
        if (takes(y)) {
          EXPECT_TRUE(y >= first && y < end) << line << " row " << y;
        }
      }
    }
  }
}

TEST(SharpScale, TheLineHashTellsEveryOneByteChange) {
  std::vector<uint8_t> line(720 * 3, 0x20);
  const uint64_t plain = hosts::window::LineHash(line.data(), line.size());
  for (size_t at = 0; at < line.size(); ++at) {
    line[at] ^= 1;
    EXPECT_NE(hosts::window::LineHash(line.data(), line.size()), plain) << at;
    line[at] ^= 1;
  }
  EXPECT_EQ(hosts::window::LineHash(line.data(), line.size()), plain);
}

}  // namespace
