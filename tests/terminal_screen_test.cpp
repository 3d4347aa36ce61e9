// The terminal host's parts on their own: the frames it builds from the
// adapter, drawn into a real terminal emulator; the keys it decodes; the
// colours and characters it falls back to; the real-time pacing.
#include "hosts/terminal/terminal_screen.h"

#include <gtest/gtest.h>
#include <termkey.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "hosts/shared/pacing.h"
#include "hosts/terminal/ascii_stand_in.h"
#include "hosts/terminal/locale_charset.h"
#include "hosts/terminal/terminal_keys.h"
#include "pc/adapter.h"
#include "pc/code_page.h"
#include "pc/dos.h"
#include "pc/machine_time.h"
#include "pc/power.h"
#include "pc/renderer.h"
#include "support/stray_bytes.h"
#include "support/vterm_screen.h"

namespace {

using hosts::terminal::ColourDepth;
using hosts::terminal::Style;
using testing_support::Vterm;

uint32_t InStyle(uint32_t rgb, const Style& style) {
  switch (style.colours) {
    case ColourDepth::kDirect:
      return rgb;
    case ColourDepth::k256:
      return hosts::terminal::NearestXterm256(rgb);
    case ColourDepth::k16:
      return hosts::terminal::NearestAnsi16(rgb);
  }
  return rgb;
}

// The colour a cell shows for text colour `c`, straight from the registers.
uint32_t RegisterColour(int c, const Style& style) {
  const uint8_t* rgb = &pc::adapter.dac[(pc::adapter.palette[c] & pc::adapter.pelMask) * 3];
  uint32_t colour = static_cast<uint32_t>(pc::Widen(rgb[0])) << 16 |
                    static_cast<uint32_t>(pc::Widen(rgb[1])) << 8 | pc::Widen(rgb[2]);
  return InStyle(colour, style);
}

// The adapter row that terminal row `row` shows on a terminal of `rows`:
// one row fewer leaves out the lowest row of 80 alike cells. -1: none may go.
int AdapterRow(int row, int rows) {
  if (rows == pc::kRows) return row;
  for (int out = pc::kRows - 1; out >= 0; --out) {
    bool alike = true;
    for (int column = 0; column < pc::kColumns; ++column) {
      const pc::Cell a = pc::adapter.text[out][column], b = pc::adapter.text[out][0];
      alike = alike && a.character == b.character && a.attribute == b.attribute;
    }
    if (alike) return row < out ? row : row + 1;
  }
  return -1;
}

// Characters no cell can show as they are.
bool Unshowable(char32_t c) {
  return c == U'\x1b' || c == U'\x9b' || c == U'\u0301' || c == U'中';
}

// Moves rows [first, last] of text memory by `shift` rows up (down when
// negative), as a viewer's line moves do, and fills the rows that come in.
void ShiftRows(int first, int last, int shift) {
  pc::Cell copy[pc::kRows][pc::kColumns];
  std::copy(&pc::adapter.text[0][0], &pc::adapter.text[0][0] + pc::kRows * pc::kColumns,
            &copy[0][0]);
  for (int row = first; row <= last; ++row) {
    const int from = row + shift;
    for (int column = 0; column < pc::kColumns; ++column) {
      const bool inside = from >= first && from <= last;
      const pc::Cell cell = inside
                                ? copy[from][column]
                                : pc::Cell{static_cast<uint8_t>('a' + (row + column) % 26), 0x1E};
      pc::WriteCell(row, column, cell.character, cell.attribute);
    }
  }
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
    {"a row of alike cells above the last",
     [] {
       for (int column = 0; column < pc::kColumns; ++column) pc::WriteCell(23, column, 0xB1, 0x19);
     },
     pc::kAttributeBlinkFrames + 10, -1},
    {"rows 3-20 move up one, a new row 21", [] { ShiftRows(3, 21, 1); },
     pc::kAttributeBlinkFrames + 10, -1},
    {"rows 5-21 move down three", [] { ShiftRows(2, 21, -3); }, pc::kAttributeBlinkFrames + 10, -1},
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
  const Style styles[] = {
      {ColourDepth::kDirect, true, nullptr},
      {ColourDepth::k256, true, nullptr},
      {ColourDepth::k16, true, nullptr},
      {ColourDepth::kDirect, false, nullptr},
      {ColourDepth::k256, true, nullptr, pc::kRows - 1},
      {ColourDepth::kDirect, true, nullptr, pc::kRows, true, true},       // erase, repeat
      {ColourDepth::k256, true, nullptr, pc::kRows, false, false, true},  // scroll
      {ColourDepth::kDirect, true, nullptr, pc::kRows - 1, true, true, true},
  };
  const char* kColourNames[] = {"24-bit", "256 colours", "16 colours"};
  for (const Style& style : styles) {
    SCOPED_TRACE(std::string(kColourNames[static_cast<int>(style.colours)]) +
                 (style.utf8 ? ", UTF-8, " : ", ASCII, ") + std::to_string(style.rows) + " rows" +
                 (style.erase ? ", erasing" : "") + (style.repeat ? ", repeating" : "") +
                 (style.scroll ? ", scrolling" : ""));
    pc::PowerOn(pc::PowerConfig{});
    Vterm vterm(style.rows, pc::kColumns);
    vterm.Feed("\x1b[?25l");
    hosts::terminal::State state{};
    for (const Step& step : kSteps) {
      SCOPED_TRACE(step.what);
      step.change();
      std::string bytes;
      hosts::terminal::AppendFrame(hosts::terminal::ScreenOfAdapter(pc::adapter, step.frame, style),
                                   style, state, bytes);
      if (step.maxBytes >= 0) {
        EXPECT_LE(static_cast<int>(bytes.size()), step.maxBytes);
      }
      EXPECT_EQ(testing_support::StrayBytes(bytes, style.utf8), "");
      vterm.Feed(bytes);
      const bool blinkOff = step.frame / 32 % 2 == 1;  // 32 frames on, 32 off
      const bool fits = AdapterRow(0, style.rows) >= 0;
      EXPECT_EQ(hosts::terminal::ScreenOfAdapter(pc::adapter, step.frame, style).fits, fits);
      if (!fits) continue;  // the host shows its size notice instead
      for (int row = 0; row < style.rows; ++row) {
        const int from = AdapterRow(row, style.rows);
        for (int column = 0; column < pc::kColumns; ++column) {
          pc::Cell cell = pc::adapter.text[from][column];
          char32_t meaning = pc::adapter.meanings[cell.character];
          char32_t character = !style.utf8           ? hosts::terminal::AsciiStandIn(meaning)
                               : Unshowable(meaning) ? U'\uFFFD'
                                                     : meaning;
          int fg = cell.attribute & 0x0F, bg = cell.attribute >> 4 & 0x07;
          if (blinkOff && (cell.attribute & 0x80) != 0) fg = bg;
          uint32_t fgColour = RegisterColour(fg, style), bgColour = RegisterColour(bg, style);
          if (!pc::adapter.refreshOn) {
            character = U' ';
            fgColour = bgColour = InStyle(0, style);
          }
          testing_support::VtermCell shown = vterm.At(row, column);
          ASSERT_EQ(shown.character, character) << "row " << row << " column " << column;
          // A blank shows no foreground: any will do.
          if (character != U' ') {
            ASSERT_EQ(shown.fg, fgColour) << "row " << row << " column " << column;
            ASSERT_EQ(shown.fgIndexed, style.colours != ColourDepth::kDirect);
          }
          ASSERT_EQ(shown.bg, bgColour) << "row " << row << " column " << column;
        }
      }
      const int cursorRow =
          pc::adapter.cursorRow -
          (AdapterRow(pc::adapter.cursorRow - 1, style.rows) == pc::adapter.cursorRow);
      const bool cursorShown =
          pc::adapter.refreshOn && pc::CursorOnScreen() && cursorRow < style.rows;
      EXPECT_EQ(vterm.cursorVisible, cursorShown);
      if (cursorShown) {
        EXPECT_EQ(vterm.CursorRow(), cursorRow);
        EXPECT_EQ(vterm.CursorColumn(), pc::adapter.cursorColumn);
      }
    }
    // Told that the terminal shows something else, it draws everything.
    state.known = false;
    std::string redraw;
    hosts::terminal::AppendFrame(hosts::terminal::ScreenOfAdapter(pc::adapter, 60, style), style,
                                 state, redraw);
    EXPECT_GT(redraw.size(), static_cast<size_t>(style.rows * pc::kColumns));
  }
}

// The scroll regions a frame sets (ESC [ top ; bottom r), in order.
std::vector<std::string> RegionsSet(const std::string& bytes) {
  std::vector<std::string> regions;
  for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    const size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && bytes[end] == 'r')
      regions.push_back(bytes.substr(at, end - at + 1));
  }
  return regions;
}

