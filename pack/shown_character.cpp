#include "pack/shown_character.h"

#include <cstdio>

#include "language/sentence.h"
#include "language/translation.h"
#include "pc/utf8.h"

namespace pack {

std::string ShownCharacter(char32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "(U+%04X)", static_cast<unsigned>(c));
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
    return language::Sentence(language::Tr("control character %s"), name);
  }
  std::string shown = "\"";
  pc::AppendUtf8(shown, c);
  return shown + "\" " + name;
}

}  // namespace pack
