// The colours a terminal is given for the VGA's: the nearest of xterm's
// 256, or of the 16 indexed colours in the VGA's order, or 24-bit.
#pragma once

#include <cstdint>

#include "hosts/terminal/terminal_type.h"

namespace hosts::terminal {

// The ANSI colour (0-15) of the VGA's 16 default colours nearest to rgb:
// VGA colour c is ANSI colour c with blue and red swapped.
uint8_t NearestAnsi16(uint32_t rgb);

// The ANSI colour that stands for VGA colour c: bits 0 (blue) and 2 (red)
// swapped.
constexpr uint8_t AnsiOfVga(int c) {
  return static_cast<uint8_t>((c & 0b1010) | (c & 1) << 2 | (c >> 2 & 1));
}

// The xterm colour (16-231 the 6x6x6 cube, 232-255 greys) nearest to rgb.
uint8_t NearestXterm256(uint32_t rgb);

// What rgb is sent as in `colours`: itself, an xterm colour or an ANSI one.
uint32_t ColourIn(uint32_t rgb, ColourDepth colours);

}  // namespace hosts::terminal
