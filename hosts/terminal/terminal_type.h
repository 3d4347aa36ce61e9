// What the terminal named by TERM can do, from its terminfo description and
// what the environment says of the way to it.
#pragma once

#include <string>

namespace hosts::terminal {

enum class ColourDepth {
  kDirect,  // 24-bit
  k256,     // the nearest of xterm's 256
  k16,      // the nearest of the VGA's 16, as the terminal's 16 indexed colours
};

struct Type {
  std::string keypadTransmit;  // what puts the keypad in application mode
  std::string keypadLocal;     // what takes it out again
  ColourDepth colours;         // the most that gets through to the screen
  std::string screenEnter;     // to the alternate screen, or "" when it has none
  std::string screenLeave;     // back to the screen that was there before
  bool erase;                  // ECH erases in the current background (terminfo's bce and ech)
  bool scroll;                 // a scroll region (terminfo's csr), moved by LF and RI
  bool linuxConsole;           // TERM=linux: its palette is set by ESC ] P
};

// What decides the colours: terminfo's `colors` and its RGB or Tc flag,
// TERM, COLORTERM, and whether TMUX and STY (GNU screen's session) are set.
struct ColourFacts {
  int colors;  // terminfo's max_colors; -1 when absent
  bool rgbFlag;
  std::string term, colorterm;
  bool inTmux, inScreen;
};

// Under GNU screen 4 (STY set, or TERM=screen* outside tmux) 256 colours,
// whatever its TERM's entry says: screen passes them to an outer terminal
// that has them and maps them to the 16 of one that has not, and garbles
// 24-bit. Else 24-bit colour where the terminal says it takes it (the RGB
// or Tc flag, or COLORTERM truecolor or 24bit); else 256 colours where
// terminfo has them; else the 16 (the Linux console among them).
ColourDepth ColoursThatGetThrough(const ColourFacts& facts);

// True when TERM names a terminal that the host can draw on: set, known to
// terminfo, and able to place the cursor and clear the screen; `type` then
// holds what the host needs of it. Otherwise false, with `why` saying so in
// one line for the user.
bool UsableTerminalType(Type& type, std::string& why);

}  // namespace hosts::terminal
