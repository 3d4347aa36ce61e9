/*
 * Checks that TERM has a terminfo entry able to place the cursor and clear the screen, and keeps
 * that entry's keypad-local string. Each refusal leaves its reason in `why`; on success `why` is
 * untouched.
 */
#include "hosts/terminal_type.h"

extern "C" {  // the header does not say so itself
#include <unibilium.h>
}

#include <cstdlib>

namespace hosts {

namespace {

constexpr size_t kQuotedChars = 40;  // of a name from outside, at most

std::string Quoted(const std::string& text) {
  if (text.size() <= kQuotedChars) return "'" + text + "'";
  return "'" + text.substr(0, kQuotedChars) + "...'";
}

}  // namespace

bool UsableTerminalType(TerminalType& type, std::string& why) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    why = "TERM is not set, so the terminal's kind is unknown (for scripted runs: --headless)";
    return false;
  }
  unibi_term* info = unibi_from_term(term);
  if (info == nullptr) {
    why = "the terminal " + Quoted(term) + " has no terminfo entry on this system";
    return false;
  }
  const bool canDraw = unibi_get_str(info, unibi_cursor_address) != nullptr &&
                       unibi_get_str(info, unibi_clear_screen) != nullptr;
  const char* keypadLocal = unibi_get_str(info, unibi_keypad_local);
  // Copied into the string before the entry that owns the characters is destroyed; a missing
  // capability becomes an empty string.
  type.keypadLocal = keypadLocal != nullptr ? keypadLocal : "";
  unibi_destroy(info);
  // Tested last so that the entry is released on this path too; `type` has been written by then.
  if (!canDraw) {
    why = "the terminal " + Quoted(term) + " cannot place the cursor or clear its screen";
    return false;
  }
  return true;
}

}  // namespace hosts
