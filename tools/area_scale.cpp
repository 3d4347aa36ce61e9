#include "tools/area_scale.h"

#include <algorithm>

namespace tools {

namespace {

// In units of 1/from of an old pixel times 1/to of a new one: new pixel i
// spans [i * from, (i + 1) * from), old pixel j spans [j * to, (j + 1) * to).
// How much of old pixel j new pixel i covers, in those units.
int64_t Overlap(int i, int j, int from, int to) {
  const int64_t start = std::max<int64_t>(int64_t{i} * from, int64_t{j} * to);
  const int64_t end = std::min<int64_t>(int64_t{i + 1} * from, int64_t{j + 1} * to);
  return std::max<int64_t>(end - start, 0);
}

}  // namespace

std::vector<uint8_t> AreaScale(const std::vector<uint8_t>& rgb, int from, int to) {
  std::vector<uint8_t> scaled(static_cast<size_t>(to) * to * 3);
  const int64_t whole = int64_t{from} * from;  // the weights of one new pixel add up to this
  for (int y = 0; y < to; ++y) {
    const int top = static_cast<int>(int64_t{y} * from / to);
    const int bottom = static_cast<int>(std::min<int64_t>((int64_t{y} + 1) * from / to + 1, from));
    for (int x = 0; x < to; ++x) {
      const int left = static_cast<int>(int64_t{x} * from / to);
      const int right = static_cast<int>(std::min<int64_t>((int64_t{x} + 1) * from / to + 1, from));
      int64_t sums[3] = {0, 0, 0};
      for (int j = top; j < bottom; ++j) {
        const int64_t high = Overlap(y, j, from, to);
        for (int k = left; k < right; ++k) {
          const int64_t weight = high * Overlap(x, k, from, to);
          const uint8_t* p = &rgb[(static_cast<size_t>(j) * from + k) * 3];
          for (int c = 0; c < 3; ++c) sums[c] += weight * p[c];
        }
      }
      uint8_t* out = &scaled[(static_cast<size_t>(y) * to + x) * 3];
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>((sums[c] + whole / 2) / whole);
    }
  }
  return scaled;
}

}  // namespace tools
