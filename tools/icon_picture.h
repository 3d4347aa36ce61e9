// The desktop icon, drawn with the program's own screen font in its own
// colours: "VYX" in yellow on the green panel inside the white double frame,
// on the blue of the title row. vyx_make_icon writes it as the desktop's
// PNG; the web build draws the same picture for the page's icons.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

inline constexpr int kIconSize = 64;

// The icon, kIconSize x kIconSize pixels of 3 bytes R, G, B, rows top to
// bottom. Powers the PC on: its mode 3 colours are the program's start.
std::vector<uint8_t> IconPicture();

}  // namespace tools
