#include "support/utf8_decode.h"

namespace testing_support {

int DecodeUtf8At(std::string_view text, size_t at, char32_t& code) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  const int length = first < 0x80   ? 1
                     : first < 0xC2 ? 0
                     : first < 0xE0 ? 2
                     : first < 0xF0 ? 3
                     : first < 0xF5 ? 4
                                    : 0;
  if (length == 0 || at + static_cast<size_t>(length) > text.size()) return 0;
  char32_t value = length == 1 ? first : first & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
    value = value << 6 | (byte(at + k) & 0x3F);
  }
  constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  code = value;
  return length;
}

std::vector<char32_t> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  for (size_t at = 0; at < text.size();) {
    char32_t code = U'\uFFFD';
    const int length = DecodeUtf8At(text, at, code);
    out.push_back(length > 0 ? code : U'\uFFFD');
    at += length > 0 ? static_cast<size_t>(length) : 1;
  }
  return out;
}

}  // namespace testing_support
