/*
 * Turns code points into UTF-8 bytes and back. The decoder checks a whole sequence before it moves
 * the position.
 */
#include "pc/utf8.h"

namespace pc {

int EncodeUtf8(char32_t c, char* out) {
  const int length = Utf8Length(c);
  if (length == 1) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
  // The lead byte takes the bits above the 6 that each continuation byte holds: U+010D has length
  // 2 and gives C0h | 4 = C4h, then 80h | 0Dh = 8Dh.
  out[0] = static_cast<char>(kLead[length] | c >> (6 * (length - 1)));
  for (int i = 1; i < length; ++i) {
    out[i] = static_cast<char>(0x80 | (c >> (6 * (length - 1 - i)) & 0x3F));
  }
  return length;
}

void AppendUtf8(std::string& out, char32_t c) {
  char bytes[4];
  out.append(bytes, static_cast<std::size_t>(EncodeUtf8(c, bytes)));
}

std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& pos) {
  // Needs pos < text.size(), since the lead byte is read before the length check.
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    length = 1, value = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1Fu, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0Fu, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07u, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - pos < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (next & 0x3Fu);
  }
  // The minimum catches overlong forms: C0h 80h decodes to 0, below 80h.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  pos += length;
  return value;
}

}  // namespace pc
