// The desktop icon, drawn with the program's own screen font in its own
// colours: "VYX" in yellow on the green panel inside the white double frame,
// on the blue of the title row. The picture is a list of boxes on a grid of
// kIconSize units: painted one unit a pixel it is the 64x64 picture, which
// vyx_make_icon scales to the desktop's sizes (tools/area_scale.h) and
// writes as an SVG too (tools/icon_svg.h); the web build draws the same
// picture for the page's icons.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

inline constexpr int kIconSize = 64;

// A box of one colour, from (left, top) up to but not including (right,
// bottom), in units of the grid; the later box is painted over the earlier.
struct IconBox {
  int left, top, right, bottom;
  uint32_t rgb;  // 0xRRGGBB
};

// The icon's boxes, in the order they are painted. Powers the PC on: its
// mode 3 colours are the program's start.
std::vector<IconBox> IconBoxes();

// The icon, kIconSize x kIconSize pixels of 3 bytes R, G, B, rows top to
// bottom: the boxes painted one unit a pixel.
std::vector<uint8_t> IconPicture();

}  // namespace tools
