#include "hosts/web/web_keys.h"

#include <cstddef>

#include "pc/utf8.h"

namespace hosts::web {

namespace {

struct NamedWebKey {
  std::string_view key;
  uint16_t word;
  bool keep;  // kept from the browser
};

// Tab goes to the PC and moves the page's focus too, so that the keyboard
// reaches every control of the page (the viewer has no use for it).
constexpr NamedWebKey kNamed[] = {
    {"Escape", pc::kKeyEsc, true},     {"Enter", pc::kKeyEnter, true},
    {"Tab", pc::kKeyTab, false},       {"Backspace", pc::kKeyBackspace, true},
    {"ArrowUp", pc::kKeyUp, true},     {"ArrowDown", pc::kKeyDown, true},
    {"ArrowLeft", pc::kKeyLeft, true}, {"ArrowRight", pc::kKeyRight, true},
    {"PageUp", pc::kKeyPgUp, true},    {"PageDown", pc::kKeyPgDn, true},
    {"Home", pc::kKeyHome, true},      {"End", pc::kKeyEnd, true},
    {"Insert", pc::kKeyInsert, true},  {"Delete", pc::kKeyDelete, true},
};

// The one character that `key` holds, if it holds exactly one.
std::optional<char32_t> SingleCharacter(std::string_view key) {
  std::size_t pos = 0;
  std::optional<char32_t> c = pc::DecodeUtf8(key, pos);
  if (!c || pos != key.size()) return std::nullopt;
  return c;
}

// "F1" to "F12".
int FunctionNumber(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return 0;
  int n = 0;
  for (char c : key.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 12 ? n : 0;
}

// Ctrl with a letter, by the physical key ("KeyC"), so that it works in
// every layout (a Cyrillic one gives "с" as the key). Ctrl-C is the break
// key; the others go to the PC but stay the browser's shortcuts too.
std::optional<WebKey> ControlOf(const WebKeyEvent& event) {
  char letter = 0;
  if (event.code.size() == 4 && event.code.substr(0, 3) == "Key") {
    letter = event.code[3];
  } else if (event.key.size() == 1) {
    letter = event.key[0];  // no physical key given: the layout's letter
  }
  const std::optional<pc::PcKey> key = pc::ControlLetterPress(static_cast<unsigned char>(letter));
  if (!key) return std::nullopt;
  return WebKey{*key, key->isBreak};  // the page keeps Ctrl-C from the browser
}

}  // namespace

std::optional<WebKey> WebKeyOf(const WebKeyEvent& event) {
  if (event.meta) return std::nullopt;
  // Ctrl with Pause is Ctrl-Break; browsers name it "Cancel".
  if (event.key == "Cancel" || (event.ctrl && event.key == "Pause")) {
    return WebKey{{true, 0}, true};
  }
  // Ctrl with Alt is AltGr on some systems: it types a character.
  const bool altGr = event.ctrl && event.alt;
  if (event.ctrl && !altGr) return ControlOf(event);
  if (event.alt && !altGr) return std::nullopt;  // the browser's menus
  if (!altGr) {
    for (const NamedWebKey& named : kNamed) {
      if (named.key == event.key) return WebKey{{false, named.word}, named.keep};
    }
    // The PC gets F1-F12, and the browser keeps them too (reload, full screen).
    if (int n = FunctionNumber(event.key); n != 0)
      return WebKey{{false, pc::FunctionKey(n)}, false};
  }
  std::optional<char32_t> c = SingleCharacter(event.key);
  if (!c) return std::nullopt;
  std::optional<uint16_t> word = pc::TypedCharacterKey(*c);
  if (!word) return std::nullopt;
  return WebKey{{false, *word}, true};
}

}  // namespace hosts::web
