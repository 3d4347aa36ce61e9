// The terminal's keys while vyx reads a document before the PC runs: a FIFO
// waits for its writer, a pipe may be slow, as with less, and a large text
// takes a while to convert; Esc still ends the load. The terminal is in
// character mode without echo meanwhile; an end signal gives its modes back
// before it ends the process. Other keys are kept for the host that reads
// that terminal, which takes them as typed first.
#pragma once

#include <termios.h>

#include <string>

namespace hosts {

struct KeyWatch {
  int tty = -1;  // the controlling terminal, when vyx runs in its foreground
  termios saved{};
  std::string typed;  // the keys typed so far
};

// What was typed while the last watches looked, for the terminal host.
extern std::string typedAhead;

// Starts watching the controlling terminal, if there is one to watch.
void StartKeyWatch(KeyWatch& watch);
// Gives the terminal its modes back; what was typed goes to typedAhead.
void StopKeyWatch(KeyWatch& watch);

// Takes what was typed since the last look, without waiting. False when Esc
// was pressed.
bool LookAtKeys(KeyWatch& watch);

// Waits until `fd` can be read (or has reached its end). False when Esc was
// pressed first.
bool WaitReadable(KeyWatch& watch, int fd);

}  // namespace hosts
