// The one UTF-8 reader of the tests: strict (no overlong forms, surrogates
// or values past U+10FFFF).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace testing_support {

// The character that starts at `at`: its length in bytes with `code` set,
// or 0 when the bytes there are not one whole, valid UTF-8 character.
int DecodeUtf8At(std::string_view text, size_t at, char32_t& code);

// All characters of `text`; an invalid byte becomes U+FFFD.
std::vector<char32_t> DecodeUtf8(std::string_view text);

}  // namespace testing_support
