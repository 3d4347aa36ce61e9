// Keys of a desktop window as the PC keyboard delivers them: SDL's key and
// text events mapped onto the BIOS words of pc/keys.h, or Ctrl-Break.
//
// A key press reaches SDL twice when it types a character: as a key event
// and as text. The key event gives the keys that type nothing (navigation,
// Esc, Enter, function keys, Ctrl with a letter, the keypad's digits); the
// text event gives the characters, so a Czech keyboard's letters arrive as
// their Kamenický codes whatever the layout. Each press reaches the PC once.
// Left out: Alt combinations, Shift and Ctrl with the navigation keys (no
// word of the key table is theirs), key releases.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "pc/keys.h"

namespace hosts::window {

// The PC key for a key event with these modifiers (KMOD_NUM for NumLock),
// or nothing when the key types a character (it comes as text) or the PC
// has no word for it.
std::optional<pc::PcKey> PcKeyOfKeyDown(SDL_Keycode key, Uint16 modifiers);

// The PC keys for typed text in UTF-8; characters the PC has no code for
// are left out.
std::vector<pc::PcKey> PcKeysOfText(const char* utf8);

// Reads key events in the order they come, so that the text that a key
// event already delivered (a keypad digit) or that a host's own combination
// typed (Alt, Ctrl) is not delivered again.
struct KeyReader {
  bool textTaken;  // the text event that belongs to the last key event is not a key
};

// Appends the PC keys that `event` gives to `keys`.
void TakeKeyEvent(const SDL_Event& event, KeyReader& reader, std::vector<pc::PcKey>& keys);

}  // namespace hosts::window
