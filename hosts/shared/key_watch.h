// The terminal's Esc while vyx reads a document before the PC runs: a FIFO
// waits for its writer and a pipe may be slow, as with less, and Esc still
// ends the wait. The terminal is in character mode without echo meanwhile;
// an end signal gives its modes back before it ends the process.
#pragma once

#include <termios.h>

namespace hosts {

struct KeyWatch {
  int tty = -1;  // the controlling terminal, when vyx runs in its foreground
  termios saved{};
};

// Starts watching the controlling terminal, if there is one to watch.
void StartKeyWatch(KeyWatch& watch);
// Gives the terminal its modes back.
void StopKeyWatch(KeyWatch& watch);

// Waits until `fd` can be read (or has reached its end). False when Esc was
// pressed first.
bool WaitReadable(KeyWatch& watch, int fd);

}  // namespace hosts
