#include "hosts/terminal/terminal_colours.h"

#include <algorithm>
#include <cstdlib>

#include "pc/adapter.h"

namespace hosts::terminal {

namespace {

int SquaredDistance(uint32_t a, uint32_t b) {
  int sum = 0;
  for (int shift : {16, 8, 0}) {
    int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
    sum += d * d;
  }
  return sum;
}

}  // namespace

uint8_t NearestAnsi16(uint32_t rgb) {
  int best = 0, bestDistance = 0;
  for (int c = 0; c < 16; ++c) {
    uint8_t dac[3];
    pc::DefaultDacEntry(pc::kDefaultPalette[c], dac);
    const uint32_t vga = static_cast<uint32_t>(pc::Widen(dac[0])) << 16 |
                         static_cast<uint32_t>(pc::Widen(dac[1])) << 8 | pc::Widen(dac[2]);
    const int distance = SquaredDistance(rgb, vga);
    // Colour 0 seeds the search; on a tie the lower VGA number stays.
    if (c == 0 || distance < bestDistance) {
      best = c;
      bestDistance = distance;
    }
  }
  // Bit 0 is blue on the VGA and red in ANSI; bit 2 the other way round.
  return AnsiOfVga(best);
}

uint8_t NearestXterm256(uint32_t rgb) {
  constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  const int channel[3] = {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                          static_cast<int>(rgb & 0xFF)};
  int cube = 0, cubeDistance = 0;
  for (int value : channel) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
      if (std::abs(kLevels[i] - value) < std::abs(kLevels[best] - value)) best = i;
    }
    // Builds red * 36 + green * 6 + blue from level indexes, as each channel's nearest level can
    // be chosen on its own.
    cube = cube * 6 + best;
    cubeDistance += (kLevels[best] - value) * (kLevels[best] - value);
  }
  // Greys 232-255 are 8, 18, ..., 238.
  int mean = (channel[0] + channel[1] + channel[2]) / 3;
  // Adding 5 rounds to the nearest step; the clamp keeps white, which gives 25, on the last grey.
  int grey = std::clamp((mean - 8 + 5) / 10, 0, 23);
  int greyLevel = 8 + 10 * grey, greyDistance = 0;
  for (int value : channel) greyDistance += (greyLevel - value) * (greyLevel - value);
  // A tie goes to the cube. For 808080h the cube offers 135 per channel (distance 147) and grey 12
  // is exactly 128, so the result is 244.
  return static_cast<uint8_t>(greyDistance < cubeDistance ? 232 + grey : 16 + cube);
}

uint32_t ColourIn(uint32_t rgb, ColourDepth colours) {
  switch (colours) {
    case ColourDepth::kDirect:
      return rgb;
    case ColourDepth::k256:
      return NearestXterm256(rgb);
    case ColourDepth::k16:
      return NearestAnsi16(rgb);
  }
  return rgb;
}

}  // namespace hosts::terminal
