#include "hosts/shared/screen_text.h"

#include "pc/utf8.h"

namespace hosts {

// Encoded into a buffer and made a string once: the web page asks for the
// whole screen at each change of its text.
std::string ScreenRowText(const pc::Adapter& state, int row) {
  char bytes[pc::kColumns * 4];
  int length = 0;
  for (int column = 0; column < pc::kColumns; ++column) {
    length += pc::EncodeUtf8(state.meanings[state.text[row][column].character], bytes + length);
  }
  return {bytes, static_cast<std::size_t>(length)};
}

}  // namespace hosts
