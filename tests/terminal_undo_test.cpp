// The way the terminal is given back, as data: each mode the host may set,
// and the sequences that undo it, on the way out and from a crash alike.
#include "hosts/terminal/terminal_undo.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "hosts/terminal/terminal_output.h"
#include "support/vterm_screen.h"

namespace {

using hosts::terminal::Colour;
using hosts::terminal::Kept;
using hosts::terminal::kPaletteEntries;
using hosts::terminal::Modes;
using hosts::terminal::Palette;
using hosts::terminal::UndoModes;
using testing_support::Vterm;

using Sequences = std::vector<std::string>;

// What every way out undoes, before and after what a mode adds.
const Sequences kFirst = {"\x1b[?2026l", "\x1b[r", "\x1b[0m"};
const std::string kLast = "\x1b[?25h";

constexpr char kPicture[] = "<the screen that stays>";
constexpr char kPlace[] = "\x1b[12;1H\r\n";  // where the way out puts the prompt

Colour SavedEntry(int entry) {
  const auto channel = static_cast<uint16_t>(0x1111 * (entry % 16));
  return Colour{channel, static_cast<uint16_t>(0xFFFF - channel), 0x8000};
}

Modes Read(Modes modes) {
  modes.paletteRead = true;
  for (int entry = 0; entry < kPaletteEntries; ++entry)
    modes.savedPalette[entry] = SavedEntry(entry);
  return modes;
}

// The OSC 4 sets that put the saved entries back.
Sequences SavedEntriesSet() {
  Sequences sets;
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    const Colour c = SavedEntry(entry);
    char set[64];
    std::snprintf(set, sizeof set, "\x1b]4;%d;rgb:%04x/%04x/%04x\a", entry, c.red, c.green, c.blue);
    sets.emplace_back(set);
  }
  return sets;
}

Sequences Join(std::initializer_list<Sequences> parts) {
  Sequences all;
  for (const Sequences& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct ModeCase {
  const char* mode;
  Modes modes;
  Sequences undo;  // between kFirst and kLast
};

void PrintTo(const ModeCase& c, std::ostream* out) {
  *out << c.mode;
}

Modes Alternate() {
  Modes modes{};
  modes.alternateScreen = true;
  modes.screenLeave = "\x1b[?1049l";
  return modes;
}

Modes Keypad() {
  Modes modes{};
  modes.keypadLocal = "\x1b[?1l\x1b>";
  return modes;
}

Modes WithPalette(Palette palette) {
  Modes modes{};
  modes.palette = palette;
  return modes;
}

Modes Everything() {
  Modes modes = Read(WithPalette(Palette::kOsc4));
  modes.alternateScreen = true;
  modes.screenLeave = "\x1b[?1049l";
  modes.keypadLocal = "\x1b[?1l\x1b>";
  return modes;
}

const ModeCase kModeCases[] = {
    {"no more than every run", Modes{}, {}},
    {"the alternate screen", Alternate(), {"\x1b[2J", "\x1b[?1049l"}},
    {"the keypad's application mode", Keypad(), {"\x1b[?1l", "\x1b>"}},
    {"an OSC 4 palette, its entries not read", WithPalette(Palette::kOsc4), {"\x1b]104\a"}},
    {"an OSC 4 palette, its entries read", Read(WithPalette(Palette::kOsc4)),
     Join({{"\x1b]104\a"}, SavedEntriesSet()})},
    {"the Linux console's palette", WithPalette(Palette::kLinux), {"\x1b]R"}},
    {"entries read, no palette set", Read(Modes{}), {}},
    {"all of them", Everything(),
     Join({{"\x1b]104\a"}, SavedEntriesSet(), {"\x1b[?1l", "\x1b>", "\x1b[2J", "\x1b[?1049l"}})},
};

// The sequences of `bytes`, with the cursor's moves (CUP, DECSC, DECRC,
// CR, LF) and the picture left out: what undoes a mode.
Sequences Undoing(std::string bytes) {
  if (const size_t at = bytes.find(kPicture); at != std::string::npos) {
    bytes.erase(at, std::string(kPicture).size());
  }
  Sequences undo;
  for (size_t at = 0, end; at < bytes.size(); at = end) {
    end = hosts::terminal::UnitEnd(bytes, at);
    const std::string unit = bytes.substr(at, end - at);
    const bool move = unit == "\r" || unit == "\n" ||
                      unit ==
                          "\x1b"
                          "7" ||
                      unit ==
                          "\x1b"
                          "8" ||
                      (unit.starts_with("\x1b[") && unit.back() == 'H');
    if (!move) undo.push_back(unit);
  }
  return undo;
}

class TerminalUndo : public testing::TestWithParam<ModeCase> {};

TEST_P(TerminalUndo, EveryModeIsUndoneTheSameOnTheWayOutAndFromACrash) {
  const ModeCase& c = GetParam();
  const Sequences expected = Join({kFirst, c.undo, {kLast}});
  EXPECT_EQ(Undoing(UndoModes(c.modes, Kept{})), expected) << "from a crash";
  EXPECT_EQ(Undoing(UndoModes(c.modes, Kept{kPicture, kPlace})), expected) << "on the way out";
}

INSTANTIATE_TEST_SUITE_P(Modes, TerminalUndo, testing::ValuesIn(kModeCases),
                         [](const testing::TestParamInfo<ModeCase>& param) {
                           std::string name;
                           for (const char* p = param.param.mode; *p != '\0'; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

// Where the cursor is left, drawn by a real terminal: set a scroll region
// and hide the cursor as a frame does, stand at row 9 column 30, then give
// the terminal back.
struct Left {
  int row, column;
  bool visible;
};

Left CursorAfter(const std::string& undo) {
  Vterm vterm(25, 80);
  vterm.Feed("\x1b[3;20r\x1b[?25l\x1b[10;31H" + undo);
  return {vterm.CursorRow(), vterm.CursorColumn(), vterm.cursorVisible};
}

// A crash knows nothing of the cursor: on the screen that stays the prompt
// comes on the line below where it stood, though the region's reset homes
// it. The way out places it itself, after that reset.
TEST(TerminalUndo, TheCursorIsLeftWhereThePromptGoes) {
  const Left crash = CursorAfter(UndoModes(Modes{}, Kept{}));
  EXPECT_EQ(crash.row, 10);
  EXPECT_EQ(crash.column, 0);
  EXPECT_TRUE(crash.visible);
  const Left out = CursorAfter(UndoModes(Modes{}, Kept{kPicture, kPlace}));
  EXPECT_EQ(out.row, 12);
  EXPECT_EQ(out.column, 0);
  EXPECT_TRUE(out.visible);
  // The alternate screen, left, has the cursor of the screen before it.
  const std::string leave = UndoModes(Alternate(), Kept{kPicture, kPlace});
  EXPECT_EQ(leave.find(kPicture), std::string::npos) << "no picture stays: the screen goes";
  Vterm vterm(25, 80);
  vterm.Feed("\x1b[5;7H\x1b[?1049h\x1b[3;20r\x1b[?25l\x1b[10;31H" + leave);
  EXPECT_EQ(vterm.CursorRow(), 4);
  EXPECT_EQ(vterm.CursorColumn(), 6);
  EXPECT_TRUE(vterm.cursorVisible);
}

}  // namespace
