// The bytes on their way to a terminal that may read slowly. What the
// terminal's device does not take at once waits here, and the host never
// waits for it (the device is non-blocking): the host makes no new frame
// while one is on its way, so frames never queue behind a slow terminal.
// On the way out what is not yet sent is left out, but a sequence or a
// character that was cut is finished first, so what follows is read as
// meant.
//
// Flow control by status questions: where the terminal answers a device
// status request, one follows the frames every kUnconfirmedBytes, and a
// frame counts as on its way until the answers owed are few; how soon they
// come tells whether the terminal keeps up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hosts::terminal {

// Requests that may be on their way unanswered: with two, a terminal that
// answers at once never holds a frame up (a fade's every level gets
// through), and one that reads slowly holds about two kilobytes at most.
inline constexpr int kQuestionsAhead = 2;

struct Output {
  int fd;
  std::string pending;               // from the start of a sequence or character on
  size_t sent;                       // of pending, taken by the device already
  bool hungUp;                       // the terminal takes nothing any more
  bool answersStatus;                // it answers a device status request (ESC [ 5 n)
  int questionsOwed;                 // requests sent, not yet answered
  int64_t askedUs[kQuestionsAhead];  // when each was sent, the oldest first
  int64_t probeAskedUs;              // when the start asked
  bool readsSlowly;                  // its last answer came later than kSlowAnswerUs
  int64_t answerTookUs;              // how long the last answer took
  size_t unconfirmedBytes;           // frame bytes sent since it last answered
};

// Writes what the device takes now of `bytes` after what waits already.
void Send(Output& output, std::string_view bytes);

// Writes what the device takes now of what waits.
void Flush(Output& output);

// True while bytes wait for the device.
bool Unsent(const Output& output);

// Leaves out what waits, after the sequence or character being sent.
void DropUnsent(Output& output);

// Writes what waits and `bytes`, waiting for the device as long as it
// takes (the way out: a few bytes).
void SendAndWait(Output& output, std::string_view bytes);

// The oldest request owed is answered (or given up): the time it took.
int64_t OldestAnswered(Output& output);

// True while the last frame is on its way: not all of it taken by the
// terminal's device, or (where the terminal answers) kQuestionsAhead
// requests about what went before not yet answered.
bool FrameOnItsWay(Output& output);

// The frame goes out; where the terminal answers, it is asked whether it
// has read what went out since its last answer once that is over
// kUnconfirmedBytes.
void SendFrame(Output& output, std::string_view frame);

// True when the terminal is known to read what it is sent as it comes: it
// answers status requests, and its last answer came soon.
bool KeepsUp(const Output& output);

// The terminal's answer to a status request came. One that comes unasked
// answers the start's request, which was given up: the terminal answers,
// slowly.
void StatusAnswered(Output& output);

// Takes the status answers out of what the terminal sent, before the keys
// are decoded: an Esc typed just before one would else read as the start
// of a sequence with it, and be lost.
void TakeStatusAnswers(Output& output, std::string& bytes);

// Where the sequence or character that starts at `at` of `bytes` ends:
// ESC [ ... final byte, ESC ] P and seven digits (the Linux console's
// palette), ESC ] R, ESC ] ... BEL or ST, ESC and one byte, a UTF-8
// character, or one byte. bytes.size() when it is cut there.
size_t UnitEnd(std::string_view bytes, size_t at);

}  // namespace hosts::terminal