// A line move sets its scroll region once: the next move in the same band
// is the line feed alone, and both are held until whole; a change within
// one row is sent as it is. What the terminal shows is the adapter's.
TEST(TerminalFrames, ALineMoveLeavesItsRegionForTheNext) {
  pc::PowerOn(pc::PowerConfig{});
  for (int row = 0; row < pc::kRows; ++row) ShiftRows(row, row, pc::kRows);  // a letter pattern
  const Style style{ColourDepth::kDirect, true, nullptr, pc::kRows, true, true, true};
  hosts::terminal::State state{};
  Vterm vterm(pc::kRows, pc::kColumns);
  struct Move {
    void (*change)();
    std::vector<std::string> regions;
    bool held;
  };
  const Move moves[] = {
      {[] {}, {}, true},
      {[] { ShiftRows(3, 21, 1); }, {"\x1b[4;22r"}, true},
      {[] { ShiftRows(3, 21, 1); }, {}, true},
      {[] { ShiftRows(3, 21, -1); }, {}, true},
      {[] { pc::WriteCell(22, 30, 'Z', 0x3F); }, {}, false},
      {[] { ShiftRows(0, 21, 1); }, {"\x1b[1;22r"}, true},
  };
  for (const Move& move : moves) {
    move.change();
    std::string bytes;
    hosts::terminal::AppendFrame(hosts::terminal::ScreenOfAdapter(pc::adapter, 1, style), style,
                                 state, bytes);
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_EQ(RegionsSet(bytes), move.regions);
    EXPECT_EQ(bytes.starts_with("\x1b[?2026h") && bytes.ends_with("\x1b[?2026l"), move.held);
    vterm.Feed(bytes);
    for (int row = 0; row < pc::kRows; ++row) {
      for (int column = 0; column < pc::kColumns; ++column) {
        ASSERT_EQ(vterm.At(row, column).character, pc::adapter.text[row][column].character)
            << "row " << row << " column " << column;
      }
    }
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
      {"\x1b[7~\x1b[8~", {kKeyHome, kKeyEnd}},  // urxvt's Home and End
      // The keypad's application codes, NumLock off (urxvt): their navigation roles.
      {"\x1bOx\x1bOr\x1bOt\x1bOv\x1bOw\x1bOq\x1bOy\x1bOs\x1bOp\x1bOn",
       {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyHome, kKeyEnd, kKeyPgUp, kKeyPgDn, kKeyInsert,
        kKeyDelete}},
      {"\x1bOk\x1bOm\x1bOj\x1bOo\x1bOM\x1bOu",
       {CharacterKey('+'), CharacterKey('-'), CharacterKey('*'), CharacterKey('/'), kKeyEnter}},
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
      std::optional<pc::PcKey> pcKey = hosts::terminal::PcKeyOf(key, true);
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
      EXPECT_FALSE(hosts::terminal::PcKeyOf(key, unicode).has_value()) << c.what;
    }
  }
}

