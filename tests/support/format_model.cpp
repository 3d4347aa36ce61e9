/*
 * Cuts a file's bytes into lines at each CR, stopping at the first byte 26 or at 800 lines.
 */
#include "support/format_model.h"

namespace testing_support {

std::vector<std::string> ModelLines(const std::string& bytes) {
  constexpr size_t kLineLength = 73, kMaxLines = 800;
  std::vector<std::string> lines;
  size_t at = 0;
  const size_t end = bytes.find('\x1A') == std::string::npos ? bytes.size() : bytes.find('\x1A');
  // Tested after the body, so an empty file gives one empty line and a final CR LF adds no other.
  do {
    std::string line;
    while (at < end && bytes[at] != '\r') {
      if (line.size() < kLineLength) line += bytes[at];
      ++at;
    }
    if (at < end) {  // a 13, and a 10 right after it
      ++at;
      if (at < end && bytes[at] == '\n') ++at;
    }
    lines.push_back(line);
  } while (at < end && lines.size() < kMaxLines);
  return lines;
}

}  // namespace testing_support
