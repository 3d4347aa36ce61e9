#include "support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "support/exec_program.h"

namespace testing_support {

PtySession StartInPty(const std::string& dir, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, int columns, int rows,
                      const std::string& program) {
  PtySession session;
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  char name[256] = {};
  int slave = -1;
  if (openpty(&session.master, &slave, name, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  // Not inherited by the next session's vyx: a hang-up closes the only copy.
  fcntl(session.master, F_SETFD, FD_CLOEXEC);
  tcgetattr(slave, &session.startModes);
  std::vector<std::string> changes = {
      "TERM=xterm-256color", "COLORTERM", "LANG", "LC_ALL", "LC_CTYPE", "TMUX", "STY"};
  changes.insert(changes.end(), env.begin(), env.end());
  const Exec exec = PrepareExec(program, args, changes);
  session.pid = fork();
  if (session.pid < 0) throw std::runtime_error("fork failed");
  if (session.pid == 0) {
    close(session.master);
    if (login_tty(slave) != 0) _exit(121);
    if (chdir(dir.c_str()) != 0) _exit(120);
    ExecPrepared(exec);
  }
  close(slave);
  session.slavePath = name;
  fcntl(session.master, F_SETFL, fcntl(session.master, F_GETFL) | O_NONBLOCK);
  return session;
}

std::string ReadPty(PtySession& session, int timeoutMs) {
  std::string fresh;
  if (session.ended) return fresh;
  pollfd in{session.master, POLLIN, 0};
  if (poll(&in, 1, timeoutMs) <= 0) return fresh;
  char buffer[65536];
  for (;;) {
    ssize_t got = read(session.master, buffer, sizeof buffer);
    if (got > 0) {
      fresh.append(buffer, static_cast<size_t>(got));
      continue;
    }
    // EIO: every writer has gone.
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) session.ended = true;
    break;
  }
  session.output += fresh;
  return fresh;
}

void WritePty(PtySession& session, const std::string& bytes) {
  size_t done = 0;
  // A full terminal buffer gives EAGAIN and the write is tried again at once, so this returns only
  // when everything is written.
  while (done < bytes.size()) {
    ssize_t written = write(session.master, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<size_t>(written);
    } else if (errno != EAGAIN && errno != EINTR) {
      throw std::runtime_error("cannot write to the terminal");
    }
  }
}

int WaitForExit(PtySession& session, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  for (;;) {
    // Reading while waiting keeps the child from blocking on a full terminal buffer, where it
    // would never exit.
    ReadPty(session, 20);
    pid_t done = waitpid(session.pid, &status, WNOHANG);
    if (done == session.pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(session.pid, SIGKILL);
      waitpid(session.pid, &status, 0);
      break;
    }
  }
  // Collects output written just before the exit, until the end is seen or 200 ms bring nothing
  // new.
  while (!session.ended && !ReadPty(session, 200).empty()) {
  }
  session.pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

termios PtyModes(const PtySession& session) {
  termios modes{};
  // O_NOCTTY keeps the slave from becoming the test's own controlling terminal.
  int fd = open(session.slavePath.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0 || tcgetattr(fd, &modes) != 0) throw std::runtime_error("cannot read the modes");
  close(fd);
  return modes;
}

void ResizePty(PtySession& session, int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(session.master, TIOCSWINSZ, &size);
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

// Closing the master hangs up the terminal under the child. The child itself is left for
// WaitForExit or ClosePty to reap.
void HangUpPty(PtySession& session) {
  if (session.master >= 0) close(session.master);
  session.master = -1;
  session.ended = true;
}

void ClosePty(PtySession& session) {
  if (session.pid > 0) {
    kill(session.pid, SIGKILL);
    waitpid(session.pid, nullptr, 0);
    session.pid = -1;
  }
  if (session.master >= 0) close(session.master);
  session.master = -1;
}

}  // namespace testing_support