TEST(TerminalFallbacks, AsciiStandInsAndTheNearestOf256Colours) {
  const std::pair<char32_t, char> standIns[] = {
      {U'Č', 'C'}, {U'ů', 'u'}, {U'ľ', 'l'}, {U'Ř', 'R'}, {U'ß', 's'}, {U'─', '-'}, {U'║', '|'},
      {U'╬', '+'}, {U'┐', '+'}, {U'░', '.'}, {U'▓', '#'}, {U'█', '#'}, {U'→', '>'}, {U'€', '?'},
  };
  for (auto [c, ascii] : standIns) EXPECT_EQ(hosts::terminal::AsciiStandIn(c), ascii) << int(c);
  for (int code = 0; code < 256; ++code) {
    char ascii = hosts::terminal::AsciiStandIn(pc::kKamenicky[code]);
    EXPECT_TRUE(ascii >= 0x20 && ascii <= 0x7E) << code;
  }
  const std::pair<uint32_t, int> nearest[] = {
      {0x000000, 16},  {0xFFFFFF, 231}, {0xAA0000, 124}, {0x555555, 240},
      {0xAAAAAA, 248}, {0x808080, 244}, {0x5555FF, 63},  {0xFFFF55, 227},
  };
  for (auto [rgb, index] : nearest) EXPECT_EQ(hosts::terminal::NearestXterm256(rgb), index) << rgb;
}

