#include "hosts/web/web_keys.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr uint16_t kBreak = 0xFFFF;  // stands for Ctrl-Break in the table
constexpr uint16_t kNone = 0;        // no key for the PC

struct Case {
  const char* key;
  const char* code;
  bool ctrl, alt, meta;
  uint16_t word;  // the PC's word, kBreak or kNone
  bool keep;      // kept from the browser
};

TEST(WebKeys, KeyboardEventsAsPcKeys) {
  const Case cases[] = {
      // The viewer's keys, kept from the browser so that the page does not scroll.
      {"PageDown", "PageDown", false, false, false, pc::kKeyPgDn, true},
      {"PageUp", "Numpad9", false, false, false, pc::kKeyPgUp, true},
      {"ArrowDown", "ArrowDown", false, false, false, pc::kKeyDown, true},
      {"ArrowUp", "ArrowUp", false, false, false, pc::kKeyUp, true},
      {"Home", "Home", false, false, false, pc::kKeyHome, true},
      {"End", "End", false, false, false, pc::kKeyEnd, true},
      {"Escape", "Escape", false, false, false, pc::kKeyEsc, true},
      {"Enter", "NumpadEnter", false, false, false, pc::kKeyEnter, true},
      // Tab moves the page's focus as well: every control is reached by it.
      {"Tab", "Tab", false, false, false, pc::kKeyTab, false},
      {"Backspace", "Backspace", false, false, false, pc::kKeyBackspace, true},
      {"Delete", "Delete", false, false, false, pc::kKeyDelete, true},
      {"ArrowLeft", "ArrowLeft", false, false, false, pc::kKeyLeft, true},
      // Typed characters: ASCII with the US scan code, Czech letters as
      // their Kamenický code (no scan code), whatever the physical key.
      {"G", "KeyG", false, false, false, 0x2247, true},
      {"q", "KeyQ", false, false, false, 0x1071, true},
      {" ", "Space", false, false, false, 0x3920, true},
      {"č", "Digit4", false, false, false, 0x0087, true},
      {"ř", "Digit5", false, false, false, 0x00A9, true},
      {"Ů", "Semicolon", false, false, false, 0x00A6, true},
      {"€", "KeyE", false, false, false, kNone, false},  // not in the code page
      {"@", "KeyV", true, true, false, 0x0340, true},    // AltGr as Ctrl+Alt
      // Ctrl: C is Ctrl-Break by its physical key in any layout; other
      // letters reach the PC and stay the browser's shortcuts.
      {"c", "KeyC", true, false, false, kBreak, true},
      {"с", "KeyC", true, false, false, kBreak, true},
      {"C", "", true, false, false, kBreak, true},
      {"Cancel", "Pause", true, false, false, kBreak, true},
      {"Pause", "Pause", true, false, false, kBreak, true},
      {"d", "KeyD", true, false, false, 0x2004, false},
      {"PageDown", "PageDown", true, false, false, kNone, false},  // the browser's next tab
      {"1", "Digit1", true, false, false, kNone, false},
      // Function keys go to the PC and stay the browser's (reload, full screen).
      {"F1", "F1", false, false, false, pc::FunctionKey(1), false},
      {"F12", "F12", false, false, false, pc::FunctionKey(12), false},
      {"F13", "F13", false, false, false, kNone, false},
      {"F", "KeyF", false, false, false, 0x2146, true},
      // Left to the browser and the system.
      {"ArrowLeft", "ArrowLeft", false, true, false, kNone, false},  // back
      {"q", "KeyQ", false, false, true, kNone, false},
      {"Shift", "ShiftLeft", false, false, false, kNone, false},
      {"Dead", "BracketLeft", false, false, false, kNone, false},
      {"Unidentified", "", false, false, false, kNone, false},
      {"", "", false, false, false, kNone, false},
      {"\xC4", "", false, false, false, kNone, false},  // a cut UTF-8 sequence
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.code + (c.ctrl ? " ctrl" : "") +
                 (c.alt ? " alt" : "") + (c.meta ? " meta" : ""));
    std::optional<hosts::web::WebKey> got =
        hosts::web::WebKeyOf({c.key, c.code, c.ctrl, c.alt, c.meta});
    if (c.word == kNone) {
      EXPECT_FALSE(got.has_value());
      continue;
    }
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->key.isBreak, c.word == kBreak);
    if (c.word != kBreak) {
      EXPECT_EQ(got->key.word, c.word);
    }
    EXPECT_EQ(got->keep, c.keep);
  }
}

}  // namespace
