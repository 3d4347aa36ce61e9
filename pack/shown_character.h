// A character as a message names it.
#pragma once

#include <string>

namespace pack {

// Itself in quotes when it is visible, always with its code point:
// "\"§\" (U+00A7)", "control character (U+0007)".
std::string ShownCharacter(char32_t c);

}  // namespace pack
