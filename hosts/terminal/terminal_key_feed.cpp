#include "hosts/terminal/terminal_key_feed.h"

namespace hosts::terminal {

namespace {

// termkey_push_bytes says so (with ENOMEM) when its buffer has no room.
constexpr size_t kBufferFull = static_cast<size_t>(-1);

void TakeKeys(TermKey* decoder, std::vector<TermKeyKey>& keys) {
  TermKeyKey key{};
  while (termkey_getkey(decoder, &key) == TERMKEY_RES_KEY) {
    keys.push_back(key);
    key = TermKeyKey{};
  }
}

}  // namespace

void FeedKeys(TermKey* decoder, std::string_view bytes, std::vector<TermKeyKey>& keys) {
  while (!bytes.empty()) {
    size_t taken = termkey_push_bytes(decoder, bytes.data(), bytes.size());
    if (taken == kBufferFull || taken > bytes.size()) taken = 0;
    bytes.remove_prefix(taken);
    TakeKeys(decoder, keys);
    if (taken == 0) {
      TermKeyKey key{};
      if (termkey_getkey_force(decoder, &key) != TERMKEY_RES_KEY) return;
      keys.push_back(key);
    }
  }
}

void ForceKeys(TermKey* decoder, std::vector<TermKeyKey>& keys) {
  TermKeyKey key{};
  while (termkey_getkey_force(decoder, &key) == TERMKEY_RES_KEY) {
    keys.push_back(key);
    key = TermKeyKey{};
  }
}

}  // namespace hosts::terminal
