// What the terminal named by TERM can do, from its terminfo description and
// what the environment says of the way to it.
#pragma once

#include <string>

namespace hosts {

enum class TerminalColours {
  kDirect,  // 24-bit
  k256,     // the nearest of xterm's 256
  k16,      // the nearest of the VGA's 16, as the terminal's 16 indexed colours
};

struct TerminalType {
  std::string keypadLocal;  // what takes the keypad out of application mode
  TerminalColours colours;  // the most that gets through to the screen
  std::string screenEnter;  // to the alternate screen, or "" when it has none
  std::string screenLeave;  // back to the screen that was there before
  bool erase;               // ECH erases in the current background (terminfo's bce and ech)
  bool repeat;              // REP repeats the last character (terminfo's rep)
  bool scroll;              // a scroll region (terminfo's csr), moved by LF and RI
  bool linuxConsole;        // TERM=linux: its palette is set by ESC ] P
};

// What decides the colours: terminfo's `colors` and its RGB or Tc flag,
// TERM, COLORTERM, and whether TMUX and STY (GNU screen's session) are set.
struct ColourFacts {
  int colors;  // terminfo's max_colors; -1 when absent
  bool rgbFlag;
  std::string term, colorterm;
  bool inTmux, inScreen;
};

// 24-bit colour where the terminal says it takes it (the RGB or Tc flag, or
// COLORTERM truecolor or 24bit) and nothing between drops it (GNU screen 4:
// STY set, or TERM=screen* outside tmux); else 256 colours where terminfo
// has them; else the 16 (the Linux console among them).
TerminalColours ColoursThatGetThrough(const ColourFacts& facts);

// True when TERM names a terminal that the host can draw on: set, known to
// terminfo, and able to place the cursor and clear the screen; `type` then
// holds what the host needs of it. Otherwise false, with `why` saying so in
// one line for the user.
bool UsableTerminalType(TerminalType& type, std::string& why);

}  // namespace hosts
