// The message shown when the data file is missing; ends with exit code 13.
#pragma once

namespace viewer {

inline constexpr int kMissingFileExitCode = 13;

[[noreturn]] void ShowMissingFileScreen();

}  // namespace viewer
