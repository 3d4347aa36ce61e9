#include "hosts/terminal/terminal_screen.h"

#include <algorithm>
#include <cstdint>

#include "hosts/terminal/ascii_stand_in.h"
#include "hosts/terminal/terminal_sequences.h"
#include "pc/renderer.h"
#include "pc/screen_changes.h"

namespace hosts::terminal {

namespace {

constexpr char32_t kReplacement = U'\uFFFD';

// Characters that do not take exactly one cell in a terminal: combining
// marks, zero-width and format characters, wide East Asian and emoji
// blocks. Not exhaustive; it covers what a font's table could plausibly
// name.
struct Range {
  char32_t first, last;
};
constexpr Range kNotOneCell[] = {
    {0x00AD, 0x00AD},   {0x0300, 0x036F},   {0x0483, 0x0489},   {0x0591, 0x05C7},
    {0x0610, 0x061A},   {0x064B, 0x065F},   {0x1100, 0x115F},   {0x1AB0, 0x1AFF},
    {0x1DC0, 0x1DFF},   {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x206F},
    {0x20D0, 0x20FF},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xD800, 0xDFFF},
    {0xF900, 0xFAFF},   {0xFE00, 0xFE0F},   {0xFE20, 0xFE2F},   {0xFE30, 0xFE4F},
    {0xFEFF, 0xFEFF},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0xFFF9, 0xFFFF},
    {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD}, {0xE0000, 0xE0FFF},
};

// Rejects the C0 and C1 controls and DEL before the table; a control byte in a cell would act on
// the terminal instead of filling the cell.
bool OneCellWide(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0x10FFFF) return false;
  for (const Range& range : kNotOneCell) {
    if (c >= range.first && c <= range.last) return false;
  }
  return true;
}

// The character a cell shows for a glyph depicting `c`: `c` itself when it
// is printable, one cell wide and in the locale's set, else a stand-in.
char32_t CellCharacter(char32_t c, const Style& style) {
  if (style.utf8) return OneCellWide(c) ? c : kReplacement;
  if (c >= 0x80 && style.charset != nullptr && OneCellWide(c) &&
      !EncodeInCharset(*style.charset, c).empty()) {
    return c;
  }
  return static_cast<char32_t>(AsciiStandIn(c));
}

}  // namespace

const char* PaletteReset(Palette palette) {
  switch (palette) {
    case Palette::kNone:
      return "";
    case Palette::kOsc4:
      return kOsc4Reset;
    case Palette::kLinux:
      return kLinuxPaletteReset;
  }
  return "";
}

// Searches from the bottom up for a row whose 80 cells share character and attribute, whatever
// they are: a row of one line-drawing character qualifies as well as a blank one. Returns -1 when
// there is none.
int RowToLeaveOut(const pc::Adapter& adapter) {
  for (int row = pc::kRows - 1; row >= 0; --row) {
    const pc::Cell first = adapter.text[row][0];
    bool alike = true;
    for (int column = 1; column < pc::kColumns && alike; ++column) {
      const pc::Cell cell = adapter.text[row][column];
      alike = cell.character == first.character && cell.attribute == first.attribute;
    }
    if (alike) return row;
  }
  return -1;
}

Screen ScreenOfAdapter(const pc::Adapter& adapter, int64_t frame, const Style& style,
                       const uint32_t* given) {
  Screen screen;
  const int leftOut = style.rows < pc::kRows ? RowToLeaveOut(adapter) : -1;
  screen.rows = std::min(style.rows, pc::kRows);
  screen.fits = style.rows >= pc::kRows || leftOut >= 0;
  uint32_t colours[16];
  const uint32_t* resolved = given != nullptr ? given : adapter.colours;
  for (int c = 0; c < 16; ++c) colours[c] = ColourIn(resolved[c], style.colours);
  const bool palette = style.palette != Palette::kNone;
  for (int c = 0; c < 16; ++c) {
    screen.palette[AnsiOfVga(c)] = adapter.refreshOn ? resolved[c] : 0;
    if (palette) colours[c] = AnsiOfVga(c);
  }
  if (!adapter.refreshOn || !screen.fits) {
    const uint32_t black = palette ? AnsiOfVga(0) : ColourIn(0, style.colours);
    std::fill(&screen.cells[0][0], &screen.cells[0][0] + pc::kRows * pc::kColumns,
              Cell{U' ', black, black});
    screen.cursorShown = false;
    screen.cursorRow = screen.cursorColumn = 0;
    return screen;
  }
  char32_t shown[256];
  for (int code = 0; code < 256; ++code) shown[code] = CellCharacter(adapter.meanings[code], style);
  const bool blinkEnabled = (adapter.modeControl & pc::kBlinkEnable) != 0;
  const bool blinkOn = pc::AttributeBlinkPhaseOn(frame);
  for (int row = 0; row < screen.rows; ++row) {
    const int from = leftOut >= 0 && row >= leftOut ? row + 1 : row;
    for (int column = 0; column < pc::kColumns; ++column) {
      const pc::Cell cell = adapter.text[from][column];
      const pc::AttributeColourPair pair =
          pc::AttributeColours(cell.attribute, blinkEnabled, blinkOn);
      screen.cells[row][column] =
          Cell{shown[cell.character], colours[pair.foreground], colours[pair.background]};
    }
  }
  screen.cursorShown = pc::CursorShown(adapter);
  int cursorRow = adapter.cursorRow;
  if (leftOut >= 0 && cursorRow > leftOut) --cursorRow;
  screen.cursorShown = screen.cursorShown && cursorRow < screen.rows;
  screen.cursorRow = screen.cursorShown ? cursorRow : 0;
  screen.cursorColumn = screen.cursorShown ? adapter.cursorColumn : 0;
  return screen;
}

}  // namespace hosts::terminal