// The palette entries a frame sets, by index, read from its OSC 4 or ESC ] P.
std::map<int, uint32_t> PaletteSettings(const std::string& bytes) {
  std::map<int, uint32_t> set;
  for (size_t at = 0; (at = bytes.find("\x1b]", at)) != std::string::npos; at += 2) {
    if (bytes.compare(at + 2, 2, "4;") == 0) {
      const size_t hash = bytes.find(";#", at + 4);
      set[std::stoi(bytes.substr(at + 4, hash - at - 4))] =
          static_cast<uint32_t>(std::stoul(bytes.substr(hash + 2, 6), nullptr, 16));
    } else if (bytes[at + 2] == 'P') {
      set[std::stoi(bytes.substr(at + 3, 1), nullptr, 16)] =
          static_cast<uint32_t>(std::stoul(bytes.substr(at + 4, 6), nullptr, 16));
    }
  }
  return set;
}

// With a settable palette the cells are drawn once in the 16 indexed
// colours and a DAC change sets only the entries it changes, in a few bytes.
TEST(TerminalFrames, ASettablePaletteShowsDacChangesAsPaletteEntries) {
  for (hosts::terminal::Palette palette :
       {hosts::terminal::Palette::kOsc4, hosts::terminal::Palette::kLinux}) {
    SCOPED_TRACE(palette == hosts::terminal::Palette::kOsc4 ? "OSC 4" : "ESC ] P");
    pc::PowerOn(pc::PowerConfig{});
    for (int i = 0; i < pc::kRows * pc::kColumns; ++i) {
      pc::WriteCell(i / pc::kColumns, i % pc::kColumns, 'A', static_cast<uint8_t>(i % 128));
    }
    Style style{ColourDepth::k16, true, nullptr};
    style.palette = palette;
    hosts::terminal::State state{};
    std::string first;
    hosts::terminal::AppendFrame(hosts::terminal::ScreenOfAdapter(pc::adapter, 1, style), style,
                                 state, first);
    std::map<int, uint32_t> shown = PaletteSettings(first);
    ASSERT_EQ(shown.size(), 16u);
    for (int c = 0; c < 16; ++c)
      EXPECT_EQ(shown[hosts::terminal::AnsiOfVga(c)], pc::adapter.colours[c]) << c;
    Vterm vterm(pc::kRows, pc::kColumns);
    vterm.Feed(first);
    for (int i = 0; i < pc::kRows * pc::kColumns; i += 37) {
      const testing_support::VtermCell cell = vterm.At(i / pc::kColumns, i % pc::kColumns);
      EXPECT_TRUE(cell.fgIndexed && cell.bgIndexed);
      EXPECT_EQ(cell.fg, hosts::terminal::AnsiOfVga(i % 16)) << i;
      EXPECT_EQ(cell.bg, hosts::terminal::AnsiOfVga(i % 128 >> 4)) << i;
    }
    // One fade step of one DAC entry: that palette entry alone.
    pc::PortWrite(pc::kPortDacWriteIndex, 1);
    for (int v : {10, 20, 30}) pc::PortWrite(pc::kPortDacData, static_cast<uint8_t>(v));
    pc::ResolveColours();
    std::string step;
    hosts::terminal::AppendFrame(hosts::terminal::ScreenOfAdapter(pc::adapter, 2, style), style,
                                 state, step);
    EXPECT_LE(step.size(), 300u) << testing::PrintToString(step);
    shown = PaletteSettings(step);
    ASSERT_EQ(shown.size(), 1u) << testing::PrintToString(step);
    EXPECT_EQ(shown.begin()->first, hosts::terminal::AnsiOfVga(1));
    EXPECT_EQ(shown.begin()->second, pc::adapter.colours[1]);
    EXPECT_EQ(step.find("\x1b[3"), std::string::npos) << "no cell drawn again";
    EXPECT_STREQ(hosts::terminal::PaletteReset(palette),
                 palette == hosts::terminal::Palette::kOsc4 ? "\x1b]104\a" : "\x1b]R");
  }
}

