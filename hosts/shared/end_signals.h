// The signals that end a real-time host's run: SIGTERM, SIGHUP and SIGINT,
// each as exit status 128 + the signal's number, after the host has given
// back what it took (terminal modes, the window).
//
// The handler only notes the signal; the host looks at each frame, so a
// signal ends the run within a frame. Signals that the process was started
// ignoring (nohup, a background job) stay ignored.
#pragma once

#include <csignal>

namespace hosts {

inline constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

constexpr int EndStatus(int signal) {
  return 128 + signal;
}

// Installs the handlers, keeping the ones they replace.
void CatchEndSignals();

// Puts the replaced handlers back and forgets a caught signal.
void ReleaseEndSignals();

// The number of the first end signal caught since CatchEndSignals, or 0.
int EndSignalCaught();

}  // namespace hosts
