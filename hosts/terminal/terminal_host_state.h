// The terminal host's state, one global as the program's is: what the
// terminal was and takes, what it shows and what is on its way to it. The
// host's files (terminal_host, terminal_presenting, terminal_modes,
// terminal_key_reading) share it.
#pragma once

#include <signal.h>
#include <termios.h>
#include <termkey.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "hosts/terminal/locale_charset.h"
#include "hosts/terminal/terminal_input_filter.h"
#include "hosts/terminal/terminal_output.h"
#include "hosts/terminal/terminal_probe.h"
#include "hosts/terminal/terminal_screen.h"
#include "hosts/terminal/terminal_type.h"
#include "pc/screen_changes.h"

namespace hosts::terminal {

inline constexpr int kInput = STDIN_FILENO;
inline constexpr int kOutput = STDOUT_FILENO;
// Signals that end the process at once (a fault, an abort, a quit): the
// terminal is given back from the handler, then the signal goes on.
inline constexpr int kCrashSignals[] = {SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
inline constexpr int kCrashes = sizeof kCrashSignals / sizeof kCrashSignals[0];

// The PC's cursor at a frame start: where it stands, when it is shown.
struct PcCursor {
  bool shown;
  int row, column;
  bool operator==(const PcCursor&) const = default;
};

struct Terminal {
  bool active;       // raw mode, hidden cursor and keypad mode in force
  termios original;  // the modes to give back
  TermKey* keys;     // the key decoder
  struct sigaction previousCrash[kCrashes];
  char crashBytes[1024];  // what gives the terminal back, made in advance
  size_t crashLength;
  Type type;                             // what the terminal takes
  Style style;                           // colours and characters the terminal takes
  bool paletteRead;                      // savedPalette holds the terminal's entries 0-15
  Colour savedPalette[kPaletteEntries];  // as they were before vyx
  LocaleCharset charset;                 // the locale's set, outside UTF-8
  bool keepScreen;                       // the last screen stays: no alternate screen
  bool breakPressed;                     // a Ctrl-Break reached the PC
  State state;                           // what the terminal shows
  pc::ScreenChanges unshown;             // changes of the frame's plans not yet shown
  std::string frameBytes;                // one frame's output, sent in one write
  int columns, rows;                     // the terminal's size
  bool tooSmall;                         // the size notice stands in for the screen
  bool noticeShown;                      // the size notice is what the terminal shows
  size_t bellsOwed;                      // new tones of the plans not yet rung
  bool coloursPending;                   // colours changed since they were last shown
  int64_t coloursShownFrame;             // the frame they were last shown in
  int64_t escapeDeadlineUs;              // when a partial key sequence is forced; 0 none
  InputFilter inputFilter;               // what libtermkey must not see
  bool hungUp;                           // the terminal has gone
  Output output;                         // the bytes on their way to it
  int outputFlags;                       // its file status flags before vyx made it non-blocking
  int64_t coloursChangedFrame;           // the last frame whose colours were seen to change
  uint32_t shownColours[16];             // the text colours the terminal was last given
  bool answersAttributes;                // it answered the start's device attributes request
  int attributesOwed;                    // the start's rounds it had not answered when given up
  int64_t attributesAskedUs;             // when the last of them was asked
  bool ending;                           // an end key reached the PC: its last frame counts
  bool lastFrameSent;                    // the screen as the program left it went out whole
  PcCursor frameCursor;                  // the PC's cursor at the last frame start
  bool cursorWaited;  // the last frame start was not shown: its cursor had just come
};

extern Terminal terminal;

}  // namespace hosts::terminal
