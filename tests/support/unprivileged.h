// Runs a check as a user without special rights, also when the suite runs
// as root (who may read every file): in a child process that drops to the
// user nobody first.
#pragma once

namespace testing_support {

inline constexpr int kCannotDropRights = 77;

// The exit status of `check()` run in a child as an ordinary user, or
// kCannotDropRights when the child could not become one.
int RunUnprivileged(int (*check)());

}  // namespace testing_support
