// The headless host: runs a script in virtual time and writes what the PC
// shows, as JSON dumps and PNG frames.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/headless/script.h"
#include "pc/power.h"

namespace hosts::headless {

inline constexpr int kTimeLimitStatus = 124;
inline constexpr int64_t kDefaultLimitMs = 60'000;

struct HeadlessRun {
  Script script;
  int64_t limitUs = kDefaultLimitMs * 1000;
  std::string dumpPath;  // final state, if set
  std::string pngPath;   // final frame, if set
  pc::PowerConfig power;
};

// Powers the PC on, runs `program` under the script and returns the exit
// status: the program's exit code, kTimeLimitStatus when the limit passed
// first, or 1 when an output file could not be written.
int RunHeadless(const HeadlessRun& run, void (*program)());

}  // namespace hosts::headless
