// The signals that end a real-time host's run: SIGTERM, SIGHUP and SIGINT,
// each as exit status 128 + the signal's number, after the host has given
// back what it took (terminal modes, the window).
//
// One mechanism for every host: the handler writes the signal's number
// into a self-pipe (async-signal-safe) and notes the first end signal. A
// host that only looks at each frame asks EndSignalCaught, so a signal ends
// the run within a frame; a host that sleeps waits on SignalFd beside its
// own input and takes each signal in turn (TakeSignal), the ones it handles
// itself too (the terminal's SIGTSTP, SIGCONT and SIGWINCH). Signals that
// the process was started ignoring (nohup, a background job) stay ignored.
// Signals that end the process at once (a fault) are not these: a host
// that must give something back then does so from a handler of its own.
#pragma once

#include <csignal>
#include <span>

namespace hosts {

inline constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

constexpr int EndStatus(int signal) {
  return 128 + signal;
}

constexpr bool IsEndSignal(int signal) {
  for (int end : kEndSignals) {
    if (end == signal) return true;
  }
  return false;
}

// Installs the handlers for the end signals and for `alsoTaken` (at most
// eight), keeping the ones they replace.
void CatchEndSignals(std::span<const int> alsoTaken = {});

// Puts the replaced handlers back, closes the pipe and forgets what was
// caught.
void ReleaseEndSignals();

// The number of the first end signal caught since CatchEndSignals, or 0.
int EndSignalCaught();

// Readable while a caught signal waits to be taken; -1 when none are caught.
int SignalFd();

// The next signal caught, in the order they came, or 0 when none waits.
int TakeSignal();

// Catches `signal` again after the host let it take its default action
// (the terminal's stop on Ctrl-Z).
void CatchSignalAgain(int signal);

}  // namespace hosts
