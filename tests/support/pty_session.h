// vyx on a pseudo-terminal of its own: what it writes, keys written to it,
// signals, its exit.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

namespace testing_support {

struct PtySession {
  pid_t pid = -1;
  int master = -1;
  std::string slavePath;  // the terminal's device, to look at its modes
  termios startModes{};   // its modes before vyx started
  std::string output;     // everything vyx has written so far
  bool ended = false;     // the terminal has no writer any more
};

// Starts `program` (vyx unless told) with `args` in `dir` on a new terminal
// of `columns` x `rows`. `env` sets variables ("NAME=value") or, without
// "=", removes them; TERM is xterm-256color unless set there.
PtySession StartInPty(const std::string& dir, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, int columns = 80, int rows = 25,
                      const std::string& program = VYX_BINARY);

// Waits up to `timeoutMs` for output and appends what arrived to `output`;
// returns the new bytes (empty after a timeout or at the end).
std::string ReadPty(PtySession& session, int timeoutMs);

void WritePty(PtySession& session, const std::string& bytes);

// The exit status (128 + signal when killed), after reading the rest of the
// output; kills vyx when it has not ended within `timeoutMs`.
int WaitForExit(PtySession& session, int timeoutMs);

// The terminal's modes now.
termios PtyModes(const PtySession& session);

// Changes the terminal's size, as a window resize does (SIGWINCH).
void ResizePty(PtySession& session, int columns, int rows);

// True when the two hold the same modes and control characters.
bool SameModes(const termios& a, const termios& b);

// Closes the terminal's master side, as a terminal window closed does: vyx
// gets a hang-up.
void HangUpPty(PtySession& session);

void ClosePty(PtySession& session);

}  // namespace testing_support
