// The PC's state as a JSON document, for tests and scripted runs.
#pragma once

#include <optional>
#include <string>

namespace hosts {

// The dump of the PC as it is now; `exitCode` is null while the program runs.
std::string DumpJson(std::optional<int> exitCode);

// The cell as a host that draws characters shows it: the character the
// loaded font's glyph depicts, as UTF-8.
std::string CellText(int row, int column);

// Writes `text` to `path`; false (with errno set) when it cannot.
bool WriteFile(const std::string& path, const std::string& text);

}  // namespace hosts
