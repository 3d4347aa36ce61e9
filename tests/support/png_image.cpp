/*
 * Reads a PNG through libpng's simplified API in two steps: the header first, then the pixels as
 * RGB.
 */
#include "support/png_image.h"

#include <png.h>


namespace testing_support {

bool ReadPng(const std::string& path, RgbImage& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  image.format = PNG_FORMAT_RGB;
  // PNG_IMAGE_SIZE needs the dimensions from the header and the format set above.
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return false;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return true;
}

}  // namespace testing_support
