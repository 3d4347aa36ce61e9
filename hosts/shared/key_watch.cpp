#include "hosts/shared/key_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string_view>

namespace hosts {

namespace {

constexpr int kWatchedSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kSignalCount = sizeof kWatchedSignals / sizeof kWatchedSignals[0];
constexpr char kEsc = '\x1b';
constexpr size_t kKeptBytes = 4096;  // of keys typed meanwhile: more than a PC's buffer takes

// For the handler: the terminal and the modes it gets back.
volatile int watchedTty = -1;
termios watchedModes;
struct sigaction previous[kSignalCount];

void OnEndSignal(int signal) {
  if (watchedTty >= 0) tcsetattr(watchedTty, TCSANOW, &watchedModes);
  std::signal(signal, SIG_DFL);
  raise(signal);
}

// True when `keys` hold the Esc key: an ESC that nothing follows, or that
// another ESC follows; an arrow's ESC [ A is no Esc.
bool HoldsEsc(std::string_view keys) {
  for (size_t at = 0; at < keys.size(); ++at) {
    if (keys[at] == kEsc && (at + 1 == keys.size() || keys[at + 1] == kEsc)) return true;
  }
  return false;
}

}  // namespace

std::string typedAhead;

void StartKeyWatch(KeyWatch& watch) {
  watch = KeyWatch{};
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (tty < 0) return;
  // In the background the terminal is not ours to change.
  if (tcgetpgrp(tty) != getpgrp() || tcgetattr(tty, &watch.saved) != 0) {
    close(tty);
    return;
  }
  watch.tty = tty;
  watchedModes = watch.saved;
  watchedTty = tty;
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction action {};
    sigaction(kWatchedSignals[i], nullptr, &previous[i]);
    if (previous[i].sa_handler == SIG_IGN) continue;  // nohup: stays ignored
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    sigaction(kWatchedSignals[i], &action, nullptr);
  }
  termios modes = watch.saved;
  modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));  // Ctrl-C stays a signal
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(tty, TCSANOW, &modes);
}

void StopKeyWatch(KeyWatch& watch) {
  typedAhead += watch.typed;
  watch.typed.clear();
  if (watch.tty < 0) return;
  tcsetattr(watch.tty, TCSANOW, &watch.saved);
  for (int i = 0; i < kSignalCount; ++i) sigaction(kWatchedSignals[i], &previous[i], nullptr);
  watchedTty = -1;
  close(watch.tty);
  watch.tty = -1;
}

bool LookAtKeys(KeyWatch& watch) {
  while (watch.tty >= 0) {
    char keys[256];
    const ssize_t got = read(watch.tty, keys, sizeof keys);
    if (got > 0) {
      const std::string_view read(keys, static_cast<size_t>(got));
      if (HoldsEsc(read)) return false;
      watch.typed += read.substr(0, kKeptBytes - std::min(kKeptBytes, watch.typed.size()));
      continue;
    }
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
      StopKeyWatch(watch);  // the terminal has gone: nothing more to watch
    }
    break;
  }
  return true;
}

bool WaitReadable(KeyWatch& watch, int fd) {
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {watch.tty, POLLIN, 0}};
    const int ready = poll(fds, watch.tty >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || fds[0].revents != 0) return true;
    if (!LookAtKeys(watch)) return false;
  }
}

}  // namespace hosts
