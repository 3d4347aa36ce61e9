// The keys from the terminal to the PC: what the terminal sent, its status
// answers taken out and the sequences libtermkey cannot parse left out,
// decoded by libtermkey into the PC's keys.
#pragma once

#include <string>

namespace hosts::terminal {

inline constexpr int kEscapeWaitMs = 25;  // a lone Esc: no more bytes follow within this

// What the terminal sent, on its way to the PC.
void TakeInput(std::string received);

// Hands the keys that have arrived to the PC, reading the terminal first
// when it is `readable`.
void ReadKeys(bool readable);

}  // namespace hosts::terminal
