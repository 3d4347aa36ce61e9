// Replacing a forked test child with a program.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// Runs `program` with `args` in place of this process; exit status 127 when
// it cannot be started.
[[noreturn]] void ExecProgram(const std::string& program, const std::vector<std::string>& args);

}  // namespace testing_support
