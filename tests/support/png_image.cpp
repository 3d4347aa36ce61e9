#include "support/png_image.h"

#include <png.h>

#include <cctype>

namespace testing_support {

bool ReadPng(const std::string& path, RgbImage& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return false;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return true;
}

bool ParsePpm(const std::string& bytes, RgbImage& image) {
  size_t at = 2;
  auto number = [&](int& value) {
    while (at < bytes.size() &&
           (std::isspace(static_cast<unsigned char>(bytes[at])) || bytes[at] == '#')) {
      if (bytes[at] == '#') at = bytes.find('\n', at);
      if (at == std::string::npos) return false;
      ++at;
    }
    value = 0;
    size_t start = at;
    while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) {
      value = value * 10 + (bytes[at++] - '0');
    }
    return at > start;
  };
  int maxValue = 0;
  if (!bytes.starts_with("P6") || !number(image.width) || !number(image.height) ||
      !number(maxValue) || maxValue != 255) {
    return false;
  }
  ++at;  // the one whitespace byte before the pixels
  const size_t size = static_cast<size_t>(image.width) * image.height * 3;
  if (bytes.size() < at + size) return false;
  image.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
  return true;
}

}  // namespace testing_support
