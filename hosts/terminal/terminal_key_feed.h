// The terminal's input handed to libtermkey, and the keys it decodes.
#pragma once

#include <termkey.h>

#include <string_view>
#include <vector>

namespace hosts::terminal {

// Hands `bytes` to libtermkey and appends the keys it decodes to `keys`.
// When its buffer is full and holds no whole key (a sequence longer than
// the buffer), the key it can make of the bytes is taken by force, so that
// every byte is taken; should it make none, the rest of `bytes` is dropped.
void FeedKeys(TermKey* decoder, std::string_view bytes, std::vector<TermKeyKey>& keys);

// Appends to `keys` what libtermkey makes of the bytes it still holds, as
// when no more come: the lone Esc, or the start of a sequence as keys.
void ForceKeys(TermKey* decoder, std::vector<TermKeyKey>& keys);

}  // namespace hosts::terminal
