// Headless scripts: one step a line, `#` starts a comment.
//
//   wait MS        let the PC run for MS milliseconds of machine time
//   key NAME ...   put keys into the keyboard buffer now
//   break          Ctrl-Break
//   dump FILE      write the PC's state now
//   png FILE       write the frame the display shows now
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hosts {

enum class StepKind { kWait, kKey, kBreak, kDump, kPng };

struct Step {
  StepKind kind;
  int line;                    // 1-based line of the script
  int64_t waitUs;              // kWait
  std::vector<uint16_t> keys;  // kKey: BIOS keyboard words
  std::string file;            // kDump, kPng
};

// Parses a whole script. On a fault returns false with `error` naming the
// line ("LINE: what is wrong").
bool ParseScript(const std::string& text, std::vector<Step>& steps, std::string& error);

}  // namespace hosts
