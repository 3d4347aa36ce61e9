// vyx's command line, parsed without running anything: what main() then
// does, or the exit status and the text to print instead (help, version, a
// usage error).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "hosts/launch/options.h"
#include "pc/power.h"

namespace hosts::launch {

inline constexpr int kUsageStatus = 2;

struct CommandLine {
  std::vector<std::string> folders;  // -C, each taken from the one before
  HostChoice host = HostChoice::kAny;
  int scale = 0;  // --scale; 0 when not given
  bool fullscreen = false;
  bool verbose = false;            // --verbose: the libraries' messages too
  bool keepScreen = false;         // --keep-screen
  std::string filePath;            // FILE ("-": standard input); empty when not given
  std::string encoding;            // --encoding: FILE's encoding; empty: detected
  bool binary = false;             // --binary: FILE is shown even when it looks binary
  size_t firstLine = 1;            // +N: FILE's line that the served text starts at
  bool watch = false;              // --watch: FILE shown anew at each save
  std::string scriptPath;          // the headless options, empty when not given
  std::optional<int64_t> clockUs;  // --clock as microseconds since midnight
  int64_t memory = pc::kDefaultMemoryLimit;
  int64_t limitMs = hosts::headless::kDefaultLimitMs;
  std::string dumpPath, pngPath;
};

struct ParsedCommandLine {
  CommandLine line;
  std::optional<int> exitStatus;  // set: print `out` and `err` and end with this
  std::string out, err;
};

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

// The message of a usage error, as ParsedCommandLine::err holds it.
std::string UsageMessage(const std::string& message);

}  // namespace hosts::launch
