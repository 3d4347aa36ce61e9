// What to write for a character that the Kamenický code page lacks: the
// typographic quotes and dashes, ellipsis, and the Latin letters with other
// accents, as the nearest characters that the code page holds.
#pragma once

#include <string_view>

namespace pack {

// The nearest stand-in for `c` (one or a few characters of the code page),
// or an empty view when there is none. For a character that the code page
// holds, it is that character itself.
std::u32string_view NearestInCodePage(char32_t c);

}  // namespace pack
