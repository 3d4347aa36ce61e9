// A terminal of the test's own on the far side of vyx's pseudo-terminal:
// what vyx writes is drawn into libvterm, and the questions vyx asks are
// answered by the terminal's rules: the palette queries (OSC 4 ; n ; ?)
// from its own palette, which an OSC 4 set changes only when it takes
// sets and OSC 104 resets only when it takes that; REP done or left out;
// the keypad's keys sent as its mode and the terminal's kind make them.
#pragma once

#include <cstdint>
#include <string>

#include "support/pty_session.h"
#include "support/vterm_screen.h"

namespace testing_support {

struct FakeTerminalRules {
  bool answersPalette = true;  // answers OSC 4 queries
  bool takesSets = true;       // an OSC 4 set changes the palette
  bool takesReset = true;      // OSC 104 gives the palette its defaults back
  bool repeats = true;         // does REP
  // With the keypad in numeric mode, its keys send digits whatever NumLock
  // says (zutty; tmux and GNU screen for a pane in that mode).
  bool numericKeypadDigits = false;
};

struct FakeTerminal {
  FakeTerminalRules rules;
  uint32_t defaults[16];  // 0xRRGGBB: the terminal's own palette
  uint32_t palette[16];   // as it is now
  bool keypadApplication = false;
  int sets = 0;         // OSC 4 sets taken or not
  int setsOf[16] = {};  // of each entry
  int repeats = 0;      // REP sequences received
  int repeatsAfterNonAscii = 0;
  Vterm vterm{25, 80};
  std::string unread;  // a sequence cut at the end of what came, held
  uint32_t lastCharacter = 0;

  explicit FakeTerminal(const FakeTerminalRules& rules);
};

// Reads what vyx wrote for up to `timeoutMs`, draws it and answers its
// questions; false when nothing came.
bool PumpFake(PtySession& session, FakeTerminal& fake, int timeoutMs);

// The bytes the terminal sends for the keypad's PgDn (NumLock off).
std::string KeypadPgDn(const FakeTerminal& fake);

}  // namespace testing_support
