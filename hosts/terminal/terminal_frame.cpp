// The frames: what takes the terminal from what it shows to the PC's
// screen, found by comparing the two (scrolls, runs of changed cells, the
// order that costs least); the bytes are written by terminal_bytes.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <vector>

#include "hosts/terminal/terminal_bytes.h"
#include "hosts/terminal/terminal_screen.h"
#include "hosts/terminal/terminal_sequences.h"

namespace hosts::terminal {

namespace {

constexpr int kMinScrollGain = 2;  // rows a scroll saves drawing, at least
constexpr int kMinErase = 6;       // blanks at least: erased (ESC [ n X) rather than written
// Changed runs at most that are drawn in the cheapest order; beyond them
// (a screen of many colours) in reading order, as choosing would cost more.
constexpr int kMaxOrderedRuns = 256;

// Cells alike from here on in the row, this one among them.
int SameRun(const Screen& target, int row, int column) {
  const Cell& first = target.cells[row][column];
  int end = column;
  while (end < pc::kColumns && target.cells[row][end] == first) ++end;
  return end - column;
}

// Blanks on one background from here on in the row, this cell among them.
int BlankRun(const Screen& target, int row, int column) {
  const uint32_t bg = target.cells[row][column].bg;
  int end = column;
  while (end < pc::kColumns && target.cells[row][end].character == U' ' &&
         target.cells[row][end].bg == bg) {
    ++end;
  }
  return end - column;
}

// A cell shown as `shown` looks as `wanted` does: a blank shows no foreground.
bool LooksAlike(const Cell& shown, const Cell& wanted) {
  return shown.character == wanted.character && shown.bg == wanted.bg &&
         (shown.fg == wanted.fg || wanted.character == U' ');
}

bool SameRow(const Screen& a, int rowA, const Screen& b, int rowB) {
  return std::equal(a.cells[rowA], a.cells[rowA] + pc::kColumns, b.cells[rowB], LooksAlike);
}

// The scroll that saves the most rows, or one with no gain.
Scroll BestScroll(const Screen& target, const Screen& shown) {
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

bool SameCells(const Screen& a, const Screen& b) {
  return a.rows == b.rows && std::equal(&a.cells[0][0], &a.cells[0][0] + a.rows * pc::kColumns,
                                        &b.cells[0][0], LooksAlike);
}

// A changed cell that the terminal does not yet show.
bool Pending(const Screen& target, const State& state, int row, int column) {
  return !LooksAlike(target.cells[row][column], state.screen.cells[row][column]);
}

// Where a run of changed cells starts that one colour setting draws: a
// changed cell whose left neighbour is unchanged or drawn in other colours.
bool RunStarts(const Screen& target, const State& state, int row, int column) {
  if (!Pending(target, state, row, column)) return false;
  if (column == 0 || !Pending(target, state, row, column - 1)) return true;
  const Cell &left = target.cells[row][column - 1], &cell = target.cells[row][column];
  return left.bg != cell.bg ||
         (left.fg != cell.fg && left.character != U' ' && cell.character != U' ');
}

// The bytes that bring the pen to a cell in its colours, or some number at
// least `atMost` when they are that many or more.
size_t CostToStart(const Screen& target, const Style& style, Pen pen, int row, int column,
                   size_t atMost, std::string& scratch) {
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

RunStartList RunStartsOf(const Screen& target, const State& state) {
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
void RunDrawn(const Screen& target, const State& state, int row, int column, int end,
              RunStartList& starts) {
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
bool NextRun(const Screen& target, const Style& style, const State& state,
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
bool Erases(const Screen& target, const Style& style, const State& state, int row, int column,
            int blanks) {
  if (!style.erase || blanks < kMinErase) return false;
  const int end = column + blanks;
  if (end >= pc::kColumns || !Pending(target, state, row, end)) return true;
  std::string eraseAndMove = std::string(kControlSequence) + "X" + kControlSequence + "C";
  AppendNumber(eraseAndMove, static_cast<unsigned>(blanks));
  AppendNumber(eraseAndMove, static_cast<unsigned>(blanks));
  return eraseAndMove.size() < static_cast<size_t>(blanks);
}

// Draws the run from (row, column) on: its cells while they are changed and
// in the colours in force, erasing a long blank run (ECH) and repeating a
// long run of one character (REP) where the terminal can.
// The column after the run.
int DrawRun(const Screen& target, const Style& style, State& state, int row, int column,
            std::string& out) {
  Pen& pen = state.pen;
  MoveTo(row, column, target, style, pen, out);
  SetColours(target.cells[row][column], style, pen, out);
  while (column < pc::kColumns && Pending(target, state, row, column) &&
         InPenColours(target.cells[row][column], pen)) {
    const Cell& cell = target.cells[row][column];
    MoveTo(row, column, target, style, pen, out);
    int drawn = 1;
    if (const int blanks = BlankRun(target, row, column);
        Erases(target, style, state, row, column, blanks)) {
      // ECH leaves the cursor where it is: it stands before the run.
      out += kControlSequence;
      AppendNumber(out, static_cast<unsigned>(blanks));
      out += 'X';
      drawn = blanks;
    } else {
      AppendCharacter(out, cell.character, style);
      // REP only after ASCII: terminals and multiplexers that repeat at all
      // (tmux) may repeat nothing else.
      if (const int more = SameRun(target, row, column) - 1;
          style.repeat && cell.character < 0x80 && more > 0) {
        std::string repeat = kControlSequence;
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
void DrawCells(const Screen& target, const Style& style, bool cheapest, State& state,
               std::string& out) {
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
bool HeldUntilWhole(const Screen& target, const State& before, bool scrolls, bool paletteChanges) {
  if (!before.known || scrolls || paletteChanges) return true;
  int rows = 0;
  for (int row = 0; row < target.rows; ++row) {
    if (!SameRow(before.screen, row, target, row)) ++rows;
  }
  return rows > 1;
}

}  // namespace

void AppendFrame(const Screen& target, const Style& style, State& state, std::string& out) {
  if (!state.known || state.screen.rows != target.rows) state.known = false;
  const bool cellsChange = !state.known || !SameCells(target, state.screen);
  const bool cursorMoves =
      target.cursorShown &&
      (!state.cursorVisible || target.cursorRow != state.screen.cursorRow ||
       target.cursorColumn != state.screen.cursorColumn || state.pen.row != target.cursorRow ||
       state.pen.column != target.cursorColumn);
  const bool cursorHides = !target.cursorShown && state.cursorVisible;
  const bool palette = style.palette != Palette::kNone;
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
    state.pen = Pen{-1, -1, false, 0, 0, 0, 0};
    std::fill_n(&state.screen.cells[0][0], pc::kRows * pc::kColumns, kUnknownCell);
    state.screen.rows = target.rows;
  } else if (scroll.gain > 0) {
    AppendScroll(scroll, state, out);
  }
  // Runs in reading order keep the moves short on a page of text; runs
  // taken cheapest first save colour changes where a few are scattered
  // (the edges of a line scrolled in). The shorter of the two is sent.
  State cheapest = state;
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

}  // namespace hosts::terminal
