// Keys that libtermkey decodes from a terminal's input, as the PC keyboard
// delivers them: BIOS words of character and scan code, or Ctrl-Break.
#pragma once

#include <termkey.h>

#include <optional>

#include "pc/keys.h"

namespace hosts::terminal {

// The PC key for a decoded key, or nothing for keys the PC keyboard has no
// counterpart for. `unicode`: the key's codepoints are Unicode (a UTF-8
// terminal), else raw bytes of which only ASCII is taken.
std::optional<pc::PcKey> PcKeyOf(const TermKeyKey& key, bool unicode);

}  // namespace hosts::terminal
