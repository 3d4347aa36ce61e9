// Reading a headless script: from a regular file, or from standard input
// for "-", and never more than a script can sensibly hold (a device or a
// FIFO may never end; a directory is no script).
#pragma once

#include <cstddef>
#include <string>

namespace hosts::headless {

inline constexpr size_t kLongestScriptBytes = size_t{16} << 20;

// The whole script at `path` ("-": standard input, whatever it is) into
// `text`; false with the reason in `error` when it cannot be read, is not
// a regular file, or is longer than kLongestScriptBytes.
bool ReadScriptFile(const std::string& path, std::string& text, std::string& error);

}  // namespace hosts::headless
