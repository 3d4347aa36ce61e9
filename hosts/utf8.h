// Unicode characters as UTF-8 bytes, for the hosts that write characters.
#pragma once

#include <string>

namespace hosts {

void AppendUtf8(std::string& out, char32_t c);

// How many bytes AppendUtf8 writes for `c`.
constexpr int Utf8Length(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

}  // namespace hosts
