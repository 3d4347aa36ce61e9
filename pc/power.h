// Switching the PC on and running a program on it.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/dos.h"

namespace pc {

struct PowerConfig {
  int64_t memoryLimit = kDefaultMemoryLimit;
  int64_t timeOfDayUs = 12LL * 3600 * 1'000'000;  // time of day at power-on, from the host
  ServedFile served = {};                         // a file DOS opens from the host's memory
  bool echoStdout = true;  // the program's standard output also to the process's
};

// Every part of the PC in its power-on state: mode 3 set by the BIOS,
// empty keyboard, silent speaker, clock at 0, no files open.
void PowerOn(const PowerConfig& config);

// Runs the program until it ends; returns its exit code, or nothing when a
// host switched the machine off first (`stopStatus` then holds the host's
// status).
std::optional<int> RunProgram(void (*entry)(), int& stopStatus);

}  // namespace pc
