// The terminal host: the PC's 80x25 text screen in the terminal on standard
// input and output, in real time, with the keyboard read from it.
#pragma once

#include "pc/power.h"

namespace hosts::terminal {

inline constexpr int kNoTerminalStatus = 2;

// Powers the PC on with `power`, at the local time of day, and runs
// `program` in this terminal. Returns the exit status: the program's exit
// code, 128 + the signal number when SIGTERM, SIGHUP or SIGINT ended it, or
// kNoTerminalStatus (with a message) when standard input and output are not
// a terminal. The terminal is restored on every way out: the screen from
// before vyx comes back unless `keepScreen`, which leaves the last screen
// standing, as on DOS.
int RunTerminal(void (*program)(), pc::PowerConfig power, bool keepScreen = false);

}  // namespace hosts::terminal
