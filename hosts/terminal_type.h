// What the terminal named by TERM can do, from its terminfo description.
#pragma once

#include <string>

namespace hosts {

struct TerminalType {
  std::string keypadLocal;  // what takes the keypad out of application mode
};

// True when TERM names a terminal that the host can draw on: set, known to
// terminfo, and able to place the cursor and clear the screen; `type` then
// holds what the host needs of it. Otherwise false, with `why` saying so in
// one line for the user.
bool UsableTerminalType(TerminalType& type, std::string& why);

}  // namespace hosts
