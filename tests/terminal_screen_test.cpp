// The terminal host's parts on their own: the frames it builds from the
// adapter, drawn into a real terminal emulator; the keys it decodes; the
// colours and characters it falls back to; the real-time pacing.
#include "hosts/terminal_screen.h"

#include <gtest/gtest.h>
#include <termkey.h>

#include <cstring>
#include <string>
#include <vector>

#include "hosts/ascii_stand_in.h"
#include "hosts/pacing.h"
#include "hosts/terminal_keys.h"
#include "pc/adapter.h"
#include "pc/code_page.h"
#include "pc/dos.h"
#include "pc/power.h"
#include "pc/renderer.h"
#include "support/stray_bytes.h"
#include "support/vterm_screen.h"

namespace {

using hosts::TerminalStyle;
using testing_support::Vterm;

// The colour a cell shows for text colour `c`, straight from the registers.
uint32_t RegisterColour(int c, const TerminalStyle& style) {
  const uint8_t* rgb = &pc::adapter.dac[(pc::adapter.palette[c] & pc::adapter.pelMask) * 3];
  uint32_t colour = static_cast<uint32_t>(pc::Widen(rgb[0])) << 16 |
                    static_cast<uint32_t>(pc::Widen(rgb[1])) << 8 | pc::Widen(rgb[2]);
  return style.trueColour ? colour : hosts::NearestXterm256(colour);
}

// Characters no cell can show as they are.
bool Unshowable(char32_t c) {
  return c == U'\x1b' || c == U'\x9b' || c == U'\u0301' || c == U'中';
}

struct Step {
  const char* what;
  void (*change)();
  int64_t frame;
  int maxBytes;  // what the frame may take; -1: no bound
};

const Step kSteps[] = {
    {"the power-on screen", [] {}, 1, -1},
    {"every code in every attribute",
     [] {
       for (int i = 0; i < pc::kRows * pc::kColumns; ++i) {
         pc::WriteCell(i / pc::kColumns, i % pc::kColumns, static_cast<uint8_t>(i),
                       static_cast<uint8_t>(i * 37));
       }
     },
     2, -1},
    {"the blink's off phase", [] {}, pc::kAttributeBlinkFrames + 8, -1},
    {"one DAC entry",
     [] {
       pc::PortWrite(pc::kPortDacWriteIndex, 1);
       for (int v : {63, 10, 0}) pc::PortWrite(pc::kPortDacData, static_cast<uint8_t>(v));
     },
     pc::kAttributeBlinkFrames + 9, -1},
    {"one cell", [] { pc::WriteCell(12, 40, 'X', 0x1E); }, pc::kAttributeBlinkFrames + 10, 80},
    {"nothing", [] {}, pc::kAttributeBlinkFrames + 11, 0},
    {"refresh off", [] { pc::adapter.refreshOn = false; }, 50, -1},
    {"refresh on, cursor on the screen",
     [] {
       pc::adapter.refreshOn = true;
       pc::adapter.cursorRow = 7;
       pc::adapter.cursorColumn = 29;
     },
     51, -1},
    {"the cursor moves", [] { pc::adapter.cursorColumn = 30; }, 52, 30},
    {"the cursor parked", [] { pc::adapter.cursorRow = pc::kRows; }, 53, 30},
    {"a loaded font's meanings",
     [] {
       pc::adapter.meanings[0x41] = U'©';
       pc::adapter.meanings[0x42] = U'\x1b';
       pc::adapter.meanings[0x43] = U'\x9b';
       pc::adapter.meanings[0x44] = U'\u0301';
       pc::adapter.meanings[0x45] = U'中';
     },
     54, -1},
};

TEST(TerminalFrames, TheTerminalShowsWhatTheAdapterShows) {
  const TerminalStyle styles[] = {{true, true}, {false, true}, {true, false}};
  for (const TerminalStyle& style : styles) {
    SCOPED_TRACE(std::string(style.trueColour ? "24-bit" : "256 colours") +
                 (style.utf8 ? ", UTF-8" : ", ASCII"));
    pc::PowerOn(pc::PowerConfig{});
    Vterm vterm(pc::kRows, pc::kColumns);
    vterm.Feed("\x1b[?25l");
    hosts::TerminalState state{};
    for (const Step& step : kSteps) {
      SCOPED_TRACE(step.what);
      step.change();
      std::string bytes;
      hosts::AppendFrame(hosts::ScreenOfAdapter(pc::adapter, step.frame, style), style, state,
                         bytes);
      if (step.maxBytes >= 0) {
        EXPECT_LE(static_cast<int>(bytes.size()), step.maxBytes);
      }
      EXPECT_EQ(testing_support::StrayBytes(bytes, style.utf8), "");
      vterm.Feed(bytes);
      const bool blinkOff = step.frame / 32 % 2 == 1;  // 32 frames on, 32 off
      for (int row = 0; row < pc::kRows; ++row) {
        for (int column = 0; column < pc::kColumns; ++column) {
          pc::Cell cell = pc::adapter.text[row][column];
          char32_t meaning = pc::adapter.meanings[cell.character];
          char32_t character = !style.utf8           ? hosts::AsciiStandIn(meaning)
                               : Unshowable(meaning) ? U'\uFFFD'
                                                     : meaning;
          int fg = cell.attribute & 0x0F, bg = cell.attribute >> 4 & 0x07;
          if (blinkOff && (cell.attribute & 0x80) != 0) fg = bg;
          uint32_t fgColour = RegisterColour(fg, style), bgColour = RegisterColour(bg, style);
          if (!pc::adapter.refreshOn) {
            character = U' ';
            fgColour = bgColour = style.trueColour ? 0 : 16;
          }
          testing_support::VtermCell shown = vterm.At(row, column);
          ASSERT_EQ(shown.character, character) << "row " << row << " column " << column;
          ASSERT_EQ(shown.fg, fgColour) << "row " << row << " column " << column;
          ASSERT_EQ(shown.bg, bgColour) << "row " << row << " column " << column;
          ASSERT_EQ(shown.fgIndexed, !style.trueColour);
        }
      }
      const bool cursorShown = pc::adapter.refreshOn && pc::CursorOnScreen();
      EXPECT_EQ(vterm.cursorVisible, cursorShown);
      if (cursorShown) {
        EXPECT_EQ(vterm.CursorRow(), pc::adapter.cursorRow);
        EXPECT_EQ(vterm.CursorColumn(), pc::adapter.cursorColumn);
      }
    }
    // Told that the terminal shows something else, it draws everything.
    state.known = false;
    std::string redraw;
    hosts::AppendFrame(hosts::ScreenOfAdapter(pc::adapter, 60, style), style, state, redraw);
    EXPECT_GT(redraw.size(), static_cast<size_t>(pc::kRows * pc::kColumns));
  }
}

TEST(TerminalKeys, KeySequencesBecomePcKeys) {
  struct Case {
    const char* bytes;
    std::vector<uint16_t> words;  // 0xFFFF: Ctrl-Break
  };
  using namespace pc;
  const uint16_t ctrlA = ControlKey('a'), eAcute = *TypedCharacterKey(U'é'),
                 cCaron = *TypedCharacterKey(U'Č'), uRing = *TypedCharacterKey(U'ů');
  const Case cases[] = {
      {"\x1b[A\x1bOA\x1b[B\x1b[D\x1b[C", {kKeyUp, kKeyUp, kKeyDown, kKeyLeft, kKeyRight}},
      {"\x1b[5~\x1b[6~", {kKeyPgUp, kKeyPgDn}},
      {"\x1b[H\x1bOH\x1b[1~\x1b[F\x1bOF\x1b[4~",
       {kKeyHome, kKeyHome, kKeyHome, kKeyEnd, kKeyEnd, kKeyEnd}},
      {"\x1b[2~\x1b[3~\r\t\x7f", {kKeyInsert, kKeyDelete, kKeyEnter, kKeyTab, kKeyBackspace}},
      {"\x1bOP\x1bOS\x1b[15~\x1b[24~",
       {FunctionKey(1), FunctionKey(4), FunctionKey(5), FunctionKey(12)}},
      {"GQq 7~",
       {CharacterKey('G'), CharacterKey('Q'), CharacterKey('q'), CharacterKey(' '),
        CharacterKey('7'), CharacterKey('~')}},
      {"\xc3\xa9\xc4\x8c\xc5\xaf\xe2\x82\xac", {eAcute, cCaron, uRing}},  // no €
      {"\x03\x01", {0xFFFF, ctrlA}},                                      // Ctrl-C, Ctrl-A
      {"\x1b", {kKeyEsc}},                                                // a lone Esc
      {"\x1b[1;5A\x1b[1;3B", {}},  // Ctrl-Up and Alt-Down have no PC key here
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    TermKey* keys = termkey_new_abstract("xterm-256color", TERMKEY_FLAG_UTF8);
    ASSERT_NE(keys, nullptr);
    termkey_set_canonflags(keys, termkey_get_canonflags(keys) | TERMKEY_CANON_DELBS);
    termkey_push_bytes(keys, c.bytes, std::string(c.bytes).size());
    std::vector<uint16_t> words;
    TermKeyKey key;
    for (;;) {
      TermKeyResult result = termkey_getkey(keys, &key);
      if (result == TERMKEY_RES_AGAIN) result = termkey_getkey_force(keys, &key);
      if (result != TERMKEY_RES_KEY) break;
      std::optional<pc::PcKey> pcKey = hosts::PcKeyOf(key, true);
      if (pcKey) words.push_back(pcKey->isBreak ? 0xFFFF : pcKey->word);
    }
    termkey_destroy(keys);
    EXPECT_EQ(words, c.words);
  }
}

// libtermkey reports some sequences it does not understand (ESC [ > A) as
// keys it never filled in: whatever bits stand in them give no PC key.
TEST(TerminalKeys, AKeyLeftUnfilledIsNoKey) {
  struct Case {
    const char* what;
    int type;
    long codepoint;
  };
  const Case cases[] = {
      {"a type of no value", 251915969, 'A'},
      {"a type of no value, negative", -76776, 'A'},
      {"a codepoint beyond Unicode", TERMKEY_TYPE_UNICODE, 0x100000041},
      {"a negative codepoint", TERMKEY_TYPE_UNICODE, -6076574521278595007},
      {"a symbol of no value", TERMKEY_TYPE_KEYSYM, -1094795586},
  };
  for (const Case& c : cases) {
    TermKeyKey key;
    std::memset(&key, 0, sizeof key);
    std::memcpy(&key.type, &c.type, sizeof c.type);
    key.code.codepoint = c.codepoint;
    for (bool unicode : {true, false}) {
      EXPECT_FALSE(hosts::PcKeyOf(key, unicode).has_value()) << c.what;
    }
  }
}

TEST(TerminalFallbacks, AsciiStandInsAndTheNearestOf256Colours) {
  const std::pair<char32_t, char> standIns[] = {
      {U'Č', 'C'}, {U'ů', 'u'}, {U'ľ', 'l'}, {U'Ř', 'R'}, {U'ß', 's'}, {U'─', '-'}, {U'║', '|'},
      {U'╬', '+'}, {U'┐', '+'}, {U'░', '.'}, {U'▓', '#'}, {U'█', '#'}, {U'→', '>'}, {U'€', '?'},
  };
  for (auto [c, ascii] : standIns) EXPECT_EQ(hosts::AsciiStandIn(c), ascii) << int(c);
  for (int code = 0; code < 256; ++code) {
    char ascii = hosts::AsciiStandIn(pc::kKamenicky[code]);
    EXPECT_TRUE(ascii >= 0x20 && ascii <= 0x7E) << code;
  }
  const std::pair<uint32_t, int> nearest[] = {
      {0x000000, 16},  {0xFFFFFF, 231}, {0xAA0000, 124}, {0x555555, 240},
      {0xAAAAAA, 248}, {0x808080, 244}, {0x5555FF, 63},  {0xFFFF55, 227},
  };
  for (auto [rgb, index] : nearest) EXPECT_EQ(hosts::NearestXterm256(rgb), index) << rgb;
}

TEST(Pacing, WaitsWhenAheadAndSkipsAheadWhenFarBehind) {
  struct Case {
    int64_t machineUs, realUs;
    int64_t ahead;
  };
  const Case cases[] = {
      {14'268, 1'000, 14'268},      // a frame's work done at once: a frame ahead
      {14'268, 15'268, 0},          // real time has caught up
      {14'268, 115'268, -100'000},  // behind by the most that is still made up
      {28'536, 200'000, 0},         // further behind: the clocks are anchored anew
      {42'804, 200'000, 14'268},    // and paced from there
  };
  pc::PowerOn({});
  const int64_t timeOfDayUs = pc::dos.timeOfDayAtPowerOnUs;
  hosts::pacing = hosts::Pacing{1'000, 0};
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::AheadUs(c.machineUs, c.realUs), c.ahead) << c.machineUs << " " << c.realUs;
  }
  // The time skipped moves the PC's time of day on, so its clock stays right.
  EXPECT_EQ(pc::dos.timeOfDayAtPowerOnUs - timeOfDayUs, 199'000 - 28'536);
}

}  // namespace
