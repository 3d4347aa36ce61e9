/*
 * Turns characters, Ctrl letters and script names into BIOS key words, and hands a finished key to
 * the keyboard. Ordinary and Ctrl keys both go through CharacterKey, which joins a scan code to a
 * character code; the names in kNamedKeys carry their words ready made. Input that has no key
 * gives nothing rather than a substitute.
 */
#include "pc/keys.h"

#include <charconv>

#include "pc/code_page.h"
#include "pc/keyboard.h"

namespace pc {

namespace {

// Scan codes of the US layout, for the printable ASCII characters 20h-7Eh.
constexpr uint8_t kScanCodes[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,
};

constexpr char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// 'A' is 41h, so table entry 33 gives scan code 1Eh and the word is 1E41h.
uint16_t CharacterKey(uint8_t code) {
  uint8_t scan = code >= 0x20 && code <= 0x7E ? kScanCodes[code - 0x20] : 0;
  return static_cast<uint16_t>(scan << 8 | code);
}

uint16_t ControlKey(char letter) {
  const char lower = Lower(letter);
  // For 'c', 2E63h keeps its high byte and 63h & 1Fh gives 03h: 2E03h.
  return static_cast<uint16_t>((CharacterKey(static_cast<uint8_t>(lower)) & 0xFF00) |
                               (lower & 0x1F));
}

std::optional<uint16_t> TypedCharacterKey(char32_t c) {
  if (c >= 0x20 && c <= 0x7E) return CharacterKey(static_cast<uint8_t>(c));
  // Control characters and 7Fh stop here, before the code page is asked.
  if (c < 0x80) return std::nullopt;
  std::optional<uint8_t> code = KamenickyCode(c);
  if (!code) return std::nullopt;
  return CharacterKey(*code);
}

std::optional<PcKey> ControlLetterPress(char32_t letter) {
  if (letter >= U'A' && letter <= U'Z') letter += U'a' - U'A';
  if (letter < U'a' || letter > U'z') return std::nullopt;
  // Tested after the fold to lower case, so either case is the break; PressKey then ignores the
  // word.
  if (letter == U'c') return PcKey{true, 0};
  return PcKey{false, ControlKey(static_cast<char>(letter))};
}

void PressKey(PcKey key) {
  if (key.isBreak) {
    PressBreak();
  } else {
    TypeKey(key.word);
  }
}

std::optional<uint16_t> KeyOfName(std::string_view name) {
  if (name.size() == 1 && name[0] >= 0x20 && name[0] <= 0x7E) {
    return CharacterKey(static_cast<uint8_t>(name[0]));
  }
  if (name.size() == 4 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(name.data() + 2, name.data() + 4, value, 16);
    // The end check rejects a half-read number such as 0x1G, where from_chars stops after the 1.
    if (error == std::errc() && end == name.data() + 4) {
      // 0x1B gives 001Bh, with no scan code, so it does not equal kKeyEsc.
      return CharacterKey(static_cast<uint8_t>(value));
    }
    return std::nullopt;
  }
  for (const NamedKey& key : kNamedKeys) {
    if (SameName(key.name, name)) return key.word;
  }
  return std::nullopt;
}

}  // namespace pc
