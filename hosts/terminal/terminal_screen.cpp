#include "hosts/terminal/terminal_screen.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <vector>

#include "hosts/terminal/ascii_stand_in.h"
#include "pc/renderer.h"
#include "pc/screen_changes.h"
#include "pc/utf8.h"

namespace hosts {

namespace {

constexpr char kSyncBegin[] = "\x1b[?2026h";  // synchronized update: hold the picture
constexpr char kSyncEnd[] = "\x1b[?2026l";    // and show it at once
constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kShowCursor[] = "\x1b[?25h";
constexpr char kClearAll[] = "\x1b[0m\x1b[2J";  // default colours, every cell blank

constexpr char32_t kReplacement = U'\uFFFD';
constexpr int kMinScrollGain = 2;  // rows a scroll saves drawing, at least
constexpr int kMinErase = 6;       // blanks at least: erased (ESC [ n X) rather than written
// Changed runs at most that are drawn in the cheapest order; beyond them
// (a screen of many colours) in reading order, as choosing would cost more.
constexpr int kMaxOrderedRuns = 256;
constexpr TerminalCell kUnknownCell{0, 0xFFFFFFFF, 0xFFFFFFFF};  // matches no cell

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

bool OneCellWide(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0x10FFFF) return false;
  for (const Range& range : kNotOneCell) {
    if (c >= range.first && c <= range.last) return false;
  }
  return true;
}

void AppendNumber(std::string& out, unsigned value) {
  char digits[12];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void AppendColour(std::string& out, bool foreground, uint32_t colour, const TerminalStyle& style) {
  switch (style.colours) {
    case TerminalColours::kDirect:
      out += foreground ? "38;2;" : "48;2;";
      AppendNumber(out, colour >> 16 & 0xFF);
      out += ';';
      AppendNumber(out, colour >> 8 & 0xFF);
      out += ';';
      AppendNumber(out, colour & 0xFF);
      break;
    case TerminalColours::k256:
      out += foreground ? "38;5;" : "48;5;";
      AppendNumber(out, colour);
      break;
    case TerminalColours::k16:  // 30-37 and 40-47, the bright ones 90-97 and 100-107
      AppendNumber(out, (foreground ? 30 : 40) + (colour < 8 ? colour : 60 + colour - 8));
      break;
  }
}

// The bytes that show `c`: UTF-8, or the locale's set for a character that
// CellCharacter let through.
void AppendCharacter(std::string& out, char32_t c, const TerminalStyle& style) {
  if (style.utf8) {
    pc::AppendUtf8(out, c);
  } else if (c < 0x80 || style.charset == nullptr) {
    out += static_cast<char>(c);
  } else {
    out += EncodeInCharset(*style.charset, c);
  }
}

size_t CharacterBytes(char32_t c, const TerminalStyle& style) {
  if (style.utf8) return pc::Utf8Length(c);
  if (c < 0x80 || style.charset == nullptr) return 1;
  return EncodeInCharset(*style.charset, c).size();
}

// One SGR with what changed of the two colours, or nothing. A blank shows
// no foreground: it keeps the one in force.
void SetColours(const TerminalCell& cell, const TerminalStyle& style, TerminalPen& pen,
                std::string& out) {
  bool fg = !pen.colourKnown || (cell.fg != pen.fg && cell.character != U' ');
  bool bg = !pen.colourKnown || cell.bg != pen.bg;
  if (!fg && !bg) return;
  out += "\x1b[";
  if (fg) AppendColour(out, true, cell.fg, style);
  if (fg && bg) out += ';';
  if (bg) AppendColour(out, false, cell.bg, style);
  out += 'm';
  if (fg) pen.fg = cell.fg;
  pen.bg = cell.bg;
  pen.colourKnown = true;
}

// The pen writes the cell as it is without a colour change.
bool InPenColours(const TerminalCell& cell, const TerminalPen& pen) {
  return pen.colourKnown && (cell.fg == pen.fg || cell.character == U' ') && cell.bg == pen.bg;
}

// Appends what takes the cursor forward along `row` from column `from` to
// `column`: nothing, rewriting the cells between when they are few and in
// the pen's colours, or a move forward (CUF).
void AppendForward(int row, int from, int column, const TerminalScreen& target,
                   const TerminalStyle& style, const TerminalPen& pen, std::string& out) {
  if (column == from) return;
  std::string step = "\x1b[";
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

// Brings the terminal's cursor to a cell by the shortest means: an
// absolute position, or from where it stands a line feed to the next row
// (where that scrolls nothing), then a carriage return or a way forward.
void MoveTo(int row, int column, const TerminalScreen& target, const TerminalStyle& style,
            TerminalPen& pen, std::string& out) {
  if (pen.row == row && pen.column == column) return;
  std::string best = "\x1b[";
  if (row > 0 || column > 0) AppendNumber(best, row + 1);
  if (column > 0) {
    best += ';';
    AppendNumber(best, column + 1);
  }
  best += 'H';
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

// The character a cell shows for a glyph depicting `c`: `c` itself when it
// is printable, one cell wide and in the locale's set, else a stand-in.
char32_t CellCharacter(char32_t c, const TerminalStyle& style) {
  if (style.utf8) return OneCellWide(c) ? c : kReplacement;
  if (c >= 0x80 && style.charset != nullptr && OneCellWide(c) &&
      !EncodeInCharset(*style.charset, c).empty()) {
    return c;
  }
  return static_cast<char32_t>(AsciiStandIn(c));
}

// Cells alike from here on in the row, this one among them.
int SameRun(const TerminalScreen& target, int row, int column) {
  const TerminalCell& first = target.cells[row][column];
  int end = column;
  while (end < pc::kColumns && target.cells[row][end] == first) ++end;
  return end - column;
}

// Blanks on one background from here on in the row, this cell among them.
int BlankRun(const TerminalScreen& target, int row, int column) {
  const uint32_t bg = target.cells[row][column].bg;
  int end = column;
  while (end < pc::kColumns && target.cells[row][end].character == U' ' &&
         target.cells[row][end].bg == bg) {
    ++end;
  }
  return end - column;
}

// A cell shown as `shown` looks as `wanted` does: a blank shows no foreground.
bool LooksAlike(const TerminalCell& shown, const TerminalCell& wanted) {
  return shown.character == wanted.character && shown.bg == wanted.bg &&
         (shown.fg == wanted.fg || wanted.character == U' ');
}

bool SameRow(const TerminalScreen& a, int rowA, const TerminalScreen& b, int rowB) {
  return std::equal(a.cells[rowA], a.cells[rowA] + pc::kColumns, b.cells[rowB], LooksAlike);
}

// A band of rows that the terminal can scroll into place: target rows
// [top, bottom] are the shown rows `shift` further down (shift > 0: the
// text moves up, as on Down) or up (shift < 0).
struct Scroll {
  int shift, top, bottom;
  int gain;  // rows of the band that would else be drawn
};

// The scroll that saves the most rows, or one with no gain.
Scroll BestScroll(const TerminalScreen& target, const TerminalScreen& shown) {
  Scroll best{0, 0, -1, 0};
  const int rows = target.rows;
  for (int shift = -(rows - 1); shift < rows; ++shift) {
    if (shift == 0) continue;
    for (int top = 0; top < rows; ++top) {
      int bottom = top, gain = 0;
      while (bottom < rows && bottom + shift >= 0 && bottom + shift < rows &&
             SameRow(target, bottom, shown, bottom + shift)) {
        gain += SameRow(target, bottom, shown, bottom) ? 0 : 1;
        ++bottom;
      }
      if (gain > best.gain) best = Scroll{shift, top, bottom - 1, gain};
      top = std::max(top, bottom - 1);
    }
  }
  return best;
}

// Scrolls the band into place within a scroll region (DECSTBM): line feeds
// at its bottom move the text up, reverse index at its top moves it down.
// The region stays set: the next line move in the same band needs only the
// move and the line feed. The rows that come in are blank in colours
// unknown: they are drawn later.
void AppendScroll(const Scroll& scroll, TerminalState& state, std::string& out) {
  const int k = std::abs(scroll.shift);
  const int first = scroll.shift > 0 ? scroll.top : scroll.top - k;
  const int last = scroll.shift > 0 ? scroll.bottom + k : scroll.bottom;
  if (state.pen.regionTop != first || state.pen.regionBottom != last) {
    out += "\x1b[";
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
    out += "\x1b[";
    AppendNumber(out, static_cast<unsigned>(from + 1));
    out += 'H';
  }
  for (int i = 0; i < k; ++i) out += scroll.shift > 0 ? "\n" : "\x1bM";
  state.pen.row = from;
  state.pen.column = 0;
  TerminalScreen& shown = state.screen;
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

bool SameCells(const TerminalScreen& a, const TerminalScreen& b) {
  return a.rows == b.rows && std::equal(&a.cells[0][0], &a.cells[0][0] + a.rows * pc::kColumns,
                                        &b.cells[0][0], LooksAlike);
}

// What text colour c shows as, in the style's terms.
uint32_t StyleColour(uint32_t rgb, const TerminalStyle& style) {
  switch (style.colours) {
    case TerminalColours::kDirect:
      return rgb;
    case TerminalColours::k256:
      return NearestXterm256(rgb);
    case TerminalColours::k16:
      return NearestAnsi16(rgb);
  }
  return rgb;
}

int SquaredDistance(uint32_t a, uint32_t b) {
  int sum = 0;
  for (int shift : {16, 8, 0}) {
    int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
    sum += d * d;
  }
  return sum;
}

void AppendHex(std::string& out, uint32_t value, int digits) {
  constexpr char kDigits[] = "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[value >> shift & 15];
}

// The palette entries that differ from what the terminal has.
void AppendPalette(const TerminalScreen& target, const TerminalStyle& style, TerminalState& state,
                   std::string& out) {
  for (unsigned i = 0; i < 16; ++i) {
    if (state.paletteKnown && target.palette[i] == state.palette[i]) continue;
    if (style.palette == TerminalPalette::kLinux) {
      out += "\x1b]P";
      AppendHex(out, i, 1);
      AppendHex(out, target.palette[i], 6);
    } else {
      out += "\x1b]4;";
      AppendNumber(out, i);
      out += ";#";
      AppendHex(out, target.palette[i], 6);
      out += '\a';
    }
    state.palette[i] = target.palette[i];
  }
  state.paletteKnown = true;
}

// A changed cell that the terminal does not yet show.
bool Pending(const TerminalScreen& target, const TerminalState& state, int row, int column) {
  return !LooksAlike(target.cells[row][column], state.screen.cells[row][column]);
}

// Where a run of changed cells starts that one colour setting draws: a
// changed cell whose left neighbour is unchanged or drawn in other colours.
bool RunStarts(const TerminalScreen& target, const TerminalState& state, int row, int column) {
  if (!Pending(target, state, row, column)) return false;
  if (column == 0 || !Pending(target, state, row, column - 1)) return true;
  const TerminalCell &left = target.cells[row][column - 1], &cell = target.cells[row][column];
  return left.bg != cell.bg ||
         (left.fg != cell.fg && left.character != U' ' && cell.character != U' ');
}

// The bytes that bring the pen to a cell in its colours, or some number at
// least `atMost` when they are that many or more.
size_t CostToStart(const TerminalScreen& target, const TerminalStyle& style, TerminalPen pen,
                   int row, int column, size_t atMost, std::string& scratch) {
  scratch.clear();
  MoveTo(row, column, target, style, pen, scratch);
  if (scratch.size() >= atMost) return scratch.size();
  SetColours(target.cells[row][column], style, pen, scratch);
  return scratch.size();
}

// Where the runs start that are still to draw, as row * 80 + column, the
// last in reading order first: the next in reading order is taken from the
// back.
using RunStartList = std::vector<int>;

RunStartList RunStartsOf(const TerminalScreen& target, const TerminalState& state) {
  RunStartList starts;
  for (int r = target.rows - 1; r >= 0; --r) {
    for (int c = pc::kColumns - 1; c >= 0; --c) {
      if (RunStarts(target, state, r, c)) starts.push_back(r * pc::kColumns + c);
    }
  }
  return starts;
}

// After the cells from `column` to `end` of `row` are drawn: no run starts
// among them any more, and the cell after them may start one now (its left
// neighbour is drawn). No other cell's start changes.
void RunDrawn(const TerminalScreen& target, const TerminalState& state, int row, int column,
              int end, RunStartList& starts) {
  const int from = row * pc::kColumns + column, to = row * pc::kColumns + end;
  const auto first = std::lower_bound(starts.begin(), starts.end(), to - 1, std::greater<>());
  const auto last = std::upper_bound(first, starts.end(), from, std::greater<>());
  const auto after = starts.erase(first, last);
  if (end < pc::kColumns && RunStarts(target, state, row, end) &&
      (after == starts.begin() || *std::prev(after) != to)) {
    starts.insert(after, to);
  }
}

// The run to draw next: the first in reading order, or (cheapest) the one
// the pen reaches for the fewest bytes, the first among equals; with very
// many runs the first. false when every cell is drawn.
bool NextRun(const TerminalScreen& target, const TerminalStyle& style, const TerminalState& state,
             const RunStartList& starts, bool cheapest, int& row, int& column) {
  if (starts.empty()) return false;
  int next = starts.back();
  if (cheapest && starts.size() <= static_cast<size_t>(kMaxOrderedRuns)) {
    size_t best = SIZE_MAX;
    std::string scratch;
    for (auto start = starts.rbegin(); start != starts.rend() && best > 0; ++start) {
      const size_t cost = CostToStart(target, style, state.pen, *start / pc::kColumns,
                                      *start % pc::kColumns, best, scratch);
      if (cost < best) {
        best = cost;
        next = *start;
      }
    }
  }
  row = next / pc::kColumns;
  column = next % pc::kColumns;
  return true;
}

// Whether `blanks` blanks from (row, column) on are erased (ECH) rather
// than written: from kMinErase on, unless changed cells follow right after
// them, when the move past them must be paid as well.
bool Erases(const TerminalScreen& target, const TerminalStyle& style, const TerminalState& state,
            int row, int column, int blanks) {
  if (!style.erase || blanks < kMinErase) return false;
  const int end = column + blanks;
  if (end >= pc::kColumns || !Pending(target, state, row, end)) return true;
  std::string eraseAndMove = "\x1b[X\x1b[C";
  AppendNumber(eraseAndMove, static_cast<unsigned>(blanks));
  AppendNumber(eraseAndMove, static_cast<unsigned>(blanks));
  return eraseAndMove.size() < static_cast<size_t>(blanks);
}

// Draws the run from (row, column) on: its cells while they are changed and
// in the colours in force, erasing a long blank run (ECH) and repeating a
// long run of one character (REP) where the terminal can.
// The column after the run.
int DrawRun(const TerminalScreen& target, const TerminalStyle& style, TerminalState& state, int row,
            int column, std::string& out) {
  TerminalPen& pen = state.pen;
  MoveTo(row, column, target, style, pen, out);
  SetColours(target.cells[row][column], style, pen, out);
  while (column < pc::kColumns && Pending(target, state, row, column) &&
         InPenColours(target.cells[row][column], pen)) {
    const TerminalCell& cell = target.cells[row][column];
    MoveTo(row, column, target, style, pen, out);
    int drawn = 1;
    if (const int blanks = BlankRun(target, row, column);
        Erases(target, style, state, row, column, blanks)) {
      // ECH leaves the cursor where it is: it stands before the run.
      out += "\x1b[";
      AppendNumber(out, static_cast<unsigned>(blanks));
      out += 'X';
      drawn = blanks;
    } else {
      AppendCharacter(out, cell.character, style);
      if (const int more = SameRun(target, row, column) - 1; style.repeat && more > 0) {
        std::string repeat = "\x1b[";
        AppendNumber(repeat, static_cast<unsigned>(more));
        repeat += 'b';
        if (repeat.size() < static_cast<size_t>(more) * CharacterBytes(cell.character, style)) {
          out += repeat;  // REP: the character just written, `more` times again
          drawn += more;
        }
      }
      // After the last column a terminal may hold a pending wrap: the
      // cursor's place is then unknown until the next absolute move.
      pen.column += drawn;
      if (pen.column >= pc::kColumns) pen.row = pen.column = -1;
    }
    std::copy_n(&target.cells[row][column], drawn, &state.screen.cells[row][column]);
    column += drawn;
  }
  return column;
}

// Draws every cell the terminal does not yet show, run by run, and brings
// the cursor to the PC's.
void DrawCells(const TerminalScreen& target, const TerminalStyle& style, bool cheapest,
               TerminalState& state, std::string& out) {
  RunStartList starts = RunStartsOf(target, state);
  for (int row, column; NextRun(target, style, state, starts, cheapest, row, column);) {
    const int end = DrawRun(target, style, state, row, column, out);
    RunDrawn(target, state, row, column, end, starts);
  }
  if (target.cursorShown)
    MoveTo(target.cursorRow, target.cursorColumn, target, style, state.pen, out);
}

// Whether a frame must be held until it is whole (a synchronized update):
// when it clears, scrolls or redraws more than one row, a terminal that
// shows a frame in parts would show a blank screen or row, the moved text
// without its new line, or pages mixed. Palette entries are held too, and
// the update's end after them is what makes xterm repaint the cells drawn
// in the colours they set: it does so only once a sequence follows an OSC
// 4 in what it reads. A change within one row needs no wrapper: however it
// is cut, each cell shows the old or the new, as in any terminal program's
// update of a line.
bool HeldUntilWhole(const TerminalScreen& target, const TerminalState& before, bool scrolls,
                    bool paletteChanges) {
  if (!before.known || scrolls || paletteChanges) return true;
  int rows = 0;
  for (int row = 0; row < target.rows; ++row) {
    if (!SameRow(before.screen, row, target, row)) ++rows;
  }
  return rows > 1;
}

}  // namespace

const char* PaletteReset(TerminalPalette palette) {
  switch (palette) {
    case TerminalPalette::kNone:
      return "";
    case TerminalPalette::kOsc4:
      return "\x1b]104\a";
    case TerminalPalette::kLinux:
      return "\x1b]R";
  }
  return "";
}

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

uint8_t NearestAnsi16(uint32_t rgb) {
  int best = 0, bestDistance = 0;
  for (int c = 0; c < 16; ++c) {
    uint8_t dac[3];
    pc::DefaultDacEntry(pc::kDefaultPalette[c], dac);
    const uint32_t vga = static_cast<uint32_t>(pc::Widen(dac[0])) << 16 |
                         static_cast<uint32_t>(pc::Widen(dac[1])) << 8 | pc::Widen(dac[2]);
    const int distance = SquaredDistance(rgb, vga);
    if (c == 0 || distance < bestDistance) {
      best = c;
      bestDistance = distance;
    }
  }
  // Bit 0 is blue on the VGA and red in ANSI; bit 2 the other way round.
  return AnsiOfVga(best);
}

uint8_t NearestXterm256(uint32_t rgb) {
  constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  const int channel[3] = {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                          static_cast<int>(rgb & 0xFF)};
  int cube = 0, cubeDistance = 0;
  for (int value : channel) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
      if (std::abs(kLevels[i] - value) < std::abs(kLevels[best] - value)) best = i;
    }
    cube = cube * 6 + best;
    cubeDistance += (kLevels[best] - value) * (kLevels[best] - value);
  }
  // Greys 232-255 are 8, 18, ..., 238.
  int mean = (channel[0] + channel[1] + channel[2]) / 3;
  int grey = std::clamp((mean - 8 + 5) / 10, 0, 23);
  int greyLevel = 8 + 10 * grey, greyDistance = 0;
  for (int value : channel) greyDistance += (greyLevel - value) * (greyLevel - value);
  return static_cast<uint8_t>(greyDistance < cubeDistance ? 232 + grey : 16 + cube);
}

TerminalScreen ScreenOfAdapter(const pc::Adapter& adapter, int64_t frame,
                               const TerminalStyle& style) {
  TerminalScreen screen;
  const int leftOut = style.rows < pc::kRows ? RowToLeaveOut(adapter) : -1;
  screen.rows = std::min(style.rows, pc::kRows);
  screen.fits = style.rows >= pc::kRows || leftOut >= 0;
  uint32_t colours[16];
  for (int c = 0; c < 16; ++c) colours[c] = StyleColour(adapter.colours[c], style);
  const bool palette = style.palette != TerminalPalette::kNone;
  for (int c = 0; c < 16; ++c) {
    screen.palette[AnsiOfVga(c)] = adapter.refreshOn ? adapter.colours[c] : 0;
    if (palette) colours[c] = AnsiOfVga(c);
  }
  if (!adapter.refreshOn || !screen.fits) {
    const uint32_t black = palette ? AnsiOfVga(0) : StyleColour(0, style);
    std::fill(&screen.cells[0][0], &screen.cells[0][0] + pc::kRows * pc::kColumns,
              TerminalCell{U' ', black, black});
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
          TerminalCell{shown[cell.character], colours[pair.foreground], colours[pair.background]};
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

void AppendFrame(const TerminalScreen& target, const TerminalStyle& style, TerminalState& state,
                 std::string& out) {
  if (!state.known || state.screen.rows != target.rows) state.known = false;
  const bool cellsChange = !state.known || !SameCells(target, state.screen);
  const bool cursorMoves =
      target.cursorShown &&
      (!state.cursorVisible || target.cursorRow != state.screen.cursorRow ||
       target.cursorColumn != state.screen.cursorColumn || state.pen.row != target.cursorRow ||
       state.pen.column != target.cursorColumn);
  const bool cursorHides = !target.cursorShown && state.cursorVisible;
  const bool palette = style.palette != TerminalPalette::kNone;
  const bool paletteChanges =
      palette &&
      (!state.paletteKnown || !std::equal(target.palette, target.palette + 16, state.palette));
  if (!cellsChange && !cursorMoves && !cursorHides && !paletteChanges) return;

  Scroll scroll{0, 0, -1, 0};
  if (state.known && style.scroll) {
    // Worth it from two rows on: a region and its moves cost a few dozen bytes.
    scroll = BestScroll(target, state.screen);
    if (scroll.gain < kMinScrollGain) scroll.gain = 0;
  }
  const bool held = HeldUntilWhole(target, state, scroll.gain > 0, paletteChanges);
  if (held) out += kSyncBegin;
  if (paletteChanges) AppendPalette(target, style, state, out);
  if (state.cursorVisible && (cellsChange || cursorHides)) {
    out += kHideCursor;
    state.cursorVisible = false;
  }
  if (!state.known) {
    if (state.pen.regionBottom > state.pen.regionTop) out += kWholeScreenRegion;
    out += kClearAll;
    state.pen = TerminalPen{-1, -1, false, 0, 0, 0, 0};
    std::fill_n(&state.screen.cells[0][0], pc::kRows * pc::kColumns, kUnknownCell);
    state.screen.rows = target.rows;
  } else if (scroll.gain > 0) {
    AppendScroll(scroll, state, out);
  }
  // Runs in reading order keep the moves short on a page of text; runs
  // taken cheapest first save colour changes where a few are scattered
  // (the edges of a line scrolled in). The shorter of the two is sent.
  TerminalState cheapest = state;
  std::string cheapestBytes;
  DrawCells(target, style, true, cheapest, cheapestBytes);
  std::string inOrder;
  DrawCells(target, style, false, state, inOrder);
  if (cheapestBytes.size() < inOrder.size()) {
    state.pen = cheapest.pen;
    out += cheapestBytes;
  } else {
    out += inOrder;
  }
  state.screen = target;
  state.known = true;
  if (target.cursorShown) {
    if (!state.cursorVisible) out += kShowCursor;
    state.cursorVisible = true;
  }
  if (held) out += kSyncEnd;
}

}  // namespace hosts
