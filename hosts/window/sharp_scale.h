// Sharp scaling of the PC's frame to any size, in main memory: each
// direction goes nearest-neighbour to the largest whole multiple of the
// frame that fits (every frame pixel the same number of pixels), and that
// picture goes linear to the final size, so only the last fraction of a
// pixel is blended. With less than twice the frame's size in a direction,
// that direction goes linear from the frame itself.
//
// Lines are scaled on their own, so a host redraws only the rows of the
// picture that changed frame lines reach. Pixels are 32-bit 0x00RRGGBB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hosts::window {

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

// One frame line (3 bytes R, G, B a pixel) scaled across into `out`, a
// pixel for each tap.
void ScaleLine(const uint8_t* rgb, const std::vector<ScaleTap>& across, uint32_t* out);

// `width` pixels of two scaled lines blended, `weight` 256ths of `high`.
void BlendLines(const uint32_t* low, const uint32_t* high, int weight, size_t width, uint32_t* out);

// A hash of one frame line of `bytes` bytes: a host keeps one a line to
// tell which lines changed without keeping the frame (two different lines
// alike in it one time in 2^64).
uint64_t LineHash(const uint8_t* line, size_t bytes);

}  // namespace hosts::window
