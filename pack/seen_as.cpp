#include "pack/seen_as.h"

#include <string>
#include <string_view>

#include "language/sentence.h"
#include "language/translation.h"
#include "pack/shown_character.h"
#include "pc/code_page.h"
#include "pc/utf8.h"

namespace pack {

SeenAs StartSeenAs(SeenAsTable table) {
  SeenAs seen;
  seen.table = table;
  if (table == nullptr) return seen;
  for (int code = 0; code < 256; ++code) {
    if (table[code] == nullptr) continue;
    // Only a single character, and one that the code page lacks: a character
    // it holds keeps its own code, so that a decoded data file packs to the
    // same bytes.
    const std::string_view text = table[code];
    std::size_t pos = 0;
    const std::optional<char32_t> c = pc::DecodeUtf8(text, pos);
    if (c && pos == text.size() && !pc::KamenickyCode(*c)) {
      seen.written.emplace_back(*c, static_cast<uint8_t>(code));
    }
  }
  return seen;
}

std::optional<uint8_t> CodeSeenAs(const SeenAs& seen, char32_t c) {
  for (const auto& [character, code] : seen.written) {
    if (character == c) return code;
  }
  return std::nullopt;
}

void WarnSeenAs(SeenAs& seen, uint8_t code, char32_t written, std::size_t line,
                std::size_t column) {
  if (seen.table == nullptr || seen.table[code] == nullptr || seen.warned[code]) return;
  seen.warned[code] = true;
  Add(seen.warnings,
      {line, column,
       language::Sentence(language::Tr("%s is seen as %s: the viewer's font draws byte %d so "
                                       "(said at its first place only)"),
                          ShownCharacter(written).c_str(), seen.table[code],
                          static_cast<int>(code))});
}

}  // namespace pack
