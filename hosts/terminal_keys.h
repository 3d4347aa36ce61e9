// Keys that libtermkey decodes from a terminal's input, as the PC keyboard
// delivers them: BIOS words of character and scan code, or Ctrl-Break.
#pragma once

#include <termkey.h>

#include <cstdint>
#include <optional>

namespace hosts {

struct PcKey {
  bool isBreak;   // Ctrl-C, which the PC takes as Ctrl-Break
  uint16_t word;  // otherwise: scan code in the high byte, character code low
};

// The PC key for a decoded key, or nothing for keys the PC keyboard has no
// counterpart for. `unicode`: the key's codepoints are Unicode (a UTF-8
// terminal), else raw bytes of which only ASCII is taken.
std::optional<PcKey> PcKeyOf(const TermKeyKey& key, bool unicode);

}  // namespace hosts
