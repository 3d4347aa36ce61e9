#include "hosts/png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "pc/renderer.h"

namespace hosts {

namespace {

// libpng reports an error by calling this and expects no return: back to
// the setjmp in WriteImage, without printing anything.
[[noreturn]] void OnPngError(png_structp png, png_const_charp /*message*/) {
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Only plain values live across the setjmp, so nothing needs to be volatile.
bool WriteImage(png_structp png, png_infop info, std::FILE* file, const uint8_t* rgb, int width,
                int height) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, rgb + static_cast<size_t>(y) * static_cast<size_t>(width) * 3);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const uint8_t* rgb, int width, int height) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  errno = 0;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = info != nullptr && WriteImage(png, info, file, rgb, width, height);
  png_destroy_write_struct(&png, &info);
  int error = errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok) return true;
  errno = error != 0 ? error : EIO;  // a libpng fault of its own has no errno
  return false;
}

bool WriteFramePng(const std::string& path) {
  std::vector<uint8_t> frame(pc::kFrameBytes);
  pc::RenderFrame(frame.data());
  return WritePng(path, frame.data(), pc::kFrameWidth, pc::kFrameHeight);
}

}  // namespace hosts
