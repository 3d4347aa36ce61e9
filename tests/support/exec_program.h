// Replacing a forked test child with a program. Everything the exec needs is
// made before the fork: a child of a test with threads (a busy machine's
// load, the sanitizer's own) may only call what is async-signal-safe, since
// a lock another thread held at the fork (the allocator's) stays held in it.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct Exec {
  std::string program;
  std::vector<std::string> words, environment;  // the arguments, NAME=value each
  std::vector<char*> argv, envp;                // pointing into them
};

// `program` with `args`, in this process's environment changed by `changes`:
// "NAME=value" sets NAME, a bare "NAME" takes it out.
Exec PrepareExec(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& changes = {});

// Runs the prepared program in place of this process; exit status 127 when
// it cannot be started. Async-signal-safe.
[[noreturn]] void ExecPrepared(const Exec& exec);

}  // namespace testing_support
