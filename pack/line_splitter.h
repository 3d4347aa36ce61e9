// A byte stream cut into lines in bounded memory: blocks of bytes go in as
// they arrive (from a file, or from a step in front that converts them),
// whole lines come out. A line longer than a bound comes out cut to it as
// soon as that is known, and is the last: whoever reads a stream that way
// has no use for the rest (see PackBytes, UnpackBytes).
//
// Which bytes end a line is the reader's choice: an LF, with a CR right
// before it (or at the very end) belonging to the line end, as a source
// has it; or a CR, with an LF right after it belonging to the line end, as
// the viewer reads a data file. A line end at the very end adds no line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pack {

enum class LineEnd {
  kLf,  // LF or CR LF; any other CR is a character
  kCr,  // CR or CR LF; any other LF is a character
};

struct LineSplitter {
  LineEnd end = LineEnd::kLf;
  std::size_t keptBytes = 0;  // of a line, at most; 0: no bound
  std::string_view input;     // the block put in (the caller's bytes)
  std::size_t taken = 0;      // of `input`
  std::string line;           // the kept part of the line being taken
  std::size_t length = 0;     // of the line being taken, the part not kept counted
  bool lastWasCr = false;     // the last byte taken was a CR
  bool crEnded = false;       // ... and it ended a line: an LF now belongs to that end
  bool cut = false;           // a line too long has come out: no more follow
};

struct SplitLine {
  std::string_view bytes;  // without the line end; cut to `keptBytes` when longer
  std::size_t length;      // the whole line's in bytes; for a cut line, as far as read
  bool Cut() const { return length > bytes.size(); }
};

LineSplitter MakeLineSplitter(LineEnd end, std::size_t keptBytes);
// Puts in the next block: only once TakeLine has taken every line before it.
// The bytes are read where they are, so they must stay until then.
void PutBytes(LineSplitter& splitter, std::string_view bytes);
// The next whole line of what was put in; false when what is left ends in
// no line end yet (more bytes, or TakeLastLine, complete it). `line` stays
// valid until the next call.
bool TakeLine(LineSplitter& splitter, SplitLine& line);
// After the last block: the line that no line end ended, if any.
bool TakeLastLine(LineSplitter& splitter, SplitLine& line);

}  // namespace pack
