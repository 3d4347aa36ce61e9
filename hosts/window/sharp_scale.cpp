#include "hosts/window/sharp_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hosts::window {

namespace {

// Two pixels blended, `weight` 256ths of the second: red and blue in one
// multiplication, green in another.
uint32_t Blend(uint32_t a, uint32_t b, int weight) {
  const uint32_t keep = 256 - static_cast<uint32_t>(weight), take = static_cast<uint32_t>(weight);
  const uint32_t redBlue = ((a & 0xFF00FF) * keep + (b & 0xFF00FF) * take) >> 8 & 0xFF00FF;
  const uint32_t green = ((a & 0x00FF00) * keep + (b & 0x00FF00) * take) >> 8 & 0x00FF00;
  return redBlue | green;
}

uint32_t Pixel(const uint8_t* rgb) {
  return static_cast<uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
}

}  // namespace

std::vector<ScaleTap> SharpTaps(int frame, int shown) {
  const int multiple = std::max(1, shown / frame);
  const int sharp = multiple * frame;  // the nearest-neighbour picture's size
  std::vector<ScaleTap> taps(static_cast<size_t>(std::max(0, shown)));
  for (int at = 0; at < shown; ++at) {
    // Sampled at the pixel's centre, as a GPU's linear filter samples.
    const double u = (at + 0.5) * sharp / shown - 0.5;
    const double below = std::floor(u);
    const int low = std::clamp(static_cast<int>(below), 0, sharp - 1);
    const int high = std::min(low + (u > below ? 1 : 0), sharp - 1);
    int weight = u < 0 ? 0 : static_cast<int>(std::lround((u - below) * 256));
    if (high == low) weight = 0;
    taps[static_cast<size_t>(at)] = ScaleTap{low / multiple, high / multiple, weight};
    ScaleTap& tap = taps[static_cast<size_t>(at)];
    if (tap.low == tap.high || tap.weight == 0) tap = ScaleTap{tap.low, tap.low, 0};
    if (tap.weight == 256) tap = ScaleTap{tap.high, tap.high, 0};
  }
  return taps;
}

void ShownRows(const std::vector<ScaleTap>& down, int frameFirst, int frameEnd, int& first,
               int& end) {
  first = static_cast<int>(down.size());
  end = 0;
  for (int y = 0; y < static_cast<int>(down.size()); ++y) {
    const ScaleTap& tap = down[static_cast<size_t>(y)];
    if (tap.high >= frameFirst && tap.low < frameEnd) {
      first = std::min(first, y);
      end = y + 1;
    }
  }
  if (end <= first) first = end = 0;
}

void ScaleLine(const uint8_t* rgb, const std::vector<ScaleTap>& across, uint32_t* out) {
  for (size_t x = 0; x < across.size(); ++x) {
    const ScaleTap& tap = across[x];
    const uint32_t low = Pixel(rgb + tap.low * 3);
    out[x] = tap.weight == 0 ? low : Blend(low, Pixel(rgb + tap.high * 3), tap.weight);
  }
}

void BlendLines(const uint32_t* low, const uint32_t* high, int weight, size_t width,
                uint32_t* out) {
  if (weight == 0) {
    std::memcpy(out, low, width * sizeof(uint32_t));
    return;
  }
  // Byte by byte, each channel (and the unused top byte) on its own: the
  // loop the compiler makes vector code of, 16 bytes at a time or more.
  const auto* a = reinterpret_cast<const uint8_t*>(low);
  const auto* b = reinterpret_cast<const uint8_t*>(high);
  auto* into = reinterpret_cast<uint8_t*>(out);
  const int keep = 256 - weight;
  for (size_t i = 0; i < width * sizeof(uint32_t); ++i) {
    into[i] = static_cast<uint8_t>((a[i] * keep + b[i] * weight) >> 8);
  }
}

uint64_t LineHash(const uint8_t* line, size_t bytes) {
  // 64-bit FNV-1a over 8 bytes at a time, then the tail.
  constexpr uint64_t kPrime = 0x100000001B3;
  uint64_t hash = 0xCBF29CE484222325;
  size_t at = 0;
  for (; at + 8 <= bytes; at += 8) {
    uint64_t word;
    std::memcpy(&word, line + at, 8);
    hash = (hash ^ word) * kPrime;
    hash ^= hash >> 29;
  }
  for (; at < bytes; ++at) hash = (hash ^ line[at]) * kPrime;
  return hash;
}

}  // namespace hosts::window
