// libFuzzer target: any bytes from a terminal decode, through libtermkey as
// the terminal host sets it up, into keys the PC knows or into nothing.
#include <termkey.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>

#include "hosts/terminal_keys.h"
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

// libtermkey 0.22 crashes (a wild read in termkey_getkey) on a CSI sequence
// with an intermediate byte before its final byte (ESC [ ! D, or the 8-bit
// CSI 9Bh ! D) and on one with a number too long for an int (ESC [ 1111...
// u, twenty digits). Such input is left out here so that the target goes on
// finding other faults; the terminal host, which hands libtermkey the
// terminal's input as it comes, still meets it (TerminalInput.DISABLED_...
// in the tests).
bool TroublesLibtermkey(const uint8_t* data, size_t size) {
  constexpr int kLongestNumber = 9;
  for (size_t i = 0; i < size; ++i) {
    size_t j;
    if (data[i] == 0x9b) {
      j = i + 1;
    } else if (data[i] == 0x1b && i + 1 < size && data[i + 1] == '[') {
      j = i + 2;
    } else {
      continue;
    }
    // libtermkey takes every byte up to a final byte (40h-7Eh) into the
    // sequence, ESC and controls included.
    for (int digits = 0; j < size && (data[j] < 0x40 || data[j] > 0x7e); ++j) {
      if (data[j] >= 0x20 && data[j] <= 0x2f) return true;
      digits = data[j] >= '0' && data[j] <= '9' ? digits + 1 : 0;
      if (digits > kLongestNumber) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || TroublesLibtermkey(data + 1, size - 1)) return 0;
  const bool unicode = (data[0] & 1) != 0;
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
