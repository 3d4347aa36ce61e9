// Where the window host's words go. What the libraries under SDL say on
// standard error (Wayland's "XDG_RUNTIME_DIR is invalid", ALSA's "cannot
// find card", a GL driver's notes) is not for the user of a viewer: while
// the window host runs it goes to /dev/null, unless --verbose. The host's
// own messages reach the user past it; its notes (a fallback taken) go with
// the libraries' words, seen under --verbose only.
#pragma once

namespace hosts::window {

// Standard error sent to /dev/null while it lives, unless `verbose`.
struct ChatterOff {
  int saved = -1;  // the user's standard error while it is away, or -1
  explicit ChatterOff(bool verbose);
  ~ChatterOff();
  ChatterOff(const ChatterOff&) = delete;
  ChatterOff& operator=(const ChatterOff&) = delete;
};

// The user's standard error, whatever ChatterOff did with descriptor 2.
int UserStderr();

// One line to the user: "vyx: " and `format`.
[[gnu::format(printf, 1, 2)]] void Say(const char* format, ...);

// One line among the libraries' words: "vyx: " and `format`.
[[gnu::format(printf, 1, 2)]] void Note(const char* format, ...);

}  // namespace hosts::window
