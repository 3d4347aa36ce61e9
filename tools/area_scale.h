// A square RGB picture at another size, as a box filter scales it: each new
// pixel is the average of the old pixels it covers, each weighted by how
// much of it is covered. A whole multiple of the size repeats each pixel
// (pixel art stays sharp); a smaller size blends the pixels that fall into
// one.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

// `rgb` is `from` x `from` pixels of 3 bytes R, G, B, rows top to bottom;
// the result is `to` x `to` pixels in the same layout.
std::vector<uint8_t> AreaScale(const std::vector<uint8_t>& rgb, int from, int to);

}  // namespace tools
