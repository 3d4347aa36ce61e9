// The run of the PC, one for every host: power-on, the host in charge, the
// program until it ends or the host switches the machine off, and the host
// out of charge again on every way out. A host supplies its pc::Host and
// nothing else of the run.
#pragma once

#include <optional>

#include "pc/host.h"
#include "pc/power.h"

namespace hosts {

struct PcRun {
  std::optional<int> exitCode;  // the program's, when it ended by itself
  int status = 0;               // the exit code, or the status the host stopped the PC with
};

// Powers the PC on with `power`, puts `host` in charge and calls its
// Start, then runs `program`. A MachineStop from Start ends the run before
// the program starts; any other exception passes on, the host out of
// charge.
PcRun RunPc(pc::Host& host, const pc::PowerConfig& power, void (*program)());

}  // namespace hosts
