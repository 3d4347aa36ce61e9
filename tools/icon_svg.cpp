#include "tools/icon_svg.h"

#include <cstdio>

#include "tools/icon_picture.h"

namespace tools {

std::string IconSvg() {
  const std::string size = std::to_string(kIconSize);
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      size + "\" height=\"" + size + "\" viewBox=\"0 0 " + size + " " + size +
      "\" shape-rendering=\"crispEdges\">\n<title>vyx</title>\n";
  for (const IconBox& box : IconBoxes()) {
    char rect[160];
    std::snprintf(rect, sizeof rect,
                  "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#%06x\"/>\n", box.left,
                  box.top, box.right - box.left, box.bottom - box.top,
                  static_cast<unsigned>(box.rgb & 0xFFFFFF));
    svg += rect;
  }
  return svg + "</svg>\n";
}

}  // namespace tools
