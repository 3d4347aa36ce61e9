// Sharp scaling of the PC's frame to any size, in main memory: each
// direction goes nearest-neighbour to the largest whole multiple of the
// frame that fits (every frame pixel the same number of pixels), and that
// picture goes linear to the final size, so only the last fraction of a
// pixel is blended. With less than twice the frame's size in a direction,
// that direction goes linear from the frame itself.
//
// Rows are scaled on their own, so a host redraws only the rows of the
// picture that changed frame rows reach. Pixels are 32-bit 0x00RRGGBB.
#pragma once

#include <cstdint>
#include <vector>

namespace hosts {

// Where one picture pixel takes its colour from, in one direction: frame
// pixels `low` and `high`, `high` weighing `weight` 256ths.
struct ScaleTap {
  int low, high;
  int weight;  // 0 to 256
};

// The taps of the `shown` picture pixels across a frame of `frame` pixels.
std::vector<ScaleTap> SharpTaps(int frame, int shown);

// The picture rows [first, end) that frame rows [frameFirst, frameEnd) reach.
void ShownRows(const std::vector<ScaleTap>& down, int frameFirst, int frameEnd, int& first,
               int& end);

// Scales one row of the picture: frame rows are `rgb` (3 bytes a pixel,
// `frameWidth` wide); `down` is the row's tap, `across` the taps of its
// pixels; `line` holds two scaled frame rows between calls (give it the
// same vector each time, `lineRows` with it, {-1, -1} at first).
void ScaleRow(const uint8_t* rgb, int frameWidth, const std::vector<ScaleTap>& across,
              const ScaleTap& down, std::vector<uint32_t>& line, int (&lineRows)[2], uint32_t* out);

}  // namespace hosts
