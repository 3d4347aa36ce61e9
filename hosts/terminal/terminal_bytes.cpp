#include "hosts/terminal/terminal_bytes.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "hosts/terminal/terminal_sequences.h"
#include "pc/utf8.h"

namespace hosts::terminal {

namespace {

// Appends what takes the cursor forward along `row` from column `from` to
// `column`: nothing, rewriting the cells between when they are few and in
// the pen's colours, or a move forward (CUF).
void AppendForward(int row, int from, int column, const Screen& target, const Style& style,
                   const Pen& pen, std::string& out) {
  if (column == from) return;
  std::string step = kControlSequence;
  if (column - from > 1) AppendNumber(step, column - from);
  step += 'C';
  size_t bytes = 0;
  bool sameColours = true;
  for (int c = from; c < column && sameColours; ++c) {
    sameColours = InPenColours(target.cells[row][c], pen);
    bytes += CharacterBytes(target.cells[row][c].character, style);
  }
  if (sameColours && bytes <= step.size()) {
    for (int c = from; c < column; ++c) AppendCharacter(out, target.cells[row][c].character, style);
  } else {
    out += step;
  }
}

}  // namespace

void AppendNumber(std::string& out, unsigned value) {
  char digits[12];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// The bytes that show `c`: UTF-8, or the locale's set for a character that
// CellCharacter let through.
void AppendCharacter(std::string& out, char32_t c, const Style& style) {
  if (style.utf8) {
    pc::AppendUtf8(out, c);
  } else if (c < 0x80 || style.charset == nullptr) {
    out += static_cast<char>(c);
  } else {
    out += EncodeInCharset(*style.charset, c);
  }
}

size_t CharacterBytes(char32_t c, const Style& style) {
  if (style.utf8) return pc::Utf8Length(c);
  if (c < 0x80 || style.charset == nullptr) return 1;
  return EncodeInCharset(*style.charset, c).size();
}

// One SGR with what changed of the two colours, or nothing. A blank shows
// no foreground: it keeps the one in force.
void SetColours(const Cell& cell, const Style& style, Pen& pen, std::string& out) {
  bool fg = !pen.colourKnown || (cell.fg != pen.fg && cell.character != U' ');
  bool bg = !pen.colourKnown || cell.bg != pen.bg;
  if (!fg && !bg) return;
  out += kControlSequence;
  if (fg) AppendColour(out, true, cell.fg, style);
  if (fg && bg) out += ';';
  if (bg) AppendColour(out, false, cell.bg, style);
  out += 'm';
  if (fg) pen.fg = cell.fg;
  pen.bg = cell.bg;
  pen.colourKnown = true;
}

// The pen writes the cell as it is without a colour change.
bool InPenColours(const Cell& cell, const Pen& pen) {
  return pen.colourKnown && (cell.fg == pen.fg || cell.character == U' ') && cell.bg == pen.bg;
}

// Brings the terminal's cursor to a cell by the shortest means: an
// absolute position, or from where it stands a line feed to the next row
// (where that scrolls nothing), then a carriage return or a way forward.
void MoveTo(int row, int column, const Screen& target, const Style& style, Pen& pen,
            std::string& out) {
  if (pen.row == row && pen.column == column) return;
  std::string best;
  AppendCursorPosition(best, row, column);
  const bool regionBottom = pen.regionBottom > pen.regionTop && pen.row == pen.regionBottom;
  if (pen.row >= 0 && pen.column >= 0 &&
      (pen.row == row || (pen.row + 1 == row && !regionBottom))) {
    std::string step = pen.row == row ? "" : "\n";  // a line feed keeps the column
    int from = pen.column;
    if (column < from) {
      step += '\r';
      from = 0;
    }
    AppendForward(row, from, column, target, style, pen, step);
    if (step.size() < best.size()) best = step;
  }
  out += best;
  pen.row = row;
  pen.column = column;
}

// Scrolls the band into place within a scroll region (DECSTBM): line feeds
// at its bottom move the text up, reverse index at its top moves it down.
// The region stays set: the next line move in the same band needs only the
// move and the line feed. The rows that come in are blank in colours
// unknown: they are drawn later.
void AppendScroll(const Scroll& scroll, State& state, std::string& out) {
  const int k = std::abs(scroll.shift);
  const int first = scroll.shift > 0 ? scroll.top : scroll.top - k;
  const int last = scroll.shift > 0 ? scroll.bottom + k : scroll.bottom;
  if (state.pen.regionTop != first || state.pen.regionBottom != last) {
    out += kControlSequence;
    AppendNumber(out, static_cast<unsigned>(first + 1));
    out += ';';
    AppendNumber(out, static_cast<unsigned>(last + 1));
    out += 'r';  // the cursor goes home
    state.pen.regionTop = first;
    state.pen.regionBottom = last;
    state.pen.row = state.pen.column = 0;
  }
  // Line feed and reverse index keep the column: the cursor ends in column 0.
  const int from = scroll.shift > 0 ? last : first;
  if (state.pen.row != from || state.pen.column != 0) {
    out += kControlSequence;
    AppendNumber(out, static_cast<unsigned>(from + 1));
    out += 'H';
  }
  for (int i = 0; i < k; ++i) out += scroll.shift > 0 ? "\n" : kReverseIndex;
  state.pen.row = from;
  state.pen.column = 0;
  Screen& shown = state.screen;
  if (scroll.shift > 0) {
    for (int row = first; row <= last - k; ++row)
      std::copy_n(shown.cells[row + k], pc::kColumns, shown.cells[row]);
    for (int row = last - k + 1; row <= last; ++row)
      std::fill_n(shown.cells[row], pc::kColumns, kUnknownCell);
  } else {
    for (int row = last; row >= first + k; --row)
      std::copy_n(shown.cells[row - k], pc::kColumns, shown.cells[row]);
    for (int row = first; row < first + k; ++row)
      std::fill_n(shown.cells[row], pc::kColumns, kUnknownCell);
  }
}

void AppendHex(std::string& out, uint32_t value, int digits) {
  constexpr char kDigits[] = "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[value >> shift & 15];
}

// The palette entries that differ from what the terminal has.
void AppendPalette(const Screen& target, const Style& style, State& state, std::string& out) {
  for (unsigned i = 0; i < 16; ++i) {
    if (state.paletteKnown && target.palette[i] == state.palette[i]) continue;
    if (style.palette == Palette::kLinux) {
      out += kLinuxPaletteSet;
      AppendHex(out, i, 1);
      AppendHex(out, target.palette[i], 6);
    } else {
      out += kOsc4Set;
      AppendNumber(out, i);
      out += ";#";
      AppendHex(out, target.palette[i], 6);
      out += '\a';
    }
    state.palette[i] = target.palette[i];
  }
  state.paletteKnown = true;
}

void AppendColour(std::string& out, bool foreground, uint32_t colour, const Style& style) {
  switch (style.colours) {
    case ColourDepth::kDirect:
      out += foreground ? "38;2;" : "48;2;";
      AppendNumber(out, colour >> 16 & 0xFF);
      out += ';';
      AppendNumber(out, colour >> 8 & 0xFF);
      out += ';';
      AppendNumber(out, colour & 0xFF);
      break;
    case ColourDepth::k256:
      out += foreground ? "38;5;" : "48;5;";
      AppendNumber(out, colour);
      break;
    case ColourDepth::k16:  // 30-37 and 40-47, the bright ones 90-97 and 100-107
      AppendNumber(out, (foreground ? 30 : 40) + (colour < 8 ? colour : 60 + colour - 8));
      break;
  }
}

void AppendCursorPosition(std::string& out, int row, int column) {
  out += kControlSequence;
  if (row > 0 || column > 0) AppendNumber(out, static_cast<unsigned>(row + 1));
  if (column > 0) {
    out += ';';
    AppendNumber(out, static_cast<unsigned>(column + 1));
  }
  out += 'H';
}

}  // namespace hosts::terminal
