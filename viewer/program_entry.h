// The program's entry: the data file test, then the viewer or the
// missing-file screen. Never returns; the program ends with an exit code.
#pragma once

namespace viewer {

// The one file the program opens, in the current directory.
inline constexpr char kDataFileName[] = "vyx!!!.TXT";

void ProgramEntry();

}  // namespace viewer
