// libFuzzer target: any bytes from a terminal decode, through libtermkey as
// the terminal host sets it up, into keys the PC knows or into nothing, in
// a bounded time; an Esc typed after them is the Esc key.
#include <termkey.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/terminal_input_filter.h"
#include "hosts/terminal/terminal_key_feed.h"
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
  const std::optional<pc::PcKey> pcKey = hosts::terminal::PcKeyOf(key, unicode);
  if (pcKey && !pcKey->isBreak && known.count(pcKey->word) == 0) std::abort();
}

// Keys decoded from `bytes`, as the host decodes what it reads.
void Feed(TermKey* keys, hosts::terminal::InputFilter& filter, std::string_view bytes,
          std::vector<TermKeyKey>& decoded) {
  std::string passed;
  hosts::terminal::FilterTerminalInput(filter, bytes, passed);
  hosts::terminal::FeedKeys(keys, passed, decoded);
}

// What the host does when no more bytes come within its escape wait: the
// sequence held back goes on, and libtermkey gives what it holds as keys.
void Quiet(TermKey* keys, hosts::terminal::InputFilter& filter, std::vector<TermKeyKey>& decoded) {
  std::string held;
  hosts::terminal::FlushTerminalInput(filter, held);
  hosts::terminal::FeedKeys(keys, held, decoded);
  hosts::terminal::ForceKeys(keys, decoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool unicode = (data[0] & 1) != 0;
  const char* term = (data[0] & 2) != 0 ? "xterm-256color" : "linux";
  // Read in pieces, as reads from a terminal deliver them.
  const size_t piece = data[0] >> 2 | 1;
  TermKey* keys = termkey_new_abstract(term, TERMKEY_FLAG_NOTERMIOS | TERMKEY_FLAG_CONVERTKP |
                                                 (unicode ? TERMKEY_FLAG_UTF8 : TERMKEY_FLAG_RAW));
  if (keys == nullptr) std::abort();
  termkey_set_canonflags(keys, termkey_get_canonflags(keys) | TERMKEY_CANON_DELBS);
  // As the terminal host does: what libtermkey cannot parse is left out.
  hosts::terminal::InputFilter filter{unicode, 0, {}, false, false, false};
  std::vector<TermKeyKey> decoded;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  for (size_t at = 0; at < input.size(); at += piece) {
    Feed(keys, filter, input.substr(at, piece), decoded);
  }
  Quiet(keys, filter, decoded);
  for (const TermKeyKey& key : decoded) Check(key, unicode);
  // Whatever came before, an Esc typed after it is the Esc key.
  decoded.clear();
  Feed(keys, filter, "\x1b", decoded);
  Quiet(keys, filter, decoded);
  if (decoded.empty()) std::abort();
  const std::optional<pc::PcKey> last = hosts::terminal::PcKeyOf(decoded.back(), unicode);
  if (!last || last->isBreak || last->word != pc::kKeyEsc) std::abort();
  termkey_destroy(keys);
  return 0;
}
