#include "pack/file_for_viewer.h"

#include "pack/pack_source.h"
#include "pc/utf8.h"

namespace pack {

bool IsUtf8Text(std::string_view bytes) {
  bool beyondAscii = false;
  bool bareLineFeed = false;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t start = pos;
    const auto c = pc::DecodeUtf8(bytes, pos);
    if (!c) return false;
    beyondAscii = beyondAscii || *c >= 0x80;
    bareLineFeed = bareLineFeed || (*c == '\n' && (start == 0 || bytes[start - 1] != '\r'));
  }
  return beyondAscii || bareLineFeed;
}

std::string DataFileFor(std::string_view bytes) {
  if (!IsUtf8Text(bytes)) return std::string(bytes);
  return PackSource(bytes, {.padding = true, .lenient = true}).bytes;
}

}  // namespace pack
