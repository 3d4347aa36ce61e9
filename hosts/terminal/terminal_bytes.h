// The byte writing of the terminal's frames: numbers, characters in the
// locale's set, colours, the cursor's moves, palette entries and scrolls,
// each keeping the pen (the terminal's cursor and colours) up to date.
// Used by the frames (terminal_frame.cpp) and the screen they draw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "hosts/terminal/terminal_screen.h"

namespace hosts::terminal {

inline constexpr Cell kUnknownCell{0, 0xFFFFFFFF, 0xFFFFFFFF};  // matches no cell

// A band of rows that the terminal can scroll into place: target rows
// [top, bottom] are the shown rows `shift` further down (shift > 0: the
// text moves up, as on Down) or up (shift < 0).
struct Scroll {
  int shift, top, bottom;
  int gain;  // rows of the band that would else be drawn
};

void AppendNumber(std::string& out, unsigned value);

void AppendHex(std::string& out, uint32_t value, int digits);

// The SGR parameters that set `colour` as foreground or background.
void AppendColour(std::string& out, bool foreground, uint32_t colour, const Style& style);

// The bytes that show `c`: UTF-8, or the locale's set for a character that
// the screen let through.
void AppendCharacter(std::string& out, char32_t c, const Style& style);

size_t CharacterBytes(char32_t c, const Style& style);

// One SGR with what changed of the two colours, or nothing. A blank shows
// no foreground: it keeps the one in force.
void SetColours(const Cell& cell, const Style& style, Pen& pen, std::string& out);

// The pen writes the cell as it is without a colour change.
bool InPenColours(const Cell& cell, const Pen& pen);

// The cursor to a cell (CUP, cup), 0-based, in the fewest digits.
void AppendCursorPosition(std::string& out, int row, int column);

// Brings the terminal's cursor to a cell by the shortest means: an
// absolute position, or from where it stands a line feed to the next row
// (where that scrolls nothing), then a carriage return or a way forward.
void MoveTo(int row, int column, const Screen& target, const Style& style, Pen& pen,
            std::string& out);

// Scrolls the band into place within a scroll region (DECSTBM); the rows
// that come in are unknown cells, drawn later.
void AppendScroll(const Scroll& scroll, State& state, std::string& out);

// The palette entries that differ from what the terminal has.
void AppendPalette(const Screen& target, const Style& style, State& state, std::string& out);

}  // namespace hosts::terminal
