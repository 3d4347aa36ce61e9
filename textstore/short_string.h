// A length-prefixed byte string with a declared maximum length; storing a
// longer text keeps its first characters.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace textstore {

template <int kMaxLength>
struct ShortString {
  uint8_t length;
  char chars[kMaxLength];
};

template <int kMaxLength>
void Assign(ShortString<kMaxLength>& target, std::string_view text) {
  target.length = static_cast<uint8_t>(std::min<size_t>(text.size(), kMaxLength));
  std::copy_n(text.data(), target.length, target.chars);
}

template <int kMaxLength>
std::string_view View(const ShortString<kMaxLength>& text) {
  return {text.chars, text.length};
}

}  // namespace textstore