// What gets through decides the colours: the terminal's word for 24-bit,
// unless GNU screen 4 stands between, which takes 256; 256 where terminfo
// has them; else 16.
TEST(TerminalColoursChosen, ByWhatGetsThrough) {
  struct Case {
    hosts::terminal::ColourFacts facts;
    ColourDepth colours;
  };
  const Case cases[] = {
      {{256, false, "xterm-256color", "truecolor", false, false}, ColourDepth::kDirect},
      {{256, false, "xterm-256color", "24bit", false, false}, ColourDepth::kDirect},
      {{256, false, "xterm-256color", "yes", false, false}, ColourDepth::k256},
      {{256, false, "xterm-256color", "", false, false}, ColourDepth::k256},
      {{256, true, "xterm-direct", "", false, false}, ColourDepth::kDirect},  // RGB or Tc
      {{8, false, "xterm", "", false, false}, ColourDepth::k16},
      {{8, false, "xterm", "truecolor", false, false}, ColourDepth::kDirect},
      {{256, false, "screen-256color", "truecolor", false, false}, ColourDepth::k256},
      // GNU screen 4 passes 256 colours to a terminal that has them and
      // maps them to the 16 of one that has not, whatever its TERM says;
      // 24-bit it garbles.
      {{8, false, "screen", "truecolor", false, false}, ColourDepth::k256},
      {{8, false, "screen", "", false, true}, ColourDepth::k256},
      {{256, false, "screen-256color", "truecolor", true, false}, ColourDepth::kDirect},  // tmux
      {{256, false, "tmux-256color", "truecolor", true, false}, ColourDepth::kDirect},
      {{8, false, "linux", "truecolor", false, false}, ColourDepth::k16},
      {{-1, false, "vt100", "", false, false}, ColourDepth::k16},
      // GNU screen, also inside tmux or under a TERM of its user's choice.
      {{256, false, "screen-256color", "truecolor", true, true}, ColourDepth::k256},
      {{256, true, "xterm-direct", "truecolor", false, true}, ColourDepth::k256},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::terminal::ColoursThatGetThrough(c.facts), c.colours)
        << c.facts.term << " colors " << c.facts.colors << " COLORTERM=" << c.facts.colorterm
        << (c.facts.inTmux ? " in tmux" : "") << (c.facts.inScreen ? " in screen" : "");
  }
  // With 16 colours the VGA's own are the ANSI ones in their order: blue and red swapped.
  const int kAnsiOfVga[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int c = 0; c < 16; ++c) {
    uint8_t dac[3];
    pc::DefaultDacEntry(pc::kDefaultPalette[c], dac);
    const uint32_t rgb = static_cast<uint32_t>(pc::Widen(dac[0])) << 16 |
                         static_cast<uint32_t>(pc::Widen(dac[1])) << 8 | pc::Widen(dac[2]);
    EXPECT_EQ(hosts::terminal::NearestAnsi16(rgb), kAnsiOfVga[c]) << c;
  }
}

