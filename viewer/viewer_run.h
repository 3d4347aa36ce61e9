// The viewer: start-up, the main loop with its key rules, and the exit.
#pragma once

#include <cstdint>

namespace viewer {

inline constexpr uint8_t kKeyEsc = 27;
inline constexpr uint8_t kKeyHome = 71;  // also capital G
inline constexpr uint8_t kKeyUp = 72;    // also capital H
inline constexpr uint8_t kKeyPgUp = 73;  // also capital I
inline constexpr uint8_t kKeyEnd = 79;   // also capital O
inline constexpr uint8_t kKeyDown = 80;  // also capital P
inline constexpr uint8_t kKeyPgDn = 81;  // also capital Q
inline constexpr uint8_t kNoKey = 255;

extern uint8_t keyCode;  // key of this pass: character code, or scan code of an extended key
extern int16_t topLine;  // first line in view, from 1

[[noreturn]] void RunViewer();
void PollKey();
void ApplyKey();
[[noreturn]] void ExitViewer();

}  // namespace viewer
