/*
 * Forks a child that gives up root before it calls the check, and hands the check's result back as
 * the child's exit status.
 */
#include "support/unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace testing_support {

namespace {

constexpr uid_t kNobody = 65534;

}  // namespace

int RunUnprivileged(int (*check)()) {
  // Flushed before the fork, or the child would print its copy of the buffered text again.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return kCannotDropRights;
  if (child == 0) {
    // The user id goes last: after setuid the process may no longer change its groups.
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(kCannotDropRights);
    }
    if (geteuid() == 0) _exit(kCannotDropRights);
    int result = 1;
    try {
      result = check();
    } catch (...) {  // never back into the test runner from the child
    }
    std::fflush(nullptr);
    _exit(result);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace testing_support
