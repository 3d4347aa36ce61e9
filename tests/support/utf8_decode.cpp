/*
 * Collects characters while the shared decoder moves `at` forward; after a failure the loop steps
 * one byte itself, so it cannot stall.
 */
#include "support/utf8_decode.h"

#include "pc/utf8.h"

namespace testing_support {

std::vector<char32_t> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  for (size_t at = 0; at < text.size();) {
    std::optional<char32_t> code = pc::DecodeUtf8(text, at);
    out.push_back(code.value_or(U'\uFFFD'));
    if (!code) ++at;
  }
  return out;
}

}  // namespace testing_support
