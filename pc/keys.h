// The keys the PC knows: the BIOS keyboard words that a key press puts into
// the type-ahead buffer, scan code in the high byte and character code in the
// low byte (0 for keys without one), as an IBM PC keyboard gives them with
// the US layout. Every host maps its own key events onto these words; the
// headless script names them by the names in kNamedKeys.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pc {

inline constexpr uint16_t kKeyEsc = 0x011B;
inline constexpr uint16_t kKeyEnter = 0x1C0D;
inline constexpr uint16_t kKeyTab = 0x0F09;
inline constexpr uint16_t kKeyBackspace = 0x0E08;
inline constexpr uint16_t kKeyUp = 0x4800;
inline constexpr uint16_t kKeyDown = 0x5000;
inline constexpr uint16_t kKeyLeft = 0x4B00;
inline constexpr uint16_t kKeyRight = 0x4D00;
inline constexpr uint16_t kKeyPgUp = 0x4900;
inline constexpr uint16_t kKeyPgDn = 0x5100;
inline constexpr uint16_t kKeyHome = 0x4700;
inline constexpr uint16_t kKeyEnd = 0x4F00;
inline constexpr uint16_t kKeyInsert = 0x5200;
inline constexpr uint16_t kKeyDelete = 0x5300;
inline constexpr uint16_t kKeyF1 = 0x3B00;  // F1-F10 have consecutive scan codes
inline constexpr uint16_t kKeyF11 = 0x8500;
inline constexpr uint16_t kKeyF12 = 0x8600;

// F1 to F12.
constexpr uint16_t FunctionKey(int n) {
  return n <= 10 ? static_cast<uint16_t>(kKeyF1 + ((n - 1) << 8))
                 : static_cast<uint16_t>(kKeyF11 + ((n - 11) << 8));
}

// The keypad's keys with NumLock off, named by the character each types
// with NumLock on: the navigation keys of the main block, as on a PC
// (7 Home, 8 Up, 9 PgUp, 4 Left, 6 Right, 1 End, 2 Down, 3 PgDn, 0 Insert,
// . Delete); 0 for 5 and any other character, which have none.
struct KeypadRole {
  char digit;
  uint16_t word;
};

inline constexpr KeypadRole kKeypadRoles[] = {
    {'7', kKeyHome}, {'8', kKeyUp},   {'9', kKeyPgUp}, {'4', kKeyLeft},   {'6', kKeyRight},
    {'1', kKeyEnd},  {'2', kKeyDown}, {'3', kKeyPgDn}, {'0', kKeyInsert}, {'.', kKeyDelete},
};

constexpr uint16_t KeypadKey(char digit) {
  for (const KeypadRole& role : kKeypadRoles) {
    if (role.digit == digit) return role.word;
  }
  return 0;
}

struct NamedKey {
  std::string_view name;
  uint16_t word;
};

inline constexpr NamedKey kNamedKeys[] = {
    {"Esc", kKeyEsc},         {"Enter", kKeyEnter},
    {"Tab", kKeyTab},         {"Backspace", kKeyBackspace},
    {"Up", kKeyUp},           {"Down", kKeyDown},
    {"Left", kKeyLeft},       {"Right", kKeyRight},
    {"PgUp", kKeyPgUp},       {"PgDn", kKeyPgDn},
    {"Home", kKeyHome},       {"End", kKeyEnd},
    {"Insert", kKeyInsert},   {"Delete", kKeyDelete},
    {"F1", FunctionKey(1)},   {"F2", FunctionKey(2)},
    {"F3", FunctionKey(3)},   {"F4", FunctionKey(4)},
    {"F5", FunctionKey(5)},   {"F6", FunctionKey(6)},
    {"F7", FunctionKey(7)},   {"F8", FunctionKey(8)},
    {"F9", FunctionKey(9)},   {"F10", FunctionKey(10)},
    {"F11", FunctionKey(11)}, {"F12", FunctionKey(12)},
};

// The word of an ordinary key with this character code: the US layout's
// scan code for ASCII, 0 for the rest (typed with Alt and the keypad).
uint16_t CharacterKey(uint8_t code);

// Ctrl with a letter (either case): the letter's control code 01h-1Ah with
// the letter's scan code, as a PC keyboard gives it.
uint16_t ControlKey(char letter);

// A typed character as the key that gives it: printable ASCII and the
// characters of the Kamenický code page (a Czech keyboard's letters), or
// nothing for characters the PC has no code for.
std::optional<uint16_t> TypedCharacterKey(char32_t c);

// What a host hands the keyboard: a key word, or Ctrl-Break.
struct PcKey {
  bool isBreak;   // Ctrl-Break (Ctrl-C in the hosts)
  uint16_t word;  // otherwise the key's word
};

// Ctrl with a letter (either case) as every host hands it over: Ctrl-C is
// taken as Ctrl-Break (the hosts' break key), the others as ControlKey
// gives them; nothing for a character that is no letter.
std::optional<PcKey> ControlLetterPress(char32_t letter);

// Puts the key into the keyboard: TypeKey, or PressBreak.
void PressKey(PcKey key);

// A key by its name in a script: a name of kNamedKeys (any letter case), a
// single printable ASCII character, or 0xNN for an ordinary key with
// character code NN.
std::optional<uint16_t> KeyOfName(std::string_view name);

}  // namespace pc
