#include "support/unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "support/fixture_files.h"

namespace testing_support {

namespace {

constexpr uid_t kNobody = 65534;

const std::string kBuiltVyx = VYX_BINARY;
const std::string* runnableVyx = &kBuiltVyx;  // in a child that dropped its rights, the copy

// A copy of the build's vyx in a folder of its own that everyone may enter
// and run from, made once a process and removed when it ends; the build's
// own when no copy can be made.
std::string VyxCopyForEveryone() {
  static std::string copy;
  if (!copy.empty()) return copy;
  namespace fs = std::filesystem;
  const std::string dir = MakeTempDir();
  std::error_code error;
  fs::permissions(dir, fs::perms(0755), error);
  const std::string path = dir + "/vyx";
  if (!error) fs::copy_file(VYX_BINARY, path, error);
  if (!error) fs::permissions(path, fs::perms(0755), error);
  copy = error ? kBuiltVyx : path;
  return copy;
}

}  // namespace

const std::string& RunnableVyx() {
  return *runnableVyx;
}

int RunUnprivileged(int (*check)()) {
  const std::string vyx = geteuid() == 0 ? VyxCopyForEveryone() : kBuiltVyx;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return kCannotDropRights;
  if (child == 0) {
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(kCannotDropRights);
    }
    if (geteuid() == 0) _exit(kCannotDropRights);
    runnableVyx = &vyx;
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
