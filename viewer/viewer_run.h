// The viewer: start-up, the main loop with its key rules, and the exit.
#pragma once

#include <cstdint>

namespace viewer {

// The values keyCode is compared with: Esc's character code, and the scan
// codes that follow the 0 byte of the extended navigation keys. These are
// single bytes of the key as the viewer reads it, not the BIOS key words of
// pc::kKey*.
inline constexpr uint8_t kCharEsc = 27;
inline constexpr uint8_t kScanHome = 71;  // also capital G
inline constexpr uint8_t kScanUp = 72;    // also capital H
inline constexpr uint8_t kScanPgUp = 73;  // also capital I
inline constexpr uint8_t kScanEnd = 79;   // also capital O
inline constexpr uint8_t kScanDown = 80;  // also capital P
inline constexpr uint8_t kScanPgDn = 81;  // also capital Q
inline constexpr uint8_t kNoKey = 255;

extern uint8_t keyCode;  // key of this pass: character code, or scan code of an extended key
extern int16_t topLine;  // first line in view, from 1

[[noreturn]] void RunViewer();
void PollKey();
void ApplyKey();
[[noreturn]] void ExitViewer();

}  // namespace viewer
