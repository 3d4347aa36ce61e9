// The terminal emulators that the real-terminal tests open on a virtual X
// display, each set up alike: an 80-column window of the rows asked for, a
// font drawn without antialiasing (so that every pixel is a cell's own
// foreground or background), no scroll bar or menu, a steady cursor, and
// settings of the test's own rather than the user's.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct RealTerminal {
  const char* name;     // as the tests name it
  const char* program;  // looked up in PATH
  const char* package;  // the Debian package that brings it
  int padX, padY;       // pixels between the window's edge and its first cell
  bool flatShades;      // draws ░▒▓ as an even tint of its two colours
  bool antialiased;     // blends a glyph's edges, whatever fontconfig says
};

// The terminal named `name` (one of the table's); the program aborts the
// test binary on a name not there.
const RealTerminal& RealTerminalNamed(const std::string& name);

struct TerminalLaunch {
  int rows = 25;
  bool colourOps = true;       // xterm: colour operations allowed (it answers OSC 4)
  const char* term = nullptr;  // pterm, mlterm: the TERM they set instead of their own
};

// The command that opens `terminal` running `sh script`, with its settings
// written under `dir`.
std::vector<std::string> RealTerminalCommand(const RealTerminal& terminal,
                                             const TerminalLaunch& launch, const std::string& dir,
                                             const std::string& script);

}  // namespace testing_support
