/*
 * Decodes a PNG through libpng's simplified API: the header gives the size for the buffer, then
 * the pixels are converted to packed RGB.
 */
#include "support/read_png.h"

#include <png.h>

namespace testing_support {

bool ReadPng(const std::string& path, std::vector<uint8_t>& rgb, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return false;
  }
  // Set only on success; after a failed decode `rgb` may already be resized.
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}

}  // namespace testing_support
