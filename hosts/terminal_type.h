// What the terminal named by TERM can do, from its terminfo description.
#pragma once

#include <string>

namespace hosts {

// True when TERM names a terminal that the host can draw on: set, known to
// terminfo, and able to place the cursor and clear the screen. Otherwise
// false, with `why` saying so in one line for the user.
bool UsableTerminalType(std::string& why);

}  // namespace hosts
