// vyx_make_icon OUTPUT.png: the desktop icon (tools/icon_picture.h) as a PNG.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "hosts/headless/png_file.h"
#include "tools/icon_picture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vyx_make_icon OUTPUT.png\n");
    return 2;
  }
  const std::vector<uint8_t> pixels = tools::IconPicture();
  if (!hosts::headless::WritePng(argv[1], pixels.data(), tools::kIconSize, tools::kIconSize)) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
