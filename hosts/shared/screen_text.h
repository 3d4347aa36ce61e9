// The screen as text: each cell as the character that the glyph loaded for
// its code depicts (the font memory's glyph meanings), as the terminal host
// draws it. The dump's "text", the node build's screen and the web page's
// text copy are all made by this one function.
#pragma once

#include <string>

#include "pc/adapter.h"

namespace hosts {

// Row `row` (0-based) of text memory as 80 characters, in UTF-8.
std::string ScreenRowText(const pc::Adapter& state, int row);

}  // namespace hosts
