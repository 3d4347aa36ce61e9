// Headless scripts: one step a line, `#` starts a comment.
//
//   wait MS        let the PC run for MS milliseconds of machine time
//   key NAME ...   put keys into the keyboard buffer now
//   break          Ctrl-Break
//   dump FILE      write the PC's state now
//   png FILE       write the frame the display shows now
//   reload         wait (in real time, machine time standing) for the next
//                  save of the --watch FILE that brings a new text or a fault
//
// A step is a few bytes whatever it holds (a day of waits is a long
// script): keys and file names live in tables of the script beside it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hosts::headless {

enum class StepKind : uint8_t { kWait, kKey, kBreak, kDump, kPng, kReload };

struct Step {
  StepKind kind;
  uint32_t line;   // 1-based line of the script
  uint32_t first;  // kKey: its first key in Script::keys; kDump, kPng: its file in Script::files
  uint32_t count;  // kKey: how many keys
  int64_t waitUs;  // kWait
};

struct Script {
  std::vector<Step> steps;
  std::vector<uint16_t> keys;      // BIOS keyboard words of all key steps, in order
  std::vector<std::string> files;  // the files of dump and png steps
};

// Whether `script` has a reload step (only a --watch run can take it).
bool WaitsForReload(const Script& script);

// Parses a whole script into `script` (which starts empty). On a fault
// returns false with `error` naming the line ("line N: what is wrong").
bool ParseScript(std::string_view text, Script& script, std::string& error);

}  // namespace hosts::headless
