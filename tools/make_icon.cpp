// vyx_make_icon FOLDER SIZE...: the desktop icon (tools/icon_picture.h) as
// the hicolor theme has it, under FOLDER: SIZExSIZE/apps/vyx.png for each
// SIZE, scaled from the 64x64 picture, and scalable/apps/vyx.svg.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "hosts/headless/png_file.h"
#include "tools/area_scale.h"
#include "tools/icon_picture.h"
#include "tools/icon_svg.h"

namespace {

// The folder `sub` of `folder`, made when missing; empty when it cannot be.
std::string Folder(const std::string& folder, const std::string& sub) {
  const std::string path = folder + "/" + sub;
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) {
    std::fprintf(stderr, "vyx_make_icon: %s: %s\n", path.c_str(), error.message().c_str());
    return {};
  }
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vyx_make_icon FOLDER SIZE...\n");
    return 2;
  }
  const std::vector<uint8_t> picture = tools::IconPicture();
  for (int i = 2; i < argc; ++i) {
    const std::string sizeText = argv[i];
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > 1024 || std::to_string(size) != sizeText) {
      std::fprintf(stderr, "vyx_make_icon: no icon size: %s\n", argv[i]);
      return 2;
    }
    const std::string folder = Folder(argv[1], sizeText + "x" + sizeText + "/apps");
    if (folder.empty()) return 1;
    const std::vector<uint8_t> pixels = tools::AreaScale(picture, tools::kIconSize, size);
    if (!hosts::headless::WritePng(folder + "/vyx.png", pixels.data(), size, size)) {
      std::perror((folder + "/vyx.png").c_str());
      return 1;
    }
  }
  const std::string folder = Folder(argv[1], "scalable/apps");
  if (folder.empty()) return 1;
  std::ofstream svg(folder + "/vyx.svg", std::ios::binary | std::ios::trunc);
  svg << tools::IconSvg();
  svg.close();
  if (!svg) {
    std::perror((folder + "/vyx.svg").c_str());
    return 1;
  }
  return 0;
}
