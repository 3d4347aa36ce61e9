// A whole text as characters, through the one UTF-8 reader (pc/utf8.h).
#pragma once

#include <string_view>
#include <vector>

namespace testing_support {

// All characters of `text`; a byte that starts no valid character becomes
// U+FFFD.
std::vector<char32_t> DecodeUtf8(std::string_view text);

}  // namespace testing_support
