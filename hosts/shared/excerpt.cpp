#include "hosts/shared/excerpt.h"

namespace hosts {

std::string Excerpt(std::string_view token, size_t bytes) {
  if (token.size() <= bytes) return std::string(token);
  size_t end = bytes;
  // Back to the first byte of a character (continuation bytes are 10xxxxxx),
  // at most three: no character is longer, whatever bytes the token holds.
  while (end + 3 > bytes && (static_cast<unsigned char>(token[end]) & 0xC0) == 0x80) {
    --end;
  }
  return std::string(token.substr(0, end)) + "...";
}

}  // namespace hosts
