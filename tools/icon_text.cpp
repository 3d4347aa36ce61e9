// The icon (tools/icon_picture.h) for the web build, which has no libpng:
// node runs this and prints the picture as a plain-text PPM (P3), which
// hosts/web/icon_png.py packs into the page's PNG icons.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "tools/icon_picture.h"

int main() {
  const std::vector<uint8_t> pixels = tools::IconPicture();
  std::printf("P3\n%d %d\n255\n", tools::kIconSize, tools::kIconSize);
  for (int y = 0; y < tools::kIconSize; ++y) {
    for (int x = 0; x < tools::kIconSize * 3; ++x) {
      std::printf("%d%c", pixels[y * tools::kIconSize * 3 + x],
                  x + 1 < tools::kIconSize * 3 ? ' ' : '\n');
    }
  }
  return 0;
}
