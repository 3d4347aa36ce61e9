// libFuzzer target: any bytes from a terminal decode, through libtermkey as
// the terminal host sets it up, into keys the PC knows or into nothing.
#include <termkey.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "hosts/terminal/terminal_input_filter.h"
#include "hosts/terminal/terminal_keys.h"
#include "pc/keys.h"

namespace {

// Every word a host may hand the keyboard.
std::set<uint16_t> KnownWords() {
  std::set<uint16_t> words;
  for (const pc::NamedKey& key : pc::kNamedKeys) words.insert(key.word);
  for (char letter = 'a'; letter <= 'z'; ++letter) words.insert(pc::ControlKey(letter));
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (auto word = pc::TypedCharacterKey(c)) words.insert(*word);
  }
  return words;
}

void Check(const TermKeyKey& key, bool unicode) {
  static const std::set<uint16_t> known = KnownWords();
  const std::optional<pc::PcKey> pcKey = hosts::PcKeyOf(key, unicode);
  if (pcKey && !pcKey->isBreak && known.count(pcKey->word) == 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool unicode = (data[0] & 1) != 0;
  // As the terminal host does: what libtermkey cannot parse is left out.
  hosts::TerminalInputFilter filter{unicode, 0, {}, false, false};
  std::string input(1, static_cast<char>(data[0]));  // the first byte says how to feed it
  hosts::FilterTerminalInput(filter, {reinterpret_cast<const char*>(data + 1), size - 1}, input);
  hosts::FlushTerminalInput(filter, input);
  data = reinterpret_cast<const uint8_t*>(input.data());
  size = input.size();
  const char* term = (data[0] & 2) != 0 ? "xterm-256color" : "linux";
  TermKey* keys = termkey_new_abstract(term, TERMKEY_FLAG_NOTERMIOS | TERMKEY_FLAG_CONVERTKP |
                                                 (unicode ? TERMKEY_FLAG_UTF8 : TERMKEY_FLAG_RAW));
  if (keys == nullptr) std::abort();
  termkey_set_canonflags(keys, termkey_get_canonflags(keys) | TERMKEY_CANON_DELBS);
  // Fed in pieces, as reads from a terminal deliver them; a full buffer is
  // emptied as the host's escape timeout does.
  const size_t piece = data[0] >> 2 | 1;
  TermKeyKey key;
  for (size_t at = 1; at < size;) {
    const size_t taken = termkey_push_bytes(keys, reinterpret_cast<const char*>(data + at),
                                            std::min(piece, size - at));
    at += taken;
    while (termkey_getkey(keys, &key) == TERMKEY_RES_KEY) Check(key, unicode);
    if (taken == 0) {
      if (termkey_getkey_force(keys, &key) != TERMKEY_RES_KEY) std::abort();  // no progress
      Check(key, unicode);
    }
  }
  while (termkey_getkey_force(keys, &key) == TERMKEY_RES_KEY) Check(key, unicode);
  termkey_destroy(keys);
  return 0;
}
