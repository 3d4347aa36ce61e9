// The data file's format, the one place its figures are written: the
// viewer's text store reads it (textstore/, presentation/) and vyx-pack
// writes it (pack/), so the room sits below both and includes nothing.
//
// Bytes in the Kamenický code page; a byte 13 ends a line (a 10 right after
// it belongs to the line end); the text ends at the end of the file or at
// the first byte 26. A line keeps its first 73 characters; at most 800
// lines are read. A first byte 200-215 sets the text colour (byte - 200).
#pragma once

#include <cstdint>

namespace format {

inline constexpr int kMaxLines = 800;    // line slots in the viewer's store
inline constexpr int kLineLength = 73;   // characters kept per line
inline constexpr uint8_t kLineEnd = 13;  // CR
inline constexpr uint8_t kLineFeed = 10;
inline constexpr uint8_t kTextEnd = 26;  // Ctrl-Z
inline constexpr int kFirstColourCode = 200;
inline constexpr int kColourCount = 16;  // codes 200-215: text colours 0-15

constexpr bool IsColourCode(int byte) {
  return byte >= kFirstColourCode && byte < kFirstColourCode + kColourCount;
}

}  // namespace format
