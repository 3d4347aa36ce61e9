#include "hosts/shared/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace hosts {

namespace {

constexpr int kMaxSignals = sizeof kEndSignals / sizeof kEndSignals[0] + 8;

struct Caught {
  int signal;
  struct sigaction previous;
};

Caught caughtSignals[kMaxSignals];
int caughtCount;
int pipeFds[2] = {-1, -1};  // the handler writes each signal's number into [1]
volatile std::sig_atomic_t firstEnd;
volatile std::sig_atomic_t waiting;  // a number may wait in the pipe

void OnSignal(int signal) {
  // write may change errno, which the interrupted code may be about to test.
  const int saved = errno;
  if (firstEnd == 0 && IsEndSignal(signal)) firstEnd = signal;
  waiting = 1;
  const auto byte = static_cast<unsigned char>(signal);
  const ssize_t ignored = write(pipeFds[1], &byte, 1);
  (void)ignored;
  errno = saved;
}

void Install(int signal) {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

void Catch(int signal) {
  if (caughtCount == kMaxSignals) return;
  Caught& caught = caughtSignals[caughtCount++];
  caught.signal = signal;
  sigaction(signal, nullptr, &caught.previous);
  // An ignored signal keeps its table entry, which CatchSignalAgain checks before installing
  // anything.
  if (caught.previous.sa_handler != SIG_IGN) Install(signal);
}

}  // namespace

void CatchEndSignals(std::span<const int> alsoTaken) {
  firstEnd = 0;
  waiting = 0;
  caughtCount = 0;
#ifndef __EMSCRIPTEN__  // a page gets no signals, and its module has no file system for a pipe
  if (pipeFds[0] < 0 && pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) pipeFds[0] = pipeFds[1] = -1;
#endif
  for (int signal : kEndSignals) Catch(signal);
  for (int signal : alsoTaken) Catch(signal);
}

void ReleaseEndSignals() {
  for (int i = 0; i < caughtCount; ++i) {
    // Handlers go back before the pipe closes, or a late signal would write to a closed
    // descriptor.
    sigaction(caughtSignals[i].signal, &caughtSignals[i].previous, nullptr);
  }
  caughtCount = 0;
  firstEnd = 0;
  waiting = 0;
  for (int& fd : pipeFds) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

int EndSignalCaught() {
  return firstEnd;
}

int SignalFd() {
  return pipeFds[0];
}

int TakeSignal() {
  if (waiting == 0) return 0;
  unsigned char signal;
  if (pipeFds[0] >= 0 && read(pipeFds[0], &signal, 1) == 1) return signal;
  waiting = 0;
  // A signal that came between the read and the reset is in the pipe.
  if (pipeFds[0] >= 0 && read(pipeFds[0], &signal, 1) == 1) {
    // More numbers may follow this one, so the flag stays up until a read finds the pipe empty.
    waiting = 1;
    return signal;
  }
  return 0;
}

void CatchSignalAgain(int signal) {
  for (int i = 0; i < caughtCount; ++i) {
    if (caughtSignals[i].signal == signal && caughtSignals[i].previous.sa_handler != SIG_IGN) {
      Install(signal);
    }
  }
}

}  // namespace hosts
