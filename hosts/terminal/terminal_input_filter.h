// The terminal's input on its way to libtermkey, with the control sequences
// left out that libtermkey 0.22 cannot parse: it reads past its own tables
// (and the process dies) on a CSI sequence with an intermediate byte
// (ESC [ ! D) or a control byte inside it, a private marker (ESC [ > A), a
// number too long for an int, or a CSI u without a key's code (ESC [ u);
// and it reads a number left out of a CSI ~ without a key's number (ESC [ ~)
// or of a CSI 27 ~ without a character's code (ESC [ 27 ; 5 ~) as whatever
// its memory holds, and may take it for a character's code and die.
// A sequence cut by an ESC, or longer than any key's, is left out too.
// Such sequences come from a paste or a stray reply, never from a key the
// PC knows, so nothing is lost by dropping them whole. The control strings
// (OSC, ESC ], and DCS, ESC P) are left out whole as well: libtermkey holds
// one until its terminator, and one longer than its buffer never ends. A
// string ends, as a terminal ends it, at ST (ESC \ or 9Ch), BEL, CAN or
// SUB; any other ESC ends it too and begins anew, so that the Esc key and
// the cursor keys always get through.
#pragma once

#include <string>
#include <string_view>

namespace hosts::terminal {

struct InputFilter {
  bool utf8;            // the input is UTF-8: 9Bh inside a character is no CSI
  int continuation;     // UTF-8 continuation bytes still to come
  std::string pending;  // a CSI sequence begun and not yet ended
  bool escapeSent;      // the pending sequence's ESC went on already, alone
  bool escapeLast;      // the last byte passed on was an ESC
  bool inString;        // inside a control string, which is left out
};

// Appends to `out` what of `in` may go on to libtermkey; a sequence cut at
// the end of `in` is held until the rest arrives.
void FilterTerminalInput(InputFilter& filter, std::string_view in, std::string& out);

// The sequence held back, as it is when no more comes (a key's lone bytes).
void FlushTerminalInput(InputFilter& filter, std::string& out);

}  // namespace hosts::terminal
