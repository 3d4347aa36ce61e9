/*
 * Writes the lead byte, then six bits per continuation byte, highest first.
 */
#include "hosts/utf8.h"

namespace hosts {

void AppendUtf8(std::string& out, char32_t c) {
  int length = Utf8Length(c);
  if (length == 1) {
    out += static_cast<char>(c);
    return;
  }
  constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
  // U+20AC has length 3: 0xE0 | 0x2 gives E2, then 82 and AC.
  out += static_cast<char>(kLead[length] | c >> (6 * (length - 1)));
  for (int shift = 6 * (length - 2); shift >= 0; shift -= 6) {
    out += static_cast<char>(0x80 | (c >> shift & 0x3F));
  }
}

}  // namespace hosts
