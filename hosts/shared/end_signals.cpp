#include "hosts/shared/end_signals.h"

namespace hosts {

namespace {

constexpr int kCount = sizeof kEndSignals / sizeof kEndSignals[0];

struct sigaction previous[kCount];
volatile std::sig_atomic_t caught;

void OnEndSignal(int signal) {
  if (caught == 0) caught = signal;
}

}  // namespace

void CatchEndSignals() {
  caught = 0;
  for (int i = 0; i < kCount; ++i) {
    sigaction(kEndSignals[i], nullptr, &previous[i]);
    if (previous[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(kEndSignals[i], &action, nullptr);
  }
}

void ReleaseEndSignals() {
  for (int i = 0; i < kCount; ++i) sigaction(kEndSignals[i], &previous[i], nullptr);
  caught = 0;
}

int EndSignalCaught() {
  return caught;
}

}  // namespace hosts
