// Runs a check as a user without special rights, also when the suite runs
// as root (who may read every file): in a child process that drops to the
// user nobody first.
#pragma once

#include <string>

namespace testing_support {

inline constexpr int kCannotDropRights = 77;

// The exit status of `check()` run in a child as an ordinary user, or
// kCannotDropRights when the child could not become one.
int RunUnprivileged(int (*check)());

// The vyx binary that this process may run: the build's own, or in a check
// that RunUnprivileged runs as nobody, a copy of it in a scratch folder that
// nobody may enter (the build may lie where only its owner may, as in
// root's home).
const std::string& RunnableVyx();

}  // namespace testing_support
