// The PC keys a host can type, as BIOS keyboard words: scan code in the
// high byte, character code in the low byte (0 for keys without one).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace hosts {

// Esc Enter Tab Backspace Up Down Left Right PgUp PgDn Home End Insert
// Delete F1-F12 (any letter case), a single printable ASCII character, or
// 0xNN for an ordinary key with character code NN.
std::optional<uint16_t> KeyWord(std::string_view name);

// The word of an ordinary key with this character code: the US layout's
// scan code for ASCII, 0 for the rest (typed with Alt and the keypad).
uint16_t CharacterKey(uint8_t code);

}  // namespace hosts
