// What a terminal shows of the PC's text screen, and the bytes that take a
// terminal from what it shows to what the PC shows now.
//
// A cell is the character its glyph depicts (or an ASCII stand-in) in the
// foreground and background colour of its attribute, resolved through the
// palette registers and the DAC. Blink (attribute bit 7, blink enabled)
// works as on the VGA, in the renderer's phase: every 32 frames the
// foreground turns to the background colour and back. The cursor is the
// terminal's own, shown at the PC's cursor while that stands on the screen
// (the terminal blinks it). While refresh is off every cell is black.
// A frame's bytes move the cursor only to cells that changed and draw the
// changed runs in reading order or cheapest first, whichever is shorter; a
// scroll region set for a line move stays set for the next one. A frame
// that clears, scrolls, sets palette entries or changes more than one row
// comes wrapped in a synchronized update; no byte of text memory reaches
// the terminal raw.
// On a terminal of 24 rows the lowest row whose 80 cells are all alike is
// left out, and the rows below it (and the cursor) move up by one.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/terminal/locale_charset.h"
#include "hosts/terminal/terminal_colours.h"
#include "hosts/terminal/terminal_sequences.h"
#include "hosts/terminal/terminal_type.h"
#include "pc/adapter.h"

namespace hosts::terminal {

// How the terminal's 16 indexed colours can be set.
enum class Palette {
  kNone,   // not at all: colours are drawn as they are
  kOsc4,   // xterm's OSC 4 (the terminal answered OSC 4;n;?)
  kLinux,  // the Linux console's ESC ] P nrrggbb
};

struct Style {
  ColourDepth colours;
  bool utf8;               // the locale's characters are UTF-8
  LocaleCharset* charset;  // else the locale's set, ASCII stand-ins for what it
                           // lacks; nullptr: ASCII stand-ins throughout
  int rows = pc::kRows;    // the terminal's rows: kRows, or one fewer
  bool erase = false;      // erasing cells (ECH) gives them the current colours (bce)
  bool repeat = false;     // the terminal repeats the last character (REP), as it
                           // showed by its answer; used after ASCII only
  bool scroll = false;     // the terminal scrolls a region of rows (DECSTBM)
  // Settable: cells are drawn once in the 16 indexed colours (the VGA's
  // colour c as ANSI colour AnsiOfVga(c)), and every change of the DAC is
  // shown by setting the changed palette entries only.
  Palette palette = Palette::kNone;
};

struct Cell {
  char32_t character;  // as it is sent: always one printable cell wide
  uint32_t fg, bg;     // 0xRRGGBB, an xterm colour index (16-255), or an ANSI one (0-15)
  bool operator==(const Cell&) const = default;
};

struct Screen {
  Cell cells[pc::kRows][pc::kColumns];
  int rows;              // the rows in use: the terminal's
  bool fits;             // false: the terminal is a row short and no row may go
  uint32_t palette[16];  // with a settable palette: 0xRRGGBB of each ANSI colour
  bool cursorShown;      // the PC's cursor stands on one of the cells
  int cursorRow;         // 0-based, on the terminal
  int cursorColumn;      // 0-based
};

// The terminal's cursor, the colours it writes in and the rows its line
// feeds scroll.
struct Pen {
  int row, column;   // 0-based; -1 when unknown
  bool colourKnown;  // fg and bg hold the terminal's current colours
  uint32_t fg, bg;   // its current colours, as in Cell
  int regionTop;     // the scroll region's rows, 0-based, when one is set
  int regionBottom;  // (regionBottom > regionTop); else both 0: the whole screen
};

// What the terminal shows, as far as the host knows.
struct State {
  Screen screen;
  bool known;  // false: something else is shown; redraw everything
  Pen pen;
  bool cursorVisible;  // the terminal's cursor is shown
  bool paletteKnown;   // palette holds the terminal's palette entries 0-15
  uint32_t palette[16];
};

// The screen as the PC shows it in frame `frame`, in `colours` (the 16
// resolved text colours, 0xRRGGBB) when given, else in the adapter's.
Screen ScreenOfAdapter(const pc::Adapter& adapter, int64_t frame, const Style& style,
                       const uint32_t* colours = nullptr);

// Appends to `out` the bytes that take the terminal from `state` to
// `target` (none when nothing differs) and makes `state` the target.
void AppendFrame(const Screen& target, const Style& style, State& state, std::string& out);

// The lowest row of the adapter's text whose 80 cells hold the same
// character in the same attribute, or -1.
int RowToLeaveOut(const pc::Adapter& adapter);

// The bytes that give the terminal its own palette back.
const char* PaletteReset(Palette palette);

}  // namespace hosts::terminal
