// A line too long for the viewer's panel, made into lines that fit, as a
// text is wrapped on a page: after the last space that fits.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pack {

// Splits one line of data-file bytes into lines of at most `width` bytes:
// each breaks after the last space that fits, and the spaces at a break are
// left out; a word longer than a line is broken where the line is full. A
// continued line that would begin with a byte that the viewer takes for a
// colour code begins with a space instead. A line that fits is one line.
std::vector<std::string> WrapLine(std::string_view line, std::size_t width);

}  // namespace pack
