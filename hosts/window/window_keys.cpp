#include "hosts/window/window_keys.h"

#include <cstring>

namespace hosts::window {

using pc::PcKey;

namespace {

struct SdlKey {
  SDL_Keycode key;
  uint16_t word;
};

// Keys that type nothing, main block and keypad alike (with NumLock off the
// keypad is a second set of navigation keys, as on a PC).
constexpr SdlKey kKeys[] = {
    {SDLK_ESCAPE, pc::kKeyEsc},
    {SDLK_RETURN, pc::kKeyEnter},
    {SDLK_KP_ENTER, pc::kKeyEnter},
    {SDLK_TAB, pc::kKeyTab},
    {SDLK_BACKSPACE, pc::kKeyBackspace},
    {SDLK_UP, pc::kKeyUp},
    {SDLK_DOWN, pc::kKeyDown},
    {SDLK_LEFT, pc::kKeyLeft},
    {SDLK_RIGHT, pc::kKeyRight},
    {SDLK_PAGEUP, pc::kKeyPgUp},
    {SDLK_PAGEDOWN, pc::kKeyPgDn},
    {SDLK_HOME, pc::kKeyHome},
    {SDLK_END, pc::kKeyEnd},
    {SDLK_INSERT, pc::kKeyInsert},
    {SDLK_DELETE, pc::kKeyDelete},
};

// The keypad's keys and the character each types with NumLock on; with it
// off, pc::KeypadKey of that character.
struct KeypadKey {
  SDL_Keycode key;
  char digit;
};

constexpr KeypadKey kKeypad[] = {
    {SDLK_KP_7, '7'}, {SDLK_KP_8, '8'}, {SDLK_KP_9, '9'}, {SDLK_KP_4, '4'}, {SDLK_KP_6, '6'},
    {SDLK_KP_1, '1'}, {SDLK_KP_2, '2'}, {SDLK_KP_3, '3'}, {SDLK_KP_0, '0'}, {SDLK_KP_PERIOD, '.'},
};

bool Held(Uint16 modifiers, Uint16 mask) {
  return (modifiers & mask) != 0;
}

// The keys of a host combination, whose text is not typed: Ctrl or the left
// Alt, but not AltGr (some systems report AltGr as Ctrl with the right Alt).
bool Combination(Uint16 modifiers) {
  return Held(modifiers, KMOD_LALT) || (Held(modifiers, KMOD_CTRL) && !Held(modifiers, KMOD_RALT));
}

}  // namespace

std::optional<PcKey> PcKeyOfKeyDown(SDL_Keycode key, Uint16 modifiers) {
  const bool ctrl = Held(modifiers, KMOD_CTRL) && !Held(modifiers, KMOD_RALT);
  if (ctrl && (key == SDLK_c || key == SDLK_PAUSE)) return PcKey{true, 0};
  if (Held(modifiers, KMOD_LALT)) return std::nullopt;
  if (ctrl) {
    if (key < SDLK_a || key > SDLK_z) return std::nullopt;
    return pc::ControlLetterPress(static_cast<char32_t>(key));
  }
  if (key >= SDLK_F1 && key <= SDLK_F12) {
    return PcKey{false, pc::FunctionKey(static_cast<int>(key - SDLK_F1) + 1)};
  }
  for (const SdlKey& named : kKeys) {
    if (named.key == key) return PcKey{false, named.word};
  }
  const bool numLock = Held(modifiers, KMOD_NUM);
  for (const KeypadKey& pad : kKeypad) {
    if (pad.key != key) continue;
    // Shift with NumLock on gives the navigation keys, as on a PC.
    if (numLock && !Held(modifiers, KMOD_SHIFT)) {
      return PcKey{false, pc::CharacterKey(static_cast<uint8_t>(pad.digit))};
    }
    return PcKey{false, pc::KeypadKey(pad.digit)};
  }
  return std::nullopt;
}

std::vector<PcKey> PcKeysOfText(const char* utf8) {
  std::vector<PcKey> keys;
  const char* utf32 = SDL_BYTEORDER == SDL_LIL_ENDIAN ? "UTF-32LE" : "UTF-32BE";
  char* converted = SDL_iconv_string(utf32, "UTF-8", utf8, std::strlen(utf8) + 1);
  if (converted == nullptr) return keys;
  const auto* characters = reinterpret_cast<const char32_t*>(converted);
  for (; *characters != 0; ++characters) {
    std::optional<uint16_t> word = pc::TypedCharacterKey(*characters);
    if (word) keys.push_back(PcKey{false, *word});
  }
  SDL_free(converted);
  return keys;
}

void TakeKeyEvent(const SDL_Event& event, KeyReader& reader, std::vector<PcKey>& keys) {
  if (event.type == SDL_KEYDOWN) {
    const SDL_Keysym& sym = event.key.keysym;
    std::optional<PcKey> key = PcKeyOfKeyDown(sym.sym, sym.mod);
    if (key) keys.push_back(*key);
    reader.textTaken = key.has_value() || Combination(sym.mod);
  } else if (event.type == SDL_TEXTINPUT) {
    if (reader.textTaken) {
      reader.textTaken = false;
      return;
    }
    std::vector<PcKey> typed = PcKeysOfText(event.text.text);
    keys.insert(keys.end(), typed.begin(), typed.end());
  }
}

}  // namespace hosts::window
