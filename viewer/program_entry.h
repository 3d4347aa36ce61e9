// The program's entry: the data file test, then the viewer or the
// missing-file screen. Never returns; the program ends with an exit code.
#pragma once

namespace viewer {

void ProgramEntry();

}  // namespace viewer
