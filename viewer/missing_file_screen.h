// The message shown when the data file is missing; ends with exit code 13.
#pragma once

namespace viewer {

[[noreturn]] void ShowMissingFileScreen();

}  // namespace viewer