// Outside UTF-8 a character goes out in the locale's set when the set has
// it: Latin-2 has every Czech letter, ASCII none.
TEST(TerminalCharacters, TheLocalesOwnSet) {
  hosts::terminal::LocaleCharset latin2, ascii;
  ASSERT_TRUE(hosts::terminal::OpenLocaleCharset(latin2, "ISO-8859-2"));
  ASSERT_TRUE(hosts::terminal::OpenLocaleCharset(ascii, "ANSI_X3.4-1968"));
  const std::pair<char32_t, std::string> inLatin2[] = {
      {U'Č', "\xC8"}, {U'ř', "\xF8"}, {U'ů', "\xF9"}, {U'ž', "\xBE"}, {U'é', "\xE9"},
      {U'Ď', "\xCF"}, {U'ť', "\xBB"}, {U'ň', "\xF2"}, {U'─', ""},     {U'€', ""},
  };
  for (auto [c, bytes] : inLatin2) {
    EXPECT_EQ(hosts::terminal::EncodeInCharset(latin2, c), bytes) << static_cast<int>(c);
    EXPECT_EQ(hosts::terminal::EncodeInCharset(ascii, c), "") << static_cast<int>(c);
  }
  EXPECT_FALSE(hosts::terminal::OpenLocaleCharset(ascii, "NO-SUCH-SET"));
  EXPECT_EQ(hosts::terminal::EncodeInCharset(ascii, U'A'), "");  // no converter: nothing
  // A frame in Latin-2: the letters as the set's bytes, the box pieces as stand-ins.
  pc::PowerOn(pc::PowerConfig{});
  pc::adapter.meanings['a'] = U'ř';
  pc::adapter.meanings['b'] = U'╬';
  pc::WriteCell(0, 0, 'a', 0x07);
  pc::WriteCell(0, 1, 'b', 0x07);
  const Style style{ColourDepth::k256, false, &latin2};
  hosts::terminal::State state{};
  std::string bytes;
  hosts::terminal::AppendFrame(hosts::terminal::ScreenOfAdapter(pc::adapter, 1, style), style,
                               state, bytes);
  EXPECT_NE(bytes.find("\xF8+"), std::string::npos) << testing::PrintToString(bytes);
  hosts::terminal::CloseLocaleCharset(latin2);
  hosts::terminal::CloseLocaleCharset(ascii);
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

// The PC's time of day in hundredths of a second since midnight.
int64_t Hundredths() {
  uint16_t hour, minute, second, hundredths;
  pc::DosGetTime(hour, minute, second, hundredths);
  return ((hour * 60 + minute) * 60 + second) * 100 + hundredths;
}

// A host that gives up a burst's lead (a key's effect shown at once) takes
// machine time now as real time now. The PC's clock stands still for the
// lead and is then right again: it never runs back to a time it showed.
TEST(Pacing, GivingUpTheLeadHoldsTheClockUntilItIsRight) {
  constexpr int64_t kNoon = 12LL * 3600 * 1'000'000;
  constexpr int64_t kDay = 24LL * 3600 * 1'000'000;
  struct Case {
    int64_t powerOnUs, nowUs;  // the time of day at power-on, machine time
    int64_t heldAt;            // the time of day, in hundredths, during the hold
  };
  const Case cases[] = {
      {kNoon, 500'000, 12 * 360'000 + 50},
      {kDay - 10'000, 20'000, 1},                 // held just past midnight
      {kDay - 40'000, 20'000, 24 * 360'000 - 2},  // held just before it
  };
  for (const Case& c : cases) {
    pc::PowerOn({.timeOfDayUs = c.powerOnUs});
    pc::Advance(c.nowUs);
    hosts::pacing = hosts::Pacing{hosts::RealTimeUs(), pc::clock.nowUs - 30'000};  // 30 ms ahead
    hosts::GiveUpLead();
    EXPECT_LE(std::abs(hosts::AheadUs()), 2'000);
    hosts::GiveUpLead();  // no lead left: nothing more is held
    EXPECT_EQ(Hundredths(), c.heldAt) << c.powerOnUs;
    pc::Advance(20'000);  // within the lead
    EXPECT_EQ(Hundredths(), c.heldAt) << c.powerOnUs;
    pc::Advance(20'000);  // 40 ms after: the lead repaid, 10 ms on
    EXPECT_NEAR(static_cast<double>(Hundredths() % (24 * 360'000)),
                static_cast<double>((c.heldAt + 1) % (24 * 360'000)), 0.5)
        << c.powerOnUs;
  }
}

// When a clock the program shows ticks next: the web host's bursts end
// before it. A hold puts the tick off by what is left of it.
TEST(Pacing, TheNextSecondCountsAHeldClockIn) {
  pc::PowerOn({.timeOfDayUs = 12LL * 3600 * 1'000'000 + 100'000});
  pc::Advance(150'000);
  EXPECT_EQ(pc::NextSecondInUs(), 750'000);
  pc::HoldTimeOfDay(30'000);
  EXPECT_EQ(pc::NextSecondInUs(), 780'000);
  pc::Advance(10'000);
  EXPECT_EQ(pc::NextSecondInUs(), 770'000);
  pc::Advance(770'000);
  EXPECT_EQ(pc::NextSecondInUs(), 1'000'000);
}

}  // namespace
