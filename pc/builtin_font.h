// The adapter's own 8x16 ROM font, as on a Czech PC: the Kamenický letters in
// 80h-AFh and code page 437 everywhere else. A mode set loads it into font
// memory; pc::kKamenicky holds the characters its glyphs depict. The table
// is generated from the glyph art in tools/font/glyphs.txt.
#pragma once

#include <cstdint>

namespace pc {

// 256 glyphs of 16 rows, the glyph of code c at bytes 16c to 16c+15, the top
// row first, bit 7 the leftmost pixel. Only 00h, 20h and FFh are blank.
extern const uint8_t kBuiltinFont[4096];

}  // namespace pc
