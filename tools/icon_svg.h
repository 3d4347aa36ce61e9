// The desktop icon (tools/icon_picture.h) as a scalable SVG: one rectangle
// for each of its boxes, on a view box of kIconSize units, its edges kept
// crisp as the pixels of the PNG sizes are.
#pragma once

#include <string>

namespace tools {

std::string IconSvg();

}  // namespace tools
