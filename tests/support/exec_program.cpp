/*
 * Builds the argument and environment strings with null-ended pointer arrays over them, and hands
 * those arrays to execve in the child.
 */
#include "support/exec_program.h"

#include <unistd.h>

#include <algorithm>

extern char** environ;

namespace testing_support {

Exec PrepareExec(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& changes) {
  Exec exec;
  exec.program = program;
  exec.words = {program};
  exec.words.insert(exec.words.end(), args.begin(), args.end());
  for (char** variable = environ; *variable != nullptr; ++variable) {
    exec.environment.emplace_back(*variable);
  }
  for (const std::string& change : changes) {
    // The '=' stays in the prefix, so a change to TERM drops TERM=... but leaves TERMINFO=...
    // alone.
    const std::string name = change.substr(0, change.find('=')) + "=";
    std::erase_if(exec.environment,
                  [&](const std::string& variable) { return variable.starts_with(name); });
    if (change.find('=') != std::string::npos) exec.environment.push_back(change);
  }
  // Pointers are taken only once both vectors are full, since growth could move the strings and
  // leave the pointers dangling.
  for (std::string& word : exec.words) exec.argv.push_back(word.data());
  exec.argv.push_back(nullptr);
  for (std::string& variable : exec.environment) exec.envp.push_back(variable.data());
  exec.envp.push_back(nullptr);
  return exec;
}

void ExecPrepared(const Exec& exec) {
  execve(exec.program.c_str(), exec.argv.data(), exec.envp.data());
  _exit(127);
}

}  // namespace testing_support
