#include "hosts/headless/png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <vector>

#include "pack/output_file.h"
#include "pc/renderer.h"

namespace hosts::headless {

namespace {

// libpng reports an error by calling this and expects no return: back to
// the setjmp in EncodeImage, without printing anything.
[[noreturn]] void OnPngError(png_structp png, png_const_charp /*message*/) {
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

void Append(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

void Flush(png_structp /*png*/) {}

// Only plain values live across the setjmp, so nothing needs to be volatile.
bool EncodeImage(png_structp png, png_infop info, std::string* out, const uint8_t* rgb, int width,
                 int height) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_write_fn(png, out, Append, Flush);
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

// The whole file in memory first: it is written in one piece or not at all.
bool EncodePng(const uint8_t* rgb, int width, int height, std::string& png) {
  png.clear();
  png_structp writer =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  png_infop info = writer != nullptr ? png_create_info_struct(writer) : nullptr;
  const bool ok = info != nullptr && EncodeImage(writer, info, &png, rgb, width, height);
  png_destroy_write_struct(&writer, &info);
  return ok;
}

}  // namespace

bool WritePng(const std::string& path, const uint8_t* rgb, int width, int height) {
  std::string png;
  if (!EncodePng(rgb, width, height, png)) {
    errno = EIO;  // a libpng fault of its own has no errno
    return false;
  }
  return pack::WriteOutputFile(path, png);
}

bool WriteFramePng(const std::string& path) {
  std::vector<uint8_t> frame(pc::kFrameBytes);
  pc::RenderFrame(frame.data());
  return WritePng(path, frame.data(), pc::kFrameWidth, pc::kFrameHeight);
}

}  // namespace hosts::headless
