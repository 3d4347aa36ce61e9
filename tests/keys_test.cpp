// The PC key table against the IBM PC BIOS's own words (scan code high,
// character low), and the names a script uses.
#include "pc/keys.h"

#include <gtest/gtest.h>

#include <optional>

#include "pc/keyboard.h"
#include "pc/power.h"

namespace {

TEST(PcKeys, WordsAreTheBiosWords) {
  struct Case {
    const char* name;
    uint16_t word;  // from the BIOS's scan code table, US layout
  };
  const Case cases[] = {
      {"Esc", 0x011B},    {"Enter", 0x1C0D},  {"Tab", 0x0F09},  {"Backspace", 0x0E08},
      {"Up", 0x4800},     {"Down", 0x5000},   {"Left", 0x4B00}, {"Right", 0x4D00},
      {"PgUp", 0x4900},   {"PgDn", 0x5100},   {"Home", 0x4700}, {"End", 0x4F00},
      {"Insert", 0x5200}, {"Delete", 0x5300}, {"F1", 0x3B00},   {"F10", 0x4400},
      {"F11", 0x8500},    {"F12", 0x8600},    {"pgdn", 0x5100}, {"G", 0x2247},
      {"q", 0x1071},      {"0x1b", 0x001B},   {"0xA0", 0x00A0}, {"~", 0x297E},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::KeyOfName(c.name), c.word) << c.name;
  for (const char* bad : {"", "PageDown", "0x1", "0x1G", "0x123", "F13", "\x7f", "ab"}) {
    EXPECT_EQ(pc::KeyOfName(bad), std::nullopt) << bad;
  }
}

TEST(PcKeys, ControlLettersAndTypedCharacters) {
  EXPECT_EQ(pc::ControlKey('a'), 0x1E01);
  EXPECT_EQ(pc::ControlKey('Z'), 0x2C1A);
  EXPECT_EQ(pc::TypedCharacterKey(U'A'), 0x1E41);
  EXPECT_EQ(pc::TypedCharacterKey(U'ř'), 0x00A9);  // Kamenický: no scan code of the US layout
  EXPECT_EQ(pc::TypedCharacterKey(U'Ů'), 0x00A6);
  EXPECT_EQ(pc::TypedCharacterKey(U'€'), std::nullopt);
  EXPECT_EQ(pc::TypedCharacterKey(U'\n'), std::nullopt);
}

}  // namespace

// A key that ends the program, waiting while it loads: Esc anywhere in the
// buffer, or Ctrl-Break; no other key.
TEST(PcKeys, AnEndKeyWaitingIsEscOrBreak) {
  pc::PowerOn({});
  EXPECT_FALSE(pc::EndKeyWaiting());
  pc::TypeKey(pc::kKeyDown);
  pc::TypeKey('q');
  EXPECT_FALSE(pc::EndKeyWaiting());
  pc::TypeKey(pc::kKeyEsc);
  EXPECT_TRUE(pc::EndKeyWaiting()) << "behind other keys";
  pc::PowerOn({});
  pc::PressBreak();
  EXPECT_TRUE(pc::EndKeyWaiting());
}
