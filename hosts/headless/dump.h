// The PC's state as a JSON document, for tests and scripted runs.
#pragma once

#include <optional>
#include <string>

namespace hosts::headless {

// The dump of the PC as it is now; `exitCode` is null while the program runs.
std::string DumpJson(std::optional<int> exitCode);

}  // namespace hosts::headless
