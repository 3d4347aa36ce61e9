/*
 * Translates a decoded key by its type: named keys and function keys go by name through KeyWord,
 * characters through CharacterKey. A combination without a PC counterpart yields nothing instead
 * of the plain key.
 */
#include "hosts/terminal_keys.h"

#include <string>

#include "hosts/key_names.h"
#include "pc/code_page.h"

namespace hosts {

namespace {

struct NamedSym {
  TermKeySym sym;
  const char* name;  // as KeyWord knows it
};

// Several syms may share a name, but each sym stands here once, as the search takes the first
// match.
constexpr NamedSym kSyms[] = {
    {TERMKEY_SYM_ESCAPE, "Esc"},
    {TERMKEY_SYM_ENTER, "Enter"},
    {TERMKEY_SYM_KPENTER, "Enter"},
    {TERMKEY_SYM_TAB, "Tab"},
    {TERMKEY_SYM_BACKSPACE, "Backspace"},
    {TERMKEY_SYM_UP, "Up"},
    {TERMKEY_SYM_DOWN, "Down"},
    {TERMKEY_SYM_LEFT, "Left"},
    {TERMKEY_SYM_RIGHT, "Right"},
    {TERMKEY_SYM_PAGEUP, "PgUp"},
    {TERMKEY_SYM_PAGEDOWN, "PgDn"},
    {TERMKEY_SYM_HOME, "Home"},
    {TERMKEY_SYM_END, "End"},
    {TERMKEY_SYM_FIND, "Home"},   // ESC [ 1 ~, the Home key of VT220-style keyboards
    {TERMKEY_SYM_SELECT, "End"},  // ESC [ 4 ~, their End
    {TERMKEY_SYM_INSERT, "Insert"},
    {TERMKEY_SYM_DELETE, "Delete"},
};

constexpr int kModifiers = TERMKEY_KEYMOD_SHIFT | TERMKEY_KEYMOD_ALT | TERMKEY_KEYMOD_CTRL;

std::optional<PcKey> Named(const char* name) {
  std::optional<uint16_t> word = KeyWord(name);
  if (!word) return std::nullopt;
  return PcKey{false, *word};
}

// Ctrl with a letter gives the letter's control code and scan code, as a PC
// keyboard does; Ctrl-C is the break key.
std::optional<PcKey> ControlKey(long codepoint) {
  // Capitals are folded first, so Ctrl-C is the break key whichever case the terminal reports.
  if (codepoint >= 'A' && codepoint <= 'Z') codepoint += 'a' - 'A';
  if (codepoint == 'c') return PcKey{true, 0};
  if (codepoint < 'a' || codepoint > 'z') return std::nullopt;
  uint16_t letter = CharacterKey(static_cast<uint8_t>(codepoint));
  // The scan code stays and the low five bits of the letter become the character: for 'a' (0x61) a
  // word of 0x1E61 turns into 0x1E01.
  return PcKey{false, static_cast<uint16_t>((letter & 0xFF00) | (codepoint & 0x1F))};
}

}  // namespace

std::optional<PcKey> PcKeyOf(const TermKeyKey& key, bool unicode) {
  // Other modifier bits are dropped here, so that they cannot make the tests below refuse a key.
  const int modifiers = key.modifiers & kModifiers;
  switch (key.type) {
    case TERMKEY_TYPE_KEYSYM:
      // Shift is let through and ignored: Shift-Up gives the same word as Up.
      if ((modifiers & (TERMKEY_KEYMOD_CTRL | TERMKEY_KEYMOD_ALT)) != 0) return std::nullopt;
      for (const NamedSym& named : kSyms) {
        if (named.sym == key.code.sym) return Named(named.name);
      }
      return std::nullopt;
    case TERMKEY_TYPE_FUNCTION:
      // Here Shift refuses the key as well, unlike with the named keys above.
      if (modifiers != 0 || key.code.number < 1 || key.code.number > 12) return std::nullopt;
      return Named(("F" + std::to_string(key.code.number)).c_str());
    case TERMKEY_TYPE_UNICODE: {
      const long codepoint = key.code.codepoint;
      if ((modifiers & TERMKEY_KEYMOD_ALT) != 0) return std::nullopt;
      if ((modifiers & TERMKEY_KEYMOD_CTRL) != 0) return ControlKey(codepoint);
      if (codepoint >= 0x20 && codepoint <= 0x7E) {
        return PcKey{false, CharacterKey(static_cast<uint8_t>(codepoint))};
      }
      // What is left below 0x80 is control codes and 0x7F, which are refused; without Unicode, so
      // is every byte from 0x80 up.
      if (!unicode || codepoint < 0x80) return std::nullopt;
      std::optional<uint8_t> code = pc::KamenickyCode(static_cast<char32_t>(codepoint));
      if (!code) return std::nullopt;
      return PcKey{false, CharacterKey(*code)};
    }
    default:
      return std::nullopt;
  }
}

}  // namespace hosts
