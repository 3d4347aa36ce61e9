// The program's own 8x16 character set, which LoadScreenFont hands to the
// adapter in place of its built-in font: the Kamenický letters in 80h-AFh,
// the background texture at B0h, outlined arrows and a few symbols of the
// program's own; code page 437 shapes elsewhere. The table is generated from
// the glyph art in tools/font/glyphs.txt.
#pragma once

#include <array>
#include <cstdint>

namespace display {

// 256 glyphs of 16 rows, the glyph of code c at bytes 16c to 16c+15, the top
// row first, bit 7 the leftmost pixel. Only 00h, 20h and FFh are blank.
extern const uint8_t ScreenFont[4096];

// The Unicode character each glyph depicts, loaded beside the font so that a
// host drawing characters shows what the screen shows. Each is drawn in one
// terminal cell: textures get the nearest shade (B0h ░, ADh ▓, E1h ░, E3h ▒),
// the symbols their nearest single character (7Bh ▬, 7Dh ▪, E2h ×, F0h ≡,
// FEh ▣), and 40h, the digraph CH that no single character depicts, keeps
// '@', the character of its byte, so it is not mistaken for a letter.
// Every other glyph means what the code page says (pc::kKamenicky).
extern const std::array<char32_t, 256> kScreenFontMeanings;

// What a reader sees of each glyph that shows something else than the code
// page's character, in UTF-8 ("CH" for 40h, "▬" for 7Bh, "©" for ACh), else
// null: what vyx-pack warns an author of. FFh is null, for a no-break space
// shown as a space is what its author means.
extern const std::array<const char*, 256> kScreenFontSeenAs;

}  // namespace display
