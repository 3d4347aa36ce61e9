// Reading the PNG frames that vyx writes, for comparing pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// Reads `path` as 8-bit RGB, 3 bytes a pixel, rows top to bottom.
bool ReadPng(const std::string& path, std::vector<uint8_t>& rgb, int& width, int& height);

}  // namespace testing_support
