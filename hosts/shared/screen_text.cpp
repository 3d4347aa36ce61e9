#include "hosts/shared/screen_text.h"

#include "pc/utf8.h"

namespace hosts {

std::string ScreenRowText(const pc::Adapter& state, int row) {
  std::string line;
  for (int column = 0; column < pc::kColumns; ++column) {
    pc::AppendUtf8(line, state.meanings[state.text[row][column].character]);
  }
  return line;
}

}  // namespace hosts
