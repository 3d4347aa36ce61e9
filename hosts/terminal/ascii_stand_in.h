// Plain ASCII stand-ins for the characters that glyphs depict, for a
// terminal whose locale is not UTF-8: the base letter of an accented
// letter, '-' '|' '+' for box drawing, '.' ':' '#' for shades and blocks,
// the nearest look-alike for the PC's symbols, '?' for the rest.
#pragma once

namespace hosts::terminal {

// A printable ASCII character (20h-7Eh) that stands for `c`.
char AsciiStandIn(char32_t c);

}  // namespace hosts::terminal
