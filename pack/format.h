// The data file as the viewer reads it (format/data_file_format.h), in
// the figures that authoring a document must respect, and the two last
// lines the viewer never shows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/data_file_format.h"

namespace pack {

inline constexpr std::size_t kMaxLineBytes = format::kLineLength;
inline constexpr std::size_t kMaxLines = format::kMaxLines;
inline constexpr int kFirstColourCode = format::kFirstColourCode;
inline constexpr int kColourCount = format::kColourCount;
inline constexpr uint8_t kEndOfText = format::kTextEnd;
inline constexpr std::size_t kPaddingLines = 2;  // the lines the viewer never shows
inline constexpr std::size_t kShownLines = kMaxLines - kPaddingLines;

using format::IsColourCode;

}  // namespace pack
