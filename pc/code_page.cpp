/*
 * Finds the code page byte for a Unicode character.
 */
#include "pc/code_page.h"

namespace pc {

std::optional<uint8_t> KamenickyCode(char32_t c) {
  if (c < 0x20) return std::nullopt;
  if (c < 0x7F) return static_cast<uint8_t>(c);
  // The search skips the symbols below 20h, so § gives ADh, not 15h.
  for (int code = 0x7F; code < 256; ++code) {
    if (kKamenicky[code] == c) return static_cast<uint8_t>(code);
  }
  return std::nullopt;
}

}  // namespace pc
