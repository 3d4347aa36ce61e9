// The bytes on their way to a terminal that may read slowly. What the
// terminal's device does not take at once waits here, and the host never
// waits for it (the device is non-blocking): the host makes no new frame
// while one is on its way, so frames never queue behind a slow terminal.
// On the way out what is not yet sent is left out, but a sequence or a
// character that was cut is finished first, so what follows is read as
// meant.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hosts::terminal {

struct Output {
  int fd;
  std::string pending;  // from the start of a sequence or character on
  size_t sent;          // of pending, taken by the device already
  bool hungUp;          // the terminal takes nothing any more
};

// Writes what the device takes now of `bytes` after what waits already.
void Send(Output& output, std::string_view bytes);

// Writes what the device takes now of what waits.
void Flush(Output& output);

// True while bytes wait for the device.
bool Unsent(const Output& output);

// Leaves out what waits, after the sequence or character being sent.
void DropUnsent(Output& output);

// Writes what waits and `bytes`, waiting for the device as long as it
// takes (the way out: a few bytes).
void SendAndWait(Output& output, std::string_view bytes);

// Where the sequence or character that starts at `at` of `bytes` ends:
// ESC [ ... final byte, ESC ] P and seven digits (the Linux console's
// palette), ESC ] R, ESC ] ... BEL or ST, ESC and one byte, a UTF-8
// character, or one byte. bytes.size() when it is cut there.
size_t UnitEnd(std::string_view bytes, size_t at);

}  // namespace hosts::terminal
