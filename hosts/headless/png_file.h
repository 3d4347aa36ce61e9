// PNG files of rendered frames, through libpng: 8-bit RGB, no alpha, no
// gamma or other ancillary chunks.
#pragma once

#include <cstdint>
#include <string>

namespace hosts::headless {

// Writes `width` x `height` pixels of 3 bytes R, G, B, rows top to bottom.
// The file is replaced at once (pack/output_file.h); false, with errno
// telling why, when it cannot be written.
bool WritePng(const std::string& path, const uint8_t* rgb, int width, int height);

// Renders the frame the display shows now and writes it to `path`.
bool WriteFramePng(const std::string& path);

}  // namespace hosts::headless
