#include "hosts/terminal/terminal_keys.h"

#include <cstring>

#include "pc/keys.h"

namespace hosts::terminal {

using pc::PcKey;

namespace {

struct SymKey {
  TermKeySym sym;
  uint16_t word;
};

constexpr SymKey kSyms[] = {
    {TERMKEY_SYM_ESCAPE, pc::kKeyEsc},
    {TERMKEY_SYM_ENTER, pc::kKeyEnter},
    {TERMKEY_SYM_KPENTER, pc::kKeyEnter},
    {TERMKEY_SYM_TAB, pc::kKeyTab},
    {TERMKEY_SYM_BACKSPACE, pc::kKeyBackspace},
    {TERMKEY_SYM_UP, pc::kKeyUp},
    {TERMKEY_SYM_DOWN, pc::kKeyDown},
    {TERMKEY_SYM_LEFT, pc::kKeyLeft},
    {TERMKEY_SYM_RIGHT, pc::kKeyRight},
    {TERMKEY_SYM_PAGEUP, pc::kKeyPgUp},
    {TERMKEY_SYM_PAGEDOWN, pc::kKeyPgDn},
    {TERMKEY_SYM_HOME, pc::kKeyHome},
    {TERMKEY_SYM_END, pc::kKeyEnd},
    {TERMKEY_SYM_FIND, pc::kKeyHome},   // ESC [ 1 ~, the Home key of VT220-style keyboards
    {TERMKEY_SYM_SELECT, pc::kKeyEnd},  // ESC [ 4 ~, their End
    {TERMKEY_SYM_INSERT, pc::kKeyInsert},
    {TERMKEY_SYM_DELETE, pc::kKeyDelete},
    // The keypad's application codes (ESC O p ... ESC O y, urxvt's keypad
    // in application mode, NumLock off): its keys' navigation roles, as a
    // PC keypad has them with NumLock off.
    {TERMKEY_SYM_KP0, pc::KeypadKey('0')},
    {TERMKEY_SYM_KP1, pc::KeypadKey('1')},
    {TERMKEY_SYM_KP2, pc::KeypadKey('2')},
    {TERMKEY_SYM_KP3, pc::KeypadKey('3')},
    {TERMKEY_SYM_KP4, pc::KeypadKey('4')},
    {TERMKEY_SYM_KP6, pc::KeypadKey('6')},
    {TERMKEY_SYM_KP7, pc::KeypadKey('7')},
    {TERMKEY_SYM_KP8, pc::KeypadKey('8')},
    {TERMKEY_SYM_KP9, pc::KeypadKey('9')},
    {TERMKEY_SYM_KPPERIOD, pc::KeypadKey('.')},
};

// The keypad's other keys keep their characters.
struct KeypadCharacter {
  TermKeySym sym;
  char character;
};

constexpr KeypadCharacter kKeypadCharacters[] = {
    {TERMKEY_SYM_KPPLUS, '+'}, {TERMKEY_SYM_KPMINUS, '-'}, {TERMKEY_SYM_KPMULT, '*'},
    {TERMKEY_SYM_KPDIV, '/'},  {TERMKEY_SYM_KPCOMMA, ','}, {TERMKEY_SYM_KPEQUALS, '='},
};

constexpr int kModifiers = TERMKEY_KEYMOD_SHIFT | TERMKEY_KEYMOD_ALT | TERMKEY_KEYMOD_CTRL;

// libtermkey 0.22 reports some sequences it cannot parse (ESC [ > A) as a
// key without filling the key in: its type and symbol may hold any bits,
// which are no value of their enumerations. Taken as plain numbers, they
// match nothing.
template <typename Enum>
int NumberOf(const Enum& value) {
  int number;
  static_assert(sizeof number == sizeof value);
  std::memcpy(&number, &value, sizeof number);
  return number;
}

}  // namespace

std::optional<PcKey> PcKeyOf(const TermKeyKey& key, bool unicode) {
  const int modifiers = key.modifiers & kModifiers;
  switch (NumberOf(key.type)) {
    case TERMKEY_TYPE_KEYSYM:
      if ((modifiers & (TERMKEY_KEYMOD_CTRL | TERMKEY_KEYMOD_ALT)) != 0) return std::nullopt;
      for (const SymKey& named : kSyms) {
        if (named.sym == NumberOf(key.code.sym)) return PcKey{false, named.word};
      }
      for (const KeypadCharacter& typed : kKeypadCharacters) {
        if (NumberOf(typed.sym) == NumberOf(key.code.sym)) {
          return PcKey{false, pc::CharacterKey(static_cast<uint8_t>(typed.character))};
        }
      }
      return std::nullopt;
    case TERMKEY_TYPE_FUNCTION:
      if (modifiers != 0 || key.code.number < 1 || key.code.number > 12) return std::nullopt;
      return PcKey{false, pc::FunctionKey(key.code.number)};
    case TERMKEY_TYPE_UNICODE: {
      const long codepoint = key.code.codepoint;
      if (codepoint < 0 || codepoint > 0x10FFFF) return std::nullopt;  // not filled in
      if ((modifiers & TERMKEY_KEYMOD_ALT) != 0) return std::nullopt;
      if ((modifiers & TERMKEY_KEYMOD_CTRL) != 0) {
        return pc::ControlLetterPress(static_cast<char32_t>(codepoint));
      }
      // Without Unicode only ASCII is taken: other bytes are the locale's.
      if (!unicode && codepoint >= 0x80) return std::nullopt;
      std::optional<uint16_t> word = pc::TypedCharacterKey(static_cast<char32_t>(codepoint));
      if (!word) return std::nullopt;
      return PcKey{false, *word};
    }
    default:
      return std::nullopt;
  }
}

}  // namespace hosts::terminal
