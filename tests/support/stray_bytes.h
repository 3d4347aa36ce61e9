// Looks through what a terminal host wrote for bytes that are not its own
// escape sequences or printable text.
#pragma once

#include <string>

namespace testing_support {

// Empty when every byte is printable text (valid UTF-8 without C1 controls,
// or ASCII only when !utf8), a CSI sequence, ESC = / ESC > (keypad modes),
// ESC M (reverse index), an OSC ended by BEL, the Linux console's palette
// (ESC ] P nrrggbb, ESC ] R), CR (the host's own move to a line's start),
// CR LF or LF, CAN (with the sequence or character cut before it, which the
// way out leaves so), or a BEL counted into `bells`; else a description of
// the first stray byte and where it is.
std::string StrayBytes(const std::string& output, bool utf8, int* bells = nullptr);

}  // namespace testing_support
