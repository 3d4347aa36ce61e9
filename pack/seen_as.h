// What a reader sees where the viewer's own font draws a code as another
// glyph than the code page's character: "@" as the digraph CH, "¼" as "©".
// pack/ knows no font: vyx-pack hands in the font's table
// (display::kScreenFontSeenAs). With it, packing warns of each such character
// once, at its first place, and takes a character that the code page lacks
// but such a glyph shows ("©") as that glyph's code, so that an author can
// write what the reader is to see.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "pack/fault.h"

namespace pack {

// 256 entries: what a reader sees of each code, in UTF-8, where the font
// shows something else than the code page's character; null elsewhere.
using SeenAsTable = const char* const*;

struct SeenAs {
  SeenAsTable table = nullptr;
  std::vector<std::pair<char32_t, uint8_t>> written;  // a character the code page lacks, its code
  std::bitset<256> warned;                            // the codes warned of already
  Faults warnings;
};

SeenAs StartSeenAs(SeenAsTable table);

// The code whose glyph shows `c`, a character that the code page lacks.
std::optional<uint8_t> CodeSeenAs(const SeenAs& seen, char32_t c);

// Warns, once for each code, that `written`, packed as `code`, is seen as
// another character.
void WarnSeenAs(SeenAs& seen, uint8_t code, char32_t written, std::size_t line, std::size_t column);

}  // namespace pack
