// The data file as the viewer reads it, in the figures that authoring a
// document must respect: the viewer's text store keeps 800 lines of 73
// bytes, takes a first byte 200-215 for a colour code, ends the text at a
// byte 26 and never shows the last two lines.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pack {

inline constexpr std::size_t kMaxLineBytes = 73;
inline constexpr std::size_t kMaxLines = 800;
inline constexpr int kFirstColourCode = 200;
inline constexpr int kColourCount = 16;
inline constexpr uint8_t kEndOfText = 26;        // Ctrl-Z
inline constexpr std::size_t kPaddingLines = 2;  // the lines the viewer never shows
inline constexpr std::size_t kShownLines = kMaxLines - kPaddingLines;

constexpr bool IsColourCode(int byte) {
  return byte >= kFirstColourCode && byte < kFirstColourCode + kColourCount;
}

}  // namespace pack
