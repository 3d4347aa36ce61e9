// What the terminal confirms by its own answers, asked once at the start:
// the colours of its 16 indexed palette entries (OSC 4 ; n ; ?), whether a
// palette entry it is given takes effect (set, read back, compared), and
// whether it repeats a character (REP, ESC [ n b), seen from where its
// cursor stands afterwards (a cursor position report). A terminfo entry is
// only a claim about the terminal TERM names, and people run other
// terminals under that name; the answers are the terminal's own. Each
// round of questions ends with a request for the device attributes (DA1),
// which every terminal answers, so its answer ends the wait.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hosts::terminal {

inline constexpr int kPaletteEntries = 16;  // the terminal's indexed colours vyx sets
inline constexpr int kTestEntry = 1;        // the entry that a set is tried on

// A palette entry as OSC 4 reports it: 16 bits a channel.
struct Colour {
  uint16_t red, green, blue;
  bool operator==(const Colour&) const = default;
};

struct Answers {
  bool ended;                      // the device attributes came: no more will
  bool read[kPaletteEntries];      // the entry's colour was reported
  Colour colour[kPaletteEntries];  // the last colour reported for it
  int cursorColumn;                // 1-based, from the last position report; 0 none
  bool statusReported;             // the device status report came (ESC [ 0 n)
};

// The first round: entries 0-15 asked for when `askPalette` (the Linux
// console takes no OSC 4 and would print it), then a character, REP for
// it twice more and a position report, the line erased again, the device
// status, then DA1.
// Sent at the start of a line of a screen vyx clears afterwards.
std::string FirstQuestions(bool askPalette);

// The second round: `test` (unlike `original`) set on kTestEntry, the entry
// asked back, then DA1. The caller puts `original` back after the answer.
std::string SetQuestion(const Colour& original, Colour& test);

// Reads every answer in `bytes` (what the terminal sent so far) into
// `answers`, which starts zeroed for each round; other bytes are skipped.
void ReadAnswers(std::string_view bytes, Answers& answers);

// Where the first device attributes answer in `bytes` ends, or npos when
// none has come whole.
size_t AttributesAnswerEnd(std::string_view bytes);

// True when some answer of a round came: a terminal that answers, though
// perhaps not yet to the end.
bool SomeAnswered(const Answers& answers);

// True when the first round shows a terminal that repeats: the character
// and its two repeats left the cursor in column 4.
bool RepeatsConfirmed(const Answers& first);

// True when the second round read back the colour that was set, to 8 bits
// a channel (what a terminal may keep of it).
bool SetConfirmed(const Answers& second, const Colour& test);

// The bytes that set entry `entry` to `colour` (OSC 4 ; n ; rgb:...).
std::string PaletteSet(int entry, const Colour& colour);

}  // namespace hosts::terminal
