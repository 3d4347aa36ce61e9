// The terminal's input on its way to libtermkey, with the control sequences
// left out that libtermkey 0.22 cannot parse: it reads past its own tables
// (and the process dies) on a CSI sequence with an intermediate byte
// (ESC [ ! D) or a control byte inside it, a private marker (ESC [ > A), a
// number too long for an int, or a CSI u without a key's code (ESC [ u).
// Such sequences come from a paste or a stray reply, never from a key the
// PC knows, so nothing is lost by dropping them whole.
#pragma once

#include <string>
#include <string_view>

namespace hosts {

struct TerminalInputFilter {
  bool utf8;            // the input is UTF-8: 9Bh inside a character is no CSI
  int continuation;     // UTF-8 continuation bytes still to come
  std::string pending;  // a CSI sequence begun and not yet ended
  bool escapeSent;      // the pending sequence's ESC went on already, alone
  bool escapeLast;      // the last byte passed on was an ESC
};

// Appends to `out` what of `in` may go on to libtermkey; a sequence cut at
// the end of `in` is held until the rest arrives.
void FilterTerminalInput(TerminalInputFilter& filter, std::string_view in, std::string& out);

// The sequence held back, as it is when no more comes (a key's lone bytes).
void FlushTerminalInput(TerminalInputFilter& filter, std::string& out);

}  // namespace hosts
