/*
 * Runs the program under a scope guard that clears pc::host on return and on exceptions alike; a
 * MachineStop becomes a status with no exit code.
 */
#include "hosts/shared/pc_run.h"

namespace hosts {

namespace {

struct InCharge {
  explicit InCharge(pc::Host& host) { pc::host = &host; }
  ~InCharge() { pc::host = nullptr; }
  InCharge(const InCharge&) = delete;
  InCharge& operator=(const InCharge&) = delete;
};

}  // namespace

PcRun RunPc(pc::Host& host, const pc::PowerConfig& power, void (*program)()) {
  pc::PowerOn(power);
  const InCharge inCharge(host);
  PcRun run;
  try {
    host.Start();
    run.exitCode = pc::RunProgram(program, run.status);
  } catch (const pc::MachineStop& stop) {
    run.status = stop.status;
  }
  // The program's own exit code wins over anything already in status.
  if (run.exitCode) run.status = *run.exitCode;
  return run;
}

}  // namespace hosts
